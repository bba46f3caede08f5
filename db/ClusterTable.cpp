/*
 * Keeps a cluster's instances and their sessions as rows in shared tables, so that one server
 * learns of the others by a query. Join enters this instance, Beat keeps it alive and clears away
 * those gone silent, and Leave takes it out. A session gets its id and row from AddSession and its
 * account from ClaimLogin, and loses the row in RemoveSession; after Beat has returned false,
 * RestoreSession can write the row again. Steps that must hold together run in a Transaction on
 * one leased connection, single statements mostly through Retrying.
 */
#include "db/ClusterTable.h"

#include "db/Database.h"
#include "db/OdbcConnection.h"

namespace {

DbValue Text(const std::string& v)
{
    DbValue d;
    d.kind = ColumnKind::Memo;
    d.null = false;
    d.text = v;
    return d;
}

// One kind for each column of kSessionSelect, in its order. SessionOf reads by the same positions,
// so a change to one needs a change to all three.
const std::vector<ColumnKind> kSessionColumns = {ColumnKind::Memo,   ColumnKind::Long, ColumnKind::Long,
                                                 ColumnKind::Long,   ColumnKind::Memo, ColumnKind::Memo,
                                                 ColumnKind::BigInt, ColumnKind::Long, ColumnKind::Memo};
// Ends inside its WHERE clause: Sessions appends an ORDER BY, Find a further condition. The LEFT
// JOIN keeps sessions whose instance row is gone, with a heartbeat of 0.
constexpr const char* kSessionSelect =
    "SELECT s.\"Instance\", s.\"Connection ID\", s.\"Domain\", s.\"User ID\", s.\"Login\", s.\"Address\", "
    "CAST(extract(epoch FROM s.\"Started\") AS bigint), COALESCE(i.\"Heartbeat\", 0), s.\"Peer\" FROM \"Cluster "
    "Sessions\" s "
    "LEFT JOIN \"Cluster Instances\" i ON i.\"Cluster\" = s.\"Cluster\" AND i.\"Instance\" = s.\"Instance\" "
    "WHERE s.\"Cluster\" = ?";

ClusterSession SessionOf(const std::vector<DbValue>& row)
{
    ClusterSession s;
    s.instance = row[0].text;
    s.connectionId = static_cast<int>(row[1].integer);
    s.domainId = static_cast<int>(row[2].integer);
    s.userId = static_cast<int>(row[3].integer);
    s.login = row[4].text;
    s.address = row[5].text;
    s.started = row[6].integer;
    s.heartbeat = static_cast<int>(row[7].integer);
    s.peer = row[8].text;
    return s;
}

// A transaction on the connection the lease lends: rolled back unless committed.
class Transaction {
public:
    explicit Transaction(CConnection& c) : m_c(c) { m_c.Begin(); }
    ~Transaction()
    {
        // Reached after an early return, an exception or a Commit that threw. Nothing may escape,
        // since an exception leaving a destructor ends the program.
        if (m_open) {
            try {
                m_c.Rollback();
            } catch (...) {
                // The link went; the database rolls back on its side.
            }
        }
    }
    void Commit()
    {
        m_c.Commit();
        m_open = false;
    }

private:
    CConnection& m_c;
    bool m_open = true;
};

}  // namespace

CClusterTable::CClusterTable(CDatabase& db, std::string cluster, std::string instance,
                             std::chrono::milliseconds heartbeat)
    : m_db(db), m_cluster(std::move(cluster)), m_instance(std::move(instance)), m_heartbeat(heartbeat)
{}

CClusterTable::~CClusterTable() = default;

void CClusterTable::Join()
{
    CDatabase::Lease lease(m_db);
    // Declared after the lease and so destroyed before it: a rollback happens while the connection
    // is still held.
    Transaction t(*lease);
    const std::vector<DbValue> key{Text(m_cluster), Text(m_instance)};
    lease->Execute("DELETE FROM \"Cluster Sessions\" WHERE \"Cluster\" = ? AND \"Instance\" = ?", key);
    lease->Execute("DELETE FROM \"Cluster Instances\" WHERE \"Cluster\" = ? AND \"Instance\" = ?", key);
    lease->Execute("INSERT INTO \"Cluster Instances\" (\"Cluster\", \"Instance\", \"Heartbeat\") VALUES (?, ?, ?)",
                   {Text(m_cluster), Text(m_instance), DbValue::OfLong(m_heartbeat.count())});
    t.Commit();
}

