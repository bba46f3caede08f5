/*
 * Serves typed settings out of a list of entries kept in memory and backed by an INI file. Each
 * read takes the lock, re-parses the file if its time, size or inode has changed, and then
 * searches the list. A write goes the same way through Put, which changes one entry and has Save
 * write the whole list to a new file that replaces the old one. Settings() hands out the store
 * that was set for the process, or a fallback on the default path.
 */
#include "platform/SettingsStore.h"
#include "platform/Text.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Not owned: the store must outlive every use of Settings().
CSettingsStore* g_store = nullptr;

// Accepts a value when the whole of it is a decimal number that fits 32 bits. "12px" stops before
// the end, and 3000000000 is out of range; both give false, and the caller then keeps the value as
// text.
bool ParseInt(const std::string& s, std::int32_t& out)
{
    if (s.empty())
        return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The file is read line by line, so a raw line break would cut the value in two; it is written as
// an escape. The quotes also keep blanks at either end from being trimmed on reload.
std::string Quote(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// Expects the surrounding quotes to be there and skips the first and last character unseen.
std::string Unquote(const std::string& s)
{
    std::string out;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        // A backslash just before the closing quote has nothing to escape and is kept: in "a\" the
        // size is 4 and the backslash is at 2, so 2 + 2 < 4 fails. An escape other than n or r
        // yields the character itself.
        if (c == '\\' && i + 2 < s.size()) {
            char n = s[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

CSettingsStore& Settings()
{
    // The fallback is not put into g_store, so a store set later still takes over.
    if (!g_store) {
        static CSettingsStore fallback(CSettingsStore::DefaultPath());
        return fallback;
    }
    return *g_store;
}

void SetSettingsStore(CSettingsStore* store)
{
    g_store = store;
}

CSettingsStore::CSettingsStore(std::string path) : m_path(std::move(path)) {}

std::string CSettingsStore::DefaultPath()
{
    std::string base;
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.config";
    else
        base = ".config";
    return base + "/Calvenor/Borvane.ini";
}

// Callers hold m_lock, as this replaces m_entries. Pointers from an earlier Find are dangling
// after a reload.
void CSettingsStore::ReloadIfChanged() const
{
    struct stat st {};
    // The default stamp stands for "no file". If the file disappears, the stamp differs from the
    // last one and the entries are cleared; if there never was one, the stamps match and the list
    // stays empty.
    Stamp now;
    if (::stat(m_path.c_str(), &st) == 0) {
        now.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        now.size = st.st_size;
        now.inode = st.st_ino;
    }
    // Save puts a new file in place by rename, so the inode can tell two versions apart even when
    // time and size agree.
    if (now.mtimeNs == m_stamp.mtimeNs && now.size == m_stamp.size && now.inode == m_stamp.inode)
        return;
    // Taken before the file is read: a change made during the read gives another stamp at the next
    // call and is loaded then.
    m_stamp = now;
    m_entries.clear();
    std::ifstream in(m_path);
    std::string line, section;
    while (std::getline(in, line)) {
        line = Trim(line, " \t\r");
        // Skipped lines are not remembered, so the next Save writes the file without them.
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = Trim(line.substr(1, line.size() - 2), " \t\r");
            continue;
        }
        // The first '=' splits the line, so a value may hold more of them: a=b=c gives key "a" and
        // value "b=c". Keys above the first section header are dropped.
        size_t eq = line.find('=');
        if (eq == std::string::npos || section.empty())
            continue;
        Entry e;
        e.section = section;
        e.key = Trim(line.substr(0, eq), " \t\r");
        std::string value = Trim(line.substr(eq + 1), " \t\r");
        // Quotes are tested before numbers, so "42" in quotes stays a string while a bare 42 is an
        // integer. The size test keeps a lone quote from counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            e.text = Unquote(value);
        } else if (ParseInt(value, e.number)) {
            e.isInt = true;
        } else {
            e.text = value;
        }
        // A later duplicate wins, as it would had it been written last.
        bool replaced = false;
        for (auto& old : m_entries)
            if (EqualsNoCase(old.section, e.section) && EqualsNoCase(old.key, e.key)) {
                // The entry keeps its first position but takes the later line's spelling and
                // value.
                old = e;
                replaced = true;
            }
        if (!replaced && !e.key.empty())
            m_entries.push_back(std::move(e));
    }
}

// The result points into m_entries: use it under the same lock, before anything changes the list.
const CSettingsStore::Entry* CSettingsStore::Find(const std::string& section, const std::string& key) const
{
    for (const auto& e : m_entries)
        if (EqualsNoCase(e.section, section) && EqualsNoCase(e.key, key))
            return &e;
    return nullptr;
}

CSettingsStore::ValueType CSettingsStore::TypeOf(const std::string& section, const std::string& key) const
{
    std::lock_guard g(m_lock);
    ReloadIfChanged();
    const Entry* e = Find(section, key);
    return !e ? ValueType::Missing : e->isInt ? ValueType::Int : ValueType::String;
}

int CSettingsStore::GetInt(const std::string& section, const std::string& key, int defaultValue) const
{
    std::lock_guard g(m_lock);
    ReloadIfChanged();
    const Entry* e = Find(section, key);
    return e && e->isInt ? e->number : defaultValue;
}

std::string CSettingsStore::GetString(const std::string& section, const std::string& key,
                                      const std::string& defaultValue) const
{
    std::lock_guard g(m_lock);
    ReloadIfChanged();
    const Entry* e = Find(section, key);
    return e && !e->isInt ? e->text : defaultValue;
}

bool CSettingsStore::WriteInt(const std::string& section, const std::string& key, int value)
{
    Entry e;
    e.section = section;
    e.key = key;
    e.isInt = true;
    e.number = value;
    return Put(std::move(e));
}

// isInt stays false whatever the text looks like, so Save quotes "42" and it comes back as a
// string.
bool CSettingsStore::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    Entry e;
    e.section = section;
    e.key = key;
    e.text = value;
    return Put(std::move(e));
}

bool CSettingsStore::Put(Entry e)
{
    std::lock_guard g(m_lock);
    // Save writes the whole list, so edits made to the file since the last read must be loaded
    // first or they would be overwritten.
    ReloadIfChanged();
    bool found = false;
    for (auto& old : m_entries)
        if (EqualsNoCase(old.section, e.section) && EqualsNoCase(old.key, e.key)) {
            // Section and key are left alone, so the spelling already in the file survives a write
            // in another case.
            old.isInt = e.isInt;
            old.number = e.number;
            old.text = e.text;
            found = true;
        }
    if (!found)
        m_entries.push_back(std::move(e));
    return Save();
}

// Runs under the lock Put holds. The text goes to a temporary file that is then renamed over the
// real one, so a reader finds either the old contents or the new, not a part.
bool CSettingsStore::Save() const
{
    // Group by section in first-seen order, each section's keys in their order.
    std::vector<std::string> sections;
    for (const auto& e : m_entries) {
        bool seen = false;
        for (const auto& s : sections)
            seen = seen || EqualsNoCase(s, e.section);
        if (!seen)
            sections.push_back(e.section);
    }
    std::ostringstream out;
    for (const auto& s : sections) {
        out << '[' << s << "]\n";
        for (const auto& e : m_entries)
            if (EqualsNoCase(e.section, s))
                out << e.key << '=' << (e.isInt ? std::to_string(e.number) : Quote(e.text)) << '\n';
        out << '\n';
    }
    std::string text = out.str();

    std::string dir = m_path.substr(0, m_path.find_last_of('/') == std::string::npos ? 0 : m_path.find_last_of('/'));
    // For "/a/b" this makes "/a", then "/a/b". Results are ignored because existing folders fail
    // too; a folder that is really missing shows when the file is opened.
    if (!dir.empty()) {
        // mkdir -p, owner only: the file beside it holds the database password.
        for (size_t p = 1; p <= dir.size(); ++p)
            if (p == dir.size() || dir[p] == '/')
                ::mkdir(dir.substr(0, p).c_str(), 0700);
    }
    std::string tmp = m_path + ".tmp";
    // The mode given here counts only when the file is created; the fchmod sets it on a leftover
    // temporary file as well.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The data must be on disk before the rename, or a power cut could leave the real name on an
    // incomplete file. A short write also counts as failure and leaves the old file in place.
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), m_path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Our own write is already what memory holds.
    struct stat st {};
    // With the new stamp noted, the next read does not parse the file again.
    if (::stat(m_path.c_str(), &st) == 0) {
        m_stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        m_stamp.size = st.st_size;
        m_stamp.inode = st.st_ino;
    }
    return true;
}
