#pragma once
// An operator that answers every question with its default and keeps what it was told; the
// write-behind queue tells it from its own thread.
#include "platform/Operator.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CRecordingOperator : public IOperator {
public:
    void Tell(const std::string& text, OperatorIcon icon) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_told.emplace_back(text, icon);
    }
    OperatorAnswer Ask(const std::string&, OperatorButtons, OperatorAnswer d, OperatorIcon) override { return d; }
    int Pick(const std::string&, const std::vector<std::string>&, int d) override { return d; }

    std::vector<std::pair<std::string, OperatorIcon>> Told()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_told;
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (auto& told : Told())
            texts.push_back(told.first);
        return texts;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_told.clear();
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<std::string, OperatorIcon>> m_told;
};
