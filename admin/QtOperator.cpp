#include "admin/QtOperator.h"

#include "tree/MessageIcons.h"

#include <QApplication>
#include <QEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QThread>

namespace {

// A box with our own picture for `icon` in place of the style's.
void SetPicture(QMessageBox& box, OperatorIcon icon)
{
    box.setIconPixmap(MessagePicture(icon, box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box)));
}

QMessageBox::StandardButton ToButton(OperatorAnswer a)
{
    switch (a) {
    case OperatorAnswer::Ok: return QMessageBox::Ok;
    case OperatorAnswer::Cancel: return QMessageBox::Cancel;
    case OperatorAnswer::Yes: return QMessageBox::Yes;
    default: return QMessageBox::No;
    }
}

}  // namespace

void CQtOperator::Tell(const std::string& text, OperatorIcon icon)
{
    QString t = QString::fromStdString(text);
    auto show = [t, icon] {
        QMessageBox box(QMessageBox::NoIcon, "Borvane", t, QMessageBox::Ok);
        SetPicture(box, icon);
        box.exec();
    };
    // Boxes live on the window thread; other threads do not wait for the operator.
    if (QThread::currentThread() == qApp->thread())
        show();
    else
        QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
}

OperatorAnswer CQtOperator::Ask(const std::string& text, OperatorButtons buttons, OperatorAnswer defaultAnswer,
                                OperatorIcon icon)
{
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
    case OperatorButtons::Ok: set = QMessageBox::Ok; break;
    case OperatorButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case OperatorButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case OperatorButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    QMessageBox box(QMessageBox::NoIcon, "Borvane", QString::fromStdString(text), set);
    SetPicture(box, icon);
    box.setDefaultButton(ToButton(defaultAnswer));
    switch (box.exec()) {
    case QMessageBox::Ok: return OperatorAnswer::Ok;
    case QMessageBox::Yes: return OperatorAnswer::Yes;
    case QMessageBox::No: return OperatorAnswer::No;
    default: return OperatorAnswer::Cancel;
    }
}

int CQtOperator::Pick(const std::string& title, const std::vector<std::string>& options, int defaultIndex)
{
    QStringList items;
    for (const auto& o : options)
        items << QString::fromStdString(o);
    bool ok = false;
    // The list is not editable, so the answer is one of the items. A negative default selects the
    // first.
    QString chosen = QInputDialog::getItem(nullptr, "Borvane", QString::fromStdString(title), items,
                                           defaultIndex < 0 ? 0 : defaultIndex, false, &ok);
    // The text is looked up again to get its index, so the options should differ: with {"a", "b",
    // "b"} either b gives 1. Cancelling gives -1.
    return ok ? static_cast<int>(items.indexOf(chosen)) : -1;
}

std::optional<std::string> CQtOperator::AskText(const std::string& title, const std::string& prompt,
                                                std::size_t maxLength)
{
    QInputDialog dialog;
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setLabelText(QString::fromStdString(prompt));
    dialog.setInputMode(QInputDialog::TextInput);
    // The dialog makes its line edit only once it knows the input mode.
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(static_cast<int>(maxLength));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The limit counts UTF-16 units, not bytes: with maxLength 10, ten "é" pass and return 20
    // bytes of UTF-8. Cutting here keeps the limit even if no line edit was found above.
    return dialog.textValue().left(static_cast<int>(maxLength)).toStdString();
}

class CShownWindowOperator::Watch : public QObject {
public:
    Watch(QWidget& window, std::atomic<bool>& shown) : m_window(&window), m_shown(shown)
    {
        m_shown = window.isVisible();
        window.installEventFilter(this);
        connect(&window, &QObject::destroyed, this, [this] { m_shown = false; });
    }
    bool Shown() const { return m_window && m_window->isVisible(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            m_shown = event->type() == QEvent::Show;
        // False passes the event on; true would keep the window from handling its own show and
        // hide.
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::atomic<bool>& m_shown;
};

// m_shown is declared before m_watch, so the flag exists before Watch writes to it and is
// destroyed after Watch.
CShownWindowOperator::CShownWindowOperator(QWidget& window) : m_watch(std::make_unique<Watch>(window, m_shown)) {}

CShownWindowOperator::~CShownWindowOperator() = default;

IOperator& CShownWindowOperator::Current()
{
    if (m_watch->Shown())
        return m_boxes;
    return m_console;
}

// Reads the atomic flag instead of calling Current(), because a widget may not be queried from
// another thread.
void CShownWindowOperator::Tell(const std::string& text, OperatorIcon icon)
{
    if (m_shown)
        m_boxes.Tell(text, icon);
    else
        m_console.Tell(text, icon);
}

OperatorAnswer CShownWindowOperator::Ask(const std::string& text, OperatorButtons buttons, OperatorAnswer defaultAnswer,
                                         OperatorIcon icon)
{
    return Current().Ask(text, buttons, defaultAnswer, icon);
}

int CShownWindowOperator::Pick(const std::string& title, const std::vector<std::string>& options, int defaultIndex)
{
    return Current().Pick(title, options, defaultIndex);
}

std::optional<std::string> CShownWindowOperator::AskText(const std::string& title, const std::string& prompt,
                                                         std::size_t maxLength)
{
    return Current().AskText(title, prompt, maxLength);
}
