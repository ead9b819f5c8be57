/*
 * Loads QTranslator objects into the application and keeps each installed one in a static list, so
 * that RemoveTranslations can take them all back. The program's own translation comes from the
 * first folder that loads it; Qt's translation is tried separately and does not change the result.
 */
#include "gui/app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <vector>

namespace marquetta {

namespace {

// Owned here, so that they live as long as they are installed.
std::vector<std::unique_ptr<QTranslator>>& Installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

bool Install(const QLocale& locale, const QString& name, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    // A translator that does not load or does not install is destroyed here and never recorded.
    if (!translator->load(locale, name, QStringLiteral("_"), folder)) return false;
    if (!QCoreApplication::installTranslator(translator.get())) return false;
    Installed().push_back(std::move(translator));
    return true;
}

}  // namespace

QStringList TranslationFolders() {
    const QDir programs(QCoreApplication::applicationDirPath());
    return {programs.filePath(QStringLiteral("translations")),
            QDir::cleanPath(programs.filePath(QStringLiteral("../share/marquetta/translations")))};
}

bool InstallTranslations(const QLocale& locale, const QStringList& folders) {
    // The texts are written in English: nothing to load for it, nor for C.
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) return false;
    bool found = false;
    for (const QString& folder : folders) {
        if (Install(locale, QStringLiteral("marquetta"), folder)) {
            found = true;
            break;
        }
    }
    // Qt's own texts are tried even when the program's translation was not found.
    Install(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return found;
}

void RemoveTranslations() {
    for (const auto& translator : Installed()) QCoreApplication::removeTranslator(translator.get());
    // Clearing only after removal destroys the translators once Qt no longer holds them.
    Installed().clear();
}

}  // namespace marquetta
