/*
 * Joins the directory tree and the file list in one window. The tree hands a directory id to the
 * list through a callback; the list never calls the tree. OnCommand() offers an id to the list
 * first and then to the tree, except Delete, which follows the focus. The splitter position is
 * read in the constructor and saved in the destructor.
 */
#include "tree/DirFrame.h"

#include "platform/Operator.h"
#include "platform/SettingsStore.h"
#include "tree/DirList.h"
#include "tree/DirTree.h"
#include "tree/DirTreeImages.h"
#include "tree/FileListCommandIds.h"

#include <QHBoxLayout>
#include <QSplitter>

namespace {

constexpr const char* kSection = "Position";
constexpr const char* kSplitKey = "VSplit";
constexpr int kDefaultSplit = 200;

}  // namespace

CDirFrame::CDirFrame(DirWindowSeams seams, CSettingsStore& settings, QWidget* parent)
    : QWidget(parent), m_seams(std::move(seams)), m_settings(settings)
{
    setWindowTitle("Directories");
    setWindowIcon(DirectoryWindowIcon());
    m_files = std::make_unique<CFileList>(m_seams.op, *m_seams.sheets, *m_seams.prompts, *m_seams.choices);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_tree = new CDirTree(m_seams, m_splitter);
    m_list = new CDirList(*m_files, m_settings, m_splitter);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_list);
    // The list takes whatever the window gains or loses; the tree keeps its width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    m_split = m_settings.GetInt(kSection, kSplitKey, kDefaultSplit);
    // sizeHint() reads m_split and the list's column widths, so both must be set by now.
    resize(sizeHint());
    // With 200 for the tree in a 900 pixel window the list gets 700; a saved width beyond the
    // window still leaves it 1.
    m_splitter->setSizes({m_split, std::max(1, width() - m_split)});
    m_tree->SetShowDirectory([this](std::int32_t id) { m_list->ShowDirectory(id); });
    m_tree->setFocus();
}

CDirFrame::~CDirFrame()
{
    // The splitter still exists here, as Qt deletes child widgets after this body.
    m_settings.WriteInt(kSection, kSplitKey, m_splitter->sizes().value(0, kDefaultSplit));
}

QSize CDirFrame::sizeHint() const
{
    int list = 0;
    for (int c = 0; c < m_list->columnCount(); ++c)
        list += m_list->columnWidth(c);
    return {m_split + m_splitter->handleWidth() + list + 24, 440};
}

bool CDirFrame::ListHasFocus() const
{
    // The pane last given the focus in this window, whether or not the window has it now.
    const QWidget* focused = focusWidget();
    return focused && (focused == m_list || m_list->isAncestorOf(focused));
}

bool CDirFrame::OnCommand(int id)
{
    // Decided before the list is offered the id, so a Delete meant for the tree does not reach the
    // files selected in the list.
    if (id == FileListCommand::Delete)
        return ListHasFocus() ? m_list->OnCommand(id) : m_tree->OnCommand(id);
    if (m_list->OnCommand(id))
        return true;
    return m_tree->OnCommand(id);
}

bool CDirFrame::IsChecked(int id) const
{
    return m_files->IsChecked(id);
}

bool CDirFrame::IsEnabled(int id) const
{
    return m_tree->IsEnabled(id);
}
