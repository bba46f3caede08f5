#include "ftp/CommandTable.h"

#include "ftp/FtpSession.h"
#include "platform/Text.h"

namespace {

constexpr auto E = MatchKind::Exact;
constexpr auto P = MatchKind::Prefix;
using S = CFtpSession;

constexpr bool X = true;  // an extension entry

}  // namespace

// Handlers still null belong to commands that are not implemented, or not yet. An extension
// entry comes before the plain entry of its verb, which it shadows while the extensions are on.
const CommandEntry kCommandTable[] = {
    {"ABOR", E, &S::OnAbor, true},
    {"ACCT", E, nullptr, false},
    {"ALLO", P, &S::OnAllo, true},
    {"APPE", P, &S::OnAppe, true, X},
    {"APPE", E, &S::OnArgumentMissing, true, X},
    {"APPE", E, nullptr, false},
    {"AUTH", P, &S::OnAuth, false, false, true},
    {"CCC", E, &S::OnCcc, false, false, true},
    {"CDUP", E, &S::OnCdup, true},
    {"CWD", P, &S::OnCwd, true},
    {"DELE", P, &S::OnDele, true},
    {"EPRT", P, &S::OnEprt, false, X},
    {"EPRT", E, &S::OnArgumentMissing, false, X},
    {"EPSV", E, &S::OnEpsv, false, X},
    {"EPSV", P, &S::OnEpsv, false, X},
    {"FEAT", E, &S::OnFeat, false, X},
    {"HELP", E, &S::OnHelp, false},
    {"HELP", P, &S::OnHelpTopic, false},
    {"LIST", E, &S::OnList, true},
    {"LIST", P, &S::OnList, true},
    {"MAIL", E, nullptr, false},
    {"MDTM", P, &S::OnMdtm, true, X},
    {"MDTM", E, &S::OnArgumentMissing, true, X},
    {"MDTM", E, nullptr, false},
    {"MFMT", P, &S::OnMfmt, true, X},
    {"MFMT", E, &S::OnArgumentMissing, true, X},
    {"MKD", P, &S::OnMkd, true},
    {"MLFL", E, nullptr, false},
    {"MLSD", E, &S::OnMlsd, true, X},
    {"MLSD", P, &S::OnMlsd, true, X},
    {"MLST", E, &S::OnMlst, true, X},
    {"MLST", P, &S::OnMlst, true, X},
    {"MODE", P, &S::OnMode, false},
    {"MRCP", E, nullptr, false},
    {"MRSQ", E, nullptr, false},
    {"MSAM", E, nullptr, false},
    {"MSND", E, nullptr, false},
    {"MSOM", E, nullptr, false},
    {"NLST", P, &S::OnNlst, true},
    {"NLST", E, &S::OnNlst, true},
    {"NOOP", E, &S::OnNoop, false},
    {"OPTS", P, &S::OnOpts, false, X},
    {"OPTS", E, &S::OnArgumentMissing, false, X},
    {"PASS", P, &S::OnPass, false},
    {"PASV", E, &S::OnPasv, false},
    {"PBSZ", P, &S::OnPbsz, false, false, true},
    {"PORT", P, &S::OnPort, false},
    {"PROT", P, &S::OnProt, false, false, true},
    {"PWD", E, &S::OnPwd, true},
    {"QUIT", E, &S::OnQuit, false},
    {"REIN", E, nullptr, false},
    {"REST", E, nullptr, false},
    {"RETR", P, &S::OnRetr, true},
    {"RMD", P, &S::OnRmd, true},
    {"RNFR", P, &S::OnRnfr, true},
    {"RNTO", P, &S::OnRnto, true},
    {"SIZE", P, &S::OnSize, true, X},
    {"SIZE", E, &S::OnArgumentMissing, true, X},
    {"SIZE", E, nullptr, false},
    {"SITE", P, &S::OnSite, false},
    {"STAT", E, &S::OnStat, false},
    {"STAT", P, &S::OnStatPath, true},
    {"STOU", E, nullptr, false},
    {"SMNT", E, nullptr, false},
    {"STOR", P, &S::OnStor, true},
    {"STRU", P, &S::OnStru, false},
    {"SYST", E, &S::OnSyst, true},
    {"TYPE", P, &S::OnType, false},
    {"USER", P, &S::OnUser, false},
    {"XCUP", E, &S::OnCdup, true},
    {"XCWD", P, &S::OnCwd, true},
    {"XMKD", P, &S::OnMkd, true},
    {"XPWD", E, &S::OnPwd, true},
    {"XRMD", P, &S::OnRmd, true},
    {"REST", P, &S::OnRest, false},
};
const std::size_t kCommandCount = sizeof kCommandTable / sizeof kCommandTable[0];

const CommandEntry* MatchCommand(std::string_view line, std::string& argument, bool extensions)
{
    for (const auto& entry : kCommandTable) {
        if (entry.extension && !extensions)
            continue;
        const std::string_view verb = entry.verb;
        if (entry.match == MatchKind::Exact) {
            if (EqualsNoCase(line, verb)) {
                argument.clear();
                return &entry;
            }
        } else if (line.size() > verb.size() && line[verb.size()] == ' ' &&
                   EqualsNoCase(line.substr(0, verb.size()), verb)) {
            argument.assign(line.substr(verb.size() + 1));
            return &entry;
        }
    }
    return nullptr;
}

const CommandEntry* FirstEntryOf(std::string_view verb, bool extensions)
{
    for (const auto& entry : kCommandTable)
        if ((!entry.extension || extensions) && entry.verb == verb)
            return &entry;
    return nullptr;
}
