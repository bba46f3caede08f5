#pragma once
// The "Directories" window (CDirFrame): the tree on the left, "VSplit" pixels wide, and the
// file list of the selected directory on the right. A command goes to the pane that has the
// focus when it is that pane's, else to the pane it belongs to: Delete is the list's while
// the list has the focus and the tree's otherwise.

#include "tree/DirWindowSeams.h"
#include "tree/FileList.h"

#include <QWidget>

#include <memory>

class CDirList;
class CDirTree;
class CSettingsStore;
class QSplitter;

class CDirFrame : public QWidget {
    Q_OBJECT
public:
    // Reads the domains (throws CDBException). The seams' sheets, prompts and choices must
    // outlive the window.
    CDirFrame(DirWindowSeams seams, CSettingsStore& settings, QWidget* parent = nullptr);
    ~CDirFrame() override;  // writes the tree pane's width back to "VSplit"

    CDirTree* Tree() const { return m_tree; }
    CDirList* List() const { return m_list; }
    QSplitter* Splitter() const { return m_splitter; }

    // A command of the tree or the list; false when it is neither's.
    bool OnCommand(int id);
    // Whether the list's sort command shows a check mark.
    bool IsChecked(int id) const;
    // Whether the tree's command can be chosen now.
    bool IsEnabled(int id) const;

    // Room for the tree and the list's columns as they first are.
    QSize sizeHint() const override;

private:
    bool ListHasFocus() const;

    DirWindowSeams m_seams;
    CSettingsStore& m_settings;
    std::unique_ptr<CFileList> m_files;
    QSplitter* m_splitter;
    CDirTree* m_tree;
    CDirList* m_list;
    int m_split = 0;  // the tree pane's first width
};
