/*
 * Each page takes its starting texts from a DomainSheetValues and gives the edited ones back
 * through CopyTo, without keeping a reference to the struct.
 */
#pragma once
// The text pages of the domain property sheet: General, MOTD and Text Index.

#include "tree/PropertySheets.h"

#include <QWidget>

class CLimitedTextEdit;
class QLineEdit;

class CDomainSet : public QWidget {
    Q_OBJECT
public:
    explicit CDomainSet(const DomainSheetValues& values, QWidget* parent = nullptr);
    void CopyTo(DomainSheetValues& values) const;

private:
    // The widgets belong to the page through Qt's parent chain, so these pointers are not deleted
    // by hand.
    QLineEdit* m_name;
    QLineEdit* m_ip;
};

class CMOTDPage : public QWidget {
    Q_OBJECT
public:
    explicit CMOTDPage(const DomainSheetValues& values, QWidget* parent = nullptr);
    void CopyTo(DomainSheetValues& values) const;
    // Gives access to the live edit field, whose text may differ from the values until CopyTo
    // runs.
    CLimitedTextEdit* Edit() const { return m_motd; }

private:
    CLimitedTextEdit* m_motd;
};

class CTextIndex : public QWidget {
    Q_OBJECT
public:
    explicit CTextIndex(const DomainSheetValues& values, QWidget* parent = nullptr);
    void CopyTo(DomainSheetValues& values) const;
    CLimitedTextEdit* HeaderEdit() const { return m_header; }
    CLimitedTextEdit* FooterEdit() const { return m_footer; }

private:
    CLimitedTextEdit* m_header;
    CLimitedTextEdit* m_footer;
};
