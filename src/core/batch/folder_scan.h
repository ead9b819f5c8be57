#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include "core/image/input_formats.h"

namespace marquetta {

// Appends to `files` the full names of the pictures that lie directly in
// `folder` (subfolders are not entered), sorted by name without regard to
// case (names that differ only in case in code-unit order): regular files,
// hidden ones included, whose whole name matches "*.jpg", "*.jpeg" or "*.bmp"
// without regard to case (with PictureInputs::AllFormats, also the other
// names of the input table). Folders, pipes and devices are never added (and
// never opened), whatever their names. Each name is `folder` with one "/" and
// the entry's name. A folder that cannot be listed adds nothing; a listing
// that fails part way keeps what was found.
void ScanFolder(const QString& folder, QStringList& files, PictureInputs inputs);

// The size of the file in bytes, the true 64-bit size; -1 when there is no
// such file. A folder counts as 0 bytes.
qint64 QueryFileSize(const QString& fileName);

// The size text of the picture list: below 1000 "<n> bytes"; below 100000
// "<n/1024> Kb"; below 10^9 "<n/1024^2> Mb" with two decimals; below 10^12
// "... Gb" and below 10^15 "... Tb", both with two decimals; "0" from 10^15 on.
// Numbers use the locale's separators with digit grouping and at most 12
// significant digits; halves round away from zero.
QString FormatFileSize(double bytes, const QLocale& locale = QLocale());

}  // namespace marquetta
