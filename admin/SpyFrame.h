#pragma once
// A spy window: follows one connection, showing its control-connection traffic in a
// text pane under a status pane with its current transfer. It outlives the session:
// after the end it keeps what it showed, and closing it then tells nobody.

#include "platform/Message.h"

#include <QWidget>

#include <memory>
#include <string>

class CSpyLog;
class CUserInfo;
class CUserInfoState;
class IOperator;
class QMdiArea;

class CSpyFrame : public QWidget {
public:
    CSpyFrame(IOperator& op, Handle thread, QWidget* parent = nullptr);
    ~CSpyFrame() override;

    // Sets the window title and the status pane's domain and user lines.
    void SetCaption(const std::string& caption);
    // Asks the connection's thread to report to this window; false when the thread has gone.
    bool Attach();

    // Where sessions send to this window.
    Handle WindowHandle() const;
    // The followed connection's thread; 0 once its session has ended.
    Handle Thread() const { return m_thread; }
    bool SessionEnded() const { return m_ended; }
    const CUserInfoState& Status() const;
    const std::string& Text() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    class Receiver;
    void OnMessage(Message& msg);
    void Detach();
    void SetIcon();

    IOperator& m_op;
    Handle m_thread;
    bool m_ended = false;
    CUserInfo* m_info;
    CSpyLog* m_log;
    std::unique_ptr<Receiver> m_receiver;
};

// Opens a spy window on the connection of that thread in the MDI area and attaches it.
// Null when the connection has gone or its domain could not be read (the operator is told).
CSpyFrame* OpenSpyWindow(IOperator& op, QMdiArea* mdi, Handle thread);
