#pragma once
// A private X server for one test, on a display number it picks itself, ended by its PID;
// and the few X11 library calls the tests make, reached as the program reaches them.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A function of the X11 library by name; null when the library or the name is missing.
template <class F>
F X11Function(const char* name)
{
    static void* library = ::dlopen("libX11.so.6", RTLD_NOW);
    return library ? reinterpret_cast<F>(::dlsym(library, name)) : nullptr;
}
