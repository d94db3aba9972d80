#include "UpdateRecord.h"

#include "OutsideText.h"

namespace
{
    bool startsBlock (const juce::String& line)
    {
        return line.startsWith (updateRecord::blockStart);
    }
}

juce::String appendKeepingLatest (const juce::String& record, const juce::String& block, int runLimit, int sizeLimit)
{
    juce::StringArray lines;
    lines.addLines (record);

    juce::StringArray blocks;

    for (const auto& line : lines)
    {
        // Blocks hold no empty lines; one here is only the file's last line end.
        if (line.isEmpty())
            continue;

        if (startsBlock (line))
            blocks.add (line + "\n");
        else if (! blocks.isEmpty())
            blocks.getReference (blocks.size() - 1) << line << "\n";
    }

    blocks.add (block.endsWithChar ('\n') ? block : block + "\n");

    auto size = [] (const juce::StringArray& kept) {
        size_t bytes = 0;

        for (const auto& each : kept)
            bytes += each.getNumBytesAsUTF8();

        return bytes;
    };

    while (blocks.size() > 1 && (blocks.size() > runLimit || size (blocks) > (size_t) sizeLimit))
        blocks.remove (0);

    return blocks.joinIntoString ("");
}

bool appendToRecord (const juce::File& recordFile, const juce::String& block)
{
    // Putting the new record in place would remove an empty folder of the record's name.
    if (recordFile.isDirectory() || ! recordFile.getParentDirectory().createDirectory())
        return false;

    // Anything may have changed the file since: its bytes are read as a command's output is, so
    // that no byte sequence can make text that runs past its end.
    juce::MemoryBlock bytes;
    recordFile.loadFileAsData (bytes);
    const auto record = appendKeepingLatest (decodeOutsideText (bytes.getData(), bytes.getSize()), block);

    // Written beside the record and then put in its place, so that a full disk or a crash never
    // leaves half a record.
    juce::TemporaryFile replacement (recordFile, juce::TemporaryFile::useHiddenFile);

    return replacement.getFile().replaceWithText (record, false, false, "\n")
           && replacement.overwriteTargetFileWithTemporary();
}
