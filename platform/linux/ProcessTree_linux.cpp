#include "ProcessTree.h"

// The Linux program runs one command, udisksctl, which starts no others: ending the command itself
// is enough.
// Nothing beyond JUCE's process object is kept.
struct ProcessTree::Native
{
};

ProcessTree::ProcessTree (juce::ChildProcess& commandToEnd) : command (commandToEnd) {}

ProcessTree::~ProcessTree() = default;

void ProcessTree::end()
{
    command.kill();
}
