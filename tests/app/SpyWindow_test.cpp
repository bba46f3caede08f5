// Spy windows on real sessions: connection threads served over loopback, logins
// against the SQLite test database, windows in an MDI area as the operator opens them.
#include "admin/SpyFrame.h"
#include "admin/UserInfoState.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Domains.h"
#include "db/SharedRecords.h"
#include "db/TableRecords.h"
#include "ftp/Messages.h"
#include "ftp/SpyCaption.h"
#include "ftp/UserThread.h"
#include "platform/AsyncSocket.h"
#include "platform/MessageTarget.h"
#include "platform/MessageThread.h"
#include "platform/SettingsStore.h"
#include "platform/TlsContext.h"
#include "tests/common/PumpUntil.h"
#include "tests/db/DbTestEnvironment.h"
#include "tests/db/RecordingOperator.h"
#include "tests/db/TestWorld.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Stands in for the main window: the threads report their end here.
class MainWindow : public CMessageTarget {
public:
    // Ids of the threads that have reported their end, in order of arrival. Connection::Ended()
    // searches this list, so an end becomes visible when the message is delivered here, that is,
    // while the test pumps.
    std::vector<Handle> closed;

protected:
    void OnMessage(Message& msg) override
    {
        if (msg.id == WM_CONNECTION_CLOSED)
            closed.push_back(static_cast<Handle>(msg.lParam));
    }
};

