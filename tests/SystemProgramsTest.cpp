/*
 * Checks how a command line is rewritten so that known programs are started from the system
 * folder. withSystemPrograms gets the line and the folder as strings and returns the new line, so
 * the Windows rules can be tested without running a program. Some lines come from deviceCommands,
 * the others are written out to probe near misses.
 */
#include "platform/windows/DeviceCommandsRequest.h"
#include "platform/windows/SystemPrograms.h"

#include "support/RowName.h"

#include <gtest/gtest.h>

namespace
{
    struct ProgramLine
    {
        const char* what;
        juce::String commandLine, systemFolder, expected;
    };

    class SystemProgramLine : public testing::TestWithParam<ProgramLine>
    {};

    // Programs the update runs are named by their full paths in the system folder, never by a
    // bare name that Windows would first look for beside the updater or in the current folder.
    TEST_P (SystemProgramLine, NamesEveryProgramByItsPathInTheSystemFolder)
    {
        // Mode becomes the path of mode.com only when nothing but switches stands between cmd.exe
        // and it, the last being /C in either case. With a space in the folder both paths need
        // quotes, and as cmd.exe strips the first and last quote after /C, an outer pair is added
        // for it to take.
        EXPECT_EQ (withSystemPrograms (GetParam().commandLine, GetParam().systemFolder), GetParam().expected);
    }

    const juce::String system32 = "C:\\Windows\\system32";
    // The port goes between the two parts without its colon: the row with no port shows that
    // modeStart ends in a space and modeEnd begins with the colon.
    const juce::String modeCom5 = juce::String (deviceCommands::modeStart) + "COM5" + deviceCommands::modeEnd;

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Lines, SystemProgramLine, testing::Values (
        ProgramLine { "device listing", deviceCommands::listing, system32,
               "C:\\Windows\\system32\\pnputil.exe /enum-devices /connected" },
        ProgramLine { "mode command", modeCom5, system32,
               "C:\\Windows\\system32\\cmd.exe /D /C C:\\Windows\\system32\\mode.com COM5: Baud=1200 Parity=N Data=8 Stop=1" },
        ProgramLine { "mode command without a port", juce::String (deviceCommands::modeStart) + deviceCommands::modeEnd, system32,
               "C:\\Windows\\system32\\cmd.exe /D /C C:\\Windows\\system32\\mode.com : Baud=1200 Parity=N Data=8 Stop=1" },
        ProgramLine { "folder given with a trailing separator", deviceCommands::listing, "C:\\WINDOWS\\System32\\",
               "C:\\WINDOWS\\System32\\pnputil.exe /enum-devices /connected" },
        ProgramLine { "folder with a space: quoted, and cmd.exe's outer quotes added", modeCom5, "D:\\Win 10\\system32",
               "\"D:\\Win 10\\system32\\cmd.exe\" /D /C \"\"D:\\Win 10\\system32\\mode.com\" COM5: Baud=1200 Parity=N Data=8 Stop=1\"" },
        ProgramLine { "another program is left alone", "notepad x.txt", system32, "notepad x.txt" },
        ProgramLine { "cmd.exe running another command: only cmd.exe", "cmd.exe /C dir", system32, "C:\\Windows\\system32\\cmd.exe /C dir" },
        ProgramLine { "mode after /C alone", "cmd.exe /C Mode COM5:", system32,
               "C:\\Windows\\system32\\cmd.exe /C C:\\Windows\\system32\\mode.com COM5:" },
        ProgramLine { "mode after other switches and /c", "cmd.exe /Q /D /c Mode COM5:", system32,
               "C:\\Windows\\system32\\cmd.exe /Q /D /c C:\\Windows\\system32\\mode.com COM5:" },
        ProgramLine { "a word before /C that is no switch: only cmd.exe", "cmd.exe x /C Mode COM5:", system32,
               "C:\\Windows\\system32\\cmd.exe x /C Mode COM5:" },
        ProgramLine { "/C with nothing after it: only cmd.exe", "cmd.exe /D /C", system32, "C:\\Windows\\system32\\cmd.exe /D /C" }),
        rowNameFrom (&ProgramLine::what));
    // clang-format on
}