void CClusterTable::Leave()
{
    CDatabase::Lease lease(m_db);
    Transaction t(*lease);
    const std::vector<DbValue> key{Text(m_cluster), Text(m_instance)};
    lease->Execute("DELETE FROM \"Cluster Sessions\" WHERE \"Cluster\" = ? AND \"Instance\" = ?", key);
    lease->Execute("DELETE FROM \"Cluster Instances\" WHERE \"Cluster\" = ? AND \"Instance\" = ?", key);
    t.Commit();
}

bool CClusterTable::Beat()
{
    // A missing or broken connection is replaced before the beat. The lease below adopts it, so
    // the calling thread must not already hold a connection of this database: Adopt throws then.
    if (!m_beat || m_beat->broken())
        m_beat = m_db.ConnectUnpooled();
    CDatabase::Lease lease(m_db, *m_beat);
    try {
        Transaction t(*lease);
        const std::vector<DbValue> key{Text(m_cluster), Text(m_instance)};
        // The instance's own row is refreshed first, so the sweep below does not take it for
        // silent. No row updated means that it had been removed already.
        const long long alive = lease->Execute("UPDATE \"Cluster Instances\" SET \"Last Seen\" = clock_timestamp() "
                                               "WHERE \"Cluster\" = ? AND \"Instance\" = ?",
                                               key);
        // Each instance is late by its own interval, whatever this one's is.
        lease->Execute("DELETE FROM \"Cluster Instances\" WHERE \"Cluster\" = ? AND \"Last Seen\" < "
                       "clock_timestamp() - 3 * \"Heartbeat\" * interval '1 millisecond'",
                       {Text(m_cluster)});
        // Comes after the sweep, so that the sessions of instances just removed go in the same
        // transaction. With a Heartbeat of 5000, an instance is removed once it has been silent
        // for more than 15000 ms.
        lease->Execute(
            "DELETE FROM \"Cluster Sessions\" s WHERE s.\"Cluster\" = ? AND NOT EXISTS (SELECT 1 FROM "
            "\"Cluster Instances\" i WHERE i.\"Cluster\" = s.\"Cluster\" AND i.\"Instance\" = s.\"Instance\")",
            {Text(m_cluster)});
        t.Commit();
        return alive > 0;
    } catch (const CDBException& e) {
        m_beat->NoteError(e.SqlState());
        throw;
    }
}

std::optional<std::uint16_t> CClusterTable::AddSession(std::uint16_t from, int domainId, const std::string& peer)
{
    return m_db.Retrying([&](CConnection& c) -> std::optional<std::uint16_t> {
        std::uint16_t id = from;
        // The 16-bit id wraps from 65535 to 0, so 65536 tries cover each id once: from 65534 they
        // run 65534, 65535, 0, 1 and on. The insert itself is the test, which leaves no gap
        // between checking an id and taking it for another instance to slip into.
        for (int tried = 0; tried < 65536; ++tried, ++id) {
            const long long added = c.Execute(
                "INSERT INTO \"Cluster Sessions\" (\"Cluster\", \"Connection ID\", \"Instance\", \"Domain\", \"Peer\", "
                "\"Login\") VALUES (?, ?, ?, ?, ?, 'Unknown') ON CONFLICT DO NOTHING",
                {Text(m_cluster), DbValue::OfLong(id), Text(m_instance), DbValue::OfLong(domainId), Text(peer)});
            if (added > 0)
                return id;
        }
        return std::nullopt;
    });
}

// Writes under this instance's name, not row.instance, and leaves row.started out. A conflict
// inserts nothing, which gives false.
bool CClusterTable::RestoreSession(const ClusterSession& row)
{
    return m_db.Retrying([&](CConnection& c) {
        return c.Execute("INSERT INTO \"Cluster Sessions\" (\"Cluster\", \"Connection ID\", \"Instance\", \"Domain\", "
                         "\"User ID\", \"Login\", \"Address\", \"Peer\") VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                         "ON CONFLICT DO NOTHING",
                         {Text(m_cluster), DbValue::OfLong(row.connectionId), Text(m_instance),
                          DbValue::OfLong(row.domainId), DbValue::OfLong(row.userId), Text(row.login),
                          Text(row.address), Text(row.peer)}) > 0;
    });
}

void CClusterTable::RemoveSession(std::uint16_t connectionId)
{
    // Matching the instance too leaves the row alone when another instance holds the id by now.
    m_db.Retrying([&](CConnection& c) {
        return c.Execute(
            "DELETE FROM \"Cluster Sessions\" WHERE \"Cluster\" = ? AND \"Connection ID\" = ? AND \"Instance\" = ?",
            {Text(m_cluster), DbValue::OfLong(connectionId), Text(m_instance)});
    });
}

