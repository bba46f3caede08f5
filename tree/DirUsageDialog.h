#pragma once
// "Directories in Use": the links that point into a subtree about to be deleted, and whether
// to delete them with it.

#include "tree/DeletionPrompts.h"

#include <QDialog>

#include <vector>

class QDialogButtonBox;
class QTreeWidget;

class CDirUsageDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDirUsageDialog(const std::vector<LinkInUse>& links, QWidget* parent = nullptr);

    QTreeWidget* LinkList() const { return m_list; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

private:
    QTreeWidget* m_list;
    QDialogButtonBox* m_buttons;
};
