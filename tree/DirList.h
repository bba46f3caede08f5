#pragma once
// The file list pane (CDirList): a report view of CFileList's rows with several rows
// selectable, column widths kept in section "Position", heading clicks, the context menu, and
// double click, Enter and Delete on the rows. The directory window owns the CFileList and
// routes its menu commands here through OnCommand.

#include "tree/FileList.h"

#include <QIcon>
#include <QTreeWidget>

class CSettingsStore;
class QMenu;

class CDirList : public QTreeWidget {
public:
    CDirList(CFileList& list, CSettingsStore& settings, QWidget* parent = nullptr);
    ~CDirList() override;  // writes the column widths back

    void ShowDirectory(std::int32_t directoryId);
    // A command number from FileListCommandIds.h; false when it is not the list's.
    bool OnCommand(int id);
    // Row indexes of the selected rows, in list order.
    std::vector<int> SelectedRows() const;
    // "&Properties", "&Delete" and the "Sort" submenu, checked as the order stands.
    void FillContextMenu(QMenu& menu);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Refill();
    void PopUp(const QPoint& global);
    int NeededWidth(int column) const;

    CFileList& m_list;
    CSettingsStore& m_settings;
    QIcon m_rowIcon;
};
