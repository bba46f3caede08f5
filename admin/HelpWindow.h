#pragma once
// The help topics: a small window of its own, one at a time.

class QWidget;

// Opens the window over `parent`, or brings the open one forward.
void ShowHelpTopics(QWidget* parent);
// The open window, or null.
QWidget* HelpTopicsWindow();
