/*
 * Tests the layout effects page against the field table kLayoutEffectFields, using std::apply over
 * that tuple so that each row of the table is covered without naming it here. The data slot builds
 * one test row per field, holding a closure that checks the field's controls: their names, hints,
 * enclosing group box, type-specific range and start value, and whether their switch enables them.
 * The second slot sets every field away from its start in a StoredLayoutEffects, pushes it through
 * SetStored and reads it back through Stored. It then switches the relative size off and checks
 * that its kept value survives.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>
#include <functional>

#include "gui/app/layout_effects_page.h"
#include "gui/app/spin_edit.h"

using namespace marquetta;

// Walks the rows of the layout effects on the window's page: each field has
// its control, named after its key, with the row's range, step, start value
// and hint, disabled while the switch it depends on is off, and every value
// of the field comes back from the page as it was set.
namespace {

// The size is passed explicitly because a string_view need not end in a null character.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Folds an equality over each row's member pointer, so only the members listed in the table are
// compared; any other member of LayoutEffects is ignored.
bool SameEffects(const LayoutEffects& a, const LayoutEffects& b) {
    return std::apply([&](const auto&... row) { return ((a.*row.Field == b.*row.Field) && ...); },
                      kLayoutEffectFields);
}

using Check = std::function<void(LayoutEffectsPage&)>;

// The controls of a field, as the page names them.
QStringList ControlNames(const auto& field) {
    using T = std::remove_cvref_t<decltype(field.Start)>;
    // A colour field has one key but four spin controls: the trailing "Color" is chopped and the
    // channel names are appended. For example, "ShadowColor" gives ShadowAlpha, ShadowRed,
    // ShadowGreen and ShadowBlue. The order matters, because VerifyControl reads channel i from
    // bits 24-8i.
    if constexpr (std::is_same_v<T, ARGB>) {
        QString base = Latin1(field.Key);
        base.chop(QStringLiteral("Color").size());
        return {base + "Alpha", base + "Red", base + "Green", base + "Blue"};
    } else {
        return {Latin1(field.Key)};
    }
}

// Checks one field's controls. QVERIFY and QCOMPARE return from this function on failure, so the
// first mismatch ends the checks for that field. The type branches are chosen at compile time, but
// the last two are chosen at run time by NamesAFile. Any type that reaches them must therefore
// have NamesAFile and compare with StartValue(field).
void VerifyControl(LayoutEffectsPage& page, const auto& field) {
    using T = std::remove_cvref_t<decltype(field.Start)>;
    const QStringList names = ControlNames(field);
    for (const QString& name : names) {
        QWidget* control = page.findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        QVERIFY2(!control->toolTip().isEmpty(), qPrintable(name));
        // Placed in one of the page's groups, not left where it was made.
        QWidget* group = control->parentWidget();
        while (group && !qobject_cast<QGroupBox*>(group)) group = group->parentWidget();
        QVERIFY2(group, qPrintable(name));
    }
    if constexpr (std::is_same_v<T, bool>) {
        QCOMPARE(page.findChild<QCheckBox*>(names.first())->isChecked(), field.Start);
    } else if constexpr (std::is_same_v<T, int>) {
        auto* spin = page.findChild<TSpinEdit*>(names.first());
        QVERIFY(spin);
        QCOMPARE(spin->MinValue(), field.Minimum);
        QCOMPARE(spin->MaxValue(), field.Maximum);
        QCOMPARE(spin->Increment(), field.Step);
        QCOMPARE(spin->Value(), field.Start);
    } else if constexpr (std::is_same_v<T, double>) {
        auto* fraction = page.findChild<QDoubleSpinBox*>(names.first());
        QVERIFY(fraction);
        QCOMPARE(fraction->minimum(), field.Minimum);
        QCOMPARE(fraction->maximum(), field.Maximum);
        QCOMPARE(fraction->singleStep(), field.Step);
        QCOMPARE(fraction->decimals(), field.Decimals);
        // The fraction shows field.Shown rather than Start. Its own switch box, named by
        // SwitchKey, must carry a hint and must start unchecked.
        QCOMPARE(fraction->value(), field.Shown);
        auto* box = page.findChild<QCheckBox*>(Latin1(field.SwitchKey));
        QVERIFY(box);
        QVERIFY(!box->toolTip().isEmpty());
        QCOMPARE(box->isChecked(), false);
    } else if constexpr (std::is_same_v<T, ARGB>) {
        for (int channel = 0; channel < 4; ++channel) {
            auto* spin = page.findChild<TSpinEdit*>(names[channel]);
            QVERIFY(spin);
            QCOMPARE(spin->MinValue(), 0);
            QCOMPARE(spin->MaxValue(), 255);
            // Channel 0 is alpha in bits 24 to 31. For example, 0x0A1B2C3D gives 10, 27, 44 and 61
            // for alpha, red, green and blue.
            QCOMPARE(spin->Value(), int((field.Start >> (24 - 8 * channel)) & 0xFF));
        }
    } else if constexpr (std::is_enum_v<T>) {
        auto* choice = page.findChild<QComboBox*>(names.first());
        QVERIFY(choice);
        QCOMPARE(choice->count(), static_cast<int>(field.Words.size()));
        // The enum value is used as the combo index, so the order of Words must follow the order
        // of the enum.
        QCOMPARE(choice->currentIndex(), static_cast<int>(field.Start));
    } else if (field.NamesAFile) {
        auto* line = page.findChild<QLineEdit*>(names.first());
        QVERIFY(line);
        QCOMPARE(line->text(), StartValue(field));
    } else {
        auto* text = page.findChild<QPlainTextEdit*>(names.first());
        QVERIFY(text);
        QCOMPARE(text->toPlainText(), StartValue(field));
    }
    // The switch it depends on disables it, and enables it again.
    std::string_view by = field.EnabledBy;
    // SwitchKey takes precedence over EnabledBy; a field with neither has no dependency to check.
    if (!field.SwitchKey.empty()) by = field.SwitchKey;
    if (by.empty()) return;
    auto* box = page.findChild<QCheckBox*>(Latin1(by));
    QVERIFY(box);
    // On, off, then on checks both directions, and leaves the controls enabled at the end.
    for (const bool on : {true, false, true}) {
        box->setChecked(on);
        for (const QString& name : names) QCOMPARE(page.findChild<QWidget*>(name)->isEnabled(), on);
    }
}

}  // namespace

// The closure type must be registered as a metatype before it can serve as a QTest data column.
Q_DECLARE_METATYPE(Check)

class TestLayoutEffectControls : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void everyFieldHasItsControl_data() {
        QTest::addColumn<Check>("check");
        std::apply(
            [](const auto&... row) {
                const auto add = [](const auto& field) {
                    // Each row is named by the field's key. The lambda copies the field
                    // description, so the row's check outlives the fold that made it.
                    QTest::addRow("%s", field.Key.data())
                        << Check([field](LayoutEffectsPage& page) { VerifyControl(page, field); });
                };
                (add(row.Description), ...);
            },
            kLayoutEffectFields);
    }
    void everyFieldHasItsControl() {
        QFETCH(Check, check);
        // A fresh page for each row keeps the toggles of one field from leaking into the next.
        LayoutEffectsPage page;
        check(page);
    }

    // A style with every field away from its start comes back from the page
    // as it was set, and the page's start is the rows' start.
    void everyValueComesBack() {
        LayoutEffectsPage page;
        // A new page must report exactly the value-initialised LayoutEffects.
        QVERIFY(SameEffects(page.Effects(), LayoutEffects{}));
        QCOMPARE(page.Stored().RelativeSizeValue, StoredLayoutEffects{}.RelativeSizeValue);
        StoredLayoutEffects stored;
        std::apply(
            [&](const auto&... row) {
                const auto set = [&](const auto& row) {
                    const auto& field = row.Description;
                    auto& value = stored.Effects.*row.Field;
                    using T = std::remove_cvref_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, bool>) {
                        value = !field.Start;
                    } else if constexpr (std::is_same_v<T, QString>) {
                        value = field.NamesAFile ? QStringLiteral("/p/logo \u00e9.svg")
                                                 : QStringLiteral("two\nlines");
                    } else if constexpr (std::is_enum_v<T>) {
                        // The last enumerator; for example, three words give index 2.
                        value = static_cast<T>(field.Words.size() - 1);
                    } else if constexpr (std::is_same_v<T, ARGB>) {
                        value = 0x0A1B2C3D;
                    } else {
                        // Ints and doubles take their row's Maximum.
                        value = field.Maximum;
                    }
                    // For rows whose KeptValue is not nullptr, the kept member of the stored
                    // struct gets the same value.
                    if constexpr (!std::is_null_pointer_v<decltype(row.KeptValue)>)
                        stored.*row.KeptValue = value;
                };
                (set(row), ...);
            },
            kLayoutEffectFields);
        QSignalSpy changed(&page, &LayoutEffectsPage::Changed);
        page.SetStored(stored);
        // At least one Changed per field is required; extra emissions are allowed.
        QVERIFY(changed.count() >= int(kLayoutEffectFieldCount));
        QVERIFY(SameEffects(page.Stored().Effects, stored.Effects));
        QCOMPARE(page.Stored().RelativeSizeValue, stored.RelativeSizeValue);
        // Switched off, the field keeps its value for the next time.
        StoredLayoutEffects off = stored;
        // A percent of 0 turns the relative size off, while RelativeSizeValue in off still holds
        // the value set above.
        off.Effects.RelativeSizePercent = 0;
        page.SetStored(off);
        QCOMPARE(page.Stored().Effects.RelativeSizePercent, 0.0);
        QCOMPARE(page.Stored().RelativeSizeValue, stored.RelativeSizeValue);
    }
};

QTEST_MAIN(TestLayoutEffectControls)
#include "test_layout_effect_controls.moc"
