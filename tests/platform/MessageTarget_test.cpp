/*
 * Checks message delivery by handle, within one thread and between the test's thread and a thread
 * with a loop of its own. A recording target collects what arrives, and the echo thread answers
 * what it gets until id 99 makes it quit its loop. Posted messages reach the recorder while the Qt
 * event loop is pumped, so the cross-thread test pumps until a condition holds and then asserts
 * it.
 */
#include "platform/MessageTarget.h"
#include "platform/MessageThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class Recorder : public CMessageTarget {
public:
    std::vector<Message> got;

protected:
    void OnMessage(Message& msg) override { got.push_back(std::move(msg)); }
};

// A connection-style thread that echoes each message back to a target in the test's thread.
class EchoThread : public CMessageThread {
public:
    explicit EchoThread(Handle back) : m_back(back) {}
    // Static, because the thread object deletes itself and the count must still be readable
    // afterwards.
    static std::atomic<int> exits;

protected:
    bool InitInstance() override { return true; }
    void ExitInstance() override { ++exits; }
    void OnThreadMessage(Message& msg) override
    {
        if (msg.id == 99) {
            QuitLoop();
            return;
        }
        Message reply(msg.id + 1);
        reply.text = msg.text;
        reply.wParam = ThreadId();
        if (msg.id == 10) {
            // A synchronous send from the thread to the test's target.
            std::string text = "sync";
            Message s(50);
            s.data = text.c_str();
            // Runs before the Post below, so for id 10 the target gets 50 first and 11 (10 + 1)
            // second. The message points into a local string that dies with this block, so the
            // recorded message's data must not be read later.
            CMessageTarget::Send(m_back, s);
        }
        CMessageTarget::Post(m_back, std::move(reply));
    }

private:
    Handle m_back;
};
std::atomic<int> EchoThread::exits{0};

// Returns silently when the time runs out, so callers must assert the condition themselves
// afterwards.
void PumpUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(MessageTarget, PostToGoneTargetFailsAndFreesText)
{
    Handle gone;
    {
        Recorder r;
        gone = r.handle();
    }
    Message m(1);
    m.text = "dropped";
    EXPECT_FALSE(CMessageTarget::Post(gone, std::move(m)));
    Message s(2);
    EXPECT_FALSE(CMessageTarget::Send(gone, s));
}

TEST(MessageTarget, QueuedMessagesDieWithTheirTarget)
{
    auto* r = new Recorder;
    Handle h = r->handle();
    Message m(3);
    m.text = "never delivered";
    ASSERT_TRUE(CMessageTarget::Post(h, std::move(m)));
    delete r;  // must not crash when the loop runs
    QCoreApplication::processEvents();
    EXPECT_FALSE(CMessageTarget::Post(h, Message(4)));
}

TEST(MessageThread, PostsCrossBothWaysAndSyncSendRunsOnReceiver)
{
    Recorder back;
    EchoThread::exits = 0;
    auto* t = new EchoThread(back.handle());
    Handle id = t->ThreadId();
    ASSERT_NE(id, 0u);
    // Queued before the loop starts: still delivered.
    Message first(10);
    first.text = "hello";
    ASSERT_TRUE(CMessageThread::PostThreadMessage(id, std::move(first)));
    ASSERT_TRUE(t->CreateThread());
    PumpUntil([&] { return back.got.size() >= 2; });
    ASSERT_EQ(back.got.size(), 2u);
    EXPECT_EQ(back.got[0].id, 50u);
    EXPECT_EQ(back.got[1].id, 11u);
    ASSERT_TRUE(back.got[1].text.has_value());
    EXPECT_EQ(*back.got[1].text, "hello");
    EXPECT_EQ(back.got[1].wParam, id);

    ASSERT_TRUE(CMessageThread::PostThreadMessage(id, Message(99)));
    PumpUntil([&] { return EchoThread::exits.load() == 1; });
    EXPECT_EQ(EchoThread::exits.load(), 1);
    // ExitInstance raises the count while the thread object still exists, so the count alone does
    // not show that the object is gone.
    CMessageThread::WaitForAll();
    // The thread deleted itself: its handle names nothing now.
    EXPECT_FALSE(CMessageThread::PostThreadMessage(id, Message(1)));
}

}  // namespace
