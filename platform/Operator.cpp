/*
 * Routes messages and questions to the installed operator, or to a console one when there is none.
 * Operator() makes that choice on every call, and CProcessOperator calls it inside each method, so
 * a reference to the forwarder stays good across SetOperator. The console operator prints the text
 * and answers with the caller's default without waiting.
 */
#include "platform/Operator.h"

#include <cstdio>
#include <mutex>

namespace {
IOperator* g_operator = nullptr;
std::mutex g_stderrLock;

void WriteLine(const std::string& text)
{
    // Held over both print and flush, so lines told from different threads do not mix.
    std::lock_guard g(g_stderrLock);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}
}  // namespace

void CConsoleOperator::Tell(const std::string& text, OperatorIcon)
{
    WriteLine(text);
}

OperatorAnswer CConsoleOperator::Ask(const std::string& text, OperatorButtons, OperatorAnswer defaultAnswer,
                                     OperatorIcon)
{
    WriteLine(text);
    return defaultAnswer;
}

int CConsoleOperator::Pick(const std::string& title, const std::vector<std::string>&, int defaultIndex)
{
    // The options are not printed: with defaultIndex 2 the answer is simply 2.
    WriteLine(title);
    return defaultIndex;
}

IOperator& Operator()
{
    static CConsoleOperator console;
    // A null g_operator selects the console, so SetOperator(nullptr) brings it back.
    return g_operator ? *g_operator : console;
}

void SetOperator(IOperator* op)
{
    g_operator = op;
}

void CProcessOperator::Tell(const std::string& text, OperatorIcon icon)
{
    Operator().Tell(text, icon);
}

OperatorAnswer CProcessOperator::Ask(const std::string& text, OperatorButtons buttons, OperatorAnswer defaultAnswer,
                                     OperatorIcon icon)
{
    return Operator().Ask(text, buttons, defaultAnswer, icon);
}

int CProcessOperator::Pick(const std::string& title, const std::vector<std::string>& options, int defaultIndex)
{
    return Operator().Pick(title, options, defaultIndex);
}

std::optional<std::string> CProcessOperator::AskText(const std::string& title, const std::string& prompt,
                                                     std::size_t maxLength)
{
    return Operator().AskText(title, prompt, maxLength);
}

IOperator& ProcessOperator()
{
    static CProcessOperator forwarder;
    return forwarder;
}
