#pragma once
// A private X server for one test, on a display number it picks itself, ended by its PID;
// and the few X11 library calls the tests make, reached as the program reaches them.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

class CXvfb {
public:
    CXvfb()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The number comes in two writes, the digits and then "\n"; closing the pipe before the
        // second one would make the server fail.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (m_pid > 0 && number.size() < 8 && ::poll(&p, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        if (c == '\n' && !number.empty())
            m_display = ":" + number;
        ::close(fds[0]);
    }
    ~CXvfb()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    CXvfb(const CXvfb&) = delete;
    CXvfb& operator=(const CXvfb&) = delete;
    const std::string& Display() const { return m_display; }  // empty when none started

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Runs the current test again in a child process named `name`, on a private X server with the
// xcb platform, for at most `seconds`: the child's exit status, -1 when it had to be killed or
// did not exit, nothing when no X server could be started.
inline std::optional<int> RunCurrentTestUnderX11(const char* name, int seconds)
{
    CXvfb server;
    if (server.Display().empty())
        return std::nullopt;
    const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + self->test_suite_name() + "." + self->name();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("DISPLAY", server.Display().c_str(), 1);
        ::execl("/proc/self/exe", name, filter.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    for (int waited = 0; waited < seconds * 10 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
        ::usleep(100 * 1000);
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A function of the X11 library by name; null when the library or the name is missing.
template <class F>
F X11Function(const char* name)
{
    static void* library = ::dlopen("libX11.so.6", RTLD_NOW);
    return library ? reinterpret_cast<F>(::dlsym(library, name)) : nullptr;
}
