#pragma once
// One running copy per settings location (so per user). The first copy holds a lock
// and listens on a local socket beside the settings; a later copy finds the lock
// taken, passes its message to the first copy and leaves. The same socket takes the live
// commands of the administration's shell (platform/LiveProtocol.h).

#include <QObject>

#include <functional>
#include <memory>
#include <string>

// Where the lock and socket of `name` live in `dir`.
std::string SingleInstanceSocketPath(const std::string& name, const std::string& dir);

class QLocalServer;
class QLocalSocket;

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
    // The answer to one command line: data lines and the closing line, each ending in "\n".
    using CommandHandler = std::function<std::string(const std::string& line)>;
    // First copy: start taking messages from later copies, in the calling thread. A line that
    // is not a number goes to onCommand, when given, and its answer is written back; only
    // peers running as our user or as root are served, and only while the socket's folder is
    // writable by nobody else.
    bool Listen(std::function<void(unsigned)> onMessage, CommandHandler onCommand = {});
    const std::string& SocketPath() const { return m_socketPath; }

private:
    void Answer(QLocalSocket& peer, const std::string& line);

    std::string m_lockPath;
    std::string m_socketPath;
    int m_lockFd = -1;
    std::string m_error;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void(unsigned)> m_onMessage;
    CommandHandler m_onCommand;
    std::string m_dir;
};
