#include "tree/FilePages.h"

#include "accounts/LimitedTextEdit.h"
#include "db/DbError.h"
#include "db/Lookups.h"
#include "db/OperatorCommand.h"
#include "platform/Operator.h"
#include "platform/QtText.h"
#include "tree/Choosers.h"
#include "tree/DirTreeImages.h"
#include "tree/EntryNames.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kDescriptionLimit = 255;

// Closed folder, link and file as the tree and the file list show them.
constexpr int kClosedFolderImage = 1, kLinkImage = 11;

QPixmap PictureOf(EntryType type, int size)
{
    switch (type) {
    case EntryType::File: return DirTreePicture(kFileImage, size);
    case EntryType::Directory: return DirTreePicture(kClosedFolderImage, size);
    case EntryType::Link: return DirTreePicture(kLinkImage, size);
    case EntryType::RootDirectory: return RootDirectoryPicture(size);
    }
    return DirTreePicture(kFileImage, size);
}

// A caption and its value; the value is found again by the caption.
void AddValueRow(QFormLayout* form, const QString& caption, const QString& value)
{
    auto* shown = new QLabel(value);
    shown->setObjectName(caption);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(caption, shown);
}

// A label with a mnemonic that moves the focus to its edit.
void AddEditRow(QFormLayout* form, const QString& caption, QWidget* field)
{
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    form->addRow(label, field);
}

void SetRowVisible(QFormLayout* form, QWidget* field, bool visible)
{
    form->setRowVisible(field, visible);
}

}  // namespace

CFileGeneral::CFileGeneral(const EntrySheetValues& values, QWidget* parent) : QWidget(parent)
{
    setWindowTitle("General");
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setObjectName("Icon");
    const int size = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    icon->setPixmap(PictureOf(values.type, size));
    top->addWidget(icon);
    auto* type = new QLabel(EntryTypeText(values.type));
    type->setObjectName("Type");
    top->addWidget(type, 1);
    outer->addLayout(top);

    auto* form = new QFormLayout;
    auto* rootLabel = new QLabel("Root Directory");
    rootLabel->setObjectName("RootLabel");
    form->addRow(rootLabel);
    m_name = new QLineEdit(ToQString(values.name));
    m_name->setObjectName("Name");
    AddEditRow(form, "&Name", m_name);
    m_title = new QLineEdit;
    m_title->setObjectName("Title");
    m_title->setMaxLength(100);
    m_title->setText(ToQString(values.title));
    AddEditRow(form, "Short &Description", m_title);

    auto* pathRow = new QWidget;
    auto* pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    m_path = new QLineEdit(ToQString(values.path));
    m_path->setObjectName("Path");
    m_browse = new QPushButton("...");
    m_browse->setObjectName("Browse");
    pathLayout->addWidget(m_path, 1);
    pathLayout->addWidget(m_browse);
    auto* pathLabel = new QLabel("&Path");
    pathLabel->setBuddy(m_path);
    form->addRow(pathLabel, pathRow);

    AddValueRow(form, "Link to:", ToQString(values.linkTarget));
    AddValueRow(form, "Size:", ToQString(FormatEntrySize(values.type, values.size)));
    AddValueRow(form, "Last Write:", ToQString(FormatEntryDate(values.modified)));
    AddValueRow(form, "Creation:", ToQString(FormatEntryDate(values.created)));
    AddValueRow(form, "Last Read:", ToQString(FormatEntryDate(values.lastRead)));
    AddValueRow(form, "Downloads:", QString::number(values.downloads));
    outer->addLayout(form);
    outer->addStretch();

    const bool root = values.type == EntryType::RootDirectory;
    SetRowVisible(form, rootLabel, root);
    SetRowVisible(form, m_name, !root);
    SetRowVisible(form, m_title, !root);
    SetRowVisible(form, pathRow, values.type == EntryType::Directory);
    SetRowVisible(form, Value("Link to:"), values.type == EntryType::Link);

    connect(m_browse, &QPushButton::clicked, this, &CFileGeneral::Browse);
    m_choose = [this] {
        return QFileDialog::getExistingDirectory(this, "Select a directory", m_path->text(), QFileDialog::ShowDirsOnly)
            .toStdString();
    };
}

QLabel* CFileGeneral::Value(const QString& caption) const
{
    return findChild<QLabel*>(caption);
}

void CFileGeneral::Browse()
{
    const std::string folder = m_choose();
    if (folder.empty())
        return;
    const ChosenFolder chosen = NameChosenFolder(folder);
    m_path->setText(ToQString(chosen.path));
    m_name->setText(ToQString(chosen.name));
}

void CFileGeneral::CopyTo(EntrySheetValues& values) const
{
    values.name = m_name->text().toStdString();
    values.title = m_title->text().toStdString();
    values.path = m_path->text().toStdString();
}

