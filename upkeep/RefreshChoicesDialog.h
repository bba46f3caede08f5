#pragma once
// What the two refresh dialogs ask alike: purge, add new, the files to include, and the owner
// and security of new files. Each dialog adds its own first row and lays the rest out below it.

#include <QDialog>

class QCheckBox;
class QVBoxLayout;
class CNewFileOwnershipBox;
class CNewFileSecurityBox;

class CRefreshChoicesDialog : public QDialog {
    Q_OBJECT
protected:
    explicit CRefreshChoicesDialog(const char* title, QWidget* parent);

    // The shared rows, then OK and Cancel, at the end of `layout`.
    void AddChoices(QVBoxLayout* layout);

    // Both settings types name the switches and the nine bits alike.
    template <class Choices>
    void ShowChoices(const Choices& c, bool directoryOwner);
    template <class Choices>
    void ReadChoices(Choices& c) const;

    QCheckBox* m_purge;
    QCheckBox* m_addNew;
    QCheckBox* m_system;
    QCheckBox* m_hidden;
    CNewFileOwnershipBox* m_ownership;
    CNewFileSecurityBox* m_security;

private:
    void ShowSwitches(bool purgeMissing, bool addFiles, bool includeSystem, bool includeHidden, bool directoryOwner);
};

#include "upkeep/NewFileBoxes.h"

#include <QCheckBox>

template <class Choices>
void CRefreshChoicesDialog::ShowChoices(const Choices& c, bool directoryOwner)
{
    ShowSwitches(c.purge, c.addNew, c.includeSystem, c.includeHidden, directoryOwner);
    m_security->Show(c);
}

template <class Choices>
void CRefreshChoicesDialog::ReadChoices(Choices& c) const
{
    c.purge = m_purge->isChecked();
    c.addNew = m_addNew->isChecked();
    c.includeSystem = m_system->isChecked();
    c.includeHidden = m_hidden->isChecked();
    m_security->Read(c);
}
