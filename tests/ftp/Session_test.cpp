// A real session in its own connection thread, driven over a loopback TCP connection.
#include "ftp/Messages.h"
#include "ftp/UserThread.h"
#include "platform/MessageTarget.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// Stands in for a window and keeps what it receives in order, so that a test can look at it
// afterwards.
class Recorder : public CMessageTarget {
public:
    std::vector<Message> got;
    std::vector<std::string> spyTexts;

protected:
    void OnMessage(Message& msg) override
    {
        // The message merely points at the text, so it is copied while the message is being
        // handled. This comes before the move below, which hands the message over to the list.
        if (msg.id == WM_SPY_TEXT && msg.data)
            spyTexts.emplace_back(static_cast<const char*>(msg.data));
        got.push_back(std::move(msg));
    }
};

// Runs the event loop for the full time given. It does not show that the session has handled
// anything; a test that needs to know must wait for a reply or a message.
void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Holds both ends of a loopback connection. The test thread plays the client and also the main
// window, so the helpers that wait keep the event loop turning; otherwise a session waiting for an
// answer from this thread would hang.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/session-test-XXXXXX";
        dir = mkdtemp(tmpl);
        store = std::make_unique<CSettingsStore>(dir + "/Borvane.ini");
        // The store is installed globally before a session can start and read from it.
        SetSettingsStore(store.get());

        int lst = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so the system picks a free one; getsockname then writes it into the
        // same structure, which connect uses.
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        ASSERT_EQ(::bind(lst, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        ASSERT_EQ(::listen(lst, 1), 0);
        ::getsockname(lst, reinterpret_cast<sockaddr*>(&sa), &len);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        // Connecting before accept works on one thread because the listening queue completes the
        // connection by itself.
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        server = ::accept(lst, nullptr, nullptr);
        ::close(lst);
        ::fcntl(client, F_SETFL, O_NONBLOCK);
    }

    void TearDown() override
    {
        if (client >= 0)
            ::close(client);
        // Still set when the test has not seen the session close, for instance after a failed
        // check; the thread is then asked to end.
        if (thread) {
            CMessageThread::PostThreadMessage(threadId, Message(WM_SESSION_END));
            WaitClosed();
        }
        CMessageThread::WaitForAll();  // the thread object deletes itself through our queue
        // Comes after the wait, so that no session thread can still be reading the store when it
        // is taken away.
        SetSettingsStore(nullptr);
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    void Start()
    {
        CUserThread::Params p;
        p.socket = server;
        p.domainName = "Default";
        p.peerAddress = "127.0.0.1";
        p.defaultDataPort = 1233;
        p.localAddress = "127.0.0.1";
        p.mainWindow = window.handle();
        thread = new CUserThread(std::move(p));
        // Kept apart from the pointer, because the id is still needed to recognise the closing
        // message when the object may be gone.
        threadId = thread->ThreadId();
        ASSERT_TRUE(thread->CreateThread());
        // Reading the greeting here leaves the next ReadLines of a test with replies to its own
        // commands.
        std::string greeting = ReadLines(1);
        ASSERT_EQ(greeting.rfind("220 Borvane Version 4.00,  ", 0), 0u) << greeting;
        ASSERT_NE(greeting.find(" ready on Default.\r\n"), std::string::npos) << greeting;
    }

    void Send(const std::string& s) { ASSERT_EQ(::send(client, s.data(), s.size(), 0), (ssize_t)s.size()); }

    // Reads until `lines` complete lines arrived (or the peer closed), pumping our own
    // event loop meanwhile so that synchronous spy sends can complete.
    std::string ReadLines(int lines, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            char buf[4096];
            // The socket does not block: with nothing to read recv gives -1, which neither branch
            // below takes, and the loop goes on to the events.
            ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n > 0)
                pending.append(buf, n);
            if (n == 0)
                closed = true;
            int count = 0;
            size_t cut = 0;
            // Counts from the start of what is pending and stops at the wanted line. With "200
            // a\r\n200 b" and one line asked for, the break is found at index 5, cut becomes 7 and
            // "200 b" waits for the next call. A carriage return at the very end is not counted
            // until its line feed arrives.
            for (size_t i = 0; i + 1 < pending.size() && count < lines; ++i)
                if (pending[i] == '\r' && pending[i + 1] == '\n') {
                    ++count;
                    cut = i + 2;
                }
            if (count == lines) {
                std::string out = pending.substr(0, cut);
                pending.erase(0, cut);
                return out;
            }
            // Tested after the count, so that lines which came just before the close are still
            // returned as usual.
            if (closed)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // On a timeout or a close the caller gets whatever there is, perhaps half a line or
        // nothing, and the comparison in the test shows it.
        std::string out;
        out.swap(pending);
        return out;
    }

    bool WaitClosed(int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            for (const auto& m : window.got)
                if (m.id == WM_CONNECTION_CLOSED && m.lParam == threadId) {
                    // Tells TearDown that there is no session left to end; the thread object
                    // deletes itself, so the pointer must not be used again.
                    thread = nullptr;
                    return true;
                }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return false;
    }

    void Post(unsigned id, std::uintptr_t lParam = 0, const char* text = nullptr)
    {
        Message m(id);
        m.lParam = lParam;
        if (text)
            m.text = text;
        ASSERT_TRUE(CMessageThread::PostThreadMessage(threadId, std::move(m)));
    }

    std::string dir;
    std::unique_ptr<CSettingsStore> store;
    Recorder window;
    int client = -1, server = -1;
    CUserThread* thread = nullptr;
    Handle threadId = 0;
    std::string pending;
    bool closed = false;
};

