#include "upkeep/RefreshStatusWindow.h"

#include "upkeep/RefreshState.h"
#include "upkeep/RefreshWorker.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CRefreshStatusWindow::CRefreshStatusWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Refresh Status");
    setModal(true);
    auto* group = new QGroupBox("Current Item");
    auto* lines = new QVBoxLayout(group);
    m_directory = new QLabel;
    m_item = new QLabel;
    for (QLabel* l : {m_directory, m_item}) {
        l->setMinimumWidth(360);
        l->setTextFormat(Qt::PlainText);
        lines->addWidget(l);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

CRefreshStatusWindow::~CRefreshStatusWindow()
{
    // Closed some other way than Cancel (the application quitting): the worker must not reach
    // a window that is gone.
    RefreshState().CancelWindow();
}

QString CRefreshStatusWindow::DirectoryLine() const
{
    return m_directory->text();
}

QString CRefreshStatusWindow::ItemLine() const
{
    return m_item->text();
}

// The worker calls these under the refresh lock; the window is forgotten under the same lock
// before it goes, so it is alive when they are queued.
void CRefreshStatusWindow::ShowDirectory(const std::string& path)
{
    QMetaObject::invokeMethod(
        this,
        [this, text = QString::fromStdString(path)] {
            m_directory->setText(text);
            m_item->clear();
        },
        Qt::QueuedConnection);
}

void CRefreshStatusWindow::ShowItem(const std::string& text)
{
    QMetaObject::invokeMethod(
        this, [this, t = QString::fromStdString(text)] { m_item->setText(t); }, Qt::QueuedConnection);
}

void CRefreshStatusWindow::WorkerFinished()
{
    QMetaObject::invokeMethod(
        this, [this] { reject(); }, Qt::QueuedConnection);
}

void CRefreshStatusWindow::reject()
{
    RefreshState().CancelWindow();
    QDialog::reject();
}

void CRefreshStatusWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    StartRefreshWorker(*this);
}

RefreshOutcome RunRefreshInWindow(const RefreshParams& params, QWidget* parent)
{
    RefreshState().SetParams(params);
    CRefreshStatusWindow window(parent);
    window.exec();
    return RefreshState().Outcome();
}
