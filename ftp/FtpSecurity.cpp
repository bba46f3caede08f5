// TLS on the control connection: AUTH, PBSZ, PROT and CCC, the switch itself, and what
// "TlsRequired" refuses.
#include "db/ReservedNames.h"
#include "ftp/FtpSession.h"
#include "ftp/Messages.h"
#include "ftp/SessionRegistry.h"
#include "platform/MessageTarget.h"

#include <cctype>

namespace {

std::string Upper(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

void CFtpSession::Started()
{
    if (!m_implicitTls || !m_tlsContext)
        return;
    // The greeting waits in the queue until the connection is secured.
    if (!StartTls(*m_tlsContext, m_tlsSessionContext))
        EndSession();
}

void CFtpSession::OnAuth(const std::string& argument)
{
    const std::string mechanism = Upper(argument);
    if (mechanism != "TLS" && mechanism != "SSL" && mechanism != "TLS-C") {
        Reply("504 AUTH %s not supported.\r\n", argument.c_str());
        return;
    }
    if (UsesTls()) {
        Reply("503 The control connection is secured already.\r\n");
        return;
    }
    // Whatever follows in the clear could be a third party's command: it is dropped, and nothing
    // more is read until the handshake.
    m_inputDiscard = true;
    m_tlsAfterReply = true;
    Reply("234 AUTH %s successful.\r\n", mechanism.c_str());
    // Sent at once, the reply has started the handshake already; otherwise its last byte will.
    if (m_tlsAfterReply && m_queue.empty())
        BeginTls();
}

void CFtpSession::BeginTls()
{
    m_tlsAfterReply = false;
    if (!StartTls(*m_tlsContext, m_tlsSessionContext))
        EndSession();
}

void CFtpSession::OnTlsReady(int error)
{
    if (error != 0) {
        // A failed handshake leaves nothing to talk over.
        EndSession();
        return;
    }
    m_secured.store(true, std::memory_order_relaxed);
    if (m_spy)
        CMessageTarget::Post(m_spy, Message(WM_SPY_SECURED));
    SendQueued();
    if (m_inputStopped)
        UpdateInput();
    else
        OnReceive(0);
}

void CFtpSession::OnPbsz(const std::string& argument)
{
    if (!IsSecured()) {
        Reply("503 PBSZ needs a secured control connection.\r\n");
        return;
    }
    // A stream protected by TLS has no buffer size: whatever the client asks, it is 0.
    m_pbszDone = true;
    if (argument == "0")
        Reply("200 PBSZ 0 successful.\r\n");
    else
        Reply("200 PBSZ=0\r\n");
}

void CFtpSession::OnProt(const std::string& argument)
{
    if (!IsSecured()) {
        Reply("503 PROT needs a secured control connection.\r\n");
        return;
    }
    if (!m_pbszDone) {
        Reply("503 PBSZ first.\r\n");
        return;
    }
    const std::string level = Upper(argument);
    if (level == "P") {
        m_protectData = true;
        Reply("200 Protection level set to Private.\r\n");
    } else if (level == "C") {
        if (m_tlsRequired >= 2) {
            Reply("534 Request denied for policy reasons.\r\n");
            return;
        }
        m_protectData = false;
        Reply("200 Protection level set to Clear.\r\n");
    } else if (level == "S" || level == "E") {
        Reply("536 Requested PROT level not supported.\r\n");
    } else {
        Reply("504 PROT %s not understood.\r\n", argument.c_str());
    }
}

void CFtpSession::OnCcc(const std::string&)
{
    // Commands in the clear after a secured login would let a third party in again.
    Reply("534 Request denied for policy reasons.\r\n");
}

bool CFtpSession::LoginNeedsTls(const std::string& name) const
{
    if (!m_tlsContext || IsSecured() || m_tlsRequired == 0)
        return false;
    return m_tlsRequired >= 2 || name != kAnonymousLogin;
}

bool CFtpSession::DataNeedsTls() const
{
    return m_tlsContext && m_tlsRequired >= 2 && !m_protectData;
}
