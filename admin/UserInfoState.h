#pragma once
// What a spy window's status pane shows, apart from how it is drawn: the followed
// connection's domain and user lines, and the state of its current transfer.

#include "platform/Message.h"

#include <cstdint>
#include <string>

enum class TransferMode { Idle = 0, Percentage = 1, Counting = 2 };

class CUserInfoState {
public:
    // The domain line takes the caption up to its first ":", the user line the rest.
    void SetCaption(const std::string& caption);
    // Applies a session's transfer message (start, progress, end); returns whether the
    // pane changed. A start message's file name is read from msg.data and copied.
    bool Apply(const Message& msg);

    TransferMode Mode() const { return m_mode; }
    std::int64_t Value() const { return m_value; }
    const std::string& FileName() const { return m_fileName; }
    const std::string& DomainLine() const { return m_domainLine; }
    const std::string& UserLine() const { return m_userLine; }
    // The text over the image: "%d" counting, "%d%%" percentage, nothing when idle.
    std::string ValueText() const;

private:
    TransferMode m_mode = TransferMode::Idle;
    std::int64_t m_value = 0;
    std::string m_fileName;
    std::string m_domainLine = "Domain: ";
    std::string m_userLine = "User: ";
};
