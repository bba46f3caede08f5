#pragma once
// A main window with its server on a free loopback port and a fresh SQLite database, a
// scripted operator, and raw clients: what the window tests drive.
#include "admin/MainFrame.h"
#include "db/Database.h"
#include "db/Domains.h"
#include "db/SharedRecords.h"
#include "platform/MessageThread.h"
#include "platform/Operator.h"
#include "platform/SettingsStore.h"
#include "tests/common/PumpUntil.h"
#include "tests/db/DbTestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScriptedOperator : public IOperator {
public:
    // Used up from the front, one for each question; once empty, Ask returns the default it was
    // given.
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
    // Takes the default choice and, unlike the other questions, leaves no record.
    int Pick(const std::string&, const std::vector<std::string>&, int d) override { return d; }
    std::deque<std::optional<std::string>> texts;  // AskText's answers; none left: declined
    std::vector<std::string> textTitles;
    std::optional<std::string> AskText(const std::string& title, const std::string&, std::size_t) override
    {
        textTitles.push_back(title);
        if (texts.empty())
            return std::nullopt;
        auto t = texts.front();
        texts.pop_front();
        return t;
    }
};

// Binding to port 0 lets the system choose a port, and getsockname reads which one it chose. The
// socket is closed again so that the server can bind to it.
inline int FreePort()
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
        // The socket does not block, so a connection still in progress counts as success. If it is
        // refused later, Poll notices and sets `eof`.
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
            // Zero bytes means the other side closed. EAGAIN only means that nothing is waiting
            // yet; other errors count as the end too.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                eof = true;
            return;
        }
    }
    Client() = default;
    // Moving hands the socket over, so a growing vector of clients keeps them connected.
    Client(Client&& other) noexcept : fd(std::exchange(other.fd, -1)), in(std::move(other.in)), eof(other.eof) {}
    // Two copies would close the same descriptor twice.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/frame-test-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so it needs a writable array and not a
        // literal.
        dir = mkdtemp(tmpl);
        store = std::make_unique<CSettingsStore>(dir + "/Borvane.ini");
        port = FreePort();
        store->WriteInt("Settings", "Port", port);
        SetSettingsStore(store.get());
        SetOperator(&op);
        EmptyTestDatabase(Engine::SQLite);  // each test starts on empty tables
        std::string error;
        ASSERT_TRUE(OpenDatabase(CDbTestEnvironment::Get().ConnectString(Engine::SQLite), error)) << error;
        OpenSharedRecords();
        CreateDomain("Default");
    }
    void TearDown() override
    {
        CMessageThread::WaitForAll();
        // A host that closed told the application to quit, and a later test's modal dialogs would
        // return at once; a loop that runs to its end clears that.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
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
        })) << "entries "
            << host.Connections().Size() << " greeted " << [&] {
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
        bool refused = PumpUntil(
            [&] {
                probe.Poll();
                return probe.eof;
            },
            2000);
        return refused && probe.in.empty();
    }

    std::string dir;
    std::unique_ptr<CSettingsStore> store;
    ScriptedOperator op;
    int port = 0;
};
