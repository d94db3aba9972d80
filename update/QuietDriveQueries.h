#pragma once

// While one exists, the calling thread's queries of a drive without a medium (an empty card
// reader slot or DVD drive) fail at once, as the lookups expect, instead of raising Windows'
// modal "There is no disk in the drive" box. The thread's previous mode comes back after.
// Elsewhere it does nothing.
class QuietDriveQueries
{
public:
    QuietDriveQueries();
    ~QuietDriveQueries();

    QuietDriveQueries (const QuietDriveQueries&) = delete;
    QuietDriveQueries& operator= (const QuietDriveQueries&) = delete;

private:
    unsigned long previousMode = 0;
};
