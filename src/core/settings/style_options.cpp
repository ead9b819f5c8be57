#include "core/settings/style_options.h"

#include "core/settings/ini_file.h"

namespace marquetta {

namespace {

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Help lines put the descriptions in one column unless the option is longer.
constexpr qsizetype kDescriptionColumn = 25;

}  // namespace

QString StyleOptionHelpLine(const StyleOption& option) {
    QString line =
        QStringLiteral("  ") + Latin1(option.Name) + QLatin1Char(' ') + Latin1(option.ValueName);
    line += line.size() <= kDescriptionColumn - 2
                ? QString(kDescriptionColumn - line.size(), QLatin1Char(' '))
                : QStringLiteral("  ");
    line += Latin1(option.Help);
    if (option.ValueKind == StyleOption::Value::Text) {
        line += QStringLiteral(", up to %1 characters").arg(IniContent::MaxStringLength());
    } else if (option.ValueKind == StyleOption::Value::WholeNumber) {
        const OptionRange range = RangeOf(option);
        if (range.Minimum != 0 || range.Maximum != 0)
            line += QStringLiteral(", %1 to %2").arg(range.Minimum).arg(range.Maximum);
    }
    return line + QLatin1Char('\n');
}

}  // namespace marquetta
