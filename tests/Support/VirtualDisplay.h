#pragma once
// A virtual X display of a test's own: Xvfb started with -displayfd picks a
// free display number itself and writes it back, so suites running at the
// same time never race for one (as "xvfb-run -a" does, choosing a number
// before its server has claimed it). Header-only, like LogCapture.h.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class VirtualDisplay
{
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { Stop(); }

    static bool IsInstalled() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

    // Starts the server with one screen ("<w>x<h>x<depth>"); false (and a
    // reason in Error()) when it does not answer within the timeout.
    bool Start(const char* screen = "1280x1024x24", int timeoutMs = 30000)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return Fail("no pipe for the display number");
        m_Server = fork();
        if (m_Server < 0)
        {
            close(fds[0]);
            close(fds[1]);
            return Fail("could not fork the server");
        }
        if (m_Server == 0)
        {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd wait = {fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, timeoutMs) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        {
            Stop();
            return Fail("Xvfb did not report a display");
        }
        m_Name = ":" + number;
        return true;
    }

    void Stop()
    {
        if (m_Server > 0)
        {
            kill(m_Server, SIGTERM);
            int status = 0;
            waitpid(m_Server, &status, 0);
        }
        m_Server = -1;
        m_Name.clear();
    }

    // ":<n>", the value for DISPLAY; empty until started.
    const std::string& Name() const { return m_Name; }
    const std::string& Error() const { return m_Error; }

private:
    bool Fail(const char* why)
    {
        m_Error = why;
        return false;
    }

    pid_t m_Server = -1;
    std::string m_Name;
    std::string m_Error;
};
