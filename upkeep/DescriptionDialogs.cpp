#include "upkeep/DescriptionDialogs.h"

#include "db/DbError.h"
#include "db/OperatorCommand.h"
#include "platform/Operator.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

QDialogButtonBox* OkCancel(QDialog* dialog)
{
    // The button box has no parent yet. Adding it to the dialog's layout makes the dialog its
    // owner, which then deletes it.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The frame's layout takes over both check boxes, and the frame itself is unowned until the caller
// adds it to a layout. The boxes stay independent: both, one or neither may be checked.
QGroupBox* Group(const char* title, QCheckBox* a, QCheckBox* b)
{
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(a);
    layout->addWidget(b);
    return box;
}

// The wait cursor for as long as it lives.
class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, so each set needs exactly one restore. A copy would restore a
    // second time without having set anything.
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

}  // namespace

CAddDescriptionsDialog::CAddDescriptionsDialog(const DescriptionOptions& o, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Add Descriptions");
    m_onlyBlank = new QCheckBox("Update only &Blank descriptions");
    m_subdirectories = new QCheckBox("Include Subdirectories");
    m_txt = new QCheckBox("Matching .&TXT file");
    m_doc = new QCheckBox("Matching .&DOC file");
    m_descriptIon = new QCheckBox("&4DOS descript.ion");
    m_firstLine = new QCheckBox("First line of &long description");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_onlyBlank);
    layout->addWidget(m_subdirectories);
    layout->addWidget(Group("Long Description Sources", m_txt, m_doc));
    layout->addWidget(Group("Short Title Sources", m_descriptIon, m_firstLine));
    layout->addWidget(OkCancel(this));

    m_onlyBlank->setChecked(o.updateOnlyBlank);
    m_subdirectories->setChecked(o.includeSubdirectories);
    m_txt->setChecked(o.useTxt);
    m_doc->setChecked(o.useDoc);
    m_descriptIon->setChecked(o.useDescriptIon);
    m_firstLine->setChecked(o.firstLineAsTitle);
}

DescriptionOptions CAddDescriptionsDialog::Options() const
{
    DescriptionOptions o;
    o.updateOnlyBlank = m_onlyBlank->isChecked();
    o.includeSubdirectories = m_subdirectories->isChecked();
    o.useTxt = m_txt->isChecked();
    o.useDoc = m_doc->isChecked();
    o.useDescriptIon = m_descriptIon->isChecked();
    o.firstLineAsTitle = m_firstLine->isChecked();
    return o;
}

CCreateIndexDialog::CCreateIndexDialog(const IndexOptions& o, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Create Index");
    m_subdirectories = new QCheckBox("Include &subdirectories");
    m_skipBlank = new QCheckBox("Skip &blank entries");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_subdirectories);
    layout->addWidget(m_skipBlank);
    layout->addWidget(OkCancel(this));
    m_subdirectories->setChecked(o.includeSubdirectories);
    m_skipBlank->setChecked(o.skipBlank);
}

IndexOptions CCreateIndexDialog::Options() const
{
    IndexOptions o;
    o.includeSubdirectories = m_subdirectories->isChecked();
    o.skipBlank = m_skipBlank->isChecked();
    return o;
}

bool AddDescriptionsByHand(IOperator& op, std::optional<std::int32_t> directoryId, QWidget* parent)
{
    bool added = false;
    RunCommand(op, [&] {
        added = AddDescriptionsCommand(op, directoryId, [parent](DescriptionOptions& o) {
            CAddDescriptionsDialog dialog(o, parent);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            o = dialog.Options();
            return true;
        });
    });
    return added;
}

void BuildIndexByHand(IOperator& op, std::optional<std::int32_t> directoryId, QWidget* parent)
{
    RunCommand(op, [&] {
        const std::optional<IndexOptions> o = AskIndexOptions(op, directoryId, [parent](IndexOptions& options) {
            CCreateIndexDialog dialog(options, parent);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            options = dialog.Options();
            return true;
        });
        if (!o)
            return;
        CWaitCursor wait;
        RunBuildIndex(*directoryId, *o);
    });
}
