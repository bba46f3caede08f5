#include "db/DbError.h"
#include "db/StorableText.h"
#include "ftp/CommandTable.h"
#include "ftp/FeatureTable.h"
#include "ftp/FtpSession.h"
#include "ftp/MachineFacts.h"
#include "ftp/Messages.h"
#include "platform/MessageTarget.h"
#include "platform/Operator.h"
#include "platform/SettingsKeys.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>

void CFtpSession::OnReceive(int)
{
    // No data socket notification is running now: retired sockets can go.
    ReapRetired();
    m_readAgain = true;
    if (m_reading)
        return;
    m_reading = true;
    bool more = true;
    while (more && !m_ending) {
        // Lines read before input was held go first, in their order.
        while (!m_heldLines.empty() && !InputHeld() && !m_ending) {
            auto [event, line] = std::move(m_heldLines.front());
            m_heldLines.pop_front();
            HandleLine(event, line);
            if (m_inputDiscard)
                DiscardInput();
        }
        if (m_ending || InputHeld())
            break;
        int n = Receive(m_reader.WriteArea(), static_cast<int>(m_reader.WriteRoom()));
        m_readAgain = false;
        if (n <= 0) {
            if (n < 0 && IsWouldBlock(GetLastError()))
                break;
            EndSession();
            break;
        }
        bool complete =
            m_reader.Consume(static_cast<std::size_t>(n), [this](CLineReader::Event ev, const std::string& line) {
                if (m_ending || m_inputDiscard)
                    return;
                if (InputHeld() || !m_heldLines.empty())
                    m_heldLines.emplace_back(ev, line);
                else
                    HandleLine(ev, line);
            });
        more = complete && m_readAgain;
        if (m_inputDiscard)
            DiscardInput();
    }
    m_reading = false;
}

void CFtpSession::HandleLine(CLineReader::Event event, const std::string& line)
{
    if (event == CLineReader::Event::Overflow)
        Reply("500 Buffer overflow\r\n");
    else
        Dispatch(line);
}

void CFtpSession::DiscardInput()
{
    m_inputDiscard = false;
    m_heldLines.clear();
    m_reader.Reset();
}

bool CFtpSession::InputHeld() const
{
    if (m_failAnswerDue || m_tlsAfterReply)
        return true;
    // Held at the bound, released once half of it has drained.
    return m_queuedCost > (m_inputStopped ? kOutputBound / 2 : kOutputBound);
}

void CFtpSession::UpdateInput()
{
    const bool hold = InputHeld();
    if (hold == m_inputStopped || m_ending || !IsOpen())
        return;
    // Must change before OnReceive runs below, because InputHeld picks its threshold by it.
    m_inputStopped = hold;
    if (hold) {
        // Nothing more is read; a client that goes away is still noticed.
        m_lastDrain = std::time(nullptr);
        // Write events stay on, since draining the queue is what ends a hold caused by its cost.
        AsyncSelect(FD_WRITE | FD_CLOSE);
        return;
    }
    AsyncSelect(FD_ALL);
    // The lines that waited, then whatever the socket holds.
    OnReceive(0);
}

void CFtpSession::OnClose(int)
{
    EndSession();
}

void CFtpSession::OnSend(int)
{
    SendQueued();
    if (m_inputStopped)
        UpdateInput();
}

void CFtpSession::Dispatch(const std::string& line)
{
    if (m_spy) {
        // A password never reaches the spy window.
        bool pass = line.size() >= 5 && (line[0] | 0x20) == 'p' && (line[1] | 0x20) == 'a' && (line[2] | 0x20) == 's' &&
                    (line[3] | 0x20) == 's' && line[4] == ' ';
        SpyText(pass ? line.substr(0, 4) + " ********" : line);
        SpyText("\r\n");
    }
    m_lastCommand = std::time(nullptr);
    std::string argument;
    // Read for each command: a change of the setting counts from the next one on.
    m_extended = SettingInt("Extensions") != 0;
    const CommandEntry* entry = MatchCommand(line, argument, m_extended);
    if (entry && entry->needsTls && !m_tlsContext)
        entry = nullptr;
    if (!entry) {
        Reply("500 '%s': Unknown command\r\n", line.c_str());
        return;
    }
    if (entry->needsLogin && !m_loggedIn) {
        Reply("530 Not Logged in.\r\n");
        return;
    }
    if (!entry->handler) {
        Reply("502 %s not implemented.\r\n", line.c_str());
        return;
    }
    try {
        // What the database cannot hold (not UTF-8, on PostgreSQL) names nothing stored there,
        // and must not reach a statement.
        if (!DatabaseCanStore(argument)) {
            Reply("501 Syntax error in parameters or arguments.\r\n");
            return;
        }
        (this->*entry->handler)(argument);
    } catch (const CDBException& e) {
        // The command ends; the operator sees why and the client is not left waiting.
        Operator().Tell(e.Message(), OperatorIcon::Error);
        Reply("451 Requested action aborted: local error in processing.\r\n");
    }
}

