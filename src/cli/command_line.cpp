/*
 * Turns the program's arguments into a CommandLine: help or version, the pdf subcommand, or a
 * batch with its paths, style overrides and run options. Each valued option is a map entry from
 * its name to a setter that checks and stores the value, and each flag is a map entry to a bool.
 * The layout effects add their own entries from their field rows through EffectOptions. One pass
 * over the arguments looks each name up in the flags, the effect switches and the valued options
 * in turn. Checks after the pass refuse options that cannot go together. HelpText assembles the
 * usage text, taking several lines from the same option rows and tables.
 */
#include "cli/command_line.h"

#include <sys/stat.h>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <map>
#include <vector>

#include "core/batch/batch_output_names.h"
#include "core/batch/output_quality.h"
#include "core/image/metadata_rights.h"
#include "core/native_path.h"
#include "core/settings/ini_file.h"
#include "core/settings/layout_effect_options.h"
#include "core/settings/style_options.h"

namespace marquetta {

namespace {

// Serves both --shard and --shard-from-env, so a value ParseShard refuses becomes a usage error
// naming the option that was used.
Shard ShardOption(const QString& option, const QString& value) {
    const std::optional<Shard> shard = ParseShard(value);
    if (!shard) {
        throw UsageError(
            QStringLiteral("%1 needs K/N with 0 <= K < N, not \"%2\"").arg(option, value));
    }
    return *shard;
}

// Adds double quotes without escaping any quote inside, so an empty or spaced value stays visible
// in a message: an empty value shows as "".
QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Parses base 10 after trimming spaces. " 12 " gives 12, while "12px", "0x10", an empty value or
// one beyond int's range leave ok false. Both bounds are inclusive: with 1 and 1024, "0" fails and
// "1024" passes.
int WholeNumber(const QString& option, const QString& value, int minimum, int maximum) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok, 10);
    if (!ok || number < minimum || number > maximum) {
        throw UsageError(QStringLiteral("%1 needs a whole number from %2 to %3, not %4")
                             .arg(option)
                             .arg(minimum)
                             .arg(maximum)
                             .arg(Quoted(value)));
    }
    return number;
}

// The command-line names of the formats the output quality applies to.
QStringList QualityFormatNames() {
    // The names follow the order of the OutputFormats table, so the help text and messages list
    // them the same way.
    QStringList names;
    for (const OutputFormat& format : OutputFormats())
        if (format.TakesQuality) names << QLatin1String(format.OptionName);
    return names;
}

