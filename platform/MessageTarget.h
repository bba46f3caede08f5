#pragma once
// A receiver of posted and sent messages, living in the thread that created it
// (or the thread it was moved to). Targets are found by handle, never by pointer,
// so a post to a target that has gone fails cleanly instead of touching freed memory.

#include "platform/Message.h"

#include <QObject>

class CMessageTarget : public QObject {
    Q_OBJECT
public:
    CMessageTarget();
    ~CMessageTarget() override;
    CMessageTarget(const CMessageTarget&) = delete;
    CMessageTarget& operator=(const CMessageTarget&) = delete;

    Handle handle() const { return m_handle; }

    // Queues the message for the target's thread. False when the target is gone;
    // the message and its text are then freed here.
    static bool Post(Handle to, Message msg);
    // Runs the target's handler on its own thread and returns when it has run
    // (at once when the target is in the calling thread). False when the target is gone.
    // Never send from the window thread to a connection thread: only the other way.
    static bool Send(Handle to, Message& msg);

protected:
    virtual void OnMessage(Message& msg) = 0;
    bool event(QEvent* e) override;

private:
    Handle m_handle;
};
