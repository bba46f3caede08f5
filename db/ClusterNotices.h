#pragma once
// The one connection of a cluster instance that listens for PostgreSQL notifications. ODBC
// has no call that hands a client the server's asynchronous notifications, so this connection
// is libpq's; everything else goes through ODBC. One thread waits on its socket, hands each
// notification of another connection to the handler, and sends what is queued for the others
// (so the sender's order is kept). A lost link is made again, LISTEN and name lock included.

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct pg_conn;

class CClusterNotices {
public:
    using Handler = std::function<void(const std::string& payload)>;

    // Connects and listens on `channel`; throws CDBException when it cannot.
    CClusterNotices(std::string conninfo, std::string channel);
    ~CClusterNotices();
    CClusterNotices(const CClusterNotices&) = delete;
    CClusterNotices& operator=(const CClusterNotices&) = delete;

    // Takes the lock that names one instance, held by this connection for as long as it
    // lives: false when another connection holds it, i.e. a live instance has that name.
    // Before Start.
    bool TryLockName(const std::string& cluster, const std::string& instance);

    // Starts the thread: `onNotice` runs on it for each notification of another connection;
    // `everyTurn` runs on it at least every `turn` (its writes may call Send).
    void Start(Handler onNotice, std::function<void()> everyTurn, std::chrono::milliseconds turn);

    // Queues a notification for every listener of the channel (this connection skips its own).
    void Send(const std::string& payload);

private:
    void Run();
    bool Connect();
    void Drain();
    void Flush();

    std::string m_conninfo;
    std::string m_channel;
    std::string m_lockCluster, m_lockInstance;
    pg_conn* m_conn = nullptr;
    int m_wake = -1;  // eventfd: Send and the destructor wake the thread
    Handler m_onNotice;
    std::function<void()> m_everyTurn;
    std::chrono::milliseconds m_turn{20};
    std::mutex m_lock;
    std::deque<std::string> m_outgoing;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// libpq's connection keywords for the database an ODBC connect string reaches: its DSN's
// Servername, Port and Database, its UID and PWD (the string's own values win).
std::string ListenerConnectInfo(const std::string& odbcConnectString);