bool CClusterTable::ClaimLogin(std::uint16_t connectionId, int domainId, int userId, int maxUsers,
                               const std::string& login, const std::string& address)
{
    if (maxUsers <= 0)
        return false;
    // Each return before Commit rolls back, which also releases the account's lock and leaves the
    // session's row as it was.
    CDatabase::Lease lease(m_db);
    Transaction t(*lease);
    // The account's lock for this cluster: a second instance's claim waits here until this one
    // has committed, and then counts it.
    CStatement& lock =
        lease->Prepared("SELECT 1 FROM pg_advisory_xact_lock(hashtext(CAST(? AS text)), CAST(? AS integer))");
    lock.Execute({Text(m_cluster), DbValue::OfLong(userId)});
    lock.CloseCursor();
    // The session's own row is left out, so logging in again on the same connection is not counted
    // against itself. With maxUsers 2, one other session lets it in and two refuse it.
    CStatement& count = lease->Prepared(
        "SELECT CAST(count(*) AS integer) FROM \"Cluster Sessions\" WHERE \"Cluster\" = ? AND \"User ID\" = ? "
        "AND \"Connection ID\" <> ?");
    count.Execute({Text(m_cluster), DbValue::OfLong(userId), DbValue::OfLong(connectionId)});
    std::vector<DbValue> row;
    const bool counted = count.Fetch({ColumnKind::Long}, row);
    count.CloseCursor();
    if (!counted || row[0].integer >= maxUsers)
        return false;
    // Written again if the row went missing (a hiccup at connect, or the others took this
    // instance for dead); refused when another instance's session holds the id now.
    const long long written = lease->Execute(
        "INSERT INTO \"Cluster Sessions\" AS s (\"Cluster\", \"Connection ID\", \"Instance\", \"Domain\", \"User ID\", "
        "\"Login\", \"Address\") VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (\"Cluster\", \"Connection ID\") DO UPDATE "
        "SET \"User ID\" = EXCLUDED.\"User ID\", \"Login\" = EXCLUDED.\"Login\", \"Address\" = EXCLUDED.\"Address\", "
        "\"Last Seen\" = clock_timestamp() "
        "WHERE s.\"Instance\" = EXCLUDED.\"Instance\"",
        {Text(m_cluster), DbValue::OfLong(connectionId), Text(m_instance), DbValue::OfLong(domainId),
         DbValue::OfLong(userId), Text(login), Text(address)});
    // No row written means that the id's row belongs to another instance, as the conflict clause
    // updates only where the instance matches.
    if (written <= 0)
        return false;
    t.Commit();
    return true;
}

std::vector<ClusterSession> CClusterTable::Sessions()
{
    return m_db.Retrying([&](CConnection& c) {
        CStatement& st =
            c.Prepared(std::string(kSessionSelect) + " ORDER BY s.\"Started\" DESC, s.\"Connection ID\" DESC");
        st.Execute({Text(m_cluster)});
        std::vector<ClusterSession> out;
        std::vector<DbValue> row;
        while (st.Fetch(kSessionColumns, row))
            out.push_back(SessionOf(row));
        st.CloseCursor();
        return out;
    });
}

std::optional<ClusterSession> CClusterTable::Find(std::uint16_t connectionId)
{
    return m_db.Retrying([&](CConnection& c) -> std::optional<ClusterSession> {
        CStatement& st = c.Prepared(std::string(kSessionSelect) + " AND s.\"Connection ID\" = ?");
        st.Execute({Text(m_cluster), DbValue::OfLong(connectionId)});
        std::vector<DbValue> row;
        std::optional<ClusterSession> found;
        // One row at most: the conflict target in ClaimLogin requires cluster and connection id to
        // be unique together.
        if (st.Fetch(kSessionColumns, row))
            found = SessionOf(row);
        st.CloseCursor();
        return found;
    });
}

// Counts every session of the account in the cluster, the asking one included, unlike the count in
// ClaimLogin.
int CClusterTable::CountLogins(int userId)
{
    return m_db.Retrying([&](CConnection& c) {
        CStatement& st = c.Prepared(
            "SELECT CAST(count(*) AS integer) FROM \"Cluster Sessions\" WHERE \"Cluster\" = ? AND \"User ID\" = ?");
        st.Execute({Text(m_cluster), DbValue::OfLong(userId)});
        std::vector<DbValue> row;
        const int n = st.Fetch({ColumnKind::Long}, row) ? static_cast<int>(row[0].integer) : 0;
        st.CloseCursor();
        return n;
    });
}
