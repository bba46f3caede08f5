// What the directory window's adding, moving and linking mean to FTP users: the real server
// binary on the same database (both engines), curl logged in as the owning user. Each change
// is made in the window while the server runs, and the user sees it at the right place; a link
// serves its target's files; another user of the domain sees what she saw before.
#include "tests/tree/DirWindowFixture.h"
#include "tests/tree/TreeRows.h"

#include "tree/DirTreeCommandIds.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace C = DirTreeCommand;

int FreeLoopbackPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) == 0)
        port = ntohs(at.sin_port);
    ::close(s);
    return port;
}

bool Listens(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    ::close(s);
    return up;
}

// The server binary with a settings folder of its own, on the test database of the engine.
// Stopped, by its PID, when it goes out of scope.
class CServerProcess {
public:
    CServerProcess(Engine engine, const std::string& folder) : m_port(FreeLoopbackPort())
    {
        const bool pg = engine == Engine::PostgreSQL;
        std::filesystem::create_directories(folder + "/config/Calvenor");
        std::ofstream(folder + "/config/Calvenor/Borvane.ini")
            << "[Settings]\nPort=" << m_port << "\nDatabase=" << (pg ? "BorvaneTestPg" : "BorvaneTestSqlite")
            << "\nDBLogin=" << (pg ? "borvane_test" : "Admin")
            << "\nDBPassword=" << CDbTestEnvironment::Get().Password(engine) << "\n";
        const std::string config = folder + "/config";
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                ::unsetenv(name);
            if (::chdir(folder.c_str()) != 0)
                ::_exit(127);
            ::execl(BORVANE_SERVER_BIN, BORVANE_SERVER_BIN, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 300 && !Listens(m_port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~CServerProcess()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    CServerProcess(const CServerProcess&) = delete;
    CServerProcess& operator=(const CServerProcess&) = delete;

    int Port() const { return m_port; }

private:
    int m_port;
    pid_t m_pid = -1;
};

struct Fetched {
    int status = -1;
    std::string text;
};

// curl on an ftp:// path of the server as that user: a folder's LIST, or a file.
Fetched Curl(int port, const std::string& login, const std::string& path)
{
    const std::string command = "curl -s -S --max-time 10 --disable-epsv --user " + login +
                                ":secret ftp://127.0.0.1:" + std::to_string(port) + path + " 2>&1";
    Fetched out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.text.append(buffer, n);
    const int status = ::pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// The names a LIST shows, in its order: the last field of each line.
std::vector<std::string> Names(const std::string& listing)
{
    std::vector<std::string> names;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t last = line.find_last_of(' ');
        if (!line.empty())
            names.push_back(last == std::string::npos ? line : line.substr(last + 1));
    }
    return names;
}

class TreeOverFtp : public DirWindowTest {
protected:
    void SetUp() override
    {
        DirWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        AddDirectoryRow(w.home, w.carol, w.staff, w.carolRoot, "mine", folder.Folder("mine"));
        // As long as its row says.
        std::ofstream(folder.Path() + "/pub/a.txt") << "hello\n";
        for (std::int32_t id : {w.alice, w.bob, w.carol}) {
            CDBUser user;
            user.m_strFilter = SqlFormat("id=%d", id);
            user.Open();
            user.Edit();
            user.m_Password = "secret";
            user.m_MaxUsers = 10;
            user.m_StartDirectory = "/";
            user.Update();
        }
    }

    // The names LIST shows, asked again until they satisfy `seen` or two seconds have passed:
    // the server keeps its lookups for a moment.
    std::vector<std::string> ListUntil(int port, const std::string& login, const std::string& path,
                                       const std::function<bool(const std::vector<std::string>&)>& seen)
    {
        std::vector<std::string> names;
        for (int i = 0; i < 20; ++i) {
            const Fetched got = Curl(port, login, path);
            names = got.status == 0 ? Names(got.text)
                                    : std::vector<std::string>{"curl " + std::to_string(got.status) + ": " + got.text};
            if (seen(names))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return names;
    }
    static std::function<bool(const std::vector<std::string>&)> Holds(const std::string& name, bool present = true)
    {
        return [name, present](const std::vector<std::string>& names) {
            return (std::find(names.begin(), names.end(), name) != names.end()) == present;
        };
    }
    static bool Has(const std::vector<std::string>& names, const std::string& name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

TEST_P(TreeOverFtp, UsersSeeWhatTheWindowAddsMovesAndLinks)
{
    CTempFolder serverFolder;
    CServerProcess server(engine(), serverFolder.Path());
    const int port = server.Port();
    ASSERT_TRUE(Listens(port)) << "the server did not start";
    Open();
    for (const char* path :
         {"Default", "Default/staff", "Default/staff/alice", "Default/staff/alice/pub", "Default/staff/alice/docs"})
        Expand(path);
    const auto carolSees = [&] { return ListUntil(port, "carol", "/", Holds("mine")); };
    const std::vector<std::string> carolBefore = carolSees();
    // The group's shared directory shows in every member's root.
    ASSERT_EQ(carolBefore, (std::vector<std::string>{"mine", "Projects"}));
    EXPECT_EQ(ListUntil(port, "alice", "/", Holds("pub")), (std::vector<std::string>{"docs", "Projects", "pub"}));

    // A new directory, its folder made on the way.
    Select("Default/staff/alice");
    sheets.entrySteps.push_back([this](EntrySheetValues& v) {
        v.name = "inbox";
        v.path = folder.Path() + "/inbox";
    });
    op.answers = {OperatorAnswer::Ok};
    Tree().OnCommand(C::AddDirectory);
    EXPECT_TRUE(Has(ListUntil(port, "alice", "/", Holds("inbox")), "inbox"));
    EXPECT_EQ(carolSees(), carolBefore);

    // A link to pub inside docs serves pub's files.
    Select("Default/staff/alice/pub");
    Tree().OnCommand(C::Copy);
    Select("Default/staff/alice/docs");
    sheets.entrySteps.push_back([](EntrySheetValues&) {});
    Tree().OnCommand(C::Paste);
    EXPECT_EQ(ListUntil(port, "alice", "/docs/", Holds("pub")), std::vector<std::string>{"pub"});
    EXPECT_EQ(ListUntil(port, "alice", "/docs/pub/", Holds("a.txt")),
              (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
    const Fetched file = Curl(port, "alice", "/docs/pub/a.txt");
    EXPECT_EQ(file.status, 0) << file.text;
    EXPECT_EQ(file.text, "hello\n");
    EXPECT_EQ(carolSees(), carolBefore);

    // sub moves from pub to docs: gone from the one, there in the other.
    Select("Default/staff/alice/pub/sub");
    Tree().OnCommand(C::Cut);
    Select("Default/staff/alice/docs");
    Tree().OnCommand(C::Paste);
    EXPECT_EQ(ListUntil(port, "alice", "/docs/", Holds("sub")), (std::vector<std::string>{"pub", "sub"}));
    EXPECT_EQ(ListUntil(port, "alice", "/pub/", Holds("sub", false)), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(carolSees(), carolBefore);

    // A shared directory: entered from the root by every member of the group.
    Select("Default/staff");
    sheets.entrySteps.push_back([this](EntrySheetValues& v) {
        v.name = "team";
        v.path = folder.Folder("team");
    });
    Tree().OnCommand(C::AddSharedDirectory);
    std::ofstream(folder.Path() + "/team/notes.txt") << "team notes\n";
    for (const char* login : {"alice", "carol"}) {
        SCOPED_TRACE(login);
        Fetched listed;
        for (int i = 0; i < 20 && (listed = Curl(port, login, "/team/")).status != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(listed.status, 0) << listed.text;
        EXPECT_EQ(listed.text, "") << "no rows for its files yet";
    }
    EXPECT_EQ(ListUntil(port, "carol", "/", Holds("team")), (std::vector<std::string>{"mine", "Projects", "team"}));
}

INSTANTIATE_ON_BOTH_ENGINES(TreeOverFtp);

}  // namespace
