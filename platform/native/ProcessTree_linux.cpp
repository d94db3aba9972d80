#include "ProcessTree.h"

// The Linux program runs no commands of its own: the command itself is ended, which is enough for
// a command that does not start others.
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
