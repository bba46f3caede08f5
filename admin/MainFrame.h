#pragma once
// The administration window: it shows the server host (listener, timer,
// connection bookkeeping, exit sequence) and carries the menus and child windows.

#include "admin/ServerHost.h"

#include <QMainWindow>

#include <memory>

class QMdiArea;
class CServiceRun;
class CMainFrameUi;

class CMainFrame : public QMainWindow, private CServerHost::Window {
    Q_OBJECT
public:
    // withSplash: show the splash window while the frame is created (not in service mode).
    explicit CMainFrame(CServiceRun& run, bool withSplash = false);
    ~CMainFrame() override;

    CServerHost& Host() { return *m_host; }
    CMainFrameUi* Ui() const { return m_ui.get(); }
    void ShowFromOtherCopy() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void RequestClose() override;
    void Hide() override { hide(); }
    void OnCommand(int id);
    void ClearLog();

    QMdiArea* m_mdi = nullptr;
    std::unique_ptr<CMainFrameUi> m_ui;
    std::unique_ptr<CServerHost> m_host;
};
