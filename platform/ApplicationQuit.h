#pragma once

// Asks the application to quit once the message loop is back from what it is doing now, in a way
// that the system's own loop cannot miss.
void requestApplicationQuit();
