#pragma once
// The "Blocking" page of the domain sheet: the domain's admission rules in test order.

#include "db/BlockRule.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class IOperator;
class QLineEdit;
class QListWidget;
class QPushButton;

class CDomainBlock : public QWidget {
    Q_OBJECT
public:
    explicit CDomainBlock(IOperator& op, QWidget* parent = nullptr);

    // Opening the page: one rule text per stored row, in the order given.
    void SetRules(const std::vector<BlockRule>& rules);
    std::vector<std::string> RuleTexts() const;
    // The rows OK writes, in list order.
    std::vector<BlockRule> Rules() const;

    // Where beeps go; the system bell unless a test listens.
    void SetBeep(std::function<void()> beep) { m_beep = std::move(beep); }
    // Where "Invalid filter format." goes; the operator unless a test listens.
    void SetTell(std::function<void(const std::string&)> tell) { m_tell = std::move(tell); }

    QLineEdit* PatternEdit() const { return m_edit; }
    QListWidget* RuleList() const { return m_list; }
    QPushButton* Button(const QString& text) const;

private:
    void Add(const char* prefix);
    void Delete();
    void Move(int step);
    void Beep();

    IOperator& m_op;
    QLineEdit* m_edit;
    QListWidget* m_list;
    std::function<void()> m_beep;
    std::function<void(const std::string&)> m_tell;
};
