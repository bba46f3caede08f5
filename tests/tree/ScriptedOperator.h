#pragma once
// An operator that keeps every message and question and answers from a script, or with the
// question's default once the script runs out.
#include "platform/Operator.h"

#include <deque>
#include <string>
#include <vector>

struct AskedQuestion {
    std::string text;
    OperatorButtons buttons;
    OperatorAnswer defaultAnswer;
    OperatorIcon icon;
};

class CScriptedOperator : public IOperator {
public:
    void Tell(const std::string& text, OperatorIcon) override { told.push_back(text); }
    OperatorAnswer Ask(const std::string& text, OperatorButtons buttons, OperatorAnswer defaultAnswer,
                       OperatorIcon icon) override
    {
        asked.push_back({text, buttons, defaultAnswer, icon});
        if (answers.empty())
            return defaultAnswer;
        OperatorAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    int Pick(const std::string&, const std::vector<std::string>&, int defaultIndex) override { return defaultIndex; }

    std::deque<OperatorAnswer> answers;
    std::vector<std::string> told;
    std::vector<AskedQuestion> asked;
};
