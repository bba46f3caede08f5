#pragma once
// The domain property sheet: General, MOTD, Text Index and Blocking, with OK and Cancel only.

#include "tree/PropertySheets.h"

#include <QDialog>

class CDomainBlock;
class CDomainSet;
class IOperator;
class CMOTDPage;
class CTextIndex;
class QDialogButtonBox;
class QTabWidget;

class CDomainSheet : public QDialog {
    Q_OBJECT
public:
    CDomainSheet(IOperator& op, const DomainSheetValues& values, QWidget* parent = nullptr);

    // The values as the pages hold them now.
    DomainSheetValues Values() const;

    QTabWidget* Pages() const { return m_pages; }
    CDomainSet* General() const { return m_general; }
    CMOTDPage* Motd() const { return m_motd; }
    CTextIndex* TextIndex() const { return m_textIndex; }
    CDomainBlock* Blocking() const { return m_blocking; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

private:
    DomainSheetValues m_values;
    bool m_blockingShown = false;
    QTabWidget* m_pages;
    CDomainSet* m_general;
    CMOTDPage* m_motd;
    CTextIndex* m_textIndex;
    CDomainBlock* m_blocking;
    QDialogButtonBox* m_buttons;
};