// The row's name is a string_view that need not end in a NUL, so it is converted with its explicit
// size.
QString OptionName(StyleOptionId id) {
    const std::string_view name = StyleOptionOf(id).Name;
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The option's range, so that it accepts exactly what the window's control does.
int OptionValue(StyleOptionId id, const QString& value) {
    // Errors name the option by the row's own name, which is also the key the setter was
    // registered under.
    const OptionRange range = RangeOf(StyleOptionOf(id));
    return WholeNumber(OptionName(id), value, range.Minimum, range.Maximum);
}

// The settings file keeps no longer text, so the window could never show or
// store it.
QString StoredText(StyleOptionId id, const QString& value) {
    // The limit is compared with QString's length in UTF-16 code units, so characters outside the
    // basic plane use two each.
    const qsizetype limit = IniContent::MaxStringLength();
    if (value.size() > limit) {
        throw UsageError(QStringLiteral("%1 needs a text of at most %2 characters, not %3")
                             .arg(OptionName(id))
                             .arg(limit)
                             .arg(value.size()));
    }
    return value;
}

// Two names of one existing file, hard links included; a name that does not
// exist is no file at all.
bool SameExistingFile(const QString& a, const QString& b) {
    // Comparing device and inode lets two spellings of one path, or two hard links, count as the
    // same file. A failing stat on either name makes the answer false.
    struct stat first {};
    struct stat second {};
    return ::stat(EncodeNativePath(a).constData(), &first) == 0 &&
           ::stat(EncodeNativePath(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

ARGB Colour(const QString& option, const QString& value) {
    // Static, so the pattern is compiled once. It is anchored at both ends and admits exactly 6 or
    // 8 hex digits after '#'.
    static const QRegularExpression pattern(QStringLiteral("^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    if (!pattern.match(value).hasMatch()) {
        throw UsageError(QStringLiteral("%1 needs a colour written #AARRGGBB (or #RRGGBB, opaque), "
                                        "not %2")
                             .arg(option, Quoted(value)));
    }
    // At most 8 hex digits fit in 32 bits, so this toUInt cannot fail once the pattern matched.
    const auto argb = static_cast<ARGB>(value.mid(1).toUInt(nullptr, 16));
    // A length of 7 is '#' plus six digits, and the alpha byte is forced to FF. "#336699" gives
    // 0x336699 | 0xFF000000 = 0xFF336699, while "#80336699" keeps its alpha 0x80.
    return value.size() == 7 ? (argb | 0xFF000000u) : argb;
}

// Compares the value with each name ignoring case and returns the first hit, so a duplicate name
// resolves to the earlier entry. On no match the message lists every name in table order.
template <typename Value>
Value Choice(const QString& option, const QString& value,
             const std::vector<std::pair<QString, Value>>& choices) {
    QStringList names;
    for (const auto& [name, result] : choices) {
        if (value.compare(name, Qt::CaseInsensitive) == 0) return result;
        names << name;
    }
    throw UsageError(QStringLiteral("%1 needs one of %2, not %3")
                         .arg(option, names.join(QStringLiteral(", ")), Quoted(value)));
}

// Horz and Vert run from 0 to 2, starting at the left and at the top. "bottom-right" gives
// Placement{2, 2}, and "centre" and "center" both give the middle cell {1, 1}.
Placement Place(const QString& option, const QString& value) {
    const auto at = [](int horz, int vert) { return Placement{horz, vert}; };
    return Choice<Placement>(option, value,
                             {{"top-left", at(0, 0)},
                              {"top", at(1, 0)},
                              {"top-right", at(2, 0)},
                              {"left", at(0, 1)},
                              {"center", at(1, 1)},
                              {"centre", at(1, 1)},
                              {"right", at(2, 1)},
                              {"bottom-left", at(0, 2)},
                              {"bottom", at(1, 2)},
                              {"bottom-right", at(2, 2)}});
}

QPoint Offset(const QString& option, const QString& value) {
    // Exactly one comma is required. "10, -5" gives (10, -5); "10", "1,2,3" and "10;5" fail
    // because the part count is not 2 and both ok flags stay false.
    const QStringList parts = value.split(QLatin1Char(','));
    bool okX = false;
    bool okY = false;
    const int x = parts.size() == 2 ? parts[0].trimmed().toInt(&okX, 10) : 0;
    const int y = parts.size() == 2 ? parts[1].trimmed().toInt(&okY, 10) : 0;
    if (!okX || !okY) {
        throw UsageError(
            QStringLiteral("%1 needs two whole numbers X,Y, not %2").arg(option, Quoted(value)));
    }
    return {x, y};
}

// A number with fractions, such as a share of the picture's width.
double Fraction(const QString& option, const QString& value, double minimum, double maximum) {
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    // Written as a negated range test so that a NaN, for which every comparison is false, is
    // refused as well.
    if (!ok || !(number >= minimum && number <= maximum)) {
        throw UsageError(QStringLiteral("%1 needs a number from %2 to %3, not %4")
                             .arg(option)
                             .arg(minimum)
                             .arg(maximum)
                             .arg(Quoted(value)));
    }
    return number;
}

// The settings file keeps no longer text (with its line breaks written out),
// so the window could never show or store it.
QString StoredLines(const QString& option, const QString& value) {
    // Unlike StoredText, the limit is checked against the written-out length, yet the value kept
    // is the text exactly as given.
    const qsizetype limit = IniContent::MaxStringLength();
    const qsizetype length = StoredTextLength(value);
    if (length > limit) {
        throw UsageError(QStringLiteral("%1 needs a text of at most %2 characters, not %3")
                             .arg(option)
                             .arg(limit)
                             .arg(length));
    }
    return value;
}

using Setter = std::function<void(const QString& option, const QString& value)>;
using Switches = std::map<QString, std::pair<std::optional<bool>*, bool>>;

// The options of the layout effects, each made from its field's row: a value
// is checked against the row's range, a switch gets its "--no-" form.
class EffectOptions {
  public:
    // Holds references only. The overrides and the three maps must outlive the visit, and `given`
    // must outlive every setter made here, since the setters keep pointers into it.
    EffectOptions(LayoutEffectOverrides& given, std::map<QString, Setter>& valued,
                  Switches& switches, std::map<QString, bool*>& flags)
        : given_(given), valued_(valued), switches_(switches), flags_(flags) {}

    // The first, unnamed parameter is unused and only steers which overload the member's type
    // selects.
    void operator()(const bool&, const StyleField<bool>& field,
                    std::optional<bool> LayoutEffectOverrides::*member) const {
        std::optional<bool>* target = &(given_.*member);
        const FieldOption& option = field.Option;
        // A switch is set by --name and --no-name, or else by a choice of two
        // words (the rows are checked to be one of both).
        if (option.Form == OptionForm::Switch) {
            // --name stores true, and "--no-" plus the name without its first two characters
            // stores false, so "--x" also gives "--no-x".
            switches_[field.OptionName()] = {target, true};
            switches_[QStringLiteral("--no-") + Latin1(option.Name.substr(2))] = {target, false};
            return;
        }
        // Any other form takes one of the row's two words, the on word storing true. The words are
        // copied into the lambda as QStrings, so it no longer depends on the row.
        valued_[field.OptionName()] = [target, on = Latin1(option.OnWord),
                                       off = Latin1(option.OffWord)](auto& o, auto& v) {
            *target = Choice<bool>(o, v, {{on, true}, {off, false}});
        };
    }
    // A plain bool member becomes a flag: its presence sets true, and no option turns it back off.
    void operator()(const bool&, const StyleField<bool>& field,
                    bool LayoutEffectOverrides::*member) const {
        flags_[field.OptionName()] = &(given_.*member);
    }
    void operator()(const int&, const StyleField<int>& field,
                    std::optional<int> LayoutEffectOverrides::*member) const {
        // The row is captured by copy, so the setter keeps its bounds after the visit ends.
        valued_[field.OptionName()] = [target = &(given_.*member), field](auto& o, auto& v) {
            *target = WholeNumber(o, v, field.Minimum, field.Maximum);
        };
    }
    // X,Y: the rows of X and Y share one range (checked with the rows).
    void operator()(const int&, const StyleField<int>& field,
                    std::optional<QPoint> LayoutEffectOverrides::*member) const {
        // Rows reaching this overload other than the X one add nothing, so the point gets a single
        // option, named by the X row.
        if (field.Option.Form != OptionForm::PointX) return;
        valued_[field.OptionName()] = [target = &(given_.*member), field](auto& o, auto& v) {
            const QPoint point = Offset(o, v);
            const auto fits = [&](int n) { return n >= field.Minimum && n <= field.Maximum; };
            // Both X and Y must lie in the X row's inclusive range. With -100 to 100, "50,-20"
            // passes and "150,0" fails.
            if (!fits(point.x()) || !fits(point.y())) {
                throw UsageError(QStringLiteral("%1 needs X and Y from %2 to %3, not %4")
                                     .arg(o)
                                     .arg(field.Minimum)
                                     .arg(field.Maximum)
                                     .arg(Quoted(v)));
            }
            *target = point;
        };
    }
    void operator()(const double&, const StyleField<double>& field,
                    std::optional<double> LayoutEffectOverrides::*member) const {
        valued_[field.OptionName()] = [target = &(given_.*member), field](auto& o, auto& v) {
            *target = Fraction(o, v, field.Minimum, field.Maximum);
        };
    }
    // Takes the same #AARRGGBB or #RRGGBB forms as the style's colour options.
    void operator()(const ARGB&, const StyleField<ARGB>& field,
                    std::optional<ARGB> LayoutEffectOverrides::*member) const {
        valued_[field.OptionName()] = [target = &(given_.*member)](auto& o, auto& v) {
            *target = Colour(o, v);
        };
    }
    void operator()(const QString&, const StyleField<QString>& field,
                    std::optional<QString> LayoutEffectOverrides::*member) const {
        valued_[field.OptionName()] = [target = &(given_.*member)](auto& o, auto& v) {
            *target = StoredLines(o, v);
        };
    }

    // An enumeration takes one of its words.
    template <class E>
    requires std::is_enum_v<E>
    void operator()(const E&, const StyleField<E>& field,
                    std::optional<E> LayoutEffectOverrides::*member) const {
        // A word's position in the row becomes the enum's value, so the words follow the
        // enumerators from 0: the third word gives static_cast<E>(2).
        valued_[field.OptionName()] = [target = &(given_.*member), field](auto& o, auto& v) {
            std::vector<std::pair<QString, E>> choices;
            for (std::size_t i = 0; i < field.Words.size(); ++i)
                choices.emplace_back(Latin1(field.Words[i]), static_cast<E>(i));
            *target = Choice<E>(o, v, choices);
        };
    }

  private:
    // One shared conversion, so option names and words are read the same way in every overload.
    static QString Latin1(std::string_view text) { return StyleField<bool>::Latin1(text); }

    LayoutEffectOverrides& given_;
    std::map<QString, Setter>& valued_;
    Switches& switches_;
    std::map<QString, bool*>& flags_;
};

std::uint64_t Seed(const QString& option, const QString& value) {
    bool ok = false;
    // Accepts the full unsigned 64-bit range after trimming; a fraction, other text or a value
    // beyond 64 bits leaves ok false.
    const qulonglong seed = value.trimmed().toULongLong(&ok, 10);
    if (!ok) {
        throw UsageError(QStringLiteral("%1 needs a whole number of 0 or more, not %2")
                             .arg(option, Quoted(value)));
    }
    return seed;
}

// The same bounds apply to --long-edge and to each side of --resize.
int ResizeLength(const QString& option, const QString& value) {
    return WholeNumber(option, value, kMinResizeLength, kMaxResizeLength);
}

// WxH, each a whole number of pixels.
ResizeChoice FitWithin(const QString& option, const QString& value) {
    // Spaces may surround each number and the x, which may be either case, so " 800 X 600 " is 800
    // by 600.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)\\s*[xX]\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(value);
    // \d+ can hold more digits than an int takes; toInt then fails, and the value is refused like
    // one out of range.
    const auto fits = [](const QString& digits) {
        bool ok = false;
        const int length = digits.toInt(&ok, 10);
        return ok && length >= kMinResizeLength && length <= kMaxResizeLength;
    };
    if (!match.hasMatch() || !fits(match.captured(1)) || !fits(match.captured(2))) {
        throw UsageError(QStringLiteral("%1 needs WIDTHxHEIGHT, each a whole number of pixels from "
                                        "%2 to %3, not %4")
                             .arg(option)
                             .arg(kMinResizeLength)
                             .arg(kMaxResizeLength)
                             .arg(Quoted(value)));
    }
    ResizeChoice choice;
    choice.Mode = ResizeMode::FitWithin;
    // Both captures passed the check above, so these conversions succeed.
    choice.Width = match.captured(1).toInt();
    choice.Height = match.captured(2).toInt();
    return choice;
}

// A rights text as given, refused when it could break the metadata.
QString RightsText(const QString& option, const QString& value) {
    // RightsTextProblem gives the reason, and an empty reason means the text can be used. The
    // message puts the option before that reason.
    const QString problem = RightsTextProblem(value);
    if (!problem.isEmpty()) throw UsageError(QStringLiteral("%1: %2").arg(option, problem));
    return value;
}

// Argument 0 is the word pdf itself, so the scan starts at 1. After "--", even a name starting
// with '-' is a file, and a lone "-" is always a name.
CommandLine ParsePdf(const QStringList& arguments) {
    CommandLine line;
    line.What = CommandLine::Action::Pdf;
    QStringList names;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            throw UsageError(QStringLiteral("unknown option %1 for pdf").arg(Quoted(argument)));
        } else {
            names << argument;
        }
    }
    // The first name is the output, so at least one JPEG must follow: "pdf out.pdf" alone fails.
    if (names.size() < 2) {
        throw UsageError(QStringLiteral("pdf needs the output file and at least one JPEG file"));
    }
    line.Pdf.Output = names.takeFirst();
    line.Pdf.Jpegs = names;
    // The finished PDF would replace the picture it was to embed.
    for (const QString& jpeg : line.Pdf.Jpegs) {
        // Catches the output named by another spelling or a hard link of a picture. An output that
        // does not exist yet never matches.
        if (SameExistingFile(jpeg, line.Pdf.Output)) {
            throw UsageError(
                QStringLiteral("the output %1 is also one of the pictures").arg(Quoted(jpeg)));
        }
    }
    return line;
}

}  // namespace

// Help and version win over everything else, including options that would fail, but only up to
// "--": a "-h" after it is a path.
CommandLine ParseCommandLine(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--")) break;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            return {CommandLine::Action::Help, {}, {}};
        }
        if (argument == QLatin1String("--version")) return {CommandLine::Action::Version, {}, {}};
    }
    // Only the very first argument selects pdf, so a picture named pdf anywhere else stays a path.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("pdf")) {
        return ParsePdf(arguments);
    }

    CommandLine line;
    BatchCommand& batch = line.Batch;
    StyleOverrides& style = batch.Overrides;
    // Each setter gets the option's name for messages and its value. The lambdas capture `line` by
    // reference, which lives through the whole loop.
    std::map<QString, Setter> valued{
        {QStringLiteral("--settings"), [&](auto&, auto& v) { batch.SettingsFile = v; }},
        {OptionName(StyleOptionId::Text),
         [&](auto&, auto& v) { style.Text = StoredText(StyleOptionId::Text, v); }},
        {QStringLiteral("--font"), [&](auto&, auto& v) { style.Font = v; }},
        {OptionName(StyleOptionId::Size),
         [&](auto&, auto& v) { style.Size = OptionValue(StyleOptionId::Size, v); }},
        {OptionName(StyleOptionId::Border),
         [&](auto&, auto& v) { style.Border = OptionValue(StyleOptionId::Border, v); }},
        {OptionName(StyleOptionId::BorderColor),
         [&](auto& o, auto& v) { style.BorderColor = Colour(o, v); }},
        {OptionName(StyleOptionId::FillColor),
         [&](auto& o, auto& v) { style.FillColor = Colour(o, v); }},
        {OptionName(StyleOptionId::Angle),
         [&](auto&, auto& v) { style.Angle = OptionValue(StyleOptionId::Angle, v); }},
        {QStringLiteral("--place"), [&](auto& o, auto& v) { style.Place = Place(o, v); }},
        {OptionName(StyleOptionId::Offset), [&](auto& o, auto& v) { style.Offset = Offset(o, v); }},
        {QStringLiteral("--texture"), [&](auto&, auto& v) { style.Texture = v; }},
        {QStringLiteral("--quality"),
         [&](auto& o, auto& v) {
             // The stored int is the chosen compositing-quality constant itself.
             style.Quality = Choice<int>(o, v,
                                         {{"low", CompositingQualityHighSpeed},
                                          {"medium", CompositingQualityAssumeLinear},
                                          {"high", CompositingQualityHighQuality}});
         }},
        {QStringLiteral("--smoothing"),
         [&](auto& o, auto& v) {
             style.Smoothing = Choice<int>(o, v,
                                           {{"none", SmoothingModeNone},
                                            {"antialias", SmoothingModeAntiAlias},
                                            {"high", SmoothingModeHighQuality}});
         }},
        {QStringLiteral("--format"),
         [&](auto& o, auto& v) {
             // Matched by the format's command-line name; FormatIndex takes the format's enum
             // value, which TakesOutputQuality reads after the loop.
             const OutputFormat* format = FindOutputFormatByOption(v);
             if (format == nullptr) {
                 throw UsageError(
                     QStringLiteral("%1 needs one of %2, not %3")
                         .arg(o, OutputFormatOptionNames().join(QStringLiteral(", ")), Quoted(v)));
             }
             batch.FormatIndex = static_cast<int>(format->Format);
         }},
        {QStringLiteral("--jpeg"),
         [&](auto& o, auto& v) {
             // JpegResultsByName leaves the optional empty for an unknown word, which is refused
             // right after.
             batch.Jpeg = JpegResultsByName(v);
             if (!batch.Jpeg) {
                 throw UsageError(
                     QStringLiteral("%1 needs one of %2, not %3")
                         .arg(o, JpegResultsNames().join(QStringLiteral(", ")), Quoted(v)));
             }
         }},
        {QStringLiteral("--resize"),
         [&](auto& o, auto& v) {
             // A second size from either --resize or --long-edge is refused in any order; the
             // clash with --no-resize is checked after the loop.
             if (batch.Resize)
                 throw UsageError(QStringLiteral("%1: only one size is taken").arg(o));
             batch.Resize = FitWithin(o, v);
         }},
        {QStringLiteral("--long-edge"),
         [&](auto& o, auto& v) {
             if (batch.Resize)
                 throw UsageError(QStringLiteral("%1: only one size is taken").arg(o));
             batch.Resize = ResizeChoice{ResizeMode::LongEdge};
             // The mode is set first, and then the length is checked and stored.
             batch.Resize->LongEdge = ResizeLength(o, v);
         }},
        {QStringLiteral("--output-quality"),
         [&](auto& o, auto& v) {
             batch.OutputQuality = WholeNumber(o, v, kMinOutputQuality, kMaxOutputQuality);
         }},
        {QStringLiteral("--files-from"), [&](auto&, auto& v) { batch.FilesFrom = v; }},
        {QStringLiteral("--shard"),
         [&](auto& o, auto& v) {
             // ShardText keeps the value as given, trimmed, next to the parsed shard.
             batch.ShardSpec = ShardOption(o, v);
             batch.ShardText = v.trimmed();
         }},
        {QStringLiteral("--shard-from-env"),
         [&](auto& o, auto& v) {
             // The variable's name is what precedes the first slash. slash <= 0 catches both a
             // missing slash (-1) and an empty name (0).
             const qsizetype slash = v.indexOf(QLatin1Char('/'));
             const QString variable = v.left(slash);
             if (slash <= 0) {
                 throw UsageError(QStringLiteral("%1 needs VARIABLE/N, not %2").arg(o, Quoted(v)));
             }
             // An unset variable and an empty one both read as empty and are both refused.
             const QString index = qEnvironmentVariable(variable.toLocal8Bit().constData());
             if (index.isEmpty()) {
                 throw UsageError(
                     QStringLiteral("%1: the environment variable %2 is not set").arg(o, variable));
             }
             // With V=3 set, "V/8" becomes ShardText "3/8", which then parses as shard 3 of 8 and
             // is checked like --shard.
             batch.ShardText = index.trimmed() + v.mid(slash);
             batch.ShardSpec = ShardOption(o, batch.ShardText);
         }},
        {QStringLiteral("--report"), [&](auto&, auto& v) { batch.ReportFile = v; }},
        {QStringLiteral("--output-dir"),
         [&](auto& o, auto& v) {
             // Refuses both an empty separate argument and "--output-dir=" with nothing after the
             // '='.
             if (v.isEmpty()) throw UsageError(QStringLiteral("%1 needs a folder").arg(o));
             batch.OutputFolder = v;
         }},
        {QStringLiteral("--seed"), [&](auto& o, auto& v) { batch.Seed = Seed(o, v); }},
        {QStringLiteral("--jobs"),
         [&](auto& o, auto& v) { batch.Jobs = WholeNumber(o, v, 1, 1024); }},
        {QStringLiteral("--rights-creator"),
         [&](auto& o, auto& v) { batch.RightsCreator = RightsText(o, v); }},
        {QStringLiteral("--rights-copyright"),
         [&](auto& o, auto& v) { batch.RightsCopyright = RightsText(o, v); }},
        {QStringLiteral("--rights-terms"),
         [&](auto& o, auto& v) { batch.RightsTerms = RightsText(o, v); }},
        {QStringLiteral("--rights-url"),
         [&](auto& o, auto& v) { batch.RightsUrl = RightsText(o, v); }},
    };
    // Switches that turn an effect on or, over a settings file, off; the
    // layout effects' rows add them, and their valued options and flags.
    Switches switches;
    // --no-resize is held apart until the loop ends, so that its clash with a size is found
    // whichever option comes first.
    bool noResize = false;
    std::map<QString, bool*> flags{
        {QStringLiteral("--backup"), &batch.MakeBackup},
        {QStringLiteral("--random-placement"), &batch.RandomPlacement},
        {QStringLiteral("--dry-run"), &batch.DryRun},
        {QStringLiteral("--quiet"), &batch.Quiet},
        {QStringLiteral("--null"), &batch.NulSeparated},
        {QStringLiteral("--skip-existing"), &batch.SkipExisting},
        {QStringLiteral("--strip-metadata"), &batch.StripMetadata},
        {QStringLiteral("--verify"), &batch.VerifyJpeg},
        {QStringLiteral("--stamp-record"), &batch.StampRecord},
        {QStringLiteral("--skip-stamped"), &batch.SkipStamped},
        {QStringLiteral("--all-formats"), &batch.AllFormats},
        {QStringLiteral("--recursive"), &batch.Recursive},
        {QStringLiteral("--no-resize"), &noResize},
        {QStringLiteral("--remove-location"), &batch.RemoveLocation},
    };
    // EffectOptions ignores the values it is handed, so only the rows visited through this default
    // object matter.
    const LayoutEffects effects;
    // Must run before the argument loop, which reads the maps this visit fills.
    VisitFields(effects, EffectOptions(style, valued, switches, flags));

    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        // Anything after "--", anything not starting with '-', and "-" alone are paths, kept in
        // the order given.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument.size() == 1) {
            batch.Paths << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // -j is the only short option that takes a value. It is rewritten before the '=' split, so
        // "-j=4" is not matched and ends as an unknown option.
        if (argument == QLatin1String("-j")) argument = QStringLiteral("--jobs");
        std::optional<QString> inlineValue;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // equals > 2 leaves a name of at least one character after "--". "--jobs=4" splits into
        // "--jobs" and "4", while "--=x" does not split. "--text=" keeps an empty value.
        if (argument.startsWith(QLatin1String("--")) && equals > 2) {
            inlineValue = argument.mid(equals + 1);
            argument.truncate(equals);
        }
        // Flags are looked up first, then effect switches, then valued options, so a name in more
        // than one map is taken by the first map that holds it.
        if (const auto flag = flags.find(argument); flag != flags.end()) {
            if (inlineValue) {
                throw UsageError(QStringLiteral("%1 takes no value").arg(argument));
            }
            *flag->second = true;
            continue;
        }
        if (const auto effect = switches.find(argument); effect != switches.end()) {
            if (inlineValue) {
                throw UsageError(QStringLiteral("%1 takes no value").arg(argument));
            }
            *effect->second.first = effect->second.second;
            continue;
        }
        const auto setter = valued.find(argument);
        if (setter == valued.end()) {
            // The message quotes the argument as written, including any =value.
            throw UsageError(QStringLiteral("unknown option %1").arg(Quoted(arguments[i])));
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                throw UsageError(QStringLiteral("%1 needs a value").arg(argument));
            }
            // Without an inline value the next argument is taken whatever it looks like, so
            // "--text --quiet" sets the text to "--quiet".
            inlineValue = arguments[++i];
        }
        // A valued option given twice keeps its last value, except the sizes already refused
        // above.
        setter->second(argument, *inlineValue);
    }
    // --files-from may supply every source, so paths may then be absent.
    if (batch.Paths.isEmpty() && !batch.FilesFrom) {
        throw UsageError(QStringLiteral("no picture or folder given"));
    }
    if (batch.NulSeparated && !batch.FilesFrom) {
        throw UsageError(QStringLiteral("--null is for --files-from"));
    }
    // Seed is set only by --seed, so this refuses a seed given without random placement.
    if (batch.Seed && !batch.RandomPlacement) {
        throw UsageError(QStringLiteral("--seed is for --random-placement"));
    }
    if (noResize) {
        if (batch.Resize) {
            throw UsageError(QStringLiteral("--no-resize and a size exclude each other"));
        }
        // A default ResizeChoice is stored, so the run's Resize holds a value of its own even
        // though no size was named.
        batch.Resize = ResizeChoice{};
    }
    // Checked after the loop because --format may come after --output-quality.
    if (batch.OutputQuality && !TakesOutputQuality(batch.FormatIndex)) {
        throw UsageError(QStringLiteral("--output-quality is for --format %1")
                             .arg(QualityFormatNames().join(QStringLiteral(" or "))));
    }
    return line;
}

