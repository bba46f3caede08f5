#include "admin/ConnectionCommands.h"

#include "ftp/Messages.h"
#include "platform/MessageThread.h"

std::size_t KillConnections(const std::vector<Handle>& threads, IOperator& op)
{
    if (threads.empty())
        return 0;
    // OK is the default, as on any box of OK and Cancel: Enter disconnects.
    if (op.Ask(kDisconnectQuestion, OperatorButtons::OkCancel, OperatorAnswer::Ok,
                       OperatorIcon::Question) != OperatorAnswer::Ok)
        return 0;
    std::size_t reached = 0;
    for (Handle t : threads)
        reached += CMessageThread::PostThreadMessage(t, Message(WM_SESSION_END)) ? 1 : 0;
    return reached;
}

std::size_t MessageConnections(const std::vector<Handle>& threads, IOperator& op)
{
    std::optional<std::string> text = op.AskText("Send system message", "&Message to send", kSystemMessageMax);
    if (!text)
        return 0;
    std::size_t reached = 0;
    for (Handle t : threads) {
        Message m(WM_SESSION_MESSAGE);
        m.text = *text;  // each thread owns its copy; a failed post frees it
        reached += CMessageThread::PostThreadMessage(t, std::move(m)) ? 1 : 0;
    }
    return reached;
}