// One client connection with its server thread.
class Connection {
public:
    Connection(MainWindow& window, int domainId, const std::string& domainName,
               std::shared_ptr<const CTlsContext> tls = nullptr)
        : m_window(window)
    {
        int lst = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        ::bind(lst, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(lst, 1);
        ::getsockname(lst, reinterpret_cast<sockaddr*>(&sa), &len);
        m_client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(m_client, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        int server = ::accept(lst, nullptr, nullptr);
        ::close(lst);
        ::fcntl(m_client, F_SETFL, O_NONBLOCK);

        CUserThread::Params p;
        p.socket = server;
        p.domainId = domainId;
        p.domainName = domainName;
        p.peerAddress = "127.0.0.1";
        p.defaultDataPort = 1233;
        p.localAddress = "127.0.0.1";
        p.mainWindow = window.handle();
        p.tls = std::move(tls);
        auto* thread = new CUserThread(std::move(p));
        m_thread = thread->ThreadId();
        if (!thread->CreateThread())
            delete thread;
    }
    ~Connection()
    {
        if (!Ended()) {
            CMessageThread::PostThreadMessage(m_thread, Message(WM_SESSION_END));
            WaitEnded();
        }
        if (m_ssl)
            SSL_free(m_ssl);
        if (m_clientCtx)
            SSL_CTX_free(m_clientCtx);
        ::close(m_client);
    }

    Handle Thread() const { return m_thread; }
    void Send(const std::string& s)
    {
        if (m_ssl)
            SSL_write(m_ssl, s.data(), static_cast<int>(s.size()));
        else
            ::send(m_client, s.data(), s.size(), 0);
    }
    // The client side of the handshake after "234", blocking; later traffic goes through TLS.
    bool Secure()
    {
        m_clientCtx = SSL_CTX_new(TLS_client_method());
        m_ssl = SSL_new(m_clientCtx);
        SSL_set_fd(m_ssl, m_client);
        ::fcntl(m_client, F_SETFL, 0);
        const bool ok = SSL_connect(m_ssl) == 1;
        ::fcntl(m_client, F_SETFL, O_NONBLOCK);
        return ok;
    }
    // Waits for a reply line starting with `code`, pumping so that the spy sends complete.
    bool Expect(const std::string& code)
    {
        return PumpUntil([&] {
            char buf[4096];
            ssize_t n = m_ssl ? SSL_read(m_ssl, buf, sizeof buf) : ::recv(m_client, buf, sizeof buf, 0);
            if (n > 0)
                m_in.append(buf, n);
            for (std::size_t at = 0; at < m_in.size();) {
                std::size_t end = m_in.find("\r\n", at);
                if (end == std::string::npos)
                    break;
                if (m_in.compare(at, end - at, "200 synced") == 0)
                    m_carried = true;
                if (m_in.compare(at, code.size() + 1, code + " ") == 0) {
                    m_in.erase(0, end + 2);
                    return true;
                }
                at = end + 2;
            }
            return false;
        });
    }
    // Thread messages and socket input race each other: a posted marker shows when the
    // posts ahead of it (attaches, detaches) have been handled, riding on the first reply after.
    bool Sync()
    {
        Message marker(WM_SESSION_MESSAGE);
        marker.text = "synced";
        if (!CMessageThread::PostThreadMessage(m_thread, std::move(marker)))
            return false;
        for (int i = 0; i < 100; ++i) {
            Send("NOOP\r\n");
            if (!Expect("200"))
                return false;
            if (m_carried) {
                m_carried = false;
                return true;
            }
        }
        return false;
    }
    bool Ended() const
    {
        return std::find(m_window.closed.begin(), m_window.closed.end(), m_thread) != m_window.closed.end();
    }
    bool WaitEnded()
    {
        return PumpUntil([&] { return Ended(); });
    }

private:
    MainWindow& m_window;
    int m_client = -1;
    Handle m_thread = 0;
    std::string m_in;
    bool m_carried = false;
    SSL_CTX* m_clientCtx = nullptr;
    SSL* m_ssl = nullptr;
};

class SpyWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name into this buffer, so it has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/spy-test-XXXXXX";
        dir = mkdtemp(tmpl);
        store = std::make_unique<CSettingsStore>(dir + "/Borvane.ini");
        SetSettingsStore(store.get());
        SetOperator(&op);
        EmptyTestDatabase(Engine::SQLite);  // each test starts on empty tables
        std::string error;
        ASSERT_TRUE(OpenDatabase(CDbTestEnvironment::Get().ConnectString(Engine::SQLite), error)) << error;
        // The shared records need the open database, so they are opened after it and closed before
        // it in TearDown.
        OpenSharedRecords();
        CreateDomain("Default");
        defaultId = DomainId("Default");
        ASSERT_NE(defaultId, 0);
        mdi->show();
    }
    void TearDown() override
    {
        // The order matters. Destroying the connections ends their sessions, which still needs the
        // window and the message pump; then the spy windows go with the MDI area. The database is
        // closed after WaitForAll(), so no session thread is left using it, and the folder with
        // the settings file is removed last.
        connections.clear();
        mdi.reset();
        CMessageThread::WaitForAll();
        CloseSharedRecords();
        CloseDatabase();
        SetOperator(nullptr);
        SetSettingsStore(nullptr);
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Returns 0 when no domain has that name, which SetUp treats as a failure. The filter is set
    // before Open() so that it applies to the query.
    static std::int32_t DomainId(const std::string& name)
    {
        CDBHome home;
        home.m_strFilter = SqlFormat("name='%s'", SqlEscape(name).c_str());
        home.Open();
        return home.IsEOF() ? 0 : home.m_ID.Value();
    }

    Connection& Connect(int domainId, const std::string& domainName = "Default",
                        std::shared_ptr<const CTlsContext> tls = nullptr)
    {
        connections.push_back(std::make_unique<Connection>(window, domainId, domainName, std::move(tls)));
        EXPECT_TRUE(connections.back()->Expect("220"));
        return *connections.back();
    }
    void AnonymousLogin(Connection& c)
    {
        c.Send("USER anonymous\r\n");
        ASSERT_TRUE(c.Expect("331"));
        c.Send("PASS guest@example.org\r\n");
        ASSERT_TRUE(c.Expect("230"));
        // The login's own fields are set after its reply is queued; one more round trip passes them.
        c.Send("NOOP\r\n");
        ASSERT_TRUE(c.Expect("200"));
    }
    static bool Shows(CSpyFrame* frame, const std::string& text)
    {
        return PumpUntil([&] { return frame->Text().find(text) != std::string::npos; });
    }
    // Closes the window as the operator does, by its MDI frame, and waits until it is gone.
    static bool CloseWindow(CSpyFrame* frame)
    {
        QPointer<CSpyFrame> alive(frame);
        QPointer<QWidget> sub(frame->parentWidget());
        sub->close();
        return PumpUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return alive.isNull() && sub.isNull();
        });
    }

    std::string dir;
    std::unique_ptr<CSettingsStore> store;
    CRecordingOperator op;
    std::int32_t defaultId = 0;
    MainWindow window;
    std::unique_ptr<QMdiArea> mdi = std::make_unique<QMdiArea>();
    std::vector<std::unique_ptr<Connection>> connections;
};

