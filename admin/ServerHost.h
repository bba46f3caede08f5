#pragma once
// The server's end in the main thread: the listener, the 5-second timer, the
// connection bookkeeping and the exit sequence. The main window shows it; a
// headless run has it without any window.

#include "admin/ConnectionList.h"
#include "admin/RecordChangeReceiver.h"
#include "ftp/ListenSocket.h"

#include <memory>
#include <string>
#include <vector>

class IOperator;
class QTimer;
class CServiceRun;
class CAutoRefresh;

class CServerHost : public CListenSocket::Host {
public:
    // What the host asks of the window that shows it.
    class Window {
    public:
        virtual ~Window() = default;
        // Closes the window, which comes back through Close().
        virtual void RequestClose() = 0;
        virtual void Hide() = 0;
        virtual void ShowFromOtherCopy() = 0;
        // A user's SITE MSG text, for the console if it is open.
        virtual void ConsoleMessage(const std::string& text) = 0;
    };

    enum class CloseResult {
        Hidden,   // a service's window closed by the operator: the server goes on
        Waiting,  // sessions are ending, or the operator kept them
        Closed,   // the program ends
    };

    // Starts the timer and opens the listener. window: null when the program runs without one;
    // op: who is told when the timer fails and asked before connected users are cut off.
    CServerHost(CServiceRun& run, Window* window, IOperator& op, TlsSetup tls = {});
    CServiceRun& Run() { return m_run; }
    ~CServerHost() override;
    CServerHost(const CServerHost&) = delete;
    CServerHost& operator=(const CServerHost&) = delete;

    Handle WindowHandle() const override;
    CConnectionList& Connections() { return m_connections; }
    bool ExitPending() const { return m_exitPending; }
    bool Listening() const { return m_listener && m_listener->IsOpen(); }
    // "TlsImplicitPort" is set and its listener could not listen.
    bool ImplicitTlsFailed() const { return m_implicitListener && !m_implicitListener->IsOpen(); }
    // Where the implicit TLS listener listens; false when there is none.
    bool ImplicitTlsAddress(std::string& address, unsigned& port) const
    {
        return m_implicitListener && m_implicitListener->IsOpen() && m_implicitListener->GetSockName(address, port);
    }
    // Where the listener listens; false when it does not.
    bool ListenAddress(std::string& address, unsigned& port) const;
    CAutoRefresh& AutoRefresh() { return *m_autoRefresh; }

    // The stop control of a service, or Ctrl+C / SIGTERM: a close request.
    void OnStopControl();
    // A close of the window, or a close request of the host's own.
    CloseResult Close();

    void AddRecordChangeReceiver(IRecordChangeReceiver* receiver);
    void RemoveRecordChangeReceiver(IRecordChangeReceiver* receiver);
    void NotifyUserChanged(int userId);
    void NotifyGroupChanged(int groupId);

    // A posted window message, on the main thread.
    void OnWindowMessage(Message& msg);

    CListenSocket::Domain ChooseDomain(const std::string& localAddress) override;
    bool IsBlocked(int domainId, const std::string& peerAddress) override;
    void AddConnection(Handle thread, const std::string& domainName) override;

private:
    class Sink;
    void OnTimer();
    // In a cluster with a window: the other instances' sessions into the connection list.
    void SyncCluster();
    void PostCloseRequest();

    CServiceRun& m_run;
    Window* m_window;
    IOperator& m_op;
    std::unique_ptr<Sink> m_sink;
    std::unique_ptr<CListenSocket> m_listener;
    // The listener of "TlsImplicitPort"; null when that is 0.
    std::unique_ptr<CListenSocket> m_implicitListener;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<QTimer> m_clusterTimer;
    std::unique_ptr<CAutoRefresh> m_autoRefresh;
    CConnectionList m_connections;
    std::vector<IRecordChangeReceiver*> m_receivers;
    bool m_exitPending = false;
    bool m_closed = false;  // the program is ending
};
