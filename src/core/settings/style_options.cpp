/*
 * Builds the --help lines of the style options. Each line joins the option's name and value name
 * with its help text and adds the text's length limit or the number's range. HelpEntry lays that
 * text out in a column and wraps it.
 */
#include "core/settings/style_options.h"

#include <QStringList>

#include "core/settings/ini_file.h"

namespace marquetta {

namespace {

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Help lines put the descriptions in one column unless the option is longer,
// and wrap them before the last column.
constexpr qsizetype kDescriptionColumn = 25;
constexpr qsizetype kLastColumn = 79;

}  // namespace

QString StyleOptionHelpLine(const StyleOption& option) {
    const QString head =
        QStringLiteral("  ") + Latin1(option.Name) + QLatin1Char(' ') + Latin1(option.ValueName);
    QString text = Latin1(option.Help);
    if (option.ValueKind == StyleOption::Value::Text) {
        text += QStringLiteral(", up to %1 characters").arg(IniContent::MaxStringLength());
    } else if (option.ValueKind == StyleOption::Value::WholeNumber) {
        const OptionRange range = RangeOf(option);
        // Both bounds 0 mean no limit, so no range is printed.
        if (range.Minimum != 0 || range.Maximum != 0)
            text += QStringLiteral(", %1 to %2").arg(range.Minimum).arg(range.Maximum);
    }
    return HelpEntry(head, text);
}

QString HelpEntry(const QString& head, const QString& text) {
    QString entry = head;
    // A head of up to 23 characters is padded out to column 25, so that at least two spaces
    // remain; a longer head gets just two spaces. For example, "  --size PIXELS" is 15 characters
    // and gets 10 spaces.
    entry += entry.size() <= kDescriptionColumn - 2
                 ? QString(kDescriptionColumn - entry.size(), QLatin1Char(' '))
                 : QStringLiteral("  ");
    qsizetype column = entry.size();
    bool first = true;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word that would pass column 79 starts a new line indented to the description column.
        // The first word never wraps, so a very long first word stays on the head's line.
        if (!first && column + 1 + word.size() > kLastColumn) {
            entry += QLatin1Char('\n') + QString(kDescriptionColumn, QLatin1Char(' '));
            column = kDescriptionColumn;
        } else if (!first) {
            entry += QLatin1Char(' ');
            ++column;
        }
        entry += word;
        column += word.size();
        first = false;
    }
    return entry + QLatin1Char('\n');
}

}  // namespace marquetta
