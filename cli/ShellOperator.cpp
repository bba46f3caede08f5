/*
 * Answers the procedures' questions without a person present and remembers what happened. Tell,
 * Ask and Pick record refusals and the declined question while a procedure runs; ThrowIfNotDone,
 * called after it, turns that record into a CRefusal.
 */
#include "cli/ShellOperator.h"

#include "cli/Outcome.h"

#include <cstdio>

void CShellOperator::Tell(const std::string& text, OperatorIcon icon)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (icon == OperatorIcon::Warning || icon == OperatorIcon::Error)
        m_refused = true;
}

OperatorAnswer CShellOperator::Ask(const std::string& text, OperatorButtons buttons, OperatorAnswer, OperatorIcon)
{
    const bool okButtons = buttons == OperatorButtons::Ok || buttons == OperatorButtons::OkCancel;
    if (m_yes)
        return okButtons ? OperatorAnswer::Ok : OperatorAnswer::Yes;
    // Keeps the first declined question only; later ones do not replace it.
    if (m_declined.empty())
        m_declined = text;
    return okButtons ? OperatorAnswer::Cancel : OperatorAnswer::No;
}

int CShellOperator::Pick(const std::string& title, const std::vector<std::string>&, int)
{
    // Every command names what it works on; a choice asked for is one the command line lacks.
    m_refused = true;
    std::fprintf(stderr, "%s: not given on the command line.\n", title.c_str());
    // The index -1 stands for no choice made.
    return -1;
}

void CShellOperator::ThrowIfNotDone(bool done) const
{
    // Tested first, so a declined question is named even if the procedure reports success or a
    // warning was told too.
    if (!m_declined.empty())
        throw CRefusal(m_declined + "\nNot done: give " + m_yesFlag + " to answer Yes.");
    if (!done || m_refused)
        throw CRefusal("");  // the procedure has told why
}
