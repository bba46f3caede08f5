// The main window's exit sequence with real client connections on loopback.
#include "admin/MainFrame.h"
#include "db/Database.h"
#include "db/Domains.h"
#include "db/SharedRecords.h"
#include "ftp/Messages.h"
#include "tests/db/DbTestEnvironment.h"
#include "platform/MessageThread.h"
#include "platform/Operator.h"
#include "platform/ServiceControl.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <functional>
#include <vector>

namespace {

class ScriptedOperator : public IOperator {
public:
    std::deque<OperatorAnswer> answers;
    std::vector<std::string> asked, told;
    void Tell(const std::string& text, OperatorIcon) override { told.push_back(text); }
    OperatorAnswer Ask(const std::string& text, OperatorButtons, OperatorAnswer dflt, OperatorIcon) override
    {
        asked.push_back(text);
        if (answers.empty())
            return dflt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    int Pick(const std::string&, const std::vector<std::string>&, int d) override { return d; }
};

bool PumpUntil(const std::function<bool()>& done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

int FreePort()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(s);
    return ntohs(sa.sin_port);
}

struct Client {
    int fd = -1;
    std::string in;
    bool eof = false;

    bool Connect(int port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int r = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        return r == 0 || errno == EINPROGRESS;
    }
    void Poll()
    {
        char buf[1024];
        for (;;) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n > 0) {
                in.append(buf, n);
                continue;
            }
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                eof = true;
            return;
        }
    }
    ~Client()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

class MainFrameExit : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/frame-test-XXXXXX";
        dir = mkdtemp(tmpl);
        store = std::make_unique<CSettingsStore>(dir + "/Borvane.ini");
        port = FreePort();
        store->WriteInt("Settings", "Port", port);
        SetSettingsStore(store.get());
        SetOperator(&op);
        std::string error;
        ASSERT_TRUE(OpenDatabase(CDbTestEnvironment::Get().ConnectString(Engine::SQLite), error)) << error;
        OpenSharedRecords();
        CreateDomain("Default");
    }
    void TearDown() override
    {
        CMessageThread::WaitForAll();
        CloseSharedRecords();
        CloseDatabase();
        SetOperator(nullptr);
        SetSettingsStore(nullptr);
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Connects n clients and waits until every one has its greeting and an entry exists.
    void ConnectClients(CServerHost& host, std::vector<Client>& clients, int n)
    {
        clients.resize(n);
        for (auto& c : clients)
            ASSERT_TRUE(c.Connect(port));
        ASSERT_TRUE(PumpUntil([&] {
            for (auto& c : clients) {
                c.Poll();
                if (c.in.find("\r\n") == std::string::npos)
                    return false;
            }
            return host.Connections().Size() == static_cast<size_t>(n);
        })) << "entries " << host.Connections().Size() << " greeted " << [&] {
            int g = 0;
            for (auto& c : clients)
                g += c.in.find("\r\n") != std::string::npos;
            return g;
        }();
        for (auto& c : clients)
            EXPECT_EQ(c.in.rfind("220 Borvane Version 4.00,  ", 0), 0u) << c.in;
    }

    bool NewConnectionRefused()
    {
        Client probe;
        probe.Connect(port);
        bool refused = PumpUntil([&] {
            probe.Poll();
            return probe.eof;
        }, 2000);
        return refused && probe.in.empty();
    }

    std::string dir;
    std::unique_ptr<CSettingsStore> store;
    ScriptedOperator op;
    int port = 0;
};

TEST_F(MainFrameExit, ConfirmedExitEndsEverySessionThenCloses)
{
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.show();
    std::vector<Client> clients;
    ConnectClients(frame.Host(), clients, 20);

    op.answers.push_back(OperatorAnswer::Ok);
    frame.close();
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0], "There are still users connected.  Really exit?");
    EXPECT_FALSE(frame.Host().Listening());
    EXPECT_TRUE(frame.Host().ExitPending());
    // The window closes only after the last connection has reported its end.
    ASSERT_TRUE(PumpUntil([&] { return !frame.isVisible(); }));
    EXPECT_TRUE(frame.Host().Connections().Empty());
    EXPECT_FALSE(frame.Host().ExitPending());
    for (auto& c : clients) {
        ASSERT_TRUE(PumpUntil([&] {
            c.Poll();
            return c.eof;
        }));
    }
    EXPECT_EQ(op.asked.size(), 1u);  // the second close request found nobody left
}

TEST_F(MainFrameExit, CancelledExitKeepsSessionsAndRefusesNewOnes)
{
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.show();
    std::vector<Client> clients;
    ConnectClients(frame.Host(), clients, 20);

    op.answers.push_back(OperatorAnswer::Cancel);
    frame.close();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(frame.Host().ExitPending());
    EXPECT_TRUE(NewConnectionRefused());
    for (auto& c : clients) {
        c.in.clear();
        ASSERT_EQ(::send(c.fd, "NOOP\r\n", 6, 0), 6);
    }
    ASSERT_TRUE(PumpUntil([&] {
        for (auto& c : clients) {
            c.Poll();
            if (c.in != "200 NOOP command successful.\r\n")
                return false;
        }
        return true;
    }));
    EXPECT_EQ(frame.Host().Connections().Size(), 20u);
    // Ending them now: the list empties as each thread reports.
    for (auto& c : clients) {
        ::send(c.fd, "QUIT\r\n", 6, 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return frame.Host().Connections().Empty(); }));
}

