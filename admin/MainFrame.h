#pragma once
// The administration window: the main thread's end of the connection bookkeeping,
// the owner of the listener and the 5-second timer, and the exit sequence.

#include "admin/ConnectionList.h"
#include "admin/RecordChangeReceiver.h"
#include "ftp/ListenSocket.h"
#include "platform/MessageTarget.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class QMdiArea;
class QTimer;
class CServiceRun;
class CMainFrameUi;

class CMainFrame : public QMainWindow, public CListenSocket::Host {
    Q_OBJECT
public:
    // withSplash: show the splash window while the frame is created (not in service mode).
    explicit CMainFrame(CServiceRun& run, bool withSplash = false);
    ~CMainFrame() override;

    Handle WindowHandle() const override;
    CConnectionList& Connections() { return m_connections; }
    bool ExitPending() const { return m_exitPending; }
    CMainFrameUi* Ui() const { return m_ui.get(); }
    bool Listening() const { return m_listener && m_listener->IsOpen(); }

    // The stop control of a service, or Ctrl+C / SIGTERM: a close request.
    void OnStopControl();
    void ShowFromOtherCopy();
    // The open user list, group list and directory window hear of changed records.
    void AddRecordChangeReceiver(IRecordChangeReceiver* receiver);
    void RemoveRecordChangeReceiver(IRecordChangeReceiver* receiver);
    void NotifyUserChanged(int userId);
    void NotifyGroupChanged(int groupId);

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
    void ClearLog();
    void PostCloseRequest();

    CServiceRun& m_run;
    QMdiArea* m_mdi = nullptr;
    std::unique_ptr<Sink> m_sink;
    std::unique_ptr<CListenSocket> m_listener;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<CMainFrameUi> m_ui;
    CConnectionList m_connections;
    std::vector<IRecordChangeReceiver*> m_receivers;
    bool m_exitPending = false;
};
