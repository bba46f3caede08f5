#include "admin/HelpWindow.h"

#include "admin/ProgramIdentity.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// QPointer becomes null by itself when the dialog is destroyed, whether through closing or along
// with its parent. A plain pointer would be left dangling.
QPointer<QDialog> g_window;

constexpr const char* kTopics = R"(
<h2>Help Topics</h2>
<h3>The main window</h3>
<p>The server runs while this window is open. Its child windows show the directory
tree, the users, the groups, the live connections and the console; open and close
them from the <b>View</b> menu.</p>
<h3>System</h3>
<p><b>Settings</b> changes the port, the database and the logging switches.
<b>Auto Refresh</b> sets how often the directory tree is brought in step with the
disks. <b>Clear Log</b> empties the activity log. <b>Broadcast</b> sends a message to
every connection. <b>Exit</b> stops the server; with users connected it asks first.</p>
<h3>Reports</h3>
<p>Writes reports of users, files, the directory tree and the activity log to text
files. With a domain, group, user or directory selected in the Directories window, the
report's options offer <b>Selected Domain Only</b> or <b>Selected Entry Only</b> to keep
the report to that node; the file report can also give <b>Directory Summaries Only</b>.</p>
<h3>Add</h3>
<p>Adds a user (Ctrl+U), a domain (Ctrl+D) or a group (Ctrl+G). With the Directories
window active, a user goes into the selected group and a group into the selected domain;
otherwise you are asked for the domain (and the group).</p>
<h3>Directories</h3>
<p><b>View &rarr; Domains</b> opens the Directories window: on the left the domains (in
bold), their groups, the users of each group, the directories a group shares, and below
each user or shared directory its directories and links; on the right the files of the
selected directory (a link shows its target's files). A node is read from the database the
first time it is opened. While the window is active, its <b>Edit</b>, <b>Domain</b> and
<b>File</b> menus hold its commands; the context menu of a node (right click, the Menu key
or Shift+F10) holds those of that node.</p>
<p><b>Properties</b> edits the selected domain, group, user, directory or link; <b>Root
Properties</b> a user's root directory. <b>Delete</b> (Del) deletes the node after asking,
or, with the file list focused, the selected files. <b>Refresh</b> brings a directory in
step with its folder on disk; <b>Create Index</b> writes index.txt files and <b>Add
Descriptions</b> gathers titles and descriptions. The File menu sorts the files and sets
the owner, group or permission bits of the selected files.</p>
<h3>Adding, moving and linking</h3>
<p><b>Add Directory</b> on a user or a directory opens the property sheet on a new
directory "New" that takes the parent's owner, group and permission bits. Give it a name
and the absolute path of its folder (or choose the folder with <b>...</b>); a folder that
does not exist yet is made after you agree. <b>Add Shared Directory</b> on a group adds a
directory every member of the group reaches from the root. Folders dragged from the file
manager onto a user or a directory are added the same way, each with its own sheet.</p>
<p><b>Copy</b> (Ctrl+C) a directory and <b>Paste</b> (Ctrl+V) it on a user or another
directory to link it there: the link shows the directory's files under the same name.
<b>Cut</b> (Ctrl+X) and Paste moves it instead. What was cut or copied is pasted once.
Dragging a directory onto a user or a directory asks <b>Create a link?</b>: Yes links, No
moves. Dragging a user onto another group of its domain moves the user to that group.
A directory is never moved into itself or below itself.</p>
<h3>Users and groups</h3>
<p>The Users and Groups windows list every account and group; their menus and context
menus hold <b>Properties</b> (and <b>Root Properties</b> for a user), and <b>Edit &rarr;
Delete</b> or the Del key deletes the selected one. The Insert key adds one.</p>
<h3>Connections and console</h3>
<p>In the Connections window, <b>Kill</b> disconnects the selected user, <b>Spy</b>
shows what the user is doing and <b>Message</b> sends the user a message. The console
shows the messages of the sessions; <b>Clear</b> empties it.</p>
<h3>Window</h3>
<p><b>Cascade</b>, <b>Tile</b> and <b>Arrange Icons</b> arrange the child windows.</p>
<h3>Status bar</h3>
<p>Shows the prompt of the command under the pointer, the lock keys the system
reports, and the time.</p>
)";
}  // namespace

void ShowHelpTopics(QWidget* parent)
{
    // The parent counts only when the dialog is built; while one is open, a call with another
    // parent shows it under its first parent.
    if (!g_window) {
        g_window = new QDialog(parent);
        // Without this, closing would just hide the dialog, and it would stay in memory with its
        // scroll position until the parent went.
        g_window->setAttribute(Qt::WA_DeleteOnClose);
        g_window->setWindowTitle(QString("%1 Help").arg(kProgramName));
        auto* text = new QTextBrowser(g_window);
        text->setHtml(kTopics);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, g_window);
        // The Close button has the reject role, so its click arrives as rejected and not as
        // accepted. It is connected to close, which is what triggers the deletion set above.
        QObject::connect(buttons, &QDialogButtonBox::rejected, g_window.data(), &QDialog::close);
        auto* layout = new QVBoxLayout(g_window);
        layout->addWidget(text);
        layout->addWidget(buttons);
        g_window->resize(480, 420);
    }
    // On a dialog that is already visible show does nothing; raise and activateWindow are what
    // bring it out from behind other windows and ask for the keyboard focus.
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
}

// The caller gets a plain pointer that does not turn null when the dialog closes, so it should be
// fetched anew rather than kept.
QWidget* HelpTopicsWindow()
{
    return g_window;
}