TEST_F(SessionTest, PendingMessageRidesOnTheNextReplyOnly)
{
    Start();
    Post(WM_SESSION_MESSAGE, 0, "Server going down at noon");
    Pump(50);
    Send("NOOP\r\n");
    // The reply's final line becomes a continuation, "200-", and the message takes over the place
    // of the last line with the same code.
    EXPECT_EQ(ReadLines(2), "200-NOOP command successful.\r\n200 Server going down at noon\r\n");
    Send("NOOP\r\n");
    EXPECT_EQ(ReadLines(1), "200 NOOP command successful.\r\n");
}

TEST_F(SessionTest, SeveralMessagesAndMultiLineReplies)
{
    Start();
    Post(WM_SESSION_MESSAGE, 0, "one");
    Post(WM_SESSION_MESSAGE, 0, "two");
    Pump(50);
    Send("STAT\r\n");
    // Seven lines of status and one for each of the two messages.
    std::string stat = ReadLines(9);
    EXPECT_EQ(stat.rfind("211-Server Status:\r\n   (Borvane Version 4.00, ", 0), 0u) << stat;
    // Only the final line turns into a continuation; the messages follow it.
    EXPECT_NE(stat.find("   No data connection.\r\n211-End of status.\r\n211-one\r\n211 two\r\n"), std::string::npos)
        << stat;
    EXPECT_NE(stat.find("   Connected to  (127.0.0.1)\r\n   USER: Waiting for login\r\n"), std::string::npos) << stat;
    EXPECT_NE(stat.find("   TYPE: ASCII, FORM: Non-Print;    STRUcture: File;    MODE: Stream\r\n"), std::string::npos);
}

TEST_F(SessionTest, DispatchRepliesInOrder)
{
    Start();
    // Two lines in one segment, an exact verb with an argument, an unimplemented verb,
    // a login-only verb and an overflowing line, answered in order.
    Send("noop\r\nNOOP x\r\nACCT\r\nSYST\r\n" + std::string(300, 'z') + "\r\nALLO 5\r\n\r\n");
    // Seven lines in, seven replies out. NOOP takes no argument, so "NOOP x" is unknown, and ACCT
    // gets its 502 although nobody has logged in. The 300 letters cost one reply and do not
    // disturb ALLO after them.
    EXPECT_EQ(ReadLines(7), "200 NOOP command successful.\r\n"
                            "500 'NOOP x': Unknown command\r\n"
                            "502 ACCT not implemented.\r\n"
                            "530 Not Logged in.\r\n"
                            "500 Buffer overflow\r\n"
                            "530 Not Logged in.\r\n"
                            "500 '': Unknown command\r\n");
}

TEST_F(SessionTest, QuitEndsTheThreadAndReportsIt)
{
    Start();
    Send("QUIT\r\n");
    EXPECT_EQ(ReadLines(1), "221 Goodbye.\r\n");
    ASSERT_TRUE(WaitClosed());
    // No line is expected: the call reads on until recv returns 0, which sets the closed flag
    // checked next.
    ReadLines(1, 1000);
    EXPECT_TRUE(closed);
}

TEST_F(SessionTest, PeerDroppingMidLineEndsTheSession)
{
    Start();
    Send("NOO");
    ::close(client);
    // Keeps TearDown from closing the same descriptor number again, which could by then belong to
    // something else.
    client = -1;
    EXPECT_TRUE(WaitClosed());
}

