/*
 * Builds a three by three grid of three-state permission boxes and converts their states into a
 * SecurityChange. The constructor and Change() share one numbering, where the index in m_boxes is
 * also the index in the change, so the titles and bits must stay in the order SecurityChange uses.
 */
#include "tree/SecurityDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CSecurityDialog::CSecurityDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Security Settings");
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    const char* titles[] = {"&User", "&Group", "&Other"};
    const char* bits[] = {"Read", "Write", "Execute"};
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(titles[g], this);
        auto* column = new QVBoxLayout(box);
        for (int b = 0; b < 3; ++b) {
            auto* check = new QCheckBox(bits[b], box);
            check->setTristate(true);
            check->setCheckState(Qt::PartiallyChecked);
            column->addWidget(check);
            // User takes 0 to 2, Group 3 to 5 and Other 6 to 8; Group Write, for example, is 1 * 3
            // + 1 = 4.
            m_boxes[static_cast<std::size_t>(g * 3 + b)] = check;
        }
        groups->addWidget(box);
    }
    layout->addLayout(groups);
    layout->addWidget(new QLabel("Note: Grayed security settings will remain unchanged.", this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

SecurityChange CSecurityDialog::Change() const
{
    SecurityChange change;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        const Qt::CheckState s = m_boxes[i]->checkState();
        // A grey box writes nothing, so its element stays as a new SecurityChange has it. An
        // unchecked box is stored as false, which is not the same as leaving the bit alone.
        if (s != Qt::PartiallyChecked)
            change[i] = s == Qt::Checked;
    }
    return change;
}
