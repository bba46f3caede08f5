#pragma once
// This server as one instance of a cluster: several servers on one PostgreSQL database that
// answer as one. Sessions, their accounts' slots and SITE WHO come from the shared rows (see
// CClusterTable); KICK and UMSG for a session on another instance, and the lookups another
// instance must forget, travel as notifications (see CClusterNotices). A heartbeat keeps the
// instance's rows alive; the rows of an instance that stops beating go after three intervals.

#include "db/ClusterTable.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class CClusterNotices;
class CDatabase;

// Why the server cannot join its cluster; the text is the operator's.
class CClusterRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CClusterMember {
public:
    struct Options {
        std::string cluster;
        std::string instance;
        std::chrono::milliseconds heartbeat{2000};
    };
    // Joins: refuses SQLite, a name another live instance has, and names that cannot travel.
    CClusterMember(CDatabase& db, Options options);
    // Leaves: the instance's rows go at once.
    ~CClusterMember();
    CClusterMember(const CClusterMember&) = delete;
    CClusterMember& operator=(const CClusterMember&) = delete;

    const std::string& Instance() const { return m_options.instance; }

    // A new session's connection id, unique in the cluster, with its row; throws CDBException.
    std::uint16_t AddSession(int domainId, const std::string& peer);
    void RemoveSession(std::uint16_t connectionId);
    bool ClaimLogin(std::uint16_t connectionId, int domainId, int userId, int maxUsers, const std::string& login,
                    const std::string& address);
    std::vector<ClusterSession> Sessions();
    std::optional<ClusterSession> Find(std::uint16_t connectionId);

    // What the instance holding a session answered to a request for it.
    enum class Outcome { Done, NotThere, NoAnswer };
    // Ends the session on its instance, or hands it the text, and waits (at most three of that
    // instance's heartbeat intervals) for it to have acted.
    Outcome KickElsewhere(const ClusterSession& target);
    Outcome MessageElsewhere(const ClusterSession& target, const std::string& text);

    // The same without waiting for the answer: the operator's Kill and Message on the window
    // thread, which must not stall.
    void PostKick(const std::string& instance, int connectionId);
    void PostMessage(const std::string& instance, int connectionId, const std::string& text);

    // How long a request waits for an instance whose interval is not known.
    std::chrono::milliseconds AnswerWait() const { return m_options.heartbeat * 3; }

private:
    Outcome Ask(const ClusterSession& target, const char* kind, const std::string& text);
    void OnNotice(const std::string& payload);
    void EveryTurn();
    void Beat();
    std::string Payload(const std::string& to, const std::string& kind, std::uint64_t request, int connectionId,
                        const std::string& text) const;

    CDatabase& m_db;
    Options m_options;
    CClusterTable m_table;
    std::unique_ptr<CClusterNotices> m_notices;
    std::atomic<std::uint16_t> m_nextId;
    std::chrono::steady_clock::time_point m_lastBeat;
    bool m_beatFailed = false;

    std::mutex m_answerLock;
    std::condition_variable m_answered;
    std::uint64_t m_nextRequest = 1;
    std::map<std::uint64_t, std::optional<bool>> m_waiting;
};

// The process's cluster membership, or null when "ClusterName" is empty.
CClusterMember* Cluster();

// Makes `member` the process's membership for the scope's life.
class CClusterScope {
public:
    explicit CClusterScope(CClusterMember* member);
    ~CClusterScope();
    CClusterScope(const CClusterScope&) = delete;
    CClusterScope& operator=(const CClusterScope&) = delete;
};

// The instance name a server uses when "InstanceName" is empty: its host name and port.
std::string DefaultInstanceName(unsigned port);