TEST_F(SessionTest, SpySeesCommandsRepliesAndTheEnd)
{
    Start();
    Recorder spy;
    Post(WM_SPY_ATTACH, spy.handle());
    Pump(50);
    Send("NOOP\r\n");
    EXPECT_EQ(ReadLines(1), "200 NOOP command successful.\r\n");
    Post(WM_SPY_DETACH, spy.handle());
    Pump(50);
    Send("SYST\r\n");
    ReadLines(1);
    Post(WM_SPY_ATTACH, spy.handle());
    Pump(50);
    Send("QUIT\r\n");
    ReadLines(1);
    ASSERT_TRUE(WaitClosed());
    Pump(50);
    // A command reaches the spy as three texts: the line, its line break and the reply. SYST is
    // missing because it was sent between detaching and attaching again.
    std::vector<std::string> expected = {"NOOP", "\r\n", "200 NOOP command successful.\r\n",
                                         "QUIT", "\r\n", "221 Goodbye.\r\n"};
    EXPECT_EQ(spy.spyTexts, expected);
    ASSERT_FALSE(spy.got.empty());
    EXPECT_EQ(spy.got.back().id, static_cast<unsigned>(WM_SPY_SESSION_ENDED));
}

// A detach names the window that lets go; only the window being followed can end the following.
TEST_F(SessionTest, DetachOfAnOlderSpyLeavesTheNewerAttached)
{
    Start();
    // Thread messages and socket input race each other; a posted marker shows when
    // the posts ahead of it have been handled: the first reply that carries it.
    // The marker reaches the spy just after the client, so a spy that follows waits for it too.
    auto sync = [&](Recorder* following) {
        Post(WM_SESSION_MESSAGE, 0, "synced");
        for (int i = 0; i < 100; ++i) {
            Send("NOOP\r\n");
            // A one-line "200 " reply means that the marker was not yet pending, so another NOOP
            // is sent, up to a hundred in all.
            if (ReadLines(1).rfind("200-", 0) != 0)
                continue;
            ReadLines(1);
            QElapsedTimer t;
            t.start();
            while (following && t.elapsed() < 5000) {
                const auto& got = following->spyTexts;
                if (std::find(got.begin(), got.end(), "200 synced\r\n") != got.end())
                    return true;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            // Without a spy to wait for, the reply alone is enough. With one, getting here means
            // that the marker did not reach it in time.
            return !following;
        }
        return false;
    };
    Recorder older, newer;
    Post(WM_SPY_ATTACH, older.handle());
    Post(WM_SPY_ATTACH, newer.handle());
    // Neither the older window nor the handle 0 is the one being followed, so both requests must
    // leave the newer spy attached.
    Post(WM_SPY_DETACH, older.handle());
    Post(WM_SPY_DETACH, 0);
    ASSERT_TRUE(sync(&newer));
    // Taken after the sync, so whatever the older spy received while it was briefly attached does
    // not count against it.
    const std::size_t olderSaw = older.spyTexts.size();
    newer.spyTexts.clear();
    Send("NOOP\r\n");
    EXPECT_EQ(ReadLines(1), "200 NOOP command successful.\r\n");
    std::vector<std::string> expected = {"NOOP", "\r\n", "200 NOOP command successful.\r\n"};
    EXPECT_EQ(newer.spyTexts, expected);
    EXPECT_EQ(older.spyTexts.size(), olderSaw);

    Post(WM_SPY_DETACH, newer.handle());
    ASSERT_TRUE(sync(nullptr));
    newer.spyTexts.clear();
    Send("NOOP\r\n");
    ReadLines(1);
    EXPECT_TRUE(newer.spyTexts.empty());
}

TEST_F(SessionTest, SpyNeverSeesAPassword)
{
    Start();
    Recorder spy;
    Post(WM_SPY_ATTACH, spy.handle());
    Pump(50);
    Send("pass hunter2\r\n");
    ReadLines(1);
    Send("PASS  two blanks\r\n");
    ReadLines(1);
    Pump(50);
    // Two commands with three texts each; the fatal check guards the indices below, where 3 is the
    // second command.
    ASSERT_GE(spy.spyTexts.size(), 6u);
    // The verb keeps its spelling and the stars are eight for both passwords, although their
    // lengths differ, so the length does not show either.
    EXPECT_EQ(spy.spyTexts[0], "pass ********");
    EXPECT_EQ(spy.spyTexts[3], "PASS ********");
    for (const auto& t : spy.spyTexts) {
        EXPECT_EQ(t.find("hunter2"), std::string::npos) << t;
        EXPECT_EQ(t.find("two blanks"), std::string::npos) << t;
    }
}

TEST_F(SessionTest, IdleCheckClosesOnlyAfterTheLimit)
{
    store->WriteInt("Settings", "Timeout", 1);
    Start();
    // This tick comes right after the start and must do nothing; if it closed the session, the 421
    // would arrive in place of the NOOP reply.
    Post(WM_SESSION_TICK);
    Send("NOOP\r\n");
    EXPECT_EQ(ReadLines(1), "200 NOOP command successful.\r\n");
    // Well past the limit of one second, even if the session counts its idle time in whole
    // seconds.
    Pump(2100);
    Post(WM_SESSION_TICK);
    EXPECT_EQ(ReadLines(1), "421 Timeout (1 seconds): closing connection.\r\n");
    EXPECT_TRUE(WaitClosed());
}

}  // namespace
