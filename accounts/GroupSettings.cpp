#include "accounts/GroupSettings.h"

#include "accounts/SheetLimits.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kIdRole = Qt::UserRole;
constexpr int kHelpRole = Qt::UserRole + 1;
constexpr int kSitePage = 1;

}  // namespace

CGroupSettingsDialog::CGroupSettingsDialog(const GroupSheetValues& values, std::function<SitePage()> openSitePage,
                                           QWidget* parent)
    : QDialog(parent), m_openSitePage(std::move(openSitePage)), m_pages(new QTabWidget(this))
{
    setWindowTitle("Group Settings");
    auto* general = new QWidget;
    auto* form = new QFormLayout(general);
    m_name = new QLineEdit(QString::fromStdString(values.name));
    m_name->setMaxLength(GroupLimits::Name);
    m_name->setObjectName("name");
    form->addRow("&Name", m_name);
    m_comment = new QLineEdit(QString::fromStdString(values.comment));
    m_comment->setMaxLength(GroupLimits::Comment);
    m_comment->setObjectName("comment");
    form->addRow("&Comments", m_comment);
    m_pages->addTab(general, "  General  ");

    auto* site = new QWidget;
    auto* siteLayout = new QVBoxLayout(site);
    m_commands = new QListWidget;
    m_commands->setSelectionMode(QAbstractItemView::MultiSelection);
    m_help = new QPlainTextEdit;
    m_help->setReadOnly(true);
    siteLayout->addWidget(m_commands);
    siteLayout->addWidget(m_help);
    m_pages->addTab(site, "SITE Commands");
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == kSitePage)
            OpenSitePage();
    });
    connect(m_commands, &QListWidget::currentItemChanged, this, &CGroupSettingsDialog::ShowHelp);
    connect(m_commands, &QListWidget::itemSelectionChanged, this, &CGroupSettingsDialog::ShowHelp);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
}

void CGroupSettingsDialog::OpenSitePage()
{
    if (m_siteOpened || !m_openSitePage)
        return;
    m_siteOpened = true;
    const SitePage page = m_openSitePage();
    for (const SiteEntry& e : page.entries) {
        auto* item = new QListWidgetItem(QString::fromStdString(e.name), m_commands);
        item->setData(kIdRole, e.id);
        item->setData(kHelpRole, QString::fromStdString(e.help));
        item->setSelected(std::find(page.granted.begin(), page.granted.end(), e.id) != page.granted.end());
    }
    if (m_commands->count() > 0)
        m_commands->setCurrentItem(m_commands->item(0), QItemSelectionModel::NoUpdate);
    ShowHelp();
}

void CGroupSettingsDialog::ShowHelp()
{
    QListWidgetItem* focus = m_commands->currentItem();
    m_help->setPlainText(focus ? focus->data(kHelpRole).toString() : QString());
}

GroupSheetResult CGroupSettingsDialog::Result() const
{
    GroupSheetResult r;
    r.values.name = m_name->text().toStdString();
    r.values.comment = m_comment->text().toStdString();
    if (m_siteOpened) {
        std::vector<std::int32_t> selected;
        for (int i = 0; i < m_commands->count(); ++i)
            if (m_commands->item(i)->isSelected())
                selected.push_back(m_commands->item(i)->data(kIdRole).toInt());
        r.site = selected;
    }
    return r;
}

std::optional<GroupSheetResult> CGroupSettings::Show(const GroupSheetValues& values,
                                                     const std::function<SitePage()>& openSitePage)
{
    CGroupSettingsDialog dialog(values, openSitePage, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Result();
}
