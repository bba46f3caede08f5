/*
 * Reports a service's state to standard error and to the socket named by NOTIFY_SOCKET, and turns
 * stop signals into ordinary calls. The signal handler writes the signal number into a pipe; the
 * watcher's notifier reads it from the event loop and runs the callback there. CServiceRun keeps
 * the status record, which its methods change and then report. The pipe is shared by the whole
 * process, so only one watcher may exist at a time.
 */
#include "platform/ServiceControl.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int sig)
{
    int saved = errno;
    unsigned char b = static_cast<unsigned char>(sig);
    // write() may be called from a signal handler. The pipe is non-blocking, so a full one drops
    // the byte instead of hanging the interrupted thread.
    if (g_signalPipe[1] >= 0)
        (void)!::write(g_signalPipe[1], &b, 1);
    // The interrupted code may be about to check errno, which write() can change.
    errno = saved;
}
}  // namespace

const char* ServiceStateName(std::uint32_t state)
{
    switch (state) {
    case SERVICE_STOPPED: return "STOPPED";
    case SERVICE_START_PENDING: return "START_PENDING";
    case SERVICE_STOP_PENDING: return "STOP_PENDING";
    case SERVICE_RUNNING: return "RUNNING";
    default: return "UNKNOWN";
    }
}

bool SdNotify(const std::string& state)
{
    const char* path = std::getenv("NOTIFY_SOCKET");
    if (!path || !*path)
        return false;
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    size_t len = std::strlen(path);
    if (len >= sizeof sa.sun_path)
        return false;
    std::memcpy(sa.sun_path, path, len);
    if (sa.sun_path[0] == '@')
        sa.sun_path[0] = '\0';  // abstract namespace
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Counts only the bytes used, because trailing zeros would become part of an abstract name: a
    // 19-byte path gives the offset of sun_path plus 19.
    socklen_t salen = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + len);
    bool ok = ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), salen) >= 0;
    ::close(fd);
    return ok;
}

void ReportServiceStatus(const std::string& serviceName, const ServiceStatus& s)
{
    std::fprintf(stderr, "%s: service %s (exit code %u, wait hint %u ms)\n", serviceName.c_str(),
                 ServiceStateName(s.currentState), s.win32ExitCode, s.waitHint);
    std::fflush(stderr);
    std::string status = std::string("STATUS=") + ServiceStateName(s.currentState);
    switch (s.currentState) {
    case SERVICE_RUNNING: SdNotify("READY=1\n" + status); break;
    case SERVICE_STOP_PENDING:
        // Milliseconds become microseconds: 10000 is sent as 10000000. The ull factor makes the
        // product 64-bit; in 32 bits it would wrap above 4294967 ms.
        SdNotify("STOPPING=1\n" + status + "\nEXTEND_TIMEOUT_USEC=" + std::to_string(s.waitHint * 1000ull));
        break;
    default: SdNotify(status);
    }
}

CStopSignalWatcher::CStopSignalWatcher(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal))
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char b;
        // Reads until the pipe is empty, with one callback for each byte; SIGTERM arrives as 15.
        while (::read(g_signalPipe[0], &b, 1) == 1)
            if (m_onSignal)
                m_onSignal(b);
    });
    // The handlers go in last, once the pipe and its reader exist.
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

CStopSignalWatcher::~CStopSignalWatcher()
{
    // The stop is under way: a repeated signal must not kill the process mid-shutdown.
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    // The notifier goes before the descriptor it watches is closed, and both go after the handlers
    // are replaced.
    m_notifier.reset();
    for (int& fd : g_signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void CServiceRun::Report()
{
    // The record is kept up to date in either mode; only the reporting depends on it.
    if (m_serviceMode)
        ReportServiceStatus(m_name, m_status);
}

void CServiceRun::ReportRunning()
{
    m_status.currentState = SERVICE_RUNNING;
    m_status.waitHint = 0;
    Report();
}

void CServiceRun::BeginStop(ServiceControlCode control)
{
    m_status.currentState = SERVICE_STOP_PENDING;
    m_status.waitHint = 10000;
    // A stop clears the exit code and check point; a shutdown reports whatever they already hold.
    if (control == SERVICE_CONTROL_STOP) {
        m_status.win32ExitCode = 0;
        m_status.checkPoint = 0;
    }
    Report();
    m_stopRequested = true;
}

void CServiceRun::CancelStop()
{
    m_status.currentState = SERVICE_RUNNING;
    m_status.waitHint = 0;
    m_stopRequested = false;
    Report();
}

void CServiceRun::ReportStopped()
{
    m_status.currentState = SERVICE_STOPPED;
    m_status.waitHint = 0;
    Report();
}
