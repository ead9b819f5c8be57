/*
 * Sorts the picture list by taking every top-level row out, stable-sorting the row pointers and
 * adding them back. The current row and the selection, which removing the rows loses, are recorded
 * first and restored afterwards. Header clicks drive the sort through a shared record of the last
 * column and order instead of the view's own sorting. KeepSorted replays the header's indicator
 * after rows are added.
 */
#include "gui/batch/list_sorting.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <utility>

namespace marquetta {

namespace {

bool Less(const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column) {
    if (column == 1)
        return a->data(1, kFileSizeRole).toLongLong() < b->data(1, kFileSizeRole).toLongLong();
    return a->text(column).compare(b->text(column), Qt::CaseInsensitive) < 0;
}

}  // namespace

void SortPictureList(QTreeWidget* list, int column, Qt::SortOrder order) {
    QList<QTreeWidgetItem*> rows;
    rows.reserve(list->topLevelItemCount());
    // The selection is the user's; it goes with its rows.
    QList<QTreeWidgetItem*> selected = list->selectedItems();
    QTreeWidgetItem* current = list->currentItem();
    while (list->topLevelItemCount() > 0) rows << list->takeTopLevelItem(0);
    std::stable_sort(rows.begin(), rows.end(), [column, order](const auto* a, const auto* b) {
        // Descending swaps the arguments instead of negating the result. This keeps the comparison
        // strict, so rows that compare equal still keep their order.
        return order == Qt::AscendingOrder ? Less(a, b, column) : Less(b, a, column);
    });
    list->addTopLevelItems(rows);
    if (current) list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* row : selected) row->setSelected(true);
    list->header()->setSortIndicator(column, order);
}

void KeepSorted(QTreeWidget* list) {
    const QHeaderView* header = list->header();
    const int column = header->sortIndicatorSection();
    // A section of -1 means no header click has sorted the list yet, and the list then keeps its
    // adding order.
    if (column < 0 || column >= list->columnCount()) return;
    SortPictureList(list, column, header->sortIndicatorOrder());
}

void SortOnHeaderClicks(QTreeWidget* list, std::function<bool()> allowed) {
    QHeaderView* header = list->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // The header keeps the last column and order; the view itself never sorts.
    auto sorted = std::make_shared<std::pair<int, Qt::SortOrder>>(-1, Qt::AscendingOrder);
    QObject::connect(header, &QHeaderView::sectionClicked, list,
                     [list, sorted, allowed = std::move(allowed)](int column) {
                         // A refused click puts back the last indicator, because the header may
                         // already have moved its mark.
                         if (!allowed()) {
                             list->header()->setSortIndicator(sorted->first, sorted->second);
                             return;
                         }
                         // For example, two clicks on column 0 give ascending and then descending.
                         // A following click on column 1 starts that column at ascending again.
                         const Qt::SortOrder order =
                             sorted->first == column && sorted->second == Qt::AscendingOrder
                                 ? Qt::DescendingOrder
                                 : Qt::AscendingOrder;
                         *sorted = {column, order};
                         SortPictureList(list, column, order);
                     });
}

}  // namespace marquetta
