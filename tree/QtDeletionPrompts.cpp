/*
 * Puts each deletion question in a modal dialog that blocks until it closes, and turns the outcome
 * into plain values.
 */
#include "tree/QtDeletionPrompts.h"

#include "tree/DeletingDialog.h"
#include "tree/DirUsageDialog.h"

DeletionConfirmation CQtDeletionPrompts::ConfirmDeletion(const std::string& firstLine)
{
    CDeletingDialog dialog(QString::fromStdString(firstLine), m_parent);
    DeletionConfirmation answer;
    answer.confirmed = dialog.exec() == QDialog::Accepted;
    // Read after Cancel too, so it means something only together with confirmed.
    answer.deletePhysicalFiles = dialog.DeletePhysicalFiles();
    return answer;
}

bool CQtDeletionPrompts::ConfirmLinksInUse(const std::vector<LinkInUse>& links)
{
    CDirUsageDialog dialog(links, m_parent);
    return dialog.exec() == QDialog::Accepted;
}
