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
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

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
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

}  // namespace

CAddDescriptionsDialog::CAddDescriptionsDialog(const DescriptionOptions& o, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Add Descriptions");
    onlyBlank = new QCheckBox("Update only &Blank descriptions");
    subdirectories = new QCheckBox("Include Subdirectories");
    txt = new QCheckBox("Matching .&TXT file");
    doc = new QCheckBox("Matching .&DOC file");
    descriptIon = new QCheckBox("&4DOS descript.ion");
    firstLine = new QCheckBox("First line of &long description");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(onlyBlank);
    layout->addWidget(subdirectories);
    layout->addWidget(Group("Long Description Sources", txt, doc));
    layout->addWidget(Group("Short Title Sources", descriptIon, firstLine));
    layout->addWidget(OkCancel(this));

    onlyBlank->setChecked(o.updateOnlyBlank);
    subdirectories->setChecked(o.includeSubdirectories);
    txt->setChecked(o.useTxt);
    doc->setChecked(o.useDoc);
    descriptIon->setChecked(o.useDescriptIon);
    firstLine->setChecked(o.firstLineAsTitle);
}

DescriptionOptions CAddDescriptionsDialog::Options() const
{
    DescriptionOptions o;
    o.updateOnlyBlank = onlyBlank->isChecked();
    o.includeSubdirectories = subdirectories->isChecked();
    o.useTxt = txt->isChecked();
    o.useDoc = doc->isChecked();
    o.useDescriptIon = descriptIon->isChecked();
    o.firstLineAsTitle = firstLine->isChecked();
    return o;
}

CCreateIndexDialog::CCreateIndexDialog(const IndexOptions& o, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Create Index");
    subdirectories = new QCheckBox("Include &subdirectories");
    skipBlank = new QCheckBox("Skip &blank entries");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(subdirectories);
    layout->addWidget(skipBlank);
    layout->addWidget(OkCancel(this));
    subdirectories->setChecked(o.includeSubdirectories);
    skipBlank->setChecked(o.skipBlank);
}

IndexOptions CCreateIndexDialog::Options() const
{
    IndexOptions o;
    o.includeSubdirectories = subdirectories->isChecked();
    o.skipBlank = skipBlank->isChecked();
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
