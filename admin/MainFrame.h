#pragma once
// The administration window: the main thread's end of the connection bookkeeping,
// the owner of the listener and the 5-second timer, and the exit sequence.

#include "admin/ConnectionList.h"
#include "ftp/ListenSocket.h"
#include "platform/MessageTarget.h"

#include <QMainWindow>

#include <memory>

class QMdiArea;
class QTimer;
class CServiceRun;

class CMainFrame : public QMainWindow, public CListenSocket::Host {
    Q_OBJECT
public:
    explicit CMainFrame(CServiceRun& run);
    ~CMainFrame() override;

    Handle WindowHandle() const override;
    CConnectionList& Connections() { return m_connections; }
    bool ExitPending() const { return m_exitPending; }
    bool Listening() const { return m_listener && m_listener->IsOpen(); }

    // The stop control of a service, or Ctrl+C / SIGTERM: a close request.
    void OnStopControl();
    void ShowFromOtherCopy();
    // A posted window message, on the window thread.
    void OnWindowMessage(Message& msg);

    CListenSocket::Domain ChooseDomain(const std::string& localAddress) override;
    bool IsBlocked(int domainId, const std::string& peerAddress) override;
    void AddConnection(Handle thread, const std::string& domainName) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Sink;
    void OnTimer();
    void OnCommand(int id);
    void PostCloseRequest();

    CServiceRun& m_run;
    QMdiArea* m_mdi = nullptr;
    std::unique_ptr<Sink> m_sink;
    std::unique_ptr<CListenSocket> m_listener;
    std::unique_ptr<QTimer> m_timer;
    CConnectionList m_connections;
    bool m_exitPending = false;
};
