#include "ftp/CommandTable.h"

#include "ftp/FtpSession.h"

namespace {

constexpr auto E = MatchKind::Exact;
constexpr auto P = MatchKind::Prefix;
using S = CFtpSession;

bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

// Handlers still null belong to commands that are not implemented, or not yet.
const CommandEntry kCommandTable[] = {
    {"ABOR", E, nullptr, true},
    {"ACCT", E, nullptr, false},
    {"ALLO", P, &S::OnAllo, true},
    {"APPE", E, nullptr, false},
    {"CDUP", E, &S::OnCdup, true},
    {"CWD", P, &S::OnCwd, true},
    {"DELE", P, nullptr, true},
    {"HELP", E, nullptr, false},
    {"HELP", P, nullptr, false},
    {"LIST", E, nullptr, true},
    {"LIST", P, nullptr, true},
    {"MAIL", E, nullptr, false},
    {"MDTM", E, nullptr, false},
    {"MKD", P, nullptr, true},
    {"MLFL", E, nullptr, false},
    {"MODE", P, nullptr, false},
    {"MRCP", E, nullptr, false},
    {"MRSQ", E, nullptr, false},
    {"MSAM", E, nullptr, false},
    {"MSND", E, nullptr, false},
    {"MSOM", E, nullptr, false},
    {"NLST", P, nullptr, true},
    {"NLST", E, nullptr, true},
    {"NOOP", E, &S::OnNoop, false},
    {"PASS", P, &S::OnPass, false},
    {"PASV", E, nullptr, false},
    {"PORT", P, nullptr, false},
    {"PWD", E, &S::OnPwd, true},
    {"QUIT", E, &S::OnQuit, false},
    {"REIN", E, nullptr, false},
    {"REST", E, nullptr, false},
    {"RETR", P, nullptr, true},
    {"RMD", P, nullptr, true},
    {"RNFR", P, nullptr, true},
    {"RNTO", P, nullptr, true},
    {"SIZE", E, nullptr, false},
    {"SITE", P, nullptr, false},
    {"STAT", E, &S::OnStat, false},
    {"STAT", P, nullptr, true},
    {"STOU", E, nullptr, false},
    {"SMNT", E, nullptr, false},
    {"STOR", P, nullptr, true},
    {"STRU", P, nullptr, false},
    {"SYST", E, &S::OnSyst, true},
    {"TYPE", P, nullptr, false},
    {"USER", P, &S::OnUser, false},
    {"XCUP", E, &S::OnCdup, true},
    {"XCWD", P, &S::OnCwd, true},
    {"XMKD", P, nullptr, true},
    {"XPWD", E, &S::OnPwd, true},
    {"XRMD", P, nullptr, true},
    {"REST", P, nullptr, false},
};
const std::size_t kCommandCount = sizeof kCommandTable / sizeof kCommandTable[0];

const CommandEntry* MatchCommand(std::string_view line, std::string& argument)
{
    for (const auto& entry : kCommandTable) {
        const std::string_view verb = entry.verb;
        if (entry.match == MatchKind::Exact) {
            if (SameLetters(line, verb)) {
                argument.clear();
                return &entry;
            }
        } else if (line.size() > verb.size() && line[verb.size()] == ' ' &&
                   SameLetters(line.substr(0, verb.size()), verb)) {
            argument.assign(line.substr(verb.size() + 1));
            return &entry;
        }
    }
    return nullptr;
}
