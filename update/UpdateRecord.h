#pragma once

#include <juce_core/juce_core.h>

// The plain-text record of the latest updates, kept for the maker's support: one block per run,
// a heading and the run's facts, then one line per step with the milliseconds since START.
namespace updateRecord
{
    inline constexpr const char* fileName = "update-record.txt";

    // The latest runs that fit both limits stay; older ones go, whole blocks at a time.
    inline constexpr int runLimit = 20;
    inline constexpr int sizeLimit = 256 * 1024;

    // Begins every block's first line, and no other line.
    inline constexpr const char* blockStart = "=== ";

    // What one value may add to a block: a command's output is kept only up to this.
    inline constexpr int valueLimit = 4096;
}

// The record's text with the block after it, and the oldest blocks dropped until both limits
// hold; the new block always stays. Anything before the first block (a torn or edited file) is
// dropped too.
juce::String appendKeepingLatest (const juce::String& record, const juce::String& block,
                                  int runLimit = updateRecord::runLimit, int sizeLimit = updateRecord::sizeLimit);

// Adds the block to the record file, making its folder if needed. False when that could not be
// done; the record is then left as it was.
bool appendToRecord (const juce::File& recordFile, const juce::String& block);
