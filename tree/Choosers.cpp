/*
 * Loads a domain's rows, shows them in a dialog and returns the chosen id; both choosers share one
 * template and differ in loader, title and columns.
 */
#include "tree/Choosers.h"

#include "db/DbError.h"
#include "db/OperatorCommand.h"
#include "platform/Operator.h"
#include "tree/PickDialog.h"

namespace {

template <class Load>
std::int32_t Pick(IOperator& op, const char* title, PickColumn first, PickColumn second, Load load,
                  std::int32_t domainId, QWidget* parent)
{
    std::vector<ChooserRow> rows;
    // Loading finishes before the dialog exists, so a failed load shows no empty list.
    if (!RunCommand(op, [&] { rows = load(domainId); }))
        return 0;
    CPickDialog dialog(title, first, second, rows, parent);
    // The selection counts only when accepted.
    return dialog.exec() == QDialog::Accepted ? dialog.SelectedId() : 0;
}

}  // namespace

std::int32_t PickUser(IOperator& op, std::int32_t domainId, QWidget* parent)
{
    return Pick(op, "Select User", {"Name", 90}, {"Group", 80}, UserChoices, domainId, parent);
}

std::int32_t PickGroup(IOperator& op, std::int32_t domainId, QWidget* parent)
{
    return Pick(op, "Select Group", {"Name", 70}, {"Comment", 120}, GroupChoices, domainId, parent);
}
