#pragma once
// The property sheets as modal dialogs on the window thread.

#include "tree/PropertySheets.h"

class QWidget;

class CQtPropertySheets : public IPropertySheets {
public:
    explicit CQtPropertySheets(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<EntrySheetValues> ShowEntrySheet(const EntrySheetValues& values) override;
    std::optional<DomainSheetValues> ShowDomainSheet(const DomainSheetValues& values) override;

private:
    QWidget* m_parent;
};
