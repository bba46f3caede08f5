/*
 * Builds two groups of options: a pair of radio buttons for ownership and a 3 by 3 grid of check
 * boxes for permissions. The grid's boxes also sit in one flat array, row after row, which Bit and
 * SetBit index with the header's enum.
 */
#include "upkeep/NewFileBoxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CNewFileOwnershipBox::CNewFileOwnershipBox(QWidget* parent) : QGroupBox("New File &Ownership", parent)
{
    m_system = new QRadioButton("System");
    m_owner = new QRadioButton("Directory Owner");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_owner);
    layout->addWidget(m_system);
    // Radio buttons with the same parent exclude each other, so checking one clears the other.
    m_owner->setChecked(true);
}

bool CNewFileOwnershipBox::DirectoryOwner() const
{
    return m_owner->isChecked();
}

void CNewFileOwnershipBox::SetDirectoryOwner(bool directoryOwner)
{
    (directoryOwner ? m_owner : m_system)->setChecked(true);
}

CNewFileSecurityBox::CNewFileSecurityBox(QWidget* parent) : QGroupBox("New File Security", parent)
{
    auto* grid = new QGridLayout(this);
    const char* rows[] = {"User", "Group", "Other"};
    const char* columns[] = {"Read", "Write", "Execute"};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(columns[c]), 0, c + 1);
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(rows[r]), r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            auto* box = new QCheckBox;
            box->setAccessibleName(QString("%1 %2").arg(rows[r], columns[c]));
            // Must match the enum's order: row 1 (Group), column 1 (Write) gives 4, which is
            // GroupWrite.
            m_boxes[r * 3 + c] = box;
            grid->addWidget(box, r + 1, c + 1);
        }
    }
}

bool CNewFileSecurityBox::Bit(int which) const
{
    // The index is not range-checked and must be 0 to 8.
    return m_boxes[which]->isChecked();
}

void CNewFileSecurityBox::SetBit(int which, bool on)
{
    m_boxes[which]->setChecked(on);
}
