// What a long listing (LIST) and a name listing (NLST) of 1,000, 10,000 and 100,000 entries
// cost, from the database to the finished text, on SQLite: the records the listings read
// before (all columns of the Directory query through the record layer), the listing read of
// today (only the printed columns, bound, in blocks), and the same rows read straight from
// SQLite without ODBC, which is the floor under any driver. Microseconds per entry, the median
// of several runs, one thread. Every run is bounded.
// Usage: listing_bench [ENTRIES ...]

#include "db/Database.h"
#include "db/Listing.h"
#include "db/QueryRecords.h"
#include "db/SchemaInstaller.h"
#include "ftp/ListingFormat.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Builds a throwaway SQLite database, then times four ways of reading one directory's rows and
// prints a table line for each size and form. The schema is installed through the ODBC layer and
// Seed then fills the same file through SQLite's own interface, so that order is fixed. Records,
// ReadDirectoryListing with the Lines sink, and the two modes of Direct::Read each yield a string
// to PerEntry, which times them and rejects an empty result. Seed returns its directory ids in the
// order of the sizes, and main pairs the two by index.
constexpr int kRuns = 7;

// Output lines longer than the buffer arrive in several pieces and are simply joined. Trailing
// newlines are cut because the result is written into the middle of an ini file. A non-zero exit
// status throws, even if there was output.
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

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before sqlite3_free releases it.
        std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(text + ": " + sql);
    }
}

