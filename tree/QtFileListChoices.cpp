#include "tree/QtFileListChoices.h"

#include "tree/Choosers.h"
#include "tree/SecurityDialog.h"

std::int32_t CQtFileListChoices::ChooseUser(std::int32_t domainId)
{
    return PickUser(m_op, domainId, m_parent);
}

std::int32_t CQtFileListChoices::ChooseGroup(std::int32_t domainId)
{
    return PickGroup(m_op, domainId, m_parent);
}

std::optional<SecurityChange> CQtFileListChoices::ChooseSecurity()
{
    CSecurityDialog dialog(m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // OK with all boxes still grey also returns a change; nullopt means only that the dialog was
    // not accepted.
    return dialog.Change();
}
