#pragma once
// The texts of a report-style list that its columns cut: a caption or a cell narrower than
// the view itself says the text needs.
#include <QHeaderView>
#include <QTreeWidget>

#include <string>
#include <vector>

inline std::vector<std::string> CutTexts(QTreeWidget* list)
{
    std::vector<std::string> cut;
    for (int c = 0; c < list->columnCount(); ++c) {
        const int width = list->columnWidth(c);
        if (width < list->header()->sectionSizeHint(c))
            cut.push_back("caption " + list->headerItem()->text(c).toStdString());
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QTreeWidgetItem* item = list->topLevelItem(r);
            if (width < list->sizeHintForIndex(list->indexFromItem(item, c)).width())
                cut.push_back(item->text(c).toStdString());
        }
    }
    return cut;
}