namespace {

const char* const kAccess[] = {"User Access", "Group Access", "Other Access"};
const char* const kRights[] = {"Can Read", "Can Write", "Execute"};

// The pointer leads into `p` itself, so writing through it changes the caller's record. Rows
// follow kAccess and columns kRights, both 0 to 2: access 1 with right 2 is groupExecute.
bool* BitOf(EntryPermissions& p, int access, int right)
{
    bool* bits[3][3] = {{&p.userRead, &p.userWrite, &p.userExecute},
                        {&p.groupRead, &p.groupWrite, &p.groupExecute},
                        {&p.otherRead, &p.otherWrite, &p.otherExecute}};
    return bits[access][right];
}

}  // namespace

CFileSecurity::CFileSecurity(IOperator& op, const EntrySheetValues& values, QWidget* parent)
    : QWidget(parent), m_op(op), m_domain(values.domain), m_userId(values.userId), m_groupId(values.groupId)
{
    setWindowTitle("Security");
    auto* outer = new QVBoxLayout(this);
    m_heading = new QLabel(values.name.empty() ? QString("/") : ToQString(values.name));
    m_heading->setObjectName("Heading");
    outer->addWidget(m_heading);

    auto* owners = new QFormLayout;
    m_userButton = new QPushButton("&User...");
    m_userButton->setObjectName("UserButton");
    m_owner = new QLabel(ToQString(values.ownerLogin));
    m_owner->setObjectName("Owner");
    owners->addRow(m_userButton, m_owner);
    m_groupButton = new QPushButton("&Group...");
    m_groupButton->setObjectName("GroupButton");
    m_group = new QLabel(ToQString(values.groupName));
    m_group->setObjectName("Group");
    owners->addRow(m_groupButton, m_group);
    outer->addLayout(owners);

    EntryPermissions bits = values.permissions;
    auto* boxes = new QHBoxLayout;
    for (int a = 0; a < 3; ++a) {
        auto* box = new QGroupBox(kAccess[a]);
        auto* column = new QVBoxLayout(box);
        for (int r = 0; r < 3; ++r) {
            auto* check = new QCheckBox(kRights[r]);
            check->setObjectName(QString(kAccess[a]) + "/" + kRights[r]);
            check->setChecked(*BitOf(bits, a, r));
            column->addWidget(check);
        }
        boxes->addWidget(box);
    }
    outer->addLayout(boxes);
    outer->addStretch();

    m_choosers.pickUser = [this](std::int32_t domain) { return PickUser(m_op, domain, this); };
    m_choosers.pickGroup = [this](std::int32_t domain) { return PickGroup(m_op, domain, this); };
    m_choosers.userLogin = GetUserLogin;
    m_choosers.groupName = GetGroupName;
    connect(m_userButton, &QPushButton::clicked, this, &CFileSecurity::ChooseUser);
    connect(m_groupButton, &QPushButton::clicked, this, &CFileSecurity::ChooseGroup);
}

QCheckBox* CFileSecurity::Bit(const QString& access, const QString& right) const
{
    return findChild<QCheckBox*>(access + "/" + right);
}

void CFileSecurity::ChooseUser()
{
    const std::int32_t id = m_choosers.pickUser(m_domain);
    if (id == 0)
        return;
    m_userId = id;
    RunCommand(m_op, [&] { m_owner->setText(ToQString(m_choosers.userLogin(id))); });
}

void CFileSecurity::ChooseGroup()
{
    const std::int32_t id = m_choosers.pickGroup(m_domain);
    if (id == 0)
        return;
    m_groupId = id;
    RunCommand(m_op, [&] { m_group->setText(ToQString(m_choosers.groupName(id))); });
}

// Only the ids and the nine bits go back; the owner's login and the group's name in `values` stay
// as they were, even after a new choice.
void CFileSecurity::CopyTo(EntrySheetValues& values) const
{
    values.userId = m_userId;
    values.groupId = m_groupId;
    for (int a = 0; a < 3; ++a)
        for (int r = 0; r < 3; ++r)
            *BitOf(values.permissions, a, r) = Bit(kAccess[a], kRights[r])->isChecked();
}

CFileDescription::CFileDescription(const EntrySheetValues& values, QWidget* parent) : QWidget(parent)
{
    setWindowTitle("Description");
    auto* layout = new QVBoxLayout(this);
    // The column holds 255 characters; more would be cut without a word when it is saved.
    m_edit = new CLimitedTextEdit(kDescriptionLimit);
    m_edit->setObjectName("Description");
    m_edit->setPlainText(ToQString(values.description));
    layout->addWidget(m_edit);
}

void CFileDescription::CopyTo(EntrySheetValues& values) const
{
    // Line breaks come back as "\n", and the UTF-8 string can hold more bytes than the edit shows
    // characters.
    values.description = m_edit->toPlainText().toStdString();
}
