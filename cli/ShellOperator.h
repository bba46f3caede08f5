#pragma once
// The operator of the shell: what the procedures tell goes to standard error, a question
// answers No (or Cancel) unless --yes was given, and a choice is declined. Whether a warning
// or an error was told, and which question was answered No, decide the exit status.

#include "platform/Operator.h"

#include <string>

class CShellOperator : public IOperator {
public:
    explicit CShellOperator(bool yes) : m_yes(yes) {}

    void Tell(const std::string& text, OperatorIcon icon) override;
    OperatorAnswer Ask(const std::string& text, OperatorButtons buttons, OperatorAnswer defaultAnswer,
                       OperatorIcon icon) override;
    int Pick(const std::string& title, const std::vector<std::string>& options, int defaultIndex) override;

    // A warning or an error was told: the command was refused.
    bool Refused() const { return m_refused; }
    // The question that was answered No for want of --yes; empty when none was.
    const std::string& Declined() const { return m_declined; }
    bool Yes() const { return m_yes; }
    // A flag that answers its command's question (tree add --create) counts as --yes, and is
    // the one a declined question names.
    void AnswerYes(bool yes, std::string flag)
    {
        m_yes = m_yes || yes;
        m_yesFlag = std::move(flag);
    }
    // Throws the refusal the procedure's outcome calls for: a question declined names --yes.
    void ThrowIfNotDone(bool done) const;

private:
    bool m_yes;
    bool m_refused = false;
    std::string m_declined;
    std::string m_yesFlag = "--yes";
};
