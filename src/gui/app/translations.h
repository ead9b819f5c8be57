#pragma once

#include <QLocale>
#include <QStringList>

namespace marquetta {

// The folders a running program looks in for its translations: beside the
// program (a build or a portable copy), then the installed tree's
// share/marquetta/translations.
QStringList TranslationFolders();

// Installs the program's translation for `locale` (from the first of
// `folders` that has one) and Qt's own translation of its dialogs and
// buttons when the system has it. An English or C locale, or a language
// without a translation, keeps the English texts. Returns true when the
// program's translation was found.
bool InstallTranslations(const QLocale& locale, const QStringList& folders = TranslationFolders());

// Takes back every translation InstallTranslations installed.
void RemoveTranslations();

}  // namespace marquetta
