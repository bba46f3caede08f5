#include "ftp/HelpTable.h"

#include "ftp/CommandTable.h"

#include <algorithm>

const std::string_view kHelpSiteText = "214-The following SITE commands are recognized (* unimplemented).\r\n"
                                       "   ALLOW   ANON    CHGRP   CHMOD   CHOWN   DENY\r\n"
                                       "   HELP    IDLE    KICK    MSG     UMSG    WHO \r\n";

const HelpTopic kHelpTopics[] = {
    {"USER", "USER <sp> username   (enter login name)"},
    {"PORT", "PORT <sp> h1,h2,h3,h4,p1,p2   (enter data port)"},
    {"STOR", "STOR <sp> file-name   (file to upload)"},
    {"MSAM", "MSAM   (mail send; unimplemented.)"},
    {"RNTO", "RNTO <sp> file-name   (rename to)"},
    {"NLST", "NLST [ <sp> path-name ]  (list of names only)"},
    {"MKD", "MKD <sp> path-name   (make directory)"},
    {"CDUP", "CDUP   (change to parent directory)"},
    {"PASS", "PASS <sp> password"},
    {"PASV", "PASV (set server in passive mode)"},
    {"APPE", "APPE <sp> file-name   (file to append to)"},
    {"MRSQ", "MRSQ   (mail recipient scheme question; unimplemented)"},
    {"ABOR", "ABOR   (abort current operation)"},
    {"XMKD", "XMKD <sp> path-name"},
    {"XCUP", "XCUP   (change to parent directory)"},
    {"ACCT", "ACCT   (specify account; unimplemented.)"},
    {"TYPE", "TYPE <sp> [ A | E | I | L ]  (file transfer type)"},
    {"MLFL", "MLFL   (mail file; unimplemented)"},
    {"MRCP", "MRCP   (mail recipient; unimplemented)"},
    {"DELE", "DELE <sp> file-name  (delete file)"},
    {"SYST", "SYST (get type of operating system)"},
    {"RMD", "RMD <sp> path-name  (remove directory)"},
    {"STOU", "STOU <sp> file-name"},
    {"SMNT", "SMNT   (structure mount; unimplemented)"},
    {"STRU", "STRU   (specify file structure)"},
    {"MAIL", "MAIL   (mail to user; unimplemented)"},
    {"ALLO", "ALLO   (allocate storage)"},
    {"CWD", "CWD [ <sp> directory-name ]  (change working directory)"},
    {"STAT", "STAT [ <sp> path-name ]   (system/connect status or path list)"},
    {"XRMD", "XRMD <sp> path-name"},
    {"SIZE", "SIZE <sp> path-name"},
    {"REIN", "REIN   (reinitialize server state; unimplemented)"},
    {"MODE", "MODE <sp> [S | B | C ] (specify transfer mode)"},
    {"MSND", "MSND   (mail send to terminal; unimplemented)"},
    {"REST", "REST   (restart)"},
    {"XCWD", "XCWD [ <sp> directory-name ]"},
    {"HELP", "HELP [ <sp> <string> ]   (get command help)"},
    {"PWD", "PWD (return current directory)"},
    {"MDTM", "MDTM <sp> path-name"},
    {"QUIT", "QUIT    (terminate connection)"},
    {"RETR", "RETR <sp> file-name  (retrieve file)"},
    {"MSOM", "MSOM   (mail send to terminal or mailbox; unimplemented)"},
    {"RNFR", "RNFR <sp> file-name   (rename from)"},
    {"LIST", "LIST [ <sp> path-name ]   (list files)"},
    {"NOOP", "NOOP  (do nothing)"},
    {"XPWD", "XPWD   (return current directory)"},
    {"SITE ANON", "SITE ANON <sp> [ ALLOW | DENY ]"},
    {"SITE CHMOD", "SITE CHMOD <sp> mode <sp> file-name"},
    {"SITE CHGRP", "SITE CHGRP <sp> group <sp> file-name"},
    {"SITE CHOWN", "SITE CHOWN <sp> user <sp> file-name"},
    {"SITE WHO", "SITE WHO"},
    {"SITE MSG", "SITE MSG <sp> message    (send a message to the console)"},
    {"SITE UMSG", "SITE UMSG user <sp> message   (send message to specific user)"},
    {"SITE KICK", "SITE KICK <sp> user     (disconnect user)"},
    {"SITE HELP", "SITE HELP [ <sp> <string> ]  (help for site commands)"},
    {"SITE DENY", "SITE DENY <sp> [ USER | GROUP ] <sp> name  (deny access to user or group)"},
    {"SITE ALLOW", "SITE ALLOW <sp> [ USER | GROUP ] <sp> name  (allow access to user or group)"},
    {"SITE IDLE", "SITE IDLE [ <sp> secs ]   (set/show idle time before disconnect)"},
    {"EPRT", "EPRT <sp> |1|address|port|   (extended data port)", true},
    {"EPSV", "EPSV [ <sp> 1 | ALL ]   (extended passive mode)", true},
    {"FEAT", "FEAT   (list the extensions in use)", true},
    {"MFMT", "MFMT <sp> YYYYMMDDHHMMSS <sp> path-name   (set modification time)", true},
    {"MLSD", "MLSD [ <sp> path-name ]   (machine listing of a directory)", true},
    {"MLST", "MLST [ <sp> path-name ]   (machine facts of one entry)", true},
    {"OPTS", "OPTS <sp> UTF8 ON | MLST facts   (set an option)", true},
};
const std::size_t kHelpTopicCount = sizeof kHelpTopics / sizeof kHelpTopics[0];

std::string_view FindHelpTopic(std::string_view topic, bool extensions)
{
    for (const auto& t : kHelpTopics)
        if (t.topic == topic && (!t.extension || extensions))
            return t.text;
    return {};
}

std::vector<std::string> HelpCommandLines(bool extensions, bool tls)
{
    std::vector<std::string_view> verbs;
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        const CommandEntry& e = kCommandTable[i];
        if ((!e.extension || extensions) && (!e.needsTls || tls) &&
            std::find(verbs.begin(), verbs.end(), e.verb) == verbs.end())
            verbs.push_back(e.verb);
    }
    constexpr std::size_t kPerLine = 8, kCell = 8;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < verbs.size(); at += kPerLine) {
        std::string line = "   ";
        const std::size_t end = std::min(verbs.size(), at + kPerLine);
        for (std::size_t k = at; k < end; ++k) {
            std::string cell(verbs[k]);
            cell += FirstEntryOf(verbs[k], extensions)->handler ? ' ' : '*';
            if (k + 1 < end)
                cell.resize(std::max(cell.size(), kCell), ' ');
            line += cell;
        }
        lines.push_back(line + "\r\n");
    }
    return lines;
}