// Assembled from pieces. The style options' lines come from their rows, the layout effects add
// their own help, and the format names, quality formats and default quality come from the same
// tables and constant the parser uses.
QString HelpText() {
    const auto option = [](StyleOptionId id) { return StyleOptionHelpLine(StyleOptionOf(id)); };
    return QStringLiteral(
               "Usage: marquetta-batch [OPTION]... PATH...\n"
               "       marquetta-batch pdf OUT.pdf JPEG...\n"
               "\n"
               "Stamps the Marquetta watermark on each picture (JPEG or BMP), or on each\n"
               "picture directly in each folder, and writes the results beside the sources\n"
               "with the same names, writers and pixels as the window's batch run.\n"
               "Without --backup, a result in the source's own format replaces the source.\n"
               "\n"
               "The style comes from the settings file the window writes; values it does\n"
               "not hold take the window's start values. Options override each value.\n"
               "  --settings FILE        settings file (default: marquetta.ini beside the "
               "program)\n") +
           option(StyleOptionId::Text) +
           QStringLiteral(
               "  --font FAMILY          installed font family (default: the settings' font,\n"
               "                         else the window's choice)\n") +
           option(StyleOptionId::Size) + option(StyleOptionId::Border) +
           option(StyleOptionId::BorderColor) + option(StyleOptionId::FillColor) +
           option(StyleOptionId::Angle) +
           QStringLiteral(
               "  --place WHERE          top-left, top, top-right, left, center, right,\n"
               "                         bottom-left, bottom or bottom-right (default: the\n"
               "                         settings' cell, else center)\n") +
           option(StyleOptionId::Offset) +
           QStringLiteral(
               "  --texture FILE         fills the text with a tiled picture (default: the\n"
               "                         settings' texture, else a solid fill)\n"
               "  --quality low|medium|high         (default: the settings', else high)\n"
               "  --smoothing none|antialias|high   (default: the settings', else antialias)\n"
               "\n"
               "Layout and effects (each off unless turned on here or in the settings file):\n") +
           LayoutEffectOptionsHelp() +
           QStringLiteral(
               "\n"
               "Batch options:\n"
               "  --format ") +
           OutputFormatOptionNames().join(QLatin1Char('|')) +
           QStringLiteral(
               "\n"
               "                         result format (default: jpg; jpeg also writes .jpg;\n"
               "                         pdf keeps the stamped .jpg beside it)\n"
               "  --backup               adds \"_wtm\" to the result names, keeping the sources\n"
               "  --random-placement     a random one of the nine places for each picture\n"
               "  --seed N               repeatable random placement\n"
               "  -j, --jobs N           pictures processed at once (default: one per core)\n"
               "  --dry-run              lists each source and the files it would write,\n"
               "                         and the sources that would write the same file\n"
               "  --quiet                no progress lines, only failures and the summary\n"
               "  --strip-metadata       results carry no EXIF, XMP, IPTC or colour profile\n"
               "                         (default: they keep the source's, as the window does\n"
               "                         with \"Keep metadata\")\n"
               "  --stamp-record         marks results (all but BMP) with an XMP record of\n"
               "                         this program and the style drawn (kept also with\n"
               "                         --strip-metadata; default: the settings file's\n"
               "                         StampRecord, else off)\n"
               "  --output-quality N     quality of ") +
           QualityFormatNames().join(QStringLiteral(" and ")) +
           QStringLiteral(
               " results, 1 (smallest\n"
               "                         files) to 100 (default: the settings file's\n"
               "                         OutputQuality, else ") +
           QString::number(kDefaultOutputQuality) +
           QStringLiteral(
               ")\n"
               "  --jpeg reencode|exact|keep  how JPEG sources become jpg, jpeg and pdf\n"
               "                         results (default: the settings file's \"JPEG results\",\n"
               "                         else reencode): reencode decodes and writes the whole\n"
               "                         picture at quality 100; exact keeps every block the\n"
               "                         mark does not touch bit for bit (quality-100 tables);\n"
               "                         keep keeps the source's quality and about its size.\n"
               "                         Where exact or keep cannot apply (a BMP, CMYK or\n"
               "                         turned source, another format), the file is\n"
               "                         re-encoded and a note says why\n"
               "  --verify               exact and keep results made from the source's coded\n"
               "                         data are decoded whole and compared block by block\n"
               "                         with what they must hold before they are written\n"
               "                         (two more decodes per picture; default: the settings\n"
               "                         file's VerifyJpegResults, else off)\n"
               "  --resize WxH           shrinks each result to fit within W x H pixels before\n"
               "                         the mark is drawn, never enlarging it (default: the\n"
               "                         settings file's Resize, else off); JPEG sources are\n"
               "                         then re-encoded\n"
               "  --long-edge N          the same with the long edge at most N pixels\n"
               "  --no-resize            results keep the sources' size, whatever the settings\n"
               "                         file says\n"
               "  --all-formats          also takes PNG, TIFF, WebP, HEIC and AVIF pictures\n"
               "                         (folders give them, named ones open); default: the\n"
               "                         settings file's AllInputFormats, else JPEG and BMP\n"
               "  --output-dir DIR       writes the results under DIR instead of beside the\n"
               "                         sources, each at its path relative to the folder\n"
               "                         argument it was found in (or to the current folder\n"
               "                         for named files and --files-from), folders made as\n"
               "                         needed; a source outside that base is refused\n"
               "  --recursive            a folder also gives the pictures of its subfolders\n"
               "                         (links to folders are not followed)\n"
               "\n"
               "Rights in the results' metadata (default: the settings file's [Rights],\n"
               "else none; written also with --strip-metadata; text variables such as\n"
               "{date:yyyy} are filled in for each picture):\n"
               "  --rights-creator TEXT  EXIF Artist, XMP dc:creator, IPTC By-line\n"
               "  --rights-copyright TEXT  EXIF Copyright, XMP dc:rights, IPTC\n"
               "                         CopyrightNotice\n"
               "  --rights-terms TEXT    XMP xmpRights:UsageTerms\n"
               "  --rights-url URL       XMP xmpRights:WebStatement\n"
               "  --remove-location      results leave out GPS and the XMP and IPTC location\n"
               "                         fields, keeping the rest (default: the settings\n"
               "                         file's RemoveLocation, else off)\n"
               "\n"
               "Sharing a job between processes and machines:\n"
               "  --files-from FILE      reads the sources from FILE (- for standard input),\n"
               "                         one path per line; relative to the current folder\n"
               "  --null                 the paths in that list end with NUL bytes instead\n"
               "                         (as find -print0 writes them)\n"
               "  --shard K/N            processes only shard K (0 to N-1) of the sources;\n"
               "                         sources that would write one file share a shard\n"
               "  --shard-from-env VAR/N  the same, K read from the environment variable VAR\n"
               "                         (JOB_COMPLETION_INDEX, SLURM_ARRAY_TASK_ID, ...)\n"
               "  --skip-existing        leaves a source alone when all its results exist\n"
               "                         and are newer than it\n"
               "  --skip-stamped         leaves a source alone when it carries our record of\n"
               "                         the same style (replaced in place by an earlier run);\n"
               "                         implies --stamp-record\n"
               "  --report FILE          writes one JSON line per source as it finishes,\n"
               "                         then a summary line; a failed source's line says\n"
               "                         whether the failure came from the picture or was\n"
               "                         transient (\"failure\":\"picture\"|\"transient\")\n"
               "  -h, --help             shows this help\n"
               "  --version              shows the version\n"
               "\n"
               "pdf writes one PDF with a page per JPEG, in the order given.\n"
               "\n"
               "Progress goes to standard error. Exit status: 0 every file written,\n"
               "1 some files failed, each for a cause in the picture itself (it cannot be\n"
               "decoded, is damaged, refused or its result name is taken; each is reported\n"
               "and the run goes on), 2 usage error, 75 some file failed for a transient\n"
               "cause (no space left, an I/O error, not enough memory), so running again\n"
               "may succeed (BSD's EX_TEMPFAIL: job runners retry on it), 130 stopped by\n"
               "Ctrl-C after the files in hand.\n");
}

}  // namespace marquetta