TEST_F(SpyWindowTest, CaptionNamesTheDomainTheUserAndTheAddress)
{
    // A second domain, so that the domain is found by the thread's id, not by default.
    CreateDomain("Harbour");
    const std::int32_t harbour = DomainId("Harbour");
    {
        CDBUser user;
        user.m_strFilter = SqlFormat("login='carol' and domain=%d", harbour);
        user.Open();
        // Added just when the query finds no such user in this domain, so the login below has one
        // matching record.
        if (user.IsEOF()) {
            user.AddNew();
            user.m_Login = "carol";
            user.m_Password = "tide";
            user.m_Domain = harbour;
            user.m_MaxUsers = 5;
            user.Update();
        }
    }

    // This session has not logged in, so the caption shows "Unknown" as the user.
    Connection& waiting = Connect(defaultId);
    EXPECT_EQ(SpyCaption(waiting.Thread()), "Default:Unknown (127.0.0.1)");

    Connection& guest = Connect(defaultId);
    AnonymousLogin(guest);
    EXPECT_EQ(SpyCaption(guest.Thread()), "Default:Anonymous (127.0.0.1)");

    Connection& named = Connect(harbour, "Harbour");
    named.Send("USER carol\r\n");
    ASSERT_TRUE(named.Expect("331"));
    named.Send("PASS tide\r\n");
    ASSERT_TRUE(named.Expect("230"));
    // The extra round trip lets the login finish setting its fields, as in AnonymousLogin, before
    // the caption reads them.
    named.Send("NOOP\r\n");
    ASSERT_TRUE(named.Expect("200"));
    EXPECT_EQ(SpyCaption(named.Thread()), "Harbour:carol (127.0.0.1)");

    named.Send("QUIT\r\n");
    ASSERT_TRUE(named.WaitEnded());
    // A thread that has ended gives an empty caption, the same result as id 0, which names no
    // thread.
    EXPECT_EQ(SpyCaption(named.Thread()), "");
    EXPECT_EQ(SpyCaption(0), "");
}

TEST_F(SpyWindowTest, HostNameWinsOverTheAddressWhenLookedUp)
{
    // Written before the connection is made, so that the session starts with lookup turned on.
    store->WriteInt("Settings", "Lookup", 1);
    Connection& c = Connect(defaultId);
    // The name of the loopback address differs between machines, so the expected text is worked
    // out with the same lookup. An empty result means that the caption falls back to the address.
    const std::string host = CAsyncSocket::ReverseLookup("127.0.0.1");
    EXPECT_EQ(SpyCaption(c.Thread()), "Default:Unknown (" + (host.empty() ? "127.0.0.1" : host) + ")");
}

TEST_F(SpyWindowTest, WindowFollowsTheSessionsTraffic)
{
    Connection& c = Connect(defaultId);
    AnonymousLogin(c);
    CSpyFrame* frame = OpenSpyWindow(op, mdi.get(), c.Thread());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Default:Anonymous (127.0.0.1)");
    EXPECT_EQ(frame->Status().DomainLine(), "Domain: Default");
    EXPECT_EQ(frame->Status().UserLine(), "User: Anonymous (127.0.0.1)");
    ASSERT_EQ(mdi->subWindowList().size(), 1);
    EXPECT_EQ(mdi->subWindowList()[0]->widget(), frame);
    EXPECT_TRUE(frame->isVisible());

    ASSERT_TRUE(c.Sync());
    c.Send("NOOP\r\n");
    ASSERT_TRUE(c.Expect("200"));
    EXPECT_TRUE(Shows(frame, "NOOP\r\n200 NOOP command successful.\r\n"));
    EXPECT_EQ(frame->Status().Mode(), TransferMode::Idle);

    // Closing it detaches it: the session stops copying and goes on serving.
    ASSERT_TRUE(CloseWindow(frame));
    c.Send("SYST\r\n");
    EXPECT_TRUE(c.Expect("215"));
    EXPECT_TRUE(mdi->subWindowList().isEmpty());
}

