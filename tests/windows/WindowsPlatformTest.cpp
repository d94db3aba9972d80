// The Windows side of the platform layer, run under Wine by tests/windows/unit-tests.sh, which
// sets up the drives that the drive tests name.

#include "platform/SystemCommandRunner.h"
#include "platform/SystemEnvironment.h"
#include "platform/windows/SetupApiPorts.h"
#include "platform/windows/WindowsHeaders.h"
#include "platform/windows/DeviceCommandsRequest.h"
#include "update/BootDriveLookup.h"

#include "support/CollectedNotes.h"
#include "support/RowName.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <future>
#include <map>

namespace
{
    juce::String environmentVariable (const char* name)
    {
        return juce::SystemStats::getEnvironmentVariable (name, {});
    }

    // Where Windows keeps its own programs, as the system's environment names it.
    juce::String systemFolder()
    {
        return environmentVariable ("SystemRoot") + "\\system32";
    }

    TEST (SystemCommandLines, NameEachProgramByItsPathInTheSystemFolder)
    {
        const auto folder = systemFolder();
        const auto listing = SystemCommandRunner::systemCommandLine (deviceCommands::listing);
        const auto mode = SystemCommandRunner::systemCommandLine (deviceCommands::modeStart + juce::String ("COM5") + deviceCommands::modeEnd);

        EXPECT_TRUE (listing.equalsIgnoreCase (folder + "\\pnputil.exe /enum-devices /connected")) << listing;
        EXPECT_TRUE (mode.equalsIgnoreCase (folder + "\\cmd.exe /D /C " + folder + "\\mode.com COM5: Baud=1200 Parity=N Data=8 Stop=1")) << mode;
    }

    TEST (SystemCommandLines, StartAndGiveTheirOutput)
    {
        const auto result = SystemCommandRunner().run ("cmd.exe /C echo from the system folder", CommandOutput::standardOutput,
                                                       deviceCommands::timeLimitMs);

        ASSERT_TRUE (result.hasExited());
        EXPECT_EQ (result.output, juce::String ("from the system folder\r\n"));
    }

    // cmd.exe runs its command as a child of its own: a command that is still running at the
    // limit is ended together with what it started, which would otherwise hold the port.
    TEST (CommandTimeLimit, EndsTheCommandWithWhatItStarted)
    {
        TemporaryFolder folder;
        const auto idFile = folder / "started.txt";
        const auto hang = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("hang.exe");

        SystemCommandRunner runner;
        auto output = std::async (std::launch::async, [&] {
            return runner.run ("cmd.exe /C " + hang.getFullPathName() + " " + idFile.getFullPathName(), CommandOutput::standardOutput, 3000);
        });

        // What the command started holds the output pipe open: while it runs, the read never ends.
        const auto ended = output.wait_for (std::chrono::seconds (30)) == std::future_status::ready;
        const auto ids = juce::StringArray::fromTokens (idFile.loadFileAsString(), false);
        const auto startedId = (DWORD) ids[0].getLargeIntValue();
        const auto commandId = (DWORD) ids[1].getLargeIntValue();

        for (const auto& [id, what] : { std::pair { startedId, "what the command started" }, std::pair { commandId, "the command" } })
        {
            auto process = OpenProcess (SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);

            if (process == nullptr)
                continue;

            if (WaitForSingleObject (process, ended ? 5000 : 0) != WAIT_OBJECT_0)
            {
                ADD_FAILURE() << what << " still runs";
                TerminateProcess (process, 1);
            }

            CloseHandle (process);
        }

        EXPECT_TRUE (ended) << "the read did not end at the limit";
        EXPECT_EQ (output.get().ending, CommandResult::Ending::endedAtTimeLimit);
        EXPECT_NE (startedId, 0u) << "the command's own program never started";
        EXPECT_NE (commandId, 0u) << "the command's own process was not found";
    }

    // The drive lookup is never offered a network drive, whose queries can block while its
    // server is away, nor an optical drive, whose disc may spin up at each query.
    TEST (DriveRoots, LeaveOutNetworkAndOpticalDrives)
    {
        const auto network = environmentVariable ("RX47_NETWORK_DRIVE");
        const auto optical = environmentVariable ("RX47_OPTICAL_DRIVE");
        const auto removable = environmentVariable ("RX47_REMOVABLE_DRIVE");
        ASSERT_TRUE (network.isNotEmpty() && optical.isNotEmpty() && removable.isNotEmpty()) << "unit-tests.sh sets up the drives";

        SystemEnvironment environment;
        CollectedNotes notes;
        juce::StringArray roots;
        for (const auto& root : environment.getDriveRoots (notes))
            roots.add (root.root.getFullPathName());

        EXPECT_FALSE (roots.contains (network)) << roots.joinIntoString (" ");
        EXPECT_FALSE (roots.contains (optical)) << roots.joinIntoString (" ");
        EXPECT_TRUE (roots.contains (removable)) << roots.joinIntoString (" ");
        EXPECT_TRUE (roots.contains ("C:")) << roots.joinIntoString (" ");
    }

