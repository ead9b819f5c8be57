#pragma once

#include <QString>
#include <QStringList>

#include "core/settings/ini_file.h"

namespace marquetta {

// The pictures the window opened last, newest first, kept in a section of
// their own so that the "Options" section stays as it was:
//
//   [RecentPictures]
//   Picture1=/home/me/newest.jpg
//   Picture2=/home/me/older.bmp
//   ...
//   Picture10=
//
// Names are absolute, cleaned paths; a file names each picture once.
inline constexpr int kRecentPictureCount = 10;

// `fileName` (absolute) first, an earlier entry of the same name dropped, and
// no more than kRecentPictureCount entries: the oldest goes.
QStringList AddRecentPicture(const QStringList& recent, const QString& fileName);
QStringList RemoveRecentPicture(const QStringList& recent, const QString& fileName);

// The entries in their order; empty and relative values are skipped, a name
// given twice counts once.
QStringList ReadRecentPictures(const IniContent& settings);
// Every key, the unused ones empty, so that a shorter list leaves no older
// entry behind. When neither the list nor what the file held (`stored`) has
// an entry nothing is written: a window that opened no picture leaves the
// file without the section.
void WriteRecentPictures(IniWrites& settings, const QStringList& recent, const QStringList& stored);

}  // namespace marquetta
