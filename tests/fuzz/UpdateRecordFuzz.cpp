// Fuzzes the reading of an existing update record, which anything may have changed or torn, and
// the adding of a block to it. Properties: nothing crashes; the result ends with the new block
// whole; it holds no more blocks than the limit and, unless the new block alone is larger, no
// more bytes.

#include "update/OutsideText.h"
#include "update/UpdateRecordBlock.h"
#include "update/UpdateRecord.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Decoded as the program decodes the record file and a command's output. The first line
    // becomes a step of the new block; the rest is the record as found on disk.
    const auto input = decodeOutsideText (data, size);

    UpdateRecordBlock run ("run under test");
    run.addStep (0, input.upToFirstOccurrenceOf ("\n", false, false));
    const auto block = run.getText();
    const auto record = input.fromFirstOccurrenceOf ("\n", false, false);

    const int runLimit = 3;
    const int sizeLimit = 512;
    const auto result = appendKeepingLatest (record, block, runLimit, sizeLimit);

    if (! result.endsWith (block))
        std::abort();

    juce::StringArray lines;
    lines.addLines (result);
    int blocks = 0;

    for (const auto& line : lines)
        if (line.startsWith (updateRecord::blockStart))
            ++blocks;

    if (blocks < 1 || blocks > runLimit)
        std::abort();

    if (blocks > 1 && result.getNumBytesAsUTF8() > (size_t) sizeLimit)
        std::abort();

    // Only the new block's own heading may be in it: escaped text never starts a block.
    if (block.substring (1).contains (juce::String ("\n") + updateRecord::blockStart))
        std::abort();

    return 0;
}
