/*
 * Builds the confirmation window: warning icon, two lines of text, a check box and the buttons.
 * The caller runs it and then reads the box.
 */
#include "tree/DeletingDialog.h"

#include "tree/MessageIcons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

CDeletingDialog::CDeletingDialog(const QString& firstLine, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Deleting");
    setModal(true);
    // The dialog owns this layout, and the widgets added to it become the dialog's children, so
    // nothing is deleted by hand.
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(MessagePicture(OperatorIcon::Warning, size));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    m_firstLine = new QLabel(firstLine);
    texts->addWidget(m_firstLine);
    texts->addWidget(new QLabel("Are you really sure?"));
    top->addLayout(texts, 1);
    outer->addLayout(top);
    m_physical = new QCheckBox("&Delete physical files");
    // Disk files stay unless the operator asks for their removal.
    m_physical->setChecked(false);
    outer->addWidget(m_physical);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(m_buttons);
}

// Reports the box even after a cancel, so check the dialog's result first.
bool CDeletingDialog::DeletePhysicalFiles() const
{
    return m_physical->isChecked();
}
