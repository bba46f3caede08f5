#pragma once
// How the program talks to its operator: messages, questions and choices.
// The window supplies message boxes; without a display, or in service mode,
// messages go to standard error with their exact text and questions take their default.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

enum class OperatorIcon { Information, Warning, Error, Question };
enum class OperatorButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class OperatorAnswer { Ok, Cancel, Yes, No };

class IOperator {
public:
    virtual ~IOperator() = default;
    // Safe from any thread; returns without waiting for the operator.
    virtual void Tell(const std::string& text, OperatorIcon icon = OperatorIcon::Information) = 0;
    // Window thread only.
    virtual OperatorAnswer Ask(const std::string& text, OperatorButtons buttons, OperatorAnswer defaultAnswer,
                               OperatorIcon icon = OperatorIcon::Question) = 0;
    // Index of the chosen option, or -1 when the operator declined. Window thread only.
    virtual int Pick(const std::string& title, const std::vector<std::string>& options, int defaultIndex) = 0;
    // A line of at most maxLength characters, or nothing when the operator declined.
    // Window thread only. Without an operator to type it, the answer is always nothing.
    virtual std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                               std::size_t maxLength)
    {
        (void)title, (void)prompt, (void)maxLength;
        return std::nullopt;
    }
};

class CConsoleOperator : public IOperator {
public:
    void Tell(const std::string& text, OperatorIcon icon) override;
    OperatorAnswer Ask(const std::string& text, OperatorButtons buttons, OperatorAnswer defaultAnswer,
                       OperatorIcon icon) override;
    int Pick(const std::string& title, const std::vector<std::string>& options, int defaultIndex) override;
};

// The process's operator; a console operator until the window installs its own.
IOperator& Operator();
void SetOperator(IOperator* op);
