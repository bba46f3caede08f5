/*
 * Edits an ordered list of admit and block rules. The list widget itself is the state: each item's
 * text is a prefix, a tab and a pattern, which SetRules writes and Rules parses back. Add checks a
 * pattern before it enters the list, while Delete and Move act on the selected row and beep when
 * they cannot. Notices and beeps go through replaceable callbacks.
 */
#include "tree/DomainBlock.h"

#include "platform/Operator.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Rule texts hold a tab between the prefix and the pattern: draw them in two columns.
class TabStopDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints in two passes: the style draws the item without its text, then the two parts are
    // drawn on top.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // Emptied so that the style still draws background and selection but not the raw text with
        // its tab.
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        painter->save();
        painter->setPen(opt.state & QStyle::State_Selected ? opt.palette.highlightedText().color()
                                                           : opt.palette.text().color());
        QRect r = opt.rect.adjusted(4, 0, -4, 0);
        // -1 when there is no tab; the whole text then goes into the first column.
        int tab = text.indexOf('\t');
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, tab < 0 ? text : text.left(tab));
        // The offset is the width of "Block" plus 24 pixels whatever the prefix, so the patterns
        // of Admit and Block rows line up.
        if (tab >= 0)
            painter->drawText(r.adjusted(opt.fontMetrics.horizontalAdvance("Block") + 24, 0, 0, 0),
                              Qt::AlignVCenter | Qt::AlignLeft, text.mid(tab + 1));
        painter->restore();
    }
};

}  // namespace

CDomainBlock::CDomainBlock(IOperator& op, QWidget* parent) : QWidget(parent), m_op(op)
{
    setWindowTitle("Blocking");
    auto* outer = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("IP"));
    m_edit = new QLineEdit;
    left->addWidget(m_edit);
    auto* admit = new QPushButton("&Admit-->");
    auto* block = new QPushButton("&Block-->");
    left->addWidget(admit);
    left->addWidget(block);
    auto* notes = new QGroupBox("Notes");
    auto* notesLayout = new QVBoxLayout(notes);
    notesLayout->addWidget(new QLabel("* = Any value\nnnn = Exact value\nnnn-nnn = Range"));
    left->addWidget(notes);
    left->addStretch();
    outer->addLayout(left);

    auto* right = new QVBoxLayout;
    m_list = new QListWidget;
    // Row order is the order in which rules are tested, so the list must not sort itself.
    m_list->setSortingEnabled(false);
    // The view does not take ownership of its delegate; the parent given here frees it.
    m_list->setItemDelegate(new TabStopDelegate(m_list));
    right->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    auto* del = new QPushButton("&Delete");
    auto* up = new QPushButton("&Up");
    auto* down = new QPushButton("&Down");
    buttons->addWidget(del);
    buttons->addWidget(up);
    buttons->addWidget(down);
    right->addLayout(buttons);
    outer->addLayout(right, 1);

    connect(admit, &QPushButton::clicked, this, [this] { Add("Admit\t"); });
    connect(block, &QPushButton::clicked, this, [this] { Add("Block\t"); });
    connect(del, &QPushButton::clicked, this, [this] { Delete(); });
    connect(up, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { Move(+1); });
}

// Matches the full caption, mnemonic sign included: "&Delete" finds the button, "Delete" gives
// null.
QPushButton* CDomainBlock::Button(const QString& text) const
{
    for (auto* b : findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void CDomainBlock::SetRules(const std::vector<BlockRule>& rules)
{
    m_list->clear();
    for (const auto& r : rules)
        m_list->addItem(QString::fromStdString(RuleText(r)));
}

std::vector<std::string> CDomainBlock::RuleTexts() const
{
    std::vector<std::string> out;
    for (int i = 0; i < m_list->count(); ++i)
        out.push_back(m_list->item(i)->text().toStdString());
    return out;
}

std::vector<BlockRule> CDomainBlock::Rules() const
{
    std::vector<BlockRule> out;
    for (const auto& t : RuleTexts())
        out.push_back(ParseRuleText(t));
    return out;
}

void CDomainBlock::Add(const char* prefix)
{
    const std::string pattern = m_edit->text().toStdString();
    if (!IsValidPattern(pattern)) {
        // The pattern stays in the edit field after a refusal, so it can be corrected; it is
        // cleared only once added.
        if (m_tell)
            m_tell("Invalid filter format.");
        else
            m_op.Tell("Invalid filter format.", OperatorIcon::Warning);
        return;
    }
    // The new rule goes to the end and is thus tested last, until it is moved up.
    m_list->addItem(QString::fromStdString(prefix + pattern));
    m_edit->clear();
}

void CDomainBlock::Delete()
{
    int row = m_list->currentRow();
    // A row can be current without being selected, so both are required before anything is
    // deleted.
    if (row < 0 || !m_list->currentItem()->isSelected()) {
        Beep();
        return;
    }
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_list->takeItem(row);
}

void CDomainBlock::Move(int step)
{
    int row = m_list->currentRow();
    int to = row + step;
    if (row < 0 || !m_list->currentItem()->isSelected() || to < 0 || to >= m_list->count()) {
        Beep();
        return;
    }
    // Once the item is taken out, to is its final index in both directions. With A, B, C, moving B
    // down takes it from 1, leaving A, C, and inserts it at 2: A, C, B.
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(to, item);
    // Taking the item out shifted the current row; restoring it lets repeated clicks keep moving
    // the same rule.
    m_list->setCurrentRow(to);
    item->setSelected(true);
}

void CDomainBlock::Beep()
{
    if (m_beep)
        m_beep();
    else
        QApplication::beep();
}