void CFtpSession::Reply(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string buffer = FormatTextV(format, args);
    va_end(args);

    std::string code;
    if (!m_pending.empty() && buffer.size() >= 4) {
        // The reply's last line becomes a continuation line; the message closes the reply.
        std::size_t body = buffer.size() >= 2 ? buffer.size() - 2 : 0;
        std::size_t lf = body ? buffer.rfind('\n', body - 1) : std::string::npos;
        std::size_t start = lf == std::string::npos ? 0 : lf + 1;
        if (start + 4 <= buffer.size()) {
            code = buffer.substr(start, 3);
            buffer[start + 3] = '-';
        }
    }
    if (m_spy)
        SpyText(buffer);
    Enqueue(std::move(buffer));
    if (!m_pending.empty() && !code.empty()) {
        std::string message = FormatMultiLine(m_pending, code);
        m_pending.clear();
        QueueRaw(message);
        if (m_spy)
            SpyText(message);
    }
}

void CFtpSession::QueueRaw(const std::string& text)
{
    Enqueue(text);
}

void CFtpSession::AppendPending(const std::string& text)
{
    m_pending += text;
    m_pending += "\r\n";
}

void CFtpSession::Enqueue(std::string chunk)
{
    // An empty chunk at the head would set m_BytesLeft to 0, at which SendQueued returns at once,
    // and everything behind it would be stuck.
    if (chunk.empty())
        return;
    bool wasEmpty = m_queue.empty();
    // The fixed kChunkCost makes many tiny replies count towards the bound as well.
    m_queuedCost += chunk.size() + kChunkCost;
    m_queue.push_back(std::move(chunk));
    // A chunk that lands behind others waits its turn; SendQueued reaches it when those before it
    // have gone.
    if (wasEmpty) {
        m_BytesLeft = static_cast<long>(m_queue.front().size());
        m_sendPos = 0;
        SendQueued();
    }
    if (!m_inputStopped && InputHeld())
        UpdateInput();
}

void CFtpSession::SendQueued()
{
    if (m_BytesLeft == 0 || !IsOpen())
        return;
    while (!m_queue.empty()) {
        if (m_BytesLeft < 0) {
            Operator().Tell("m_BytesLeft < 0", OperatorIcon::Error);
            m_BytesLeft = static_cast<long>(m_queue.front().size() - m_sendPos);
        }
        const std::string& head = m_queue.front();
        int sent = Send(head.data() + m_sendPos, static_cast<int>(m_BytesLeft));
        if (sent == kError) {
            if (!IsWouldBlock(GetLastError()))
                EndSession();
            return;
        }
        if (sent < 0) {
            Operator().Tell("sent < 0", OperatorIcon::Error);
            return;
        }
        m_sendPos += static_cast<std::size_t>(sent);
        m_BytesLeft -= sent;
        m_queuedCost -= static_cast<std::size_t>(sent);
        if (m_inputStopped && sent > 0)
            m_lastDrain = std::time(nullptr);
        if (m_BytesLeft == 0) {
            m_queuedCost -= kChunkCost;
            m_queue.pop_front();
            m_sendPos = 0;
            if (m_queue.empty()) {
                if (m_tlsAfterReply)
                    BeginTls();
                return;
            }
            m_BytesLeft = static_cast<long>(m_queue.front().size());
        }
    }
}

