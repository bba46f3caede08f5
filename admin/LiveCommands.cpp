#include "admin/LiveCommands.h"

#include "admin/ConnectionCommands.h"
#include "admin/ServerHost.h"
#include "db/DbError.h"
#include "ftp/ClusterMember.h"
#include "ftp/SessionRegistry.h"
#include "ftp/WhoList.h"
#include "platform/LiveProtocol.h"

#include <charconv>
#include <optional>

namespace {

// The shell has asked its operator already: Kill's question is answered OK, and Message's
// line is the request's text. What the procedures tell goes back as the error.
class CRequestOperator : public IOperator {
public:
    explicit CRequestOperator(std::string text) : m_text(std::move(text)) {}
    void Tell(const std::string& text, OperatorIcon) override { m_told = text; }
    OperatorAnswer Ask(const std::string&, OperatorButtons buttons, OperatorAnswer, OperatorIcon) override
    {
        return buttons == OperatorButtons::Ok || buttons == OperatorButtons::OkCancel ? OperatorAnswer::Ok
                                                                                      : OperatorAnswer::Yes;
    }
    int Pick(const std::string&, const std::vector<std::string>&, int defaultIndex) override { return defaultIndex; }
    std::optional<std::string> AskText(const std::string&, const std::string&, std::size_t maxLength) override
    {
        if (m_text.size() > maxLength) {
            m_told = "The message may not be longer than " + std::to_string(maxLength) + " characters.";
            return std::nullopt;
        }
        return m_text;
    }
    const std::string& Told() const { return m_told; }

private:
    std::string m_text;
    std::string m_told;
};

std::optional<std::uint16_t> ConnectionId(const std::string& word)
{
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || word.empty() || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::string Reached(std::size_t count, const CRequestOperator& op)
{
    if (!op.Told().empty())
        return "error " + op.Told() + "\n";
    return "ok " + std::to_string(count) + "\n";
}

}  // namespace

std::string CLiveCommands::Handle(const std::string& line)
{
    const std::size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);

    if (verb == "who" && rest.empty()) {
        std::string answer;
        // In a cluster every instance's sessions, each row with its instance (a seventh field).
        if (CClusterMember* cluster = Cluster()) {
            try {
                for (const ClusterSession& s : cluster->Sessions())
                    answer += "row\t" + std::to_string(s.connectionId) + "\t" + EscapeField(s.address) + "\t0\t" +
                              EscapeField(s.login) + "\t\t" + EscapeField(s.instance) + "\n";
            } catch (const CDBException& e) {
                return "error " + e.Message() + "\n";
            }
            return answer + "ok cluster\n";
        }
        for (const WhoRow& r : CurrentSessions())
            answer += "row\t" + std::to_string(r.id) + "\t" + EscapeField(r.address) + "\t" +
                      (r.anonymous ? "1" : "0") + "\t" + EscapeField(r.login) + "\t" +
                      EscapeField(r.anonymousPassword) + "\n";
        return answer + "ok\n";
    }
    if (verb == "broadcast" && !rest.empty()) {
        CRequestOperator op(rest);
        const std::size_t reached = MessageConnections(m_host.Connections().Threads(), op);
        return Reached(reached, op);
    }
    if (verb == "kick" || verb == "msg") {
        const std::size_t idEnd = rest.find(' ');
        const std::optional<std::uint16_t> id = ConnectionId(rest.substr(0, idEnd));
        const std::string text = idEnd == std::string::npos ? std::string() : rest.substr(idEnd + 1);
        if (!id || (verb == "kick") != text.empty())
            return "error Unknown command.\n";
        if (CClusterMember* cluster = Cluster()) {
            // Another instance's session: reached through the cluster, without waiting for its
            // answer, as the window's Kill and Message do (this is the window's thread).
            std::optional<ClusterSession> row;
            try {
                row = cluster->Find(*id);
            } catch (const CDBException& e) {
                return "error " + e.Message() + "\n";
            }
            if (row && row->instance != cluster->Instance()) {
                CRequestOperator op(text);
                if (verb == "msg" && !op.AskText("Send system message", "&Message to send", kSystemMessageMax))
                    return Reached(0, op);
                if (verb == "kick")
                    cluster->PostKick(row->instance, row->connectionId);
                else
                    cluster->PostMessage(row->instance, row->connectionId, text);
                return Reached(1, op);
            }
        }
        const std::optional<CSessionRegistry::Target> target = CSessionRegistry::Instance().Find(*id);
        if (!target)
            return "error No such connection.\n";
        CRequestOperator op(text);
        const std::size_t reached =
            verb == "kick" ? KillConnections({target->thread}, op) : MessageConnections({target->thread}, op);
        return Reached(reached, op);
    }
    return "error Unknown command.\n";
}
