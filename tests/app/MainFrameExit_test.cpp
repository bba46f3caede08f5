// The main window's exit sequence with real client connections on loopback.
#include "ftp/Messages.h"
#include "platform/ServiceControl.h"
#include "tests/app/FrameFixture.h"

namespace {

using MainFrameExit = FrameTest;

TEST_F(MainFrameExit, ConfirmedExitEndsEverySessionThenCloses)
{
    // With false the run is not a service, so closing the window asks about connected users and
    // can end the program. The tests that pass true see the same close merely hide the window.
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.show();
    std::vector<Client> clients;
    ConnectClients(frame.Host(), clients, 20);

    // The answer must be waiting before close(), which asks the question before it returns:
    // op.asked is checked straight afterwards with no pumping in between.
    op.answers.push_back(OperatorAnswer::Ok);
    frame.close();
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0], "There are still users connected.  Really exit?");
    // Confirming stops the listener at once, but the exit stays pending while the 20 sessions wind
    // down. Both states are checked before any pumping, since pumping lets the sessions report
    // their end and completes the exit.
    EXPECT_FALSE(frame.Host().Listening());
    EXPECT_TRUE(frame.Host().ExitPending());
    // The window closes only after the last connection has reported its end.
    ASSERT_TRUE(PumpUntil([&] { return !frame.isVisible(); }));
    EXPECT_TRUE(frame.Host().Connections().Empty());
    EXPECT_FALSE(frame.Host().ExitPending());
    // An empty connection list shows the server's bookkeeping; end of file on each client socket
    // shows that the connections themselves were closed.
    for (auto& c : clients) {
        ASSERT_TRUE(PumpUntil([&] {
            c.Poll();
            return c.eof;
        }));
    }
    EXPECT_EQ(op.asked.size(), 1u);  // the second close request found nobody left
}

TEST_F(MainFrameExit, CancelledExitKeepsSessionsAndListensAgain)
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
    // The server goes on as before, on the same port: a new client is greeted.
    EXPECT_TRUE(frame.Host().Listening());
    Client later;
    ASSERT_TRUE(later.Connect(port));
    // The greeting may arrive in pieces, so the loop polls until a full line is in before its
    // start is compared.
    ASSERT_TRUE(PumpUntil([&] {
        later.Poll();
        return later.in.find("\r\n") != std::string::npos;
    }));
    // rfind with position 0 can match at the very start alone, which makes it a prefix test; the
    // rest of the greeting is left open.
    EXPECT_EQ(later.in.rfind("220 Borvane Version 4.00,  ", 0), 0u) << later.in;
    ASSERT_EQ(::send(later.fd, "QUIT\r\n", 6, 0), 6);
    // The extra client leaves first, bringing the count from 21 back to 20, so that the size check
    // further down speaks of the original sessions.
    ASSERT_TRUE(PumpUntil([&] { return frame.Host().Connections().Size() == 20u; }));
    for (auto& c : clients) {
        // Drops what was received earlier, such as the greeting, because the reply below is
        // compared as a whole string.
        c.in.clear();
        ASSERT_EQ(::send(c.fd, "NOOP\r\n", 6, 0), 6);
    }
    ASSERT_TRUE(PumpUntil([&] {
        // Stops at the first client whose reply is incomplete and starts over on the next pass.
        // Clients that already matched are polled again, so extra bytes arriving meanwhile would
        // spoil the equality.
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
    // The question is waited for here, in contrast to frame.close(), after which op.asked is
    // checked directly.
    ASSERT_TRUE(PumpUntil([&] { return !op.asked.empty(); }));
    EXPECT_EQ(run.Status().currentState, static_cast<uint32_t>(SERVICE_RUNNING));
    EXPECT_FALSE(run.StopRequested());
    EXPECT_TRUE(frame.Host().Listening());
    EXPECT_EQ(frame.Host().Connections().Size(), 3u);

    // The next stop goes through: STOP_PENDING, every session ended, then STOPPED.
    op.answers.push_back(OperatorAnswer::Ok);
    frame.Host().OnStopControl();
    // Read before any pumping: the status is already STOP_PENDING when the call returns, and it
    // turns to STOPPED while the loop below runs and the three sessions end.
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
    CServerHost host(run, nullptr, op);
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
    CServerHost host(run, nullptr, op);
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
    // The one entry has id 7, while the messages below name thread 8. A handler that fell back to
    // some existing entry would change this one and be caught.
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
        // The upload case has a null text, and assigning a null pointer to a std::string is
        // undefined, so m.text then keeps its initial value.
        if (c.text)
            m.text = c.text;
        frame.Host().OnWindowMessage(m);
    }
    const ConnectionEntry* e = frame.Host().Connections().Find(7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->userName, "<unknown>");
    // Neither counter goes below zero by counting, so one sum of 0 covers both.
    EXPECT_EQ(e->downloads + e->uploads, 0);
    EXPECT_TRUE(e->activity.empty());
    Message closed(WM_CONNECTION_CLOSED);
    // The closing message carries the thread id in lParam, unlike the four above, which carry it
    // in wParam.
    closed.lParam = 8;
    frame.Host().OnWindowMessage(closed);
    EXPECT_EQ(frame.Host().Connections().Size(), 1u);
}

}  // namespace
