#pragma once

// Drops the key presses that wait in the message thread's queue. The update blocks that thread,
// so keys typed meanwhile arrive all at once when the next window takes input.
void discardTypedAheadKeys();
