#pragma once
// One running copy per settings location (so per user). The first copy holds a lock
// and listens on a local socket beside the settings; a later copy finds the lock
// taken, passes its message to the first copy and leaves.

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // name: e.g. "Prevent2ndInst_BORVANE"; dir: where the lock and socket live.
    CSingleInstance(const std::string& name, const std::string& dir);
    ~CSingleInstance() override;

    bool IsFirst() const { return m_lockFd >= 0; }
    // Why the lock could not be taken when no other copy holds it (the folder or file is
    // unusable), naming the path; empty otherwise.
    const std::string& Error() const { return m_error; }
    // Later copies: deliver a message number to the first copy. False when it could not be reached.
    bool SignalFirst(unsigned message, int timeoutMs = 5000);
    // First copy: start taking messages from later copies, in the calling thread.
    bool Listen(std::function<void(unsigned)> onMessage);

private:
    std::string m_lockPath;
    std::string m_socketPath;
    int m_lockFd = -1;
    std::string m_error;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void(unsigned)> m_onMessage;
};
