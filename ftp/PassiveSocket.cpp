#include "ftp/PassiveSocket.h"

#include "ftp/DataSocket.h"
#include "ftp/FtpSession.h"

#include <memory>

void CPassiveSocket::OnAccept(int)
{
    TakeConnection();
}

void CPassiveSocket::TakeConnection()
{
    for (;;) {
        auto data = std::make_unique<CDataSocket>(m_session);
        std::string peer;
        if (!Accept(*data, &peer)) {
            if (IsWouldBlock(GetLastError()))
                AsyncSelect(FD_ACCEPT | FD_CLOSE);
            return;
        }
        // Only the client may connect: anyone else is dropped and we keep listening.
        if (peer.empty() || peer != m_session.DataAddress())
            continue;
        // Connected() follows at once, and sends what there is: a write notification is wanted
        // only once a send would block.
        data->AsyncSelect(FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE, false);
        m_session.AcceptPassive(std::move(data));
        return;
    }
}
