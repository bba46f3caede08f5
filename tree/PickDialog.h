#pragma once
// "Select User" and "Select Group": a two-column list to choose one row from.

#include "tree/ChooserLists.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QDialogButtonBox;
class QTreeWidget;

struct PickColumn {
    const char* title;
    int width;  // pixels
};

class CPickDialog : public QDialog {
    Q_OBJECT
public:
    CPickDialog(const QString& title, PickColumn first, PickColumn second, const std::vector<ChooserRow>& rows,
                QWidget* parent = nullptr);

    // The ID of the first selected row in list order, or 0 with none selected.
    std::int32_t SelectedId() const;

    QTreeWidget* List() const { return m_list; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

private:
    QTreeWidget* m_list;
    QDialogButtonBox* m_buttons;
    std::vector<std::int32_t> m_ids;
};
