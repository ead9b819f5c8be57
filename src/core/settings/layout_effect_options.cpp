/*
 * Builds the --help text of the layout effect options and applies command-line overrides, both by
 * handing a visitor to VisitFields, which passes each field's value, its StyleField row and a
 * third argument in the rows' order. HelpWriter chooses an overload by the value's type and
 * appends one HelpEntry per option, holding a PointX row until its PointY row arrives so the two
 * make one entry. Apply copies a given override over its field, and StoredTextLength measures a
 * text as it is stored.
 */
#include "core/settings/layout_effect_options.h"

#include <QStringList>

#include "core/settings/ini_file.h"
#include "core/settings/layout_effects_settings.h"
#include "core/settings/style_options.h"

namespace marquetta {

namespace {

// Gives a range suffix: 0 and 100 make ", 0 to 100".
QString Range(auto minimum, auto maximum) {
    return QStringLiteral(", %1 to %2").arg(minimum).arg(maximum);
}

// Each option's help entry, from the rows of its fields.
class HelpWriter {
  public:
    // A Choice head shows both words with the default named by Start's word; a Switch head adds
    // the negated name, so a Name "--shadow" gives ", --no-shadow", and only an on default is
    // mentioned.
    void operator()(bool, const StyleField<bool>& field, const auto&) {
        const FieldOption& option = field.Option;
        QString head = QStringLiteral("  ") + field.OptionName();
        QString text = Latin1(option.Help);
        switch (option.Form) {
            case OptionForm::Choice:
                head += QLatin1Char(' ') + Latin1(option.OnWord) + QLatin1Char('|') +
                        Latin1(option.OffWord);
                text += QStringLiteral(" (default: %1)")
                            .arg(Latin1(field.Start ? option.OnWord : option.OffWord));
                break;
            case OptionForm::Switch:
                head += QStringLiteral(", --no-") + Latin1(option.Name.substr(2));
                if (field.Start) text += QStringLiteral(" (default: on)");
                break;
            case OptionForm::Flag:
            case OptionForm::Value:
            case OptionForm::PointX:
            case OptionForm::PointY:
                break;
        }
        Add(head, text);
    }
    void operator()(int, const StyleField<int>& field, const auto&) {
        const FieldOption& option = field.Option;
        switch (option.Form) {
            // The X row keeps its head, text and start, and the Y row finishes the entry with
            // "(default: x,y)", so a PointY row relies on a PointX row visited just before it.
            case OptionForm::PointX:
                // The entry waits for the Y field's start value.
                pointHead_ = Head(field);
                pointText_ =
                    Latin1(option.Help) +
                    QStringLiteral(", X and Y from %1 to %2").arg(field.Minimum).arg(field.Maximum);
                pointStart_ = QString::number(field.Start);
                return;
            case OptionForm::PointY:
                Add(pointHead_,
                    pointText_ +
                        QStringLiteral(" (default: %1,%2)").arg(pointStart_).arg(field.Start));
                return;
            case OptionForm::Value:
            case OptionForm::Choice:
            case OptionForm::Switch:
            case OptionForm::Flag:
                break;
        }
        // The plain number entry: Minimum 0, Maximum 50 and Start 10 give "help, 0 to 50 (default:
        // 10)".
        Add(Head(field), Latin1(option.Help) + Range(field.Minimum, field.Maximum) +
                             QStringLiteral(" (default: %1)").arg(field.Start));
    }
    // A switched number has no default of its own: it is off until given.
    void operator()(double, const StyleField<double>& field, const auto&) {
        QString text = Latin1(field.Option.Help) + Range(field.Minimum, field.Maximum) +
                       QStringLiteral(", fractions allowed");
        // Without a switch key the field is a plain number and shows its start.
        if (field.SwitchKey.empty()) text += QStringLiteral(" (default: %1)").arg(field.Start);
        Add(Head(field), text);
    }
    void operator()(ARGB, const StyleField<ARGB>& field, const auto&) {
        // Eight upper-case hex digits, zero-padded: Start 0xFF gives "#000000FF".
        Add(Head(field),
            Latin1(field.Option.Help) + QStringLiteral(" (default: #%1)")
                                            .arg(QString::number(field.Start, 16)
                                                     .toUpper()
                                                     .rightJustified(8, QLatin1Char('0'))));
    }
    void operator()(const QString&, const StyleField<QString>& field, const auto&) {
        // The length shown is the settings file's limit for a stored text, not a range of the
        // field.
        Add(Head(field),
            Latin1(field.Option.Help) +
                QStringLiteral(", up to %1 characters").arg(IniContent::MaxStringLength()));
    }

    template <class E>
    requires std::is_enum_v<E>
    void operator()(E, const StyleField<E>& field, const auto&) {
        // Every word the field knows, joined by "|", with the start value's word named as the
        // default.
        QStringList words;
        for (const std::string_view word : field.Words) words << Latin1(word);
        Add(QStringLiteral("  ") + field.OptionName() + QLatin1Char(' ') +
                words.join(QLatin1Char('|')),
            Latin1(field.Option.Help) +
                QStringLiteral(" (default: %1)").arg(WordOf(field, field.Start)));
    }

    const QString& Text() const { return help_; }

  private:
    static QString Latin1(std::string_view text) { return StyleField<bool>::Latin1(text); }
    template <class T>
    static QString Head(const StyleField<T>& field) {
        return QStringLiteral("  ") + field.OptionName() + QLatin1Char(' ') +
               Latin1(field.Option.ValueName);
    }
    void Add(const QString& head, const QString& text) { help_ += HelpEntry(head, text); }

    QString help_;
    QString pointHead_;
    QString pointText_;
    QString pointStart_;
};

// An override replaces the value only when given; an empty optional leaves the value as it was.
template <class T>
void Apply(T& value, const StyleField<T>&, const std::optional<T>& given) {
    if (given) value = *given;
}
// A point override is split between two rows: the X row takes x(), any other row y().
void Apply(int& value, const StyleField<int>& field, const std::optional<QPoint>& given) {
    if (given) value = field.Option.Form == OptionForm::PointX ? given->x() : given->y();
}
// A flag only ever turns its field on.
void Apply(bool& value, const StyleField<bool>&, bool given) {
    if (given) value = true;
}

}  // namespace

QString LayoutEffectOptionsHelp() {
    // No HelpWriter overload reads the value, so a default LayoutEffects only drives the visit
    // over the rows.
    const LayoutEffects any;
    HelpWriter help;
    VisitFields(any, [&](const auto& value, const auto& field, const auto& given) {
        help(value, field, given);
    });
    return help.Text();
}

void ApplyOverrides(LayoutEffects& effects, const LayoutEffectOverrides& given) {
    // Here the third argument is a pointer to a member of LayoutEffectOverrides, so given.*member
    // is this field's override.
    VisitFields(effects, [&](auto& value, const auto& field, auto member) {
        Apply(value, field, given.*member);
    });
}

qsizetype StoredTextLength(const QString& text) {
    // The length after escaping: each backslash and line break costs two characters, "\r\n"
    // counting as one break, so "a\nb" gives 4.
    return EscapeLineBreaks(text).size();
}

}  // namespace marquetta