    // The record says which letters the lookup passed over; a volume with a letter of this
    // session is offered once, by its letter.
    TEST (DriveRoots, SayWhichNetworkAndOpticalDrivesWerePassedOver)
    {
        const auto network = environmentVariable ("RX47_NETWORK_DRIVE");
        const auto optical = environmentVariable ("RX47_OPTICAL_DRIVE");
        ASSERT_TRUE (network.isNotEmpty() && optical.isNotEmpty()) << "unit-tests.sh sets up the drives";

        SystemEnvironment environment;
        CollectedNotes notes;
        juce::StringArray roots;
        for (const auto& root : environment.getDriveRoots (notes))
            roots.add (root.root.getFullPathName());

        EXPECT_TRUE (notes.text().contains ("passed over as network drives: " + network)) << notes.text();
        EXPECT_TRUE (notes.text().contains ("passed over as optical drives: " + optical)) << notes.text();
        EXPECT_FALSE (notes.text().contains ("reached by its volume path")) << notes.text();
        EXPECT_FALSE (roots.joinIntoString (" ").contains ("Volume{")) << roots.joinIntoString (" ");
    }

    // A drive's root kept with its last backslash, the form in which a volume path names its
    // root, serves every file call of the update: Wine reaches no volume by its volume path, so
    // the form is shown on a drive letter.
    TEST (DriveRoots, ARootWithItsLastBackslashServesTheUpdatesFileCalls)
    {
        const auto removable = environmentVariable ("RX47_REMOVABLE_DRIVE");
        ASSERT_TRUE (removable.isNotEmpty()) << "unit-tests.sh sets up the drives";

        const auto root = juce::File::createFileWithoutCheckingPath (removable + "\\");
        ASSERT_TRUE (root.getChildFile ("INFO_UF2.TXT").replaceWithText ("UF2 Bootloader v3.0\r\nModel: Raspberry Pi RP2\r\n"));

        SystemEnvironment environment;
        const auto image = root.getChildFile ("VorlanRX47.uf2");
        juce::MemoryBlock written;

        EXPECT_EQ (findBootDrives ({ root }), juce::Array<juce::File> ({ root }));
        EXPECT_TRUE (isExistingDirectory (root));
        EXPECT_TRUE (environment.driveExists (root));
        EXPECT_TRUE (image.replaceWithText ("image"));
        EXPECT_TRUE (juce::File (removable).getChildFile ("VorlanRX47.uf2").loadFileAsData (written));
        EXPECT_EQ (written.toString(), "image");

        image.deleteFile();
        root.getChildFile ("INFO_UF2.TXT").deleteFile();
    }

    struct OemText
    {
        const char* what;
        std::string bytes;
        const char* text;
    };

    class OemCodePage : public testing::TestWithParam<OemText>
    {};

