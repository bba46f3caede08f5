#pragma once
// In place of a service control manager: the status record a service reports, its
// reports (standard error, and systemd's notify socket when there is one), and the
// stop control, which arrives as SIGTERM or SIGINT.

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

enum ServiceState : std::uint32_t {
    SERVICE_STOPPED = 1,
    SERVICE_START_PENDING = 2,
    SERVICE_STOP_PENDING = 3,
    SERVICE_RUNNING = 4,
};

enum ServiceControlCode : std::uint32_t {
    SERVICE_CONTROL_STOP = 1,
    SERVICE_CONTROL_SHUTDOWN = 5,
};

struct ServiceStatus {
    std::uint32_t serviceType = 0x110;
    std::uint32_t currentState = SERVICE_STOPPED;
    std::uint32_t controlsAccepted = 5;
    std::uint32_t win32ExitCode = 0;
    std::uint32_t serviceSpecificExitCode = 0;
    std::uint32_t checkPoint = 0;
    std::uint32_t waitHint = 0;
};

const char* ServiceStateName(std::uint32_t state);

// Writes the status to standard error and, under systemd, to $NOTIFY_SOCKET.
void ReportServiceStatus(const std::string& serviceName, const ServiceStatus& status);

// Sends one notification to systemd; false when not running under it.
bool SdNotify(const std::string& state);

// Turns SIGTERM and SIGINT into calls in the thread that created the watcher.
class CStopSignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit CStopSignalWatcher(std::function<void(int signal)> onSignal);
    ~CStopSignalWatcher() override;

private:
    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// The run's service state: whether it runs as a service, the status it reports
// and the stop-requested flag set by the stop control.
class CServiceRun {
public:
    CServiceRun(bool serviceMode, std::string name) : m_serviceMode(serviceMode), m_name(std::move(name)) {}

    bool IsService() const { return m_serviceMode; }
    bool StopRequested() const { return m_stopRequested; }
    const ServiceStatus& Status() const { return m_status; }

    void ReportRunning();
    // The stop and shutdown controls: STOP_PENDING with its wait hint, then the flag.
    void BeginStop(ServiceControlCode control);
    // The operator kept the server running after a stop.
    void CancelStop();
    void ReportStopped();

private:
    void Report();
    bool m_serviceMode;
    std::string m_name;
    ServiceStatus m_status;
    bool m_stopRequested = false;
};
