#pragma once
// Message boxes for the operator, when there is a display and the program is interactive.

#include "platform/Operator.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>

class CQtOperator : public IOperator {
public:
    void Tell(const std::string& text, OperatorIcon icon) override;
    OperatorAnswer Ask(const std::string& text, OperatorButtons buttons, OperatorAnswer defaultAnswer,
                       OperatorIcon icon) override;
    int Pick(const std::string& title, const std::vector<std::string>& options, int defaultIndex) override;
    std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                       std::size_t maxLength) override;
};

// Service mode with a window: the window's message boxes while it is shown, standard error
// (and the questions' defaults) while it is hidden.
class CShownWindowOperator : public IOperator {
public:
    explicit CShownWindowOperator(QWidget& window);
    ~CShownWindowOperator() override;

    void Tell(const std::string& text, OperatorIcon icon) override;
    OperatorAnswer Ask(const std::string& text, OperatorButtons buttons, OperatorAnswer defaultAnswer,
                       OperatorIcon icon) override;
    int Pick(const std::string& title, const std::vector<std::string>& options, int defaultIndex) override;
    std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                       std::size_t maxLength) override;

private:
    class Watch;
    IOperator& Current();
    CQtOperator m_boxes;
    CConsoleOperator m_console;
    // Read by Tell from any thread; the window thread keeps it in step with the window.
    std::atomic<bool> m_shown{false};
    std::unique_ptr<Watch> m_watch;
};