TEST_F(SpyWindowTest, ClosingTheOlderOfTwoWindowsLeavesTheNewerAttached)
{
    Connection& c = Connect(defaultId);
    AnonymousLogin(c);
    CSpyFrame* older = OpenSpyWindow(op, mdi.get(), c.Thread());
    CSpyFrame* newer = OpenSpyWindow(op, mdi.get(), c.Thread());
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    ASSERT_TRUE(c.Sync());
    const std::string olderSaw = older->Text();
    c.Send("NOOP\r\n");
    ASSERT_TRUE(c.Expect("200"));
    ASSERT_TRUE(Shows(newer, "200 NOOP command successful.\r\n"));
    EXPECT_EQ(older->Text(), olderSaw);  // the session reports to the newer one only

    ASSERT_TRUE(CloseWindow(older));
    ASSERT_TRUE(c.Sync());
    c.Send("SYST\r\n");
    ASSERT_TRUE(c.Expect("215"));
    EXPECT_TRUE(Shows(newer, "SYST\r\n215 "));
    EXPECT_EQ(newer->Thread(), c.Thread());
}

TEST_F(SpyWindowTest, WindowOutlivesItsSession)
{
    Connection& c = Connect(defaultId);
    CSpyFrame* frame = OpenSpyWindow(op, mdi.get(), c.Thread());
    ASSERT_NE(frame, nullptr);
    const QString title = frame->windowTitle();
    const qint64 liveIcon = frame->windowIcon().cacheKey();
    ASSERT_TRUE(c.Sync());
    c.Send("QUIT\r\n");
    ASSERT_TRUE(c.Expect("221"));
    ASSERT_TRUE(PumpUntil([&] { return frame->SessionEnded(); }));
    ASSERT_TRUE(c.WaitEnded());

    EXPECT_EQ(frame->windowTitle(), title);
    EXPECT_NE(frame->windowIcon().cacheKey(), liveIcon);
    EXPECT_NE(frame->Text().find("QUIT\r\n221 Goodbye.\r\n"), std::string::npos) << frame->Text();
    // The thread is forgotten, so closing has nobody to tell.
    EXPECT_EQ(frame->Thread(), 0u);
    EXPECT_TRUE(CloseWindow(frame));
}

TEST_F(SpyWindowTest, CaptionSaysWhenTheControlConnectionIsSecured)
{
    const std::string cert = dir + "/server.crt", key = dir + "/server.key";
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout '" + key +
                           "' -out '" + cert + "' 2>/dev/null")
                              .c_str()),
              0);
    std::string error;
    auto tls = CTlsContext::Load(cert, key, error);
    ASSERT_TRUE(tls) << error;
    Connection& c = Connect(defaultId, "Default", tls);
    CSpyFrame* frame = OpenSpyWindow(op, mdi.get(), c.Thread());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Default:Unknown (127.0.0.1)");
    ASSERT_TRUE(c.Sync());

    c.Send("AUTH TLS\r\n");
    ASSERT_TRUE(c.Expect("234"));
    ASSERT_TRUE(c.Secure());
    c.Send("NOOP\r\n");
    ASSERT_TRUE(c.Expect("200"));
    EXPECT_EQ(SpyCaption(c.Thread()), "Default:Unknown (127.0.0.1) [TLS]");
    EXPECT_TRUE(PumpUntil([&] { return frame->windowTitle().endsWith(" [TLS]"); }))
        << frame->windowTitle().toStdString();
    // The traffic after the switch is shown as before.
    EXPECT_TRUE(Shows(frame, "NOOP\r\n200 NOOP command successful.\r\n"));
    if (const char* out = std::getenv("BORVANE_SCREENSHOT_DIR"))
        mdi->grab().save(QString(out) + "/spy-tls.png");
}

TEST_F(SpyWindowTest, NoWindowOpensOnAConnectionThatHasEnded)
{
    Connection& c = Connect(defaultId);
    c.Send("QUIT\r\n");
    ASSERT_TRUE(c.WaitEnded());
    CMessageThread::WaitForAll();
    EXPECT_EQ(OpenSpyWindow(op, mdi.get(), c.Thread()), nullptr);
    EXPECT_TRUE(mdi->subWindowList().isEmpty());
    EXPECT_TRUE(op.Texts().empty());
}

}  // namespace