TEST_F(MainFrameExit, ServiceCloseOnlyHidesUntilTheStopControl)
{
    CServiceRun run(true, "BORVANE");
    CMainFrame frame(run);
    frame.show();
    std::vector<Client> clients;
    ConnectClients(frame.Host(), clients, 3);

    frame.close();  // the operator's close: hidden, still serving
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(op.asked.empty());
    EXPECT_TRUE(frame.Host().Listening());

    // A stop that the operator cancels returns the service to RUNNING.
    op.answers.push_back(OperatorAnswer::Cancel);
    frame.Host().OnStopControl();
    ASSERT_TRUE(PumpUntil([&] { return !op.asked.empty(); }));
    EXPECT_EQ(run.Status().currentState, static_cast<uint32_t>(SERVICE_RUNNING));
    EXPECT_FALSE(run.StopRequested());
    EXPECT_FALSE(frame.Host().Listening());
    EXPECT_EQ(frame.Host().Connections().Size(), 3u);

    // The next stop goes through: STOP_PENDING, every session ended, then STOPPED.
    op.answers.push_back(OperatorAnswer::Ok);
    frame.Host().OnStopControl();
    EXPECT_EQ(run.Status().currentState, static_cast<uint32_t>(SERVICE_STOP_PENDING));
    EXPECT_EQ(run.Status().waitHint, 10000u);
    ASSERT_TRUE(PumpUntil([&] { return run.Status().currentState == SERVICE_STOPPED; }));
    EXPECT_TRUE(frame.Host().Connections().Empty());
    for (auto& c : clients) {
        ASSERT_TRUE(PumpUntil([&] {
            c.Poll();
            return c.eof;
        }));
    }
}

// Without a display the host runs with no window at all.
TEST_F(MainFrameExit, WindowlessServiceStopsAfterEndingEverySession)
{
    CServiceRun run(true, "BORVANE");
    CServerHost host(run, nullptr);
    std::vector<Client> clients;
    ConnectClients(host, clients, 5);

    EXPECT_EQ(host.Close(), CServerHost::CloseResult::Hidden);
    EXPECT_TRUE(host.Listening());

    op.answers.push_back(OperatorAnswer::Ok);
    host.OnStopControl();
    ASSERT_TRUE(PumpUntil([&] { return run.Status().currentState == SERVICE_STOPPED; }));
    EXPECT_EQ(op.asked, std::vector<std::string>{"There are still users connected.  Really exit?"});
    EXPECT_FALSE(host.Listening());
    EXPECT_TRUE(host.Connections().Empty());
    for (auto& c : clients) {
        ASSERT_TRUE(PumpUntil([&] {
            c.Poll();
            return c.eof;
        }));
    }
    // A stop signal repeated after the end neither reopens the stop nor reports it again.
    host.OnStopControl();
    EXPECT_EQ(run.Status().currentState, static_cast<uint32_t>(SERVICE_STOPPED));
    EXPECT_EQ(host.Close(), CServerHost::CloseResult::Closed);
    EXPECT_EQ(op.asked.size(), 1u);
}

TEST_F(MainFrameExit, WindowlessCloseWithNobodyConnectedEndsAtOnce)
{
    CServiceRun run(false, "BORVANE");
    CServerHost host(run, nullptr);
    EXPECT_TRUE(host.Listening());
    EXPECT_EQ(host.Close(), CServerHost::CloseResult::Closed);
    EXPECT_FALSE(host.Listening());
    EXPECT_TRUE(op.asked.empty());
    EXPECT_TRUE(NewConnectionRefused());
}

TEST_F(MainFrameExit, MessagesForUnknownThreadsChangeNothing)
{
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.Host().Connections().Add(7, "Default", "now");
    struct Case {
        unsigned id;
        Handle wParam;
        const char* text;
    } cases[] = {
        {WM_CONNECTION_USER, 8, "bob"},
        {WM_CONNECTION_DOWNLOAD, 8, "file"},
        {WM_CONNECTION_UPLOAD, 8, nullptr},
        {WM_CONNECTION_ACTION, 8, "STOR x"},
    };
    for (const auto& c : cases) {
        Message m(c.id);
        m.wParam = c.wParam;
        if (c.text)
            m.text = c.text;
        frame.Host().OnWindowMessage(m);
    }
    const ConnectionEntry* e = frame.Host().Connections().Find(7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->userName, "<unknown>");
    EXPECT_EQ(e->downloads + e->uploads, 0);
    EXPECT_TRUE(e->activity.empty());
    Message closed(WM_CONNECTION_CLOSED);
    closed.lParam = 8;
    frame.Host().OnWindowMessage(closed);
    EXPECT_EQ(frame.Host().Connections().Size(), 1u);
}

}  // namespace
