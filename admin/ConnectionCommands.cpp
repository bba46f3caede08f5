#include "admin/ConnectionCommands.h"

#include "admin/ConnectionList.h"
#include "ftp/ClusterMember.h"
#include "ftp/Messages.h"
#include "platform/MessageThread.h"

namespace {

// The row of another instance behind `handle`, when there is a cluster to reach it through.
const ConnectionEntry* Remote(const CConnectionList* list, Handle handle)
{
    const ConnectionEntry* e = list && Cluster() ? list->Find(handle) : nullptr;
    return e && e->remoteId >= 0 ? e : nullptr;
}

}  // namespace

std::size_t KillConnections(const std::vector<Handle>& threads, IOperator& op, const CConnectionList* list)
{
    if (threads.empty())
        return 0;
    // OK is the default, as on any box of OK and Cancel: Enter disconnects.
    if (op.Ask(kDisconnectQuestion, OperatorButtons::OkCancel, OperatorAnswer::Ok, OperatorIcon::Question) !=
        OperatorAnswer::Ok)
        return 0;
    std::size_t reached = 0;
    for (Handle t : threads) {
        if (const ConnectionEntry* e = Remote(list, t)) {
            Cluster()->PostKick(e->instance, e->remoteId);
            ++reached;
            continue;
        }
        reached += CMessageThread::PostThreadMessage(t, Message(WM_SESSION_END)) ? 1 : 0;
    }
    return reached;
}

std::size_t MessageConnections(const std::vector<Handle>& threads, IOperator& op, const CConnectionList* list)
{
    std::optional<std::string> text = op.AskText("Send system message", "&Message to send", kSystemMessageMax);
    if (!text)
        return 0;
    std::size_t reached = 0;
    for (Handle t : threads) {
        if (const ConnectionEntry* e = Remote(list, t)) {
            Cluster()->PostMessage(e->instance, e->remoteId, *text);
            ++reached;
            continue;
        }
        Message m(WM_SESSION_MESSAGE);
        m.text = *text;  // each thread owns its copy; a failed post frees it
        reached += CMessageThread::PostThreadMessage(t, std::move(m)) ? 1 : 0;
    }
    return reached;
}
