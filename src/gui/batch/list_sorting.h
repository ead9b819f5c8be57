#pragma once

#include <Qt>
#include <functional>

class QTreeWidget;

namespace marquetta {

// Where a row of the picture list keeps its file's size in bytes, for sorting
// by size rather than by the size text.
inline constexpr int kFileSizeRole = Qt::UserRole + 1;

// Sorts the picture list's rows by one column: the file name without regard
// to case, the size by bytes. Rows that compare equal keep their order.
void SortPictureList(QTreeWidget* list, int column, Qt::SortOrder order);

// Rows added to a list sorted by a header click go to their places, so the
// header's mark stays true; an unsorted list keeps the order of adding.
void KeepSorted(QTreeWidget* list);

// A click on a column's header sorts by that column, ascending first and
// reversed by the next click on the same header; the header shows the order.
// Until the first click the rows stay in the order they were added. While
// `allowed` answers false (a batch run walks the rows), clicks do nothing.
void SortOnHeaderClicks(QTreeWidget* list, std::function<bool()> allowed);

}  // namespace marquetta
