#pragma once
// The property sheets as modal dialogs on the window thread.

#include "tree/PropertySheets.h"

class IOperator;
class QWidget;

class CQtPropertySheets : public IPropertySheets {
public:
    explicit CQtPropertySheets(IOperator& op, QWidget* parent = nullptr) : m_op(op), m_parent(parent) {}
    std::optional<EntrySheetValues> ShowEntrySheet(const EntrySheetValues& values) override;
    std::optional<DomainSheetValues> ShowDomainSheet(const DomainSheetValues& values) override;

private:
    IOperator& m_op;
    QWidget* m_parent;
};
