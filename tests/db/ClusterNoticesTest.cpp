// The cluster's libpq connection on the throwaway PostgreSQL: the connect string of the ODBC
// data source becomes libpq's, notifications reach the other listeners (never the sender), and
// the name lock is held by one live connection at a time.
#include "db/ClusterNotices.h"
#include "db/Database.h"
#include "db/OdbcConnection.h"
#include "db/OdbcHandle.h"
#include "tests/db/DbTestEnvironment.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::map<std::string, std::string> Parsed(const std::string& conninfo)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    std::map<std::string, std::string> out;
    if (!options) {
        ADD_FAILURE() << conninfo << ": " << (error ? error : "?");
        PQfreemem(error);
        return out;
    }
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val)
            out[o->keyword] = o->val;
    PQconninfoFree(options);
    return out;
}

TEST(ListenerConnectInfo, TakesTheOdbcValuesWhateverTheyHold)
{
    struct Case {
        const char* odbc;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5433;Database=borvane;Uid=ftp;Pwd=plain",
         {{"host", "127.0.0.1"}, {"port", "5433"}, {"dbname", "borvane"}, {"user", "ftp"}, {"password", "plain"}}},
        // Braces keep a semicolon, a doubled closing brace is one; quotes and backslashes travel.
        {"SERVER=/run/postgresql;DATABASE=d b;UID=o'neil;PWD={a;b}}c\\'d}",
         {{"host", "/run/postgresql"}, {"dbname", "d b"}, {"user", "o'neil"}, {"password", "a;b}c\\'d"}}},
        {"Servername=db1;Username=u;Password=p;SSLmode=require",
         {{"host", "db1"}, {"user", "u"}, {"password", "p"}, {"sslmode", "require"}}},
    };
    for (const Case& c : cases) {
        const auto got = Parsed(ListenerConnectInfo(c.odbc));
        for (const auto& [key, value] : c.expected) {
            auto it = got.find(key);
            EXPECT_TRUE(it != got.end() && it->second == value)
                << c.odbc << ": " << key << " = " << (it == got.end() ? "(none)" : it->second);
        }
        EXPECT_EQ(got.count("port"), c.expected.count("port")) << c.odbc;
    }
}

// What one listener heard, for waiting on.
struct Heard {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> payloads;

    CClusterNotices::Handler Handler()
    {
        return [this](const std::string& p) {
            std::lock_guard<std::mutex> hold(lock);
            payloads.push_back(p);
            arrived.notify_all();
        };
    }
    bool WaitFor(const std::string& payload)
    {
        std::unique_lock<std::mutex> hold(lock);
        return arrived.wait_for(hold, std::chrono::seconds(5),
                                [&] { return std::find(payloads.begin(), payloads.end(), payload) != payloads.end(); });
    }
    bool Has(const std::string& payload)
    {
        std::lock_guard<std::mutex> hold(lock);
        return std::find(payloads.begin(), payloads.end(), payload) != payloads.end();
    }
};

TEST(ClusterNotices, ReachTheOtherListenersAndNamesLockOnce)
{
    // The data source's own connect string, as the server has it (a DSN, a braced password).
    const std::string info = ListenerConnectInfo(CDbTestEnvironment::Get().ConnectString(Engine::PostgreSQL));
    {
        auto holder = std::make_unique<CClusterNotices>(info, "borvane_test");
        CClusterNotices other(info, "borvane_test");
        EXPECT_TRUE(holder->TryLockName("west", "ftp1"));
        EXPECT_FALSE(other.TryLockName("west", "ftp1"));
        EXPECT_TRUE(other.TryLockName("west", "ftp2"));
        EXPECT_TRUE(other.TryLockName("east", "ftp1"));
        // The name is free once its holder's connection is gone (a process killed, too).
        // The server lets go when the backend has ended, a moment after the client closed.
        holder.reset();
        bool taken = false;
        for (int i = 0; i < 200 && !taken; ++i) {
            taken = other.TryLockName("west", "ftp1");
            if (!taken)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(taken);
    }

    CClusterNotices a(info, "borvane_test"), b(info, "borvane_test");
    Heard heardA, heardB;
    std::atomic<int> turnsA{0};
    a.Start(
        heardA.Handler(), [&] { ++turnsA; }, std::chrono::milliseconds(10));
    b.Start(heardB.Handler(), nullptr, std::chrono::milliseconds(10));
    b.Send("to\tall\tof\tyou");
    EXPECT_TRUE(heardA.WaitFor("to\tall\tof\tyou"));
    // Another program's notification (an ODBC connection here) reaches both.
    {
        COdbcEnvironment env;
        ASSERT_TRUE(env.Valid());
        CConnection odbc(env.get(), CDbTestEnvironment::Get().ConnectString(Engine::PostgreSQL));
        odbc.Execute("NOTIFY borvane_test, 'from elsewhere'");
    }
    EXPECT_TRUE(heardA.WaitFor("from elsewhere"));
    EXPECT_TRUE(heardB.WaitFor("from elsewhere"));
    EXPECT_FALSE(heardB.Has("to\tall\tof\tyou"));  // a sender does not hear itself
    // The turn runs on the listener's thread while it waits.
    for (int i = 0; i < 100 && turnsA.load() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(turnsA.load(), 3);
}

}  // namespace
