// The directory window's three heavy steps on SQLite and PostgreSQL, each next to the bare
// SQL statements that fetch the same rows, measured in the same run: opening the window over
// 1,000 domains, expanding a directory with 10,000 subdirectories, and selecting a directory
// with 10,000 files. The bare statements are the record layer's own SELECTs (same columns,
// filter and order), prepared once and run through ODBC with every column of every row read.
// The window is opened over one domain first: what building and drawing it costs whatever the
// rows. Starts its own throwaway PostgreSQL server; every step is repeated a fixed number of
// times and its median taken.
// Usage: tree_bench [SQLite|PostgreSQL]

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Dialect.h"
#include "db/QueryRecords.h"
#include "db/SchemaInstaller.h"
#include "db/SharedRecords.h"
#include "db/TableRecords.h"
#include "platform/Operator.h"
#include "platform/SettingsStore.h"
#include "tree/DirFrame.h"
#include "tree/DirList.h"
#include "tree/DirTree.h"
#include "tree/QtDeletionPrompts.h"
#include "tree/QtFileListChoices.h"
#include "tree/QtPropertySheets.h"

#include <QApplication>

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Measures a directory window against plain SELECTs, on one engine after the other, and prints a
// table. For each engine main installs the schema and closes the database; Bench then opens it
// again, fills it, drives a real window through Qt's event loop and times each step with Median.
// BareSql and CBareSelect provide the matching statement, timed by the same Median. The steps
// depend on their order: the one-domain figures must be taken before the other domains are added,
// and the tree must be opened down to the user's directories before those can be expanded or
// selected.
constexpr int kDomains = 1000;
constexpr int kSubdirectories = 10000;
constexpr int kFiles = 10000;
constexpr int kRounds = 11;

// The trailing newlines are cut because the output, a driver path or a port number, is put
// straight into a line of an ini file. Failure to start and a non-zero exit status both throw.
std::string Run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    if (pclose(pipe) != 0)
        throw std::runtime_error("failed: " + command);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The steady clock is used because it does not jump when the system time is adjusted.
