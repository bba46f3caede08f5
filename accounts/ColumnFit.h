#pragma once
// Report-style lists whose columns are never narrower than their texts: a column starts at
// its kept or given width and widens when a caption or a row needs more room.

class QTreeWidget;
class QTreeWidgetItem;

// Every column: its caption and every row.
void WidenColumnsToTexts(QTreeWidget* list);
// One cell that changed: cheap enough for a busy list.
void WidenColumnToText(QTreeWidget* list, QTreeWidgetItem* item, int column);
