#pragma once
// Message boxes for the operator, when there is a display and the program is interactive.

#include "platform/Operator.h"

class CQtOperator : public IOperator {
public:
    void Tell(const std::string& text, OperatorIcon icon) override;
    OperatorAnswer Ask(const std::string& text, OperatorButtons buttons, OperatorAnswer defaultAnswer,
                       OperatorIcon icon) override;
    int Pick(const std::string& title, const std::vector<std::string>& options, int defaultIndex) override;
    std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                       std::size_t maxLength) override;
};