    // A command's output that is not UTF-8 is read in the OEM code page, in which commands write
    // (unit-tests.sh runs Wine in the C locale, whose OEM code page is 437; German Windows has 850,
    // which agrees on these bytes).
    TEST_P (OemCodePage, DecodesWhatCommandsWrite)
    {
        ASSERT_TRUE (GetOEMCP() == 437 || GetOEMCP() == 850) << GetOEMCP();

        const auto& bytes = GetParam().bytes;
        EXPECT_EQ (SystemCommandRunner::decodeOutput (bytes.data(), bytes.size()), juce::String::fromUTF8 (GetParam().text));
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Outputs, OemCodePage, testing::Values (
        OemText { "accents, which 1252 reads as other characters", "Ger\x84t f\x81r (COM5)", "Ger\xc3\xa4t f\xc3\xbcr (COM5)" },
        OemText { "box drawing", "\xc9\xcd\xbb", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97" },
        OemText { "NUL byte", std::string ("a\x84\0b", 4), "a\xc3\xa4\xef\xbf\xbd" "b" },
        OemText { "strict UTF-8 stays UTF-8", "Ger\xc3\xa4t", "Ger\xc3\xa4t" }),
        rowNameFrom (&OemText::what));
    // clang-format on

    // A device of the registry's device records (HKLM\System\CurrentControlSet\Enum), removed
    // again at the end.
    class RecordedDevice
    {
    public:
        RecordedDevice (const wchar_t* path, const wchar_t* classGuid) : key (std::wstring (enumKey) + path)
        {
            HKEY device = nullptr;
            EXPECT_EQ (RegCreateKeyExW (HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &device, nullptr), ERROR_SUCCESS);
            EXPECT_EQ (RegSetValueExW (device, L"ClassGUID", 0, REG_SZ, reinterpret_cast<const BYTE*> (classGuid),
                                       (DWORD) ((wcslen (classGuid) + 1) * sizeof (WCHAR))),
                       ERROR_SUCCESS);
            RegCloseKey (device);
        }

        ~RecordedDevice() { RegDeleteTreeW (HKEY_LOCAL_MACHINE, key.c_str()); }

        // The value's bytes as given: a registry value need not end with a NUL.
        void setPortName (DWORD type, const void* bytes, DWORD size)
        {
            HKEY parameters = nullptr;
            EXPECT_EQ (RegCreateKeyExW (HKEY_LOCAL_MACHINE, (key + L"\\Device Parameters").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                        &parameters, nullptr),
                       ERROR_SUCCESS);
            EXPECT_EQ (RegSetValueExW (parameters, L"PortName", 0, type, static_cast<const BYTE*> (bytes), size), ERROR_SUCCESS);
            RegCloseKey (parameters);
        }

        void setPortName (const wchar_t* name) { setPortName (REG_SZ, name, (DWORD) ((wcslen (name) + 1) * sizeof (WCHAR))); }

    private:
        static constexpr const wchar_t* enumKey = L"System\\CurrentControlSet\\Enum\\";
        std::wstring key;
    };

    const wchar_t* const portsClassGuid = L"{4d36e978-e325-11ce-bfc1-08002be10318}";
    const wchar_t* const keyboardClassGuid = L"{4d36e96b-e325-11ce-bfc1-08002be10318}";

    // Every device of the Ports class with the port name of its device key, read as the
    // registry holds it; devices of other classes are not asked.
    TEST (PortsClass, ListsEveryPortsDeviceWithItsPortName)
    {
        RecordedDevice instrument (L"USB\\VID_16D0&PID_13A1\\RX47UNIT1", portsClassGuid);
        instrument.setPortName (L"COM7");
        RecordedDevice other (L"USB\\VID_1234&PID_5678\\RX47UNIT2", portsClassGuid);
        other.setPortName (L"COM3");
        RecordedDevice unnamed (L"USB\\VID_16D0&PID_13A1\\RX47UNIT3", portsClassGuid);
        RecordedDevice keyboard (L"USB\\VID_16D0&PID_13A1\\RX47UNIT4", keyboardClassGuid);
        keyboard.setPortName (L"COM9");
        RecordedDevice unterminated (L"USB\\VID_16D0&PID_13A1\\RX47UNIT5", portsClassGuid);
        unterminated.setPortName (REG_SZ, L"COM8", 4 * sizeof (WCHAR));
        RecordedDevice halfSurrogate (L"USB\\VID_16D0&PID_13A1\\RX47UNIT6", portsClassGuid);
        const WCHAR withHalfSurrogate[] = { L'C', L'O', L'M', 0xd800 };
        halfSurrogate.setPortName (REG_SZ, withHalfSurrogate, sizeof (withHalfSurrogate));
        RecordedDevice number (L"USB\\VID_16D0&PID_13A1\\RX47UNIT7", portsClassGuid);
        const DWORD seven = 7;
        number.setPortName (REG_DWORD, &seven, sizeof (seven));

        SetupApiPorts portsClass;
        const auto ports = portsClass.listPorts();
        ASSERT_TRUE (ports.has_value());

        std::map<juce::String, juce::String> names;
        for (const auto& port : *ports)
            names[port.instanceId.toUpperCase()] = port.portName;

        const std::map<juce::String, juce::String> expected {
            { "USB\\VID_16D0&PID_13A1\\RX47UNIT1", "COM7" },
            { "USB\\VID_1234&PID_5678\\RX47UNIT2", "COM3" },
            { "USB\\VID_16D0&PID_13A1\\RX47UNIT3", "" },
            { "USB\\VID_16D0&PID_13A1\\RX47UNIT5", "COM8" },
            { "USB\\VID_16D0&PID_13A1\\RX47UNIT6", juce::String::fromUTF8 ("COM\xef\xbf\xbd") },
            { "USB\\VID_16D0&PID_13A1\\RX47UNIT7", "" },
        };

        for (const auto& [id, name] : expected)
        {
            ASSERT_EQ (names.count (id), 1u) << id;
            EXPECT_EQ (names[id], name) << id;
        }

        EXPECT_EQ (names.count ("USB\\VID_16D0&PID_13A1\\RX47UNIT4"), 0u) << "a keyboard was listed among the ports";
    }
}
