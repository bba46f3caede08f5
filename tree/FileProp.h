#pragma once
// The file property sheet: General, Security and Description, with OK and Cancel only.

#include "tree/PropertySheets.h"

#include <QDialog>

class CFileDescription;
class IOperator;
class CFileGeneral;
class CFileSecurity;
class QDialogButtonBox;
class QTabWidget;

class CFileProp : public QDialog {
    Q_OBJECT
public:
    // The operator is told when looking up an owner's name fails.
    CFileProp(IOperator& op, const EntrySheetValues& values, QWidget* parent = nullptr);

    // The values as the pages hold them now.
    EntrySheetValues Values() const;

    QTabWidget* Pages() const { return m_pages; }
    CFileGeneral* General() const { return m_general; }
    CFileSecurity* Security() const { return m_security; }
    CFileDescription* Description() const { return m_description; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

private:
    EntrySheetValues m_values;
    QTabWidget* m_pages;
    CFileGeneral* m_general;
    CFileSecurity* m_security;
    CFileDescription* m_description;
    QDialogButtonBox* m_buttons;
};
