#include "admin/UserInfoState.h"

#include "ftp/Messages.h"

void CUserInfoState::SetCaption(const std::string& caption)
{
    std::size_t colon = caption.find(':');
    m_domainLine = "Domain: " + caption.substr(0, colon);
    m_userLine = "User: " + (colon == std::string::npos ? std::string() : caption.substr(colon + 1));
}

bool CUserInfoState::Apply(const Message& msg)
{
    switch (msg.id) {
    case WM_SPY_UPLOAD_START:
    case WM_SPY_DOWNLOAD_START:
        m_fileName = msg.data ? static_cast<const char*>(msg.data) : "";
        m_value = 0;
        m_mode = msg.id == WM_SPY_UPLOAD_START ? TransferMode::Counting : TransferMode::Percentage;
        return true;
    // Progress sets the mode as well: a start is sent ahead of the queue, so it can
    // overtake the previous transfer's posted end, and the next progress then puts it right.
    case WM_SPY_UPLOAD_PROGRESS:
        m_value = static_cast<std::int64_t>(msg.lParam);
        m_mode = TransferMode::Counting;
        return true;
    case WM_SPY_DOWNLOAD_PROGRESS:
        m_value = static_cast<std::int64_t>(msg.lParam);
        m_mode = TransferMode::Percentage;
        return true;
    case WM_SPY_TRANSFER_END: m_mode = TransferMode::Idle; return true;
    default: return false;
    }
}

std::string CUserInfoState::ValueText() const
{
    switch (m_mode) {
    case TransferMode::Counting: return std::to_string(m_value);
    case TransferMode::Percentage: return std::to_string(m_value) + "%";
    case TransferMode::Idle: break;
    }
    return {};
}