double Milliseconds(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The median of kRounds runs, after one to warm up; `between` runs untimed before each.
double Median(const std::function<void()>& step, const std::function<void()>& between = {})
{
    std::vector<double> times;
    // Pass 0 is the warm-up and is dropped: 12 passes leave 11 times, and index 5 is the middle
    // one.
    for (int i = 0; i <= kRounds; ++i) {
        // The default argument is an empty function, which tests false and is skipped. Otherwise
        // it runs before the warm-up pass too.
        if (between)
            between();
        const double t = Milliseconds(step);
        if (i > 0)
            times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One bare SELECT, prepared once: each run executes it and reads every column of every row.
class CBareSelect {
public:
    // The lease is held for the object's whole life, because a prepared statement belongs to the
    // connection it was allocated on. `columns` must be the number of columns in the SELECT, since
    // the reading loop relies on it.
    CBareSelect(const std::string& sql, int columns) : m_lease(Database()), m_columns(columns)
    {
        SQLAllocHandle(SQL_HANDLE_STMT, m_lease->handle(), &m_stmt);
        if (!SQL_SUCCEEDED(SQLPrepare(m_stmt, (SQLCHAR*)sql.c_str(), SQL_NTS)))
            throw CDBException::FromHandle(SQL_HANDLE_STMT, m_stmt, sql);
    }
    // The body runs before the members are destroyed, so the statement is freed while the lease
    // still holds its connection.
    ~CBareSelect() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
    long operator()()
    {
        if (!SQL_SUCCEEDED(SQLExecute(m_stmt)))
            throw CDBException::FromHandle(SQL_HANDLE_STMT, m_stmt, "bare select");
        // Every value is fetched as text into this one buffer and then overwritten. Of a longer
        // value only the first 2047 bytes are read, as SQLGetData is called once for each column.
        char value[2048];
        SQLLEN indicator = 0;
        long rows = 0;
        while (SQL_SUCCEEDED(SQLFetch(m_stmt))) {
            // ODBC counts columns from 1, and reading them in ascending order works with drivers
            // that allow no other.
            for (int c = 1; c <= m_columns; ++c)
                SQLGetData(m_stmt, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, value, sizeof value, &indicator);
            ++rows;
        }
        // Closes the cursor but keeps the prepared statement. Without this the next SQLExecute
        // would fail because a cursor is still open.
        SQLFreeStmt(m_stmt, SQL_CLOSE);
        return rows;
    }

private:
    CDatabase::Lease m_lease;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    int m_columns;
};

// The record layer's SELECT for `R` with this filter and sort, literals written in.
template <class R>
std::pair<std::string, int> BareSql(const std::string& filter, const std::string& sort)
{
    const CRecordLayout& layout = R::TheLayout();
    const CDialect& dialect = Database().dialect();
    // Column names, filter and sort all go through the dialect, so one call serves both engines.
    // An empty filter or sort leaves its clause out: BareSql<CDBHome>("", "id") has an ORDER BY
    // and no WHERE.
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < layout.columns.size(); ++i)
        sql += (i ? ", " : "") + dialect.QuoteName(layout.columns[i].column->physical);
    sql += " FROM " + dialect.QuoteName(layout.source->name);
    if (!filter.empty())
        sql += " WHERE " + dialect.Filter(*layout.source, filter, false).sql;
    if (!sort.empty())
        sql += " ORDER BY " + dialect.Sort(*layout.source, sort);
    // The column count goes along with the text, since CBareSelect needs it to read complete rows.
    return {sql, static_cast<int>(layout.columns.size())};
}

// Preparing happens outside the timed step, so the figure covers executing the statement and
// reading its rows. The connection stays leased until the median is known.
template <class R>
double BareMedian(const std::string& filter, const std::string& sort)
{
    const auto [sql, columns] = BareSql<R>(filter, sort);
    CBareSelect select(sql, columns);
    return Median([&] { select(); });
}

// Ids of the fixture rows that Bench filters by or Populate uses as parents: the user, the root
// directory, the one that holds the subdirectories and the one that holds the files.
struct World {
    std::int32_t user = 0, root = 0, big = 0, many = 0;
};

// `null` is cleared even for an empty string, so a column such as "IP" is given an empty text and
// not a NULL.
DbValue Text(const std::string& s)
{
    DbValue v;
    v.kind = ColumnKind::Text;
    v.null = false;
    v.text = s;
    return v;
}

// Domains 1 to `to` (1 is "Default"), from `from` on.
void AddDomains(int from, int to)
{
    CDatabase::Lease lease(Database());
    lease->Begin();
    // Both ends are included. Bench calls this with 1 to 1 and later with 2 to 1000, which makes
    // 1000 domains without a duplicate.
    for (int i = from; i <= to; ++i)
        lease->Execute("INSERT INTO \"Home\" (\"Name\", \"IP\", \"MOTD\") VALUES (?, ?, ?)",
                       {Text(i == 1 ? "Default" : "domain" + std::to_string(i)), Text(""), Text("Welcome")});
    lease->Commit();
}

// The account and its directories, the 10,000 subdirectories and the 10,000 files, in one
// transaction.
World Populate()
{
    World w;
    CDatabase::Lease lease(Database());
    const auto text = Text;
    // The kind goes with the target column: plain numbers use the default, while flags, sizes and
    // times name Bool, BigInt and Date.
    auto number = [](std::int64_t n, ColumnKind kind = ColumnKind::Long) {
        DbValue v;
        v.kind = kind;
        v.null = false;
        v.integer = n;
        return v;
    };
    {
        // Rows are added parents first, since each needs an id from the one before: the user takes
        // the group's, the directories take the user's. The block ends these record sets before
        // the bulk transaction begins.
        CDBGroup group;
        group.Open();
        group.AddNew();
        group.m_Name = "staff";
        group.m_Domain = 1;
        group.Update();
        CDBUser user;
        user.Open();
        user.AddNew();
        user.m_Login = "alice";
        user.m_Domain = 1;
        user.m_Group = static_cast<std::int32_t>(group.GetLastInsertedId());
        user.Update();
        w.user = static_cast<std::int32_t>(user.GetLastInsertedId());
        CDBFile file;
        file.Open();
        // Reuses the open record set for each directory and returns the new id, which the next
        // call can take as its parent.
        auto add = [&](const std::string& name, std::int32_t parent) {
            file.AddNew();
            file.m_Name = name;
            file.m_Parent = parent;
            file.m_Directory = true;
            file.m_UserID = w.user;
            file.m_GroupID = 1;
            file.m_Domain = 1;
            file.m_Size = 0;
            file.m_Link = 0;
            file.Update();
            return static_cast<std::int32_t>(file.GetLastInsertedId());
        };
        // The root has an empty name and parent 0. In the tree it gets no node of its own: Bench
        // finds "big" and "many" directly under "alice".
        w.root = add("", 0);
        w.big = add("big", w.root);
        w.many = add("many", w.root);
    }
    const char* insert = "INSERT INTO \"Files\" (\"Name\", \"Parent\", \"Directory\", \"Path\", \"Size\", \"Title\", "
                         "\"Modified\", \"UserID\", \"GroupID\", \"Domain\", \"Link\", \"User Read\", \"User Write\") "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const std::int64_t now = std::time(nullptr);
    // A single transaction covers all 20,000 rows, which spares a commit for each one.
    lease->Begin();
    for (int i = 0; i < kSubdirectories; ++i) {
        // Spreads the names out of insertion order without repeating one: i = 0, 1, 2 give
        // sub100000, sub107919 and sub105838. Adding 100000 keeps all numbers at six digits, so
        // order by text equals order by number.
        const std::string name = "sub" + std::to_string(100000 + (i * 7919) % kSubdirectories);
        lease->Execute(insert,
                       {text(name), number(w.big), number(1, ColumnKind::Bool), text("/srv/big/" + name),
                        number(0, ColumnKind::BigInt), text(""), number(now, ColumnKind::Date), number(w.user),
                        number(1), number(1), number(0), number(1, ColumnKind::Bool), number(1, ColumnKind::Bool)});
    }
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "file" + std::to_string(100000 + (i * 7919) % kFiles) + ".txt";
        // The rows differ from one another: for i = 1 the size is 1001, the time is one second
        // before `now`, the title is "title 1" and "User Write" is set, which it is for odd i.
        lease->Execute(insert, {text(name), number(w.many), number(0, ColumnKind::Bool), text(""),
                                number(1000 + i, ColumnKind::BigInt), text("title " + std::to_string(i)),
                                number(now - i, ColumnKind::Date), number(w.user), number(1), number(1), number(0),
                                number(1, ColumnKind::Bool), number(i % 2, ColumnKind::Bool)});
    }
    lease->Commit();
    return w;
}

// Looks at direct children alone and returns the first whose label matches, or null. The node
// keeps ownership, so the pointer lasts no longer than the child stays in the tree.
CDirTreeNode* Child(CDirTreeNode& node, const std::string& label)
{
    for (auto& c : node.children)
        if (c->label == label)
            return c.get();
    return nullptr;
}

// Expects the schema to be installed already and no database to be open. Domain 1 is added before
// Populate, whose group, user and files all refer to it.
void Bench(const char* engineName, const std::string& connect, const std::string& dir)
{
    std::string error;
    if (!OpenDatabase(connect, error))
        throw std::runtime_error(error);
    OpenSharedRecords();
    AddDomains(1, 1);
    const World w = Populate();
    CSettingsStore settings(dir + "/" + engineName + ".ini");
    CConsoleOperator op;
    CQtPropertySheets sheets(op);
    CQtDeletionPrompts prompts;
    CQtFileListChoices choices(op);
    // The seams hold plain pointers to the three objects above. Those are declared before any
    // window, so they outlive the windows that use them.
    DirWindowSeams seams(op);
    seams.sheets = &sheets;
    seams.prompts = &prompts;
    seams.choices = &choices;

    struct Row {
        const char* step;
        double window, bare;
        std::size_t nodes;
    };
    std::vector<Row> rows;

    // Opening: the domains read, the window built, shown and drawn. Closing it (which writes
    // its widths back to the settings file) is not part of the step. Over one domain first,
    // which shows what building and drawing the window cost whatever the rows.
    std::size_t domains = 0;
    // Lives outside the timed lambda so that a window survives its own timing and is closed in the
    // untimed part before the next pass. The last one is still open when Median returns.
    std::unique_ptr<CDirFrame> opened;
    auto openWindow = [&] {
        return Median(
            [&] {
                opened = std::make_unique<CDirFrame>(seams, settings);
                opened->show();
                // show() leaves layout and painting to the event loop; running the loop here
                // brings that work into the measured time.
                QApplication::processEvents();
                domains = opened->Tree()->Model().Root().children.size();
            },
            [&] { opened.reset(); });
    };
    const double openOne = openWindow();
    // Has to run while the table still holds one domain, so that it matches the window figure
    // above.
    const double bareOne = BareMedian<CDBHome>("", "id");
    rows.push_back({"open the window over 1 domain", openOne, bareOne, domains});
    AddDomains(2, kDomains);
    const double open = openWindow();
    opened.reset();

    // With TREE_BENCH_OPEN_LOOPS=50 the window is opened and closed 50 more times, and none of
    // this enters the table. Unset, the block is skipped.
    if (const char* loops = std::getenv("TREE_BENCH_OPEN_LOOPS")) {
        for (int i = 0; i < std::atoi(loops); ++i) {
            opened = std::make_unique<CDirFrame>(seams, settings);
            opened->show();
            QApplication::processEvents();
            opened.reset();
        }
    }
    const double bareOpen = BareMedian<CDBHome>("", "id");
    rows.push_back({"open the window over 1,000 domains", open, bareOpen, domains});
    // Subtracting removes the fixed cost of a window: if 1 domain took 10 ms and 1,000 took 30 ms,
    // this row would show 20 ms for the 999 others.
    rows.push_back({"  the 999 domains more (difference)", open - openOne, bareOpen - bareOne, domains - 1});
    CDirFrame frame(seams, settings);
    frame.resize(900, 600);
    frame.show();
    QApplication::processEvents();
    CDirTree& tree = *frame.Tree();
    CDirTreeModel& model = tree.Model();
    // Down to the user's root directory, untimed.
    tree.expand(model.IndexOf(model.Root().children.front().get()));
    // Each level is expanded before its children are looked up, from the first domain through the
    // group and the user to the two directories.
    CDirTreeNode* staff = Child(*model.Root().children.front(), "staff");
    tree.expand(model.IndexOf(staff));
    CDirTreeNode* alice = Child(*staff, "alice");
    tree.expand(model.IndexOf(alice));
    CDirTreeNode* big = Child(*alice, "big");
    CDirTreeNode* many = Child(*alice, "many");
    if (!big || !many)
        throw std::runtime_error("the fixture tree is not as built");

    const double expand = Median(
        [&] {
            // The index is asked for afresh on every pass, because a Qt model index is not meant
            // to be kept while the model changes.
            tree.expand(model.IndexOf(big));
            QApplication::processEvents();
        },
        [&] {
            tree.collapse(model.IndexOf(big));
            // Collapsing alone would leave the children in the model. Dropping them makes each
            // timed expansion fetch all the rows again.
            model.Discard(*big);
            QApplication::processEvents();
        });
    // The last pass leaves `big` expanded, so its child count is the number of nodes that were
    // really loaded.
    rows.push_back({"expand a directory of 10,000 subdirectories", expand,
                    BareMedian<CDBPathFind>(SqlFormat("parent=%d and directory=YES", w.big), "id"),
                    big->children.size()});

    const double select = Median(
        [&] {
            tree.Select(many);
            QApplication::processEvents();
        },
        [&] {
            // Moves the selection away, untimed, so that selecting `many` is a real change on
            // every pass. The last pass ends on `many`, and its items are the ones counted below.
            tree.Select(alice);
            QApplication::processEvents();
        });
    rows.push_back({"select a directory of 10,000 files", select,
                    BareMedian<CDBCommentDir>(SqlFormat("parent=%d and directory=NO", w.many), "files.name"),
                    static_cast<std::size_t>(frame.List()->topLevelItemCount())});

    // The last column is window time over bare time: 2.00x means the window took twice as long as
    // the SELECT.
    for (const Row& r : rows)
        std::printf("| %-10s | %-45s | %6zu | %9.1f | %9.1f | %5.2fx |\n", engineName, r.step, r.nodes, r.window,
                    r.bare, r.window / r.bare);
    CloseSharedRecords();
    CloseDatabase();
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable when the QApplication is constructed, so it is set before that. A
    // value already in the environment wins, which allows a run on a real display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Must equal an engine's name exactly; any other text skips both engines and leaves just the
    // table's heading.
    const std::string only = argc > 1 ? argv[1] : "";
    char pattern[] = "/tmp/borvane-treebench.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string dir = pattern;
    const std::string pgDir = dir + "-pg";
    int status = 0;
    try {
        // The server is started first because its output is the port that odbc.ini needs. This
        // happens even when SQLite alone is asked for.
        const std::string port = Run(std::string(BORVANE_PG_THROWAWAY) + " start " + pgDir + " bench benchpw bench " +
                                     std::to_string(getpid()));
        {
            // Leaving the block closes and flushes both files before the first connection reads
            // them.
            std::ofstream drivers(dir + "/odbcinst.ini");
            drivers << "[SQLite3]\nDriver=" << Run("ls /usr/lib/*/odbc/libsqlite3odbc.so | head -n 1") << "\n\n"
                    << "[PostgreSQL Unicode]\nDriver=" << Run("ls /usr/lib/*/odbc/psqlodbcw.so | head -n 1") << "\n";
            std::ofstream sources(dir + "/odbc.ini");
            sources << "[BenchSqlite]\nDriver=SQLite3\nDatabase=" << dir << "/bench.sqlite\n"
                    << "JournalMode=WAL\nTimeout=10000\nSyncPragma=NORMAL\nFKSupport=1\n\n"
                    << "[BenchPg]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" << port
                    << "\nDatabase=bench\n";
        }
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
        const std::pair<const char*, std::string> engines[] = {{"SQLite", "DSN=BenchSqlite;UID=Admin;PWD="},
                                                               {"PostgreSQL", "DSN=BenchPg;UID=bench;PWD=benchpw"}};
        std::printf("| engine     | %-45s | rows   | window ms | bare ms   | ratio  |\n", "step");
        std::printf("|------------|-----------------------------------------------|--------|-----------|-----------|---"
                    "-----|\n");
        for (const auto& [name, connect] : engines) {
            if (!only.empty() && only != name)
                continue;
            {
                std::string error;
                if (!OpenDatabase(connect, error))
                    throw std::runtime_error(error);
                // The lease ends with this block, before CloseDatabase is called.
                CDatabase::Lease lease(Database());
                InstallSchema(*lease, false);
            }
            CloseDatabase();
            Bench(name, connect, dir);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tree_bench: %s\n", e.what());
        status = 1;
    }
    // Runs after a caught error as well, since the server is a process of its own and would
    // otherwise outlive the benchmark.
    std::system((std::string(BORVANE_PG_THROWAWAY) + " stop " + pgDir).c_str());
    std::system(("rm -rf '" + dir + "'").c_str());
    return status;
}
