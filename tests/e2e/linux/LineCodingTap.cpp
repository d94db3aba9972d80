// Starts a program so that every setting of a tty that it makes reaches the simulated instrument
// one by one and in order, as the cdc-acm driver passes each new line coding to the device while
// the program waits in its tcsetattr. A pseudo-terminal in packet mode only says that its settings
// have changed: two changes in a row (9600, then 1200 baud) read as one, the last.
//
// Each TCSETS* call of the program, and of what it starts, is held by a seccomp filter until the
// supervisor here has read the settings it passes, told the instrument "<tty> <baud>" in one
// datagram on the instrument's socket, and let the call go on as it was made. Nothing else of the
// program is touched; a call on another tty is let go on unreported by the instrument, which
// knows its own tty. Without an instrument listening the datagram is lost, as a line coding sent
// to no device.
//   line-coding-tap <instrument's socket> <program> [argument...]

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace
{
    // The kernel's own termios, which the calls pass (not the C library's): c_cflag at offset 8;
    // termios2 adds the input and output speeds at 36 and 40, for BOTHER.
    constexpr std::size_t cflagOffset = 8, outputSpeedOffset = 40;
    constexpr unsigned kernelBother = 0010000;
    using KernelTermios2 = std::array<char, 44>;

    constexpr std::uint32_t settingCalls[] = { TCSETS,
                                               TCSETSW,
                                               TCSETSF,
                                               _IOW ('T', 0x2B, KernelTermios2),
                                               _IOW ('T', 0x2C, KernelTermios2),
                                               _IOW ('T', 0x2D, KernelTermios2) };

    bool isTermios2Call (std::uint32_t call) { return call == settingCalls[3] || call == settingCalls[4] || call == settingCalls[5]; }

    int baudOf (unsigned code)
    {
        struct Speed
        {
            speed_t code;
            int baud;
        };
        static constexpr Speed speeds[] = { { B0, 0 }, { B50, 50 }, { B75, 75 }, { B110, 110 }, { B134, 134 }, { B150, 150 }, { B200, 200 }, { B300, 300 }, { B600, 600 }, { B1200, 1200 }, { B1800, 1800 }, { B2400, 2400 }, { B4800, 4800 }, { B9600, 9600 }, { B19200, 19200 }, { B38400, 38400 }, { B57600, 57600 }, { B115200, 115200 }, { B230400, 230400 }, { B460800, 460800 }, { B500000, 500000 }, { B576000, 576000 }, { B921600, 921600 }, { B1000000, 1000000 } };
        for (const auto& speed : speeds)
            if (speed.code == code)
                return speed.baud;

        return -1;
    }

    int die (const char* what)
    {
        std::fprintf (stderr, "line-coding-tap: %s: %s\n", what, std::strerror (errno));
        return 127;
    }

    // Every call that sets a tty's settings goes to the supervisor; all else runs as it is.
    int installFilter()
    {
        std::array<sock_filter, 16> program {};
        std::size_t n = 0;
        // Instructions 0 to 4 load and test; then one test per call, then "allow" and "notify".
        const auto allow = (std::uint8_t) (5 + std::size (settingCalls));
        program[n++] = BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch));
        program[n++] = BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, (std::uint8_t) (allow - 2));
        program[n++] = BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr));
        program[n++] = BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_ioctl, 0, (std::uint8_t) (allow - 4));
        program[n++] = BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, args[1]));

        for (std::size_t i = 0; i < std::size (settingCalls); ++i)
            program[n++] = BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, settingCalls[i], (std::uint8_t) (std::size (settingCalls) - i), 0);

        program[n++] = BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
        program[n++] = BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF);

        sock_fprog filter { (unsigned short) n, program.data() };

        if (prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
            return -1;

        return (int) syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter);
    }

    bool readFrom (pid_t pid, std::uint64_t address, void* into, std::size_t size)
    {
        iovec local { into, size }, remote { reinterpret_cast<void*> (address), size };
        return process_vm_readv (pid, &local, 1, &remote, 1, 0) == (ssize_t) size;
    }

    void report (const seccomp_notif& call, int listener, int instrument, const sockaddr_un& to)
    {
        const auto fd = call.data.args[0];
        const auto pid = (pid_t) call.pid;
        const auto number = (std::uint32_t) call.data.args[1];
        const auto address = call.data.args[2];

        char tty[256] = {};
        const auto link = "/proc/" + std::to_string (pid) + "/fd/" + std::to_string (fd);
        if (readlink (link.c_str(), tty, sizeof (tty) - 1) <= 0)
            return;

        std::uint32_t cflag = 0, outputSpeed = 0;
        if (! readFrom (pid, address + cflagOffset, &cflag, sizeof (cflag)))
            return;

        int baud = baudOf (cflag & CBAUD);
        if (isTermios2Call (number) && (cflag & CBAUD) == kernelBother && readFrom (pid, address + outputSpeedOffset, &outputSpeed, sizeof (outputSpeed)))
            baud = (int) outputSpeed;

        // What was read belongs to this call only if the caller is still in it.
        if (ioctl (listener, SECCOMP_IOCTL_NOTIF_ID_VALID, &call.id) != 0)
            return;

        const auto datagram = std::string (tty) + " " + std::to_string (baud) + "\n";
        sendto (instrument, datagram.data(), datagram.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*> (&to), sizeof (to));
    }

    // Until the program and everything it started have ended.
    void supervise (int listener, const char* socketPath)
    {
        sockaddr_un to {};
        to.sun_family = AF_UNIX;
        std::strncpy (to.sun_path, socketPath, sizeof (to.sun_path) - 1);
        const int instrument = socket (AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);

        for (;;)
        {
            pollfd ready { listener, POLLIN, 0 };
            if (poll (&ready, 1, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }

            if ((ready.revents & POLLIN) == 0)
                return;

            seccomp_notif call {};
            if (ioctl (listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0)
            {
                if (errno == EINTR || errno == ENOENT)
                    continue;
                return;
            }

            report (call, listener, instrument, to);

            seccomp_notif_resp answer {};
            answer.id = call.id;
            answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ioctl (listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
        }
    }

    // One byte with room for one descriptor beside it, as SCM_RIGHTS passes it.
    struct DescriptorMessage
    {
        char mark = 'f';
        iovec part { &mark, 1 };
        alignas (cmsghdr) char space[CMSG_SPACE (sizeof (int))] = {};
        msghdr message {};

        DescriptorMessage()
        {
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = space;
            message.msg_controllen = sizeof (space);
        }

        DescriptorMessage (const DescriptorMessage&) = delete;
        DescriptorMessage& operator= (const DescriptorMessage&) = delete;
    };

    bool sendDescriptor (int over, int fd)
    {
        DescriptorMessage sent;
        auto* header = CMSG_FIRSTHDR (&sent.message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN (sizeof (int));
        std::memcpy (CMSG_DATA (header), &fd, sizeof (int));
        return sendmsg (over, &sent.message, 0) == 1;
    }

    int receiveDescriptor (int over)
    {
        DescriptorMessage received;
        if (recvmsg (over, &received.message, 0) != 1)
            return -1;

        const auto* header = CMSG_FIRSTHDR (&received.message);
        if (header == nullptr || header->cmsg_type != SCM_RIGHTS)
            return -1;

        int fd = -1;
        std::memcpy (&fd, CMSG_DATA (header), sizeof (int));
        return fd;
    }
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: line-coding-tap <instrument's socket> <program> [argument...]\n");
        return 2;
    }

    int pair[2];
    if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return die ("socketpair");

    // The supervisor outside the filter and outside the program's family: a grandchild, let go at
    // once, so that the program has no child it did not start.
    const pid_t child = fork();
    if (child < 0)
        return die ("fork");

    if (child == 0)
    {
        if (fork() != 0)
            _exit (0);

        close (pair[0]);
        const int listener = receiveDescriptor (pair[1]);
        close (pair[1]);
        if (listener >= 0)
            supervise (listener, argv[1]);
        _exit (0);
    }

    waitpid (child, nullptr, 0);
    close (pair[1]);

    const int listener = installFilter();
    if (listener < 0)
        return die ("seccomp filter");

    if (! sendDescriptor (pair[0], listener))
        return die ("handing over the filter");

    close (listener);
    close (pair[0]);

    execvp (argv[2], argv + 2);
    return die (argv[2]);
}
