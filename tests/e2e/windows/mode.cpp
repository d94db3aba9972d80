// Stands in for Windows' MODE under Wine, which has none, for serial ports only:
//   mode COMn[:] [BAUD=b] [PARITY=n|e|o|m|s] [DATA=5..8] [STOP=1|1.5|2]
// It opens \\.\COMn and applies the values with SetCommState as the real command does, so the
// device on the other end sees the same settings change.

#include "CallLog.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
    // Takes its argument by value and returns the changed copy, so the caller's text stays as it
    // was. Device names, keys and values all pass through here, which is what makes the command
    // line case-insensitive.
    std::string upper (std::string s)
    {
        // toupper is only defined for unsigned char values and EOF, so a char that may be negative
        // is cast first.
        for (auto& c : s)
            c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));
        return s;
    }

    // MODE also takes the first two digits of the common rates.
    bool parseBaud (const std::string& value, DWORD& baud)
    {
        static const struct
        {
            const char* shortForm;
            DWORD rate;
        } shortForms[] = {
            { "11", 110 }, { "15", 150 }, { "30", 300 }, { "60", 600 }, { "12", 1200 }, { "24", 2400 }, { "48", 4800 }, { "96", 9600 }, { "19", 19200 }
        };

        // The short forms must be tried before the number is parsed: "96" means 9600 here, yet as
        // a plain number it would pass the range check below as 96 baud.
        for (const auto& s : shortForms)
            if (value == s.shortForm)
                return baud = s.rate, true;

        char* end = nullptr;
        // "9600x" leaves end at the x and is refused. Digits too large for the type come back as
        // the largest unsigned long, which the upper limit turns away.
        const unsigned long rate = std::strtoul (value.c_str(), &end, 10);
        if (value.empty() || *end != 0 || rate < 75 || rate > 4000000)
            return false;
        baud = static_cast<DWORD> (rate);
        return true;
    }

    // The flags record which settings the command line named. run copies a value only when its
    // flag is set, so the defaults here never reach the port by themselves.
    struct Settings
    {
        bool baud = false, parity = false, data = false, stop = false;
        DWORD baudRate = 0;
        BYTE parityValue = NOPARITY, dataBits = 8, stopBits = ONESTOPBIT;
    };

    // Splits at the first '=' and stores one setting. False means an unknown key, a missing '=' or
    // a bad value. When a key is repeated, the last one wins.
    bool parseSetting (const std::string& argument, Settings& s)
    {
        const auto equals = argument.find ('=');
        if (equals == std::string::npos)
            return false;

        const auto key = upper (argument.substr (0, equals));
        const auto value = upper (argument.substr (equals + 1));

        // The assignment is also the result: a refused rate both clears the flag and fails the
        // argument.
        if (key == "BAUD")
            return s.baud = parseBaud (value, s.baudRate);

        if (key == "PARITY")
        {
            // The letters and the values below are matched by position, so their order must change
            // together: "E" is at index 2, which gives EVENPARITY.
            const std::string letters = "NOEMS";
            const BYTE values[] = { NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY, SPACEPARITY };
            const auto at = value.size() == 1 ? letters.find (value[0]) : std::string::npos;
            if (at == std::string::npos)
                return false;
            s.parityValue = values[at];
            return s.parity = true;
        }

        if (key == "DATA")
        {
            if (value.size() != 1 || value[0] < '5' || value[0] > '8')
                return false;
            s.dataBits = static_cast<BYTE> (value[0] - '0');
            return s.data = true;
        }

        if (key == "STOP")
        {
            // The constants are codes, not counts: ONESTOPBIT is 0 and ONE5STOPBITS is 1, so the
            // text cannot simply be converted to a number.
            if (value == "1") s.stopBits = ONESTOPBIT;
            else if (value == "1.5") s.stopBits = ONE5STOPBITS;
            else if (value == "2") s.stopBits = TWOSTOPBITS;
            else return false;
            return s.stop = true;
        }

        return false;
    }

    const char* parityName (BYTE p)
    {
        switch (p)
        {
            case ODDPARITY: return "Odd";
            case EVENPARITY: return "Even";
            case MARKPARITY: return "Mark";
            case SPACEPARITY: return "Space";
            default: return "None";
        }
    }

    // Checks the whole command line before it opens the port, so a bad argument leaves the device
    // untouched. The result, 0 or 1, becomes the exit code that main logs.
    int run (int argc, char** argv)
    {
        if (argc < 2)
        {
            std::printf ("This stand-in of MODE only sets serial ports: MODE COMn[:] [BAUD=b] [PARITY=p] [DATA=d] [STOP=s]\n");
            return 1;
        }

        std::string device = upper (argv[1]);
        if (! device.empty() && device.back() == ':')
            device.pop_back();

        // More than three characters are required, so a bare "COM" fails, and only digits may
        // follow: "com5:" has become "COM5" by now and passes.
        const bool isPort = device.size() > 3 && device.compare (0, 3, "COM") == 0
                            && device.find_first_not_of ("0123456789", 3) == std::string::npos;
        if (! isPort)
        {
            std::printf ("Illegal device name - %s\n", device.c_str());
            return 1;
        }

        Settings settings;
        for (int i = 2; i < argc; ++i)
        {
            if (! parseSetting (argv[i], settings))
            {
                std::printf ("Invalid parameter - %s\n", argv[i]);
                return 1;
            }
        }

        const auto path = "\\\\.\\" + device;
        // Serial ports have to be opened with no sharing, so this fails while another program
        // holds the port.
        const HANDLE handle = CreateFileA (path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
        {
            // Kept at once, since later calls may overwrite the thread's last error.
            const auto error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                std::printf ("Illegal device name - %s\n", device.c_str());
            else
                std::printf ("The device %s cannot be opened (error %lu).\n", device.c_str(), error);
            return 1;
        }

        // The current settings are read first so that whatever the command line leaves out keeps
        // its value. DCBlength has to be set before the call.
        DCB dcb {};
        dcb.DCBlength = sizeof (dcb);
        if (! GetCommState (handle, &dcb))
        {
            std::printf ("The settings of %s cannot be read (error %lu).\n", device.c_str(), GetLastError());
            CloseHandle (handle);
            return 1;
        }

        // With only BAUD=96 given, the rate becomes 9600 while parity, data and stop bits stay as
        // read.
        if (settings.baud) dcb.BaudRate = settings.baudRate;
        if (settings.parity) dcb.Parity = settings.parityValue;
        if (settings.data) dcb.ByteSize = settings.dataBits;
        if (settings.stop) dcb.StopBits = settings.stopBits;
        // Follows the final parity, whether it was given or read from the port.
        dcb.fParity = dcb.Parity != NOPARITY;

        if (! SetCommState (handle, &dcb))
        {
            std::printf ("The settings of %s cannot be changed (error %lu).\n", device.c_str(), GetLastError());
            CloseHandle (handle);
            return 1;
        }

        // The status below is printed from the local dcb, so the port is no longer needed.
        CloseHandle (handle);

        const char* stop = dcb.StopBits == ONE5STOPBITS ? "1.5" : dcb.StopBits == TWOSTOPBITS ? "2"
                                                                                              : "1";
        std::printf ("\nStatus for device %s:\n", device.c_str());
        // The underline matches the heading: 18 characters before the name and the colon after it
        // make 19, so COM3 gets 23 dashes.
        std::printf ("%.*s\n", static_cast<int> (device.size() + 19), "------------------------------------");
        std::printf ("    Baud:            %lu\n", dcb.BaudRate);
        std::printf ("    Parity:          %s\n", parityName (dcb.Parity));
        std::printf ("    Data Bits:       %d\n", dcb.ByteSize);
        std::printf ("    Stop Bits:       %s\n", stop);
        std::printf ("    Timeout:         OFF\n");
        std::printf ("    XON/XOFF:        %s\n", dcb.fOutX ? "ON" : "OFF");
        std::printf ("    CTS handshaking: %s\n", dcb.fOutxCtsFlow ? "ON" : "OFF");
        std::printf ("    DSR handshaking: %s\n", dcb.fOutxDsrFlow ? "ON" : "OFF");
        std::printf ("    DSR sensitivity: %s\n", dcb.fDsrSensitivity ? "ON" : "OFF");
        // Any mode other than disabled counts as ON, handshaking included.
        std::printf ("    DTR circuit:     %s\n", dcb.fDtrControl == DTR_CONTROL_DISABLE ? "OFF" : "ON");
        std::printf ("    RTS circuit:     %s\n\n", dcb.fRtsControl == RTS_CONTROL_DISABLE ? "OFF" : "ON");
        return 0;
    }
}

int main (int argc, char** argv)
{
    const auto startMs = calllog::nowMs();
    // Comes before run, so a call told to hang never touches the port.
    calllog::hangIfTold (startMs, "mode", argc, argv);

    const int exitCode = run (argc, argv);
    // Pushes the output out before the log line is written, so whoever sees the call logged can
    // expect its text to be there.
    std::fflush (stdout);
    calllog::append (startMs, "mode", argc, argv, exitCode);
    return exitCode;
}
