#include "accounts/ColumnFit.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

namespace {

void WidenTo(QTreeWidget* list, int column, int width)
{
    if (list->columnWidth(column) < width)
        list->setColumnWidth(column, width);
}

}  // namespace

void WidenColumnsToTexts(QTreeWidget* list)
{
    // The view's own measure of a column, reached through the base where it is public.
    const QAbstractItemView* view = list;
    for (int c = 0; c < list->columnCount(); ++c)
        WidenTo(list, c, std::max(list->header()->sectionSizeHint(c), view->sizeHintForColumn(c)));
}

void WidenColumnToText(QTreeWidget* list, QTreeWidgetItem* item, int column)
{
    WidenTo(list, column, list->sizeHintForIndex(list->indexFromItem(item, column)).width());
}