void CFtpSession::SpyText(const std::string& text)
{
    Message m{WM_SPY_TEXT};
    m.data = text.c_str();
    // After a failed send m_spy is 0, so callers stop passing text here.
    if (!CMessageTarget::Send(m_spy, m))
        m_spy = 0;
}

void CFtpSession::IdleCheck()
{
    ReapRetired();
    // A listing or download in progress holds the clock; an upload refreshes it itself.
    // A data connection still in its TLS handshake holds nothing: its client may never finish it.
    if (m_dataSocket && m_dataSocket->GetKind() != CDataSocket::Upload &&
        m_dataSocket->GetKind() != CDataSocket::None && !(m_dataSocket->UsesTls() && !m_dataSocket->IsSecured()))
        return;
    std::time_t now = std::time(nullptr);
    // Held back for its unread replies, a session lives on as long as they drain.
    const std::time_t last = m_inputStopped && !m_failAnswerDue ? std::max(m_lastCommand, m_lastDrain) : m_lastCommand;
    if (now > last + m_idleLimit) {
        Reply("421 Timeout (%d seconds): closing connection.\r\n", m_idleLimit);
        EndSession();
    }
}

void CFtpSession::OnNoop(const std::string&)
{
    Reply("200 NOOP command successful.\r\n");
}

void CFtpSession::OnAllo(const std::string&)
{
    Reply("200 ALLO command ignored\r\n");
}

void CFtpSession::OnSyst(const std::string&)
{
    Reply("215 UNIX Type: L8\r\n");
}

void CFtpSession::OnQuit(const std::string&)
{
    Reply("221 Goodbye.\r\n");
    EndSession();
}

// The answer is built from several replies. m_pending is set aside first, because Reply would
// otherwise attach it to the opening line.
void CFtpSession::OnStat(const std::string&)
{
    std::string pending;
    pending.swap(m_pending);
    Reply("211-Server Status:\r\n");
    Reply("   (Borvane Version 4.00, %s)\r\n", AscTime(std::time(nullptr)).c_str());
    Reply("   Connected to %s (%s)\r\n", m_hostName.c_str(), m_peerAddress.c_str());
    if (m_loggedIn)
        Reply("   USER: '%s'\r\n", m_userNameShown.c_str());
    else
        Reply("   USER: Waiting for login\r\n");
    Reply("   TYPE: %s, FORM: %s;    STRUcture: %s;    MODE: %s\r\n", m_typeName.c_str(), "Non-Print",
          m_structureName.c_str(), m_modeName.c_str());
    if (m_dataOpen)
        Reply("   Data connection open.\r\n");
    else
        Reply("   No data connection.\r\n");
    // Back in place before the closing line, so the pending text goes out with that one.
    m_pending.swap(pending);
    Reply("211 End of status.\r\n");
}

void CFtpSession::OnFeat(const std::string&)
{
    std::string pending;
    pending.swap(m_pending);
    std::string reply = FeatureReply(m_mlstFacts, m_tlsContext != nullptr);
    // The closing line alone carries a pending message.
    const std::size_t last = reply.rfind("211 End");
    Reply("%s", reply.substr(0, last).c_str());
    m_pending.swap(pending);
    Reply("%s", reply.substr(last).c_str());
}

void CFtpSession::OnOpts(const std::string& argument)
{
    const std::size_t blank = argument.find(' ');
    const std::string option = ToUpperAscii(argument.substr(0, blank));
    std::string value = blank == std::string::npos ? std::string() : argument.substr(blank + 1);
    if (option == "UTF8" || option == "UTF-8") {
        value = ToUpperAscii(value);
        // Names are UTF-8 bytes on the wire whatever the client says: nothing to switch.
        if (value == "ON" || value.empty())
            Reply("200 UTF8 set to on\r\n");
        else
            Reply("501 UTF8 cannot be switched off\r\n");
        return;
    }
    if (option == "MLST") {
        m_mlstFacts = ParseFactSelection(value);
        const std::string shown = FactNames(m_mlstFacts);
        Reply("200 MLST OPTS %s\r\n", shown.c_str());
        return;
    }
    Reply("501 Option not understood.\r\n");
}

void CFtpSession::OnArgumentMissing(const std::string&)
{
    Reply("501 Syntax error in parameters or arguments.\r\n");
}
