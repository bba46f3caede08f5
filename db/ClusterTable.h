#pragma once
// The rows that make several servers on one PostgreSQL database answer as one: each instance
// of a cluster and its heartbeat, and every live session with the account it holds. The
// statements are PostgreSQL's (a cluster runs on nothing else); the clock is the database's.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CConnection;
class CDatabase;

struct ClusterSession {
    std::string instance;
    int connectionId = 0;
    int domainId = 0;
    int userId = 0;
    std::string login;         // as SITE WHO shows it
    std::string address;       // as SITE WHO shows it
    std::string peer;          // the client's address
    std::int64_t started = 0;  // seconds since the epoch
    int heartbeat = 0;         // its instance's interval, ms; 0 when that instance's row is gone
};

class CClusterTable {
public:
    CClusterTable(CDatabase& db, std::string cluster, std::string instance, std::chrono::milliseconds heartbeat);
    ~CClusterTable();
    CClusterTable(const CClusterTable&) = delete;
    CClusterTable& operator=(const CClusterTable&) = delete;

    const std::string& Cluster() const { return m_cluster; }
    const std::string& Instance() const { return m_instance; }

    // Enters the instance; the caller has proved that no live instance has its name, so rows
    // left under that name by one that died are dropped first.
    void Join();
    // Removes the instance and its sessions.
    void Leave();

    // Refreshes the instance's heartbeat, then removes every instance of the cluster silent for
    // three of its own intervals, and the sessions of instances that are gone. One row written
    // per beat, however many sessions. False when the instance's own row was gone: the others
    // took it for dead (rows and slots gone).
    bool Beat();

    // A connection id no session of the cluster holds, trying upwards from `from`, with its row
    // written; none when all 65536 are taken.
    std::optional<std::uint16_t> AddSession(std::uint16_t from, int domainId, const std::string& peer);
    // Writes the row again after the others took this instance for dead; false when another
    // session has taken its id meanwhile.
    bool RestoreSession(const ClusterSession& row);
    void RemoveSession(std::uint16_t connectionId);

    // Takes one of the account's `maxUsers` slots for the session, counting the sessions of
    // every instance, in one transaction that holds the account's lock: two instances never
    // both admit the last slot. Writes the login and address WHO shows.
    bool ClaimLogin(std::uint16_t connectionId, int domainId, int userId, int maxUsers, const std::string& login,
                    const std::string& address);

    // Every session of the cluster, newest first.
    std::vector<ClusterSession> Sessions();
    std::optional<ClusterSession> Find(std::uint16_t connectionId);
    // Sessions of the cluster that hold the account.
    int CountLogins(int userId);

private:
    CDatabase& m_db;
    std::string m_cluster;
    std::string m_instance;
    std::chrono::milliseconds m_heartbeat;
    // The heartbeat's own connection: a pool lent out to busy sessions must not make the
    // instance look dead.
    std::unique_ptr<CConnection> m_beat;
};
