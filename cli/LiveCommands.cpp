// who, kick, msg and broadcast: what SITE WHO and the Connections window's Kill, Message and
// Broadcast do, carried out by the running server.
#include "admin/ConnectionCommands.h"
#include "cli/Commands.h"
#include "cli/LiveClient.h"
#include "cli/Outcome.h"
#include "cli/Table.h"
#include "ftp/ClusterWhoList.h"
#include "ftp/WhoList.h"
#include "platform/LiveProtocol.h"

namespace {

void Who(CArguments& a, CShellOperator&)
{
    a.ExpectWords(0, "who [--json]");
    std::vector<WhoRow> rows;
    // A server in a cluster names each row's instance in a seventh field, and says so at the end.
    std::vector<ClusterSession> clusterRows;
    const LiveAnswer answer = AskServer("who");
    const bool cluster = answer.closing == "ok cluster";
    for (const std::string& line : answer.data) {
        const std::vector<std::string> f = SplitFields(line);
        if ((f.size() != 6 && f.size() != 7) || f[0] != "row")
            throw CRefusal("Borvane's answer was not understood.");
        rows.push_back({std::atoi(f[1].c_str()), f[2], f[3] == "1", f[4], f[5]});
        if (f.size() == 7) {
            ClusterSession s;
            s.connectionId = rows.back().id;
            s.address = f[2];
            s.login = f[4];
            s.instance = f[6];
            clusterRows.push_back(std::move(s));
        }
    }
    if (cluster) {
        if (clusterRows.size() != rows.size())
            throw CRefusal("Borvane's answer was not understood.");
        if (a.Has("json")) {
            CTable table({"ID", "IP", "User Login", "Instance"});
            for (const ClusterSession& s : clusterRows)
                table.Add({Number(s.connectionId), Text(s.address), Text(s.login), Text(s.instance)});
            Print(table.Render(true));
            return;
        }
        std::string text;
        for (std::string line : ClusterWhoListing(clusterRows)) {
            line.erase(line.size() - 2);  // CRLF
            text += line + "\n";
        }
        Print(text);
        return;
    }
    if (a.Has("json")) {
        // SITE WHO's columns, with its texts.
        CTable table({"ID", "IP", "User Login"});
        for (const WhoRow& r : rows)
            table.Add({Number(r.id), Text(r.address),
                       Text(r.anonymous ? "Anonymous (" + r.anonymousPassword + ")" : r.login)});
        Print(table.Render(true));
        return;
    }
    std::string text;
    for (std::string line : WhoListing(rows)) {
        line.erase(line.size() - 2);  // CRLF
        text += line + "\n";
    }
    Print(text);
}

// The text of a message as the window's line takes it: one line.
std::string MessageText(const std::string& text)
{
    if (text.find_first_of("\r\n") != std::string::npos)
        throw CRefusal("The message must be one line.");
    if (text.empty())
        throw CUsageError("the message is empty");
    return text;
}

// "ok N": how many connections the text or the end was posted to.
void SayReached(const LiveAnswer& answer)
{
    const std::string count = answer.closing.size() > 3 ? answer.closing.substr(3) : "0";
    Print("Sent to " + count + (count == "1" ? " connection.\n" : " connections.\n"));
}

void Kick(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "kick ID --yes");
    // The window's question: the server is asked only once it has been answered.
    if (op.Ask(kDisconnectQuestion, OperatorButtons::OkCancel, OperatorAnswer::Ok, OperatorIcon::Question) !=
        OperatorAnswer::Ok)
        op.ThrowIfNotDone(false);
    SayReached(AskServer("kick " + a.Words()[0]));
}

void Msg(CArguments& a, CShellOperator&)
{
    a.ExpectWords(2, "msg ID TEXT");
    SayReached(AskServer("msg " + a.Words()[0] + " " + MessageText(a.Words()[1])));
}

void Broadcast(CArguments& a, CShellOperator&)
{
    a.ExpectWords(1, "broadcast TEXT");
    SayReached(AskServer("broadcast " + MessageText(a.Words()[0])));
}

}  // namespace

const std::vector<CommandDef>& LiveCommands()
{
    static const std::vector<CommandDef> commands{
        {"who", "", "who [--json]", "the live connections, as SITE WHO lists them", {kJson}, false, Who},
        {"kick", "", "kick ID --yes", "ends the connection of that ID (see who)", {kYes}, false, Kick},
        {"msg", "", "msg ID TEXT", "shows a line to that connection with its next reply", {}, false, Msg},
        {"broadcast",
         "",
         "broadcast TEXT",
         "shows a line to every connection with its next reply",
         {},
         false,
         Broadcast},
    };
    return commands;
}