// A user, a group and one directory per size with that many files below it; returns the ids.
std::vector<int> Seed(const std::string& file, const std::vector<int>& sizes)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("open " + file);
    // One transaction for all rows; otherwise every INSERT would commit by itself and seeding
    // 100,000 entries would take far longer.
    Exec(db, "BEGIN");
    // The group and the user get ID 1 because the file rows below carry 1 as their UserID, GroupID
    // and Domain.
    Exec(db, "INSERT INTO \"Groups\" (\"ID\", \"Name\", \"Domain\") VALUES (1, 'bench', 1)");
    Exec(db, "INSERT INTO \"Users\" (\"ID\", \"Login\", \"Group\", \"Domain\") VALUES (1, 'benchftp', 1, 1)");
    sqlite3_stmt* add = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO \"Files\" (\"ID\", \"Directory\", \"Name\", \"Parent\", \"Size\", \"UserID\", "
        "\"GroupID\", \"Domain\", \"Link\", \"Modified\", \"User Read\", \"Group Read\", \"Other Read\") "
        "VALUES (?, ?, ?, ?, ?, 1, 1, 1, 0, '2026-03-04 05:06:07', 1, 1, 1)",
        -1, &add, nullptr);
    // Ids are handed out here, not by the database. Sizes 1000 and 10000 give directory 1 with
    // files 2 to 1001, then directory 1002 with files 1003 to 11002, so the result is {1, 1002}.
    int id = 1;
    std::vector<int> dirs;
    for (int n : sizes) {
        const int dir = id++;
        dirs.push_back(dir);
        sqlite3_bind_int(add, 1, dir);
        sqlite3_bind_int(add, 2, 1);
        // SQLITE_TRANSIENT makes SQLite copy the text; the temporary string is gone before
        // sqlite3_step runs.
        sqlite3_bind_text(add, 3, ("d" + std::to_string(n)).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(add, 4, 0);
        sqlite3_bind_int64(add, 5, 0);
        sqlite3_step(add);
        sqlite3_reset(add);
        for (int i = 0; i < n; ++i) {
            char name[32];
            // Names are inserted out of order, so that sorting by name has real work. With n =
            // 1000 the first three are f000000, f000919 and f000838. At the default sizes no name
            // repeats within a directory.
            std::snprintf(name, sizeof name, "f%06d.bin", (i * 7919) % n);
            sqlite3_bind_int(add, 1, id++);
            sqlite3_bind_int(add, 2, 0);
            sqlite3_bind_text(add, 3, name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(add, 4, dir);
            sqlite3_bind_int64(add, 5, 1024);
            sqlite3_step(add);
            sqlite3_reset(add);
        }
    }
    sqlite3_finalize(add);
    Exec(db, "COMMIT");
    sqlite3_close(db);
    return dirs;
}

// Takes a copy, so sorting leaves the caller's vector alone. Needs at least one value. Seven runs
// give index 3, the middle one; an even count would give the upper of the two middle values.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Microseconds per entry: the median of kRuns runs of `listing`, which returns its text.
double PerEntry(int entries, const std::function<std::string()>& listing)
{
    std::vector<double> runs;
    std::size_t bytes = 0;
    listing();  // warm: statements prepared, pages cached
    for (int r = 0; r < kRuns; ++r) {
        const auto start = std::chrono::steady_clock::now();
        bytes = listing().size();
        // The clock stops after the returned string has been destroyed, so freeing the text is
        // part of the measured time.
        runs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // A listing that found no rows would look very fast, so it is an error and not a figure.
    if (bytes == 0)
        throw std::runtime_error("empty listing");
    return Median(runs) / entries;
}

// Collects a listing in `text` as its rows arrive. Restart empties the text, so rows delivered
// afterwards begin a new listing and do not follow half of an old one. The year is worked out once
// for the whole listing and handed to AppendLongLine with every row.
struct Lines : IListingSink {
    std::string text;
    bool longForm;
    int year;
    explicit Lines(bool l) : longForm(l), year(ListingYear(std::time(nullptr))) {}
    void Restart() override { text.clear(); }
    void Row(const ListingRow& r) override
    {
        if (!longForm) {
            text.append(r.name).append("\r\n");
            return;
        }
        ListEntry e;
        e.directory = r.directory;
        e.link = r.link;
        std::copy(std::begin(r.bits), std::end(r.bits), e.bits);
        e.owner = r.owner;
        e.group = r.group;
        e.size = r.size;
        e.modified = r.modified;
        e.name = r.name;
        AppendLongLine(text, e, false, year);
    }
};

// Walks the record set to its end, moving one record at a time, and builds each long line as a
// separate string that is then appended. The time is taken once, so all lines are formatted
// against the same moment.
std::string Records(int dir, bool longForm)
{
    const std::time_t now = std::time(nullptr);
    CDBDirectory d;
    d.m_strFilter = SqlFormat("parent=%d", dir);
    d.m_strSort = "files.name";
    d.Open();
    std::string text;
    for (; !d.IsEOF(); d.MoveNext()) {
        // `continue` still reaches MoveNext, which stands in the loop header.
        if (!longForm) {
            text += d.m_FilesName.Value() + "\r\n";
            continue;
        }
        ListEntry e;
        e.directory = d.m_Directory.Value();
        e.link = d.m_Link.Value() != 0;
        // The order is read, write, execute for user, then group, then other, the same as columns
        // 2 to 10 of the SELECT in Direct.
        const bool bits[9] = {d.m_UserRead.Value(),  d.m_UserWrite.Value(),  d.m_UserExecute.Value(),
                              d.m_GroupRead.Value(), d.m_GroupWrite.Value(), d.m_GroupExecute.Value(),
                              d.m_OtherRead.Value(), d.m_OtherWrite.Value(), d.m_OtherExecute.Value()};
        std::copy(std::begin(bits), std::end(bits), e.bits);
        e.owner = d.m_Login.Value();
        e.group = d.m_GroupsName.Value();
        e.size = d.m_Size.Value();
        e.modified = d.m_Modified.Value();
        e.name = d.m_FilesName.Value();
        text += FormatLongLine(e, false, now);
    }
    return text;
}

// The same query straight through SQLite: no driver, no ODBC.
class Direct {
public:
    // Has its own read-only connection. The schema must exist by now, since both statements are
    // prepared against the Directory query here.
    explicit Direct(const std::string& file)
    {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("open");
        // Read fetches these columns by position, so a change in their order or number must be
        // made there too.
        const char* longSql =
            "SELECT \"Directory\", \"Link\", \"User Read\", \"User Write\", \"User Execute\", \"Group Read\", "
            "\"Group Write\", \"Group Execute\", \"Other Read\", \"Other Write\", \"Other Execute\", \"Login\", "
            "\"Groups.Name\", \"Size\", \"Modified\", \"Files.Name\" FROM \"Directory\" WHERE \"Parent\" = ? "
            "ORDER BY \"Files.Name\"";
        sqlite3_prepare_v2(m_db, longSql, -1, &m_long, nullptr);
        sqlite3_prepare_v2(m_db,
                           "SELECT \"Files.Name\" FROM \"Directory\" WHERE \"Parent\" = ? ORDER BY \"Files.Name\"", -1,
                           &m_names, nullptr);
    }
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    ~Direct()
    {
        sqlite3_finalize(m_long);
        sqlite3_finalize(m_names);
        sqlite3_close(m_db);
    }
    // format: the lines as the listing writes them; else only the rows' values are read.
    std::string Read(int dir, bool longForm, bool format)
    {
        sqlite3_stmt* s = longForm ? m_long : m_names;
        sqlite3_bind_int(s, 1, dir);
        std::string text;
        const int year = ListingYear(std::time(nullptr));
        std::size_t seen = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // The view points into SQLite's own memory and holds only until the next step or
            // reset, so it is used up within the same row. The text is fetched before its byte
            // count, so the count is that of the UTF-8 form. A NULL column becomes an empty view.
            auto text_of = [&](int c) {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                return std::string_view(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
            };
            if (!longForm) {
                const std::string_view name = text_of(0);
                seen += name.size();
                if (format)
                    text.append(name).append("\r\n");
                continue;
            }
            ListEntry e;
            e.directory = sqlite3_column_int(s, 0) != 0;
            e.link = sqlite3_column_int(s, 1) != 0;
            // The nine permissions start at column 2: b = 4 reads column 6, "Group Write".
            for (int b = 0; b < 9; ++b)
                e.bits[b] = sqlite3_column_int(s, 2 + b) != 0;
            e.owner = text_of(11);
            e.group = text_of(12);
            e.size = sqlite3_column_int64(s, 13);
            const std::string_view modified = text_of(14);
            e.name = text_of(15);
            seen += e.name.size() + modified.size();
            if (format) {
                // The time is parsed only when lines are wanted, which keeps that cost out of the
                // "rows only" figure.
                e.modified = ParseDbTime(modified);
                AppendLongLine(text, e, false, year);
            }
        }
        // Ends the read and readies the statement for the next call; a new value cannot be bound
        // to a statement that is still running.
        sqlite3_reset(s);
        // Without formatting there is no text to return, so a single 'x' tells PerEntry that
        // values were read.
        return format ? text : std::string(seen ? 1 : 0, 'x');
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_long = nullptr;
    sqlite3_stmt* m_names = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    // Each argument is forced into 1 to 1,000,000; text that is not a number counts as 0 and so
    // becomes 1.
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::clamp(std::atoi(argv[i]), 1, 1'000'000));
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/borvane-listingbench.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string dir = pattern;
    int status = 0;
    try {
        {
            // The block closes both files, and so flushes them, before the driver manager reads
            // them.
            std::ofstream drivers(dir + "/odbcinst.ini");
            drivers << "[SQLite3]\nDriver=" << Run("ls /usr/lib/*/odbc/libsqlite3odbc.so | head -n 1") << "\n";
            std::ofstream sources(dir + "/odbc.ini");
            sources << "[BenchSqlite]\nDriver=SQLite3\nDatabase=" << dir << "/bench.sqlite\n"
                    << "JournalMode=WAL\nTimeout=10000\nSyncPragma=NORMAL\n";
        }
        // Both variables must be set before the first connection: one names the directory with
        // odbcinst.ini, the other the file that defines the data source.
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
        const std::string connect = "DSN=BenchSqlite;UID=Admin;PWD=";
        std::string error;
        if (!OpenDatabase(connect, error))
            throw std::runtime_error(error);
        {
            // The block ends the lease before Seed writes to the file through a separate
            // connection.
            CDatabase::Lease lease(Database());
            InstallSchema(*lease, false);
        }
        const std::vector<int> dirs = Seed(dir + "/bench.sqlite", sizes);
        Direct direct(dir + "/bench.sqlite");
        std::printf("us per entry, median of %d runs, one thread, SQLite%s\n", kRuns, "");
        std::printf("%9s %5s %10s %10s %10s %10s\n", "entries", "form", "records", "listing", "sqlite3", "rows only");
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            for (const bool longForm : {true, false}) {
                const int n = sizes[i], d = dirs[i];
                const double before = PerEntry(n, [&] { return Records(d, longForm); });
                const double now = PerEntry(n, [&] {
                    Lines lines(longForm);
                    // The lease is taken inside the timed step, so its cost counts towards the
                    // "listing" figure.
                    CDatabase::Lease lease(Database());
                    ReadDirectoryListing(d, std::nullopt, longForm ? ListingColumns::Long : ListingColumns::Names,
                                         lines);
                    return lines.text;
                });
                const double floor = PerEntry(n, [&] { return direct.Read(d, longForm, true); });
                const double rows = PerEntry(n, [&] { return direct.Read(d, longForm, false); });
                std::printf("%9d %5s %10.3f %10.3f %10.3f %10.3f\n", n, longForm ? "LIST" : "NLST", before, now, floor,
                            rows);
                std::fflush(stdout);
            }
        }
        CloseDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "listing_bench: %s\n", e.what());
        status = 1;
    }
    // Reached after success and after a caught error alike, once Direct has closed its connection.
    std::system(("rm -rf '" + dir + "'").c_str());
    return status;
}
