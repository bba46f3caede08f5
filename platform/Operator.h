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

// The process's operator; a console operator until the window installs its own. The one way to
// it for code that has no operator of its own: connection threads, start-up, and ProcessOperator().
IOperator& Operator();
void SetOperator(IOperator* op);

// Hands each call to the process's operator as it is at the time of the call. For what outlives
// a change of operator: the main window and its sheets exist before a service gives the window
// its message boxes, and after they are gone.
class CProcessOperator : public IOperator {
public:
    void Tell(const std::string& text, OperatorIcon icon) override;
    OperatorAnswer Ask(const std::string& text, OperatorButtons buttons, OperatorAnswer defaultAnswer,
                       OperatorIcon icon) override;
    int Pick(const std::string& title, const std::vector<std::string>& options, int defaultIndex) override;
    std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                       std::size_t maxLength) override;
};

// The forwarder above; it holds nothing and lasts until the process ends, so windows destroyed
// after the frame that handed it to them can still reach it.
IOperator& ProcessOperator();
