/*
 * Tests the "Layout and effects" page through the whole main window driven by MainWindowFixture.
 * Each slot gets a new fixture in init, and cleanup fails the slot if the fixture's dialog stub
 * counted any unexpected dialog. Controls are found by object name; dialogs are scripted by
 * queueing answers before Save or Load is clicked. Redraws are observed through RenderSpy and by
 * comparing ViewPicture snapshots. Helpers parse INI sections by hand and draw a synthetic picture
 * for the variable preview.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "core/settings/ini_file.h"
#include "core/settings/stored_controls.h"
#include "gui/app/layout_effects_page.h"
#include "main_window_fixture.h"

using namespace marquetta;

namespace {

// The width a label's or a check box's text needs, beside its own parts.
int NeededWidth(const QWidget* control) {
    // A label is measured by its text advance plus its margin and frame on both sides. Check boxes
    // and buttons use their sizeHint width, which includes their indicator or bevel.
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() +
               2 * label->frameWidth();
    return control->sizeHint().width();
}

// The keys of one section, in file order.
QStringList KeysOf(const QByteArray& file, const QByteArray& section) {
    // Collects key names only inside the named section. Each line beginning with '[' starts a new
    // section, and a key needs an '=' after position 0, so blank lines and lines like "=x" are
    // skipped. Duplicates stay in file order. For example,
    // "[Options]\nPath=a\n[LayoutEffects]\nTiled=1" with section "Options" gives {"Path"}.
    QStringList keys;
    bool inside = false;
    for (QByteArray line : file.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            // The whole trimmed line must match the header, so a header followed by other text on
            // the same line does not open the section.
            inside = line == '[' + section + ']';
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (inside && equals > 0) keys << QString::fromUtf8(line.left(equals));
    }
    return keys;
}

QImage Photo() {
    // The red channel follows x mod 256 and the green channel follows y, so the picture is not
    // uniform. Its 320x200 size is what the variable preview's literal text spells out.
    QImage picture(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y, 140));
    return picture;
}

}  // namespace

// The "Layout and effects" page: a control for every effect, each redrawing
// at once, the text's variables previewed for the working picture, the
// multi-line text, and named styles saved and loaded through the dialogs.
class LayoutEffectsPageTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<MainWindowFixture> f_;

    LayoutEffectsPage* Page() const { return f_->window->findChild<LayoutEffectsPage*>(); }
    template <typename T>
    T* On(const char* name) const {
        T* control = Page()->findChild<T*>(QLatin1String(name));
        // qFatal ends the whole run rather than failing one test, so a renamed control stops
        // everything at once.
        if (!control) qFatal("no control %s on the page", name);
        return control;
    }
    QString SettingsFile() const { return f_->sandbox.path(QStringLiteral("marquetta.ini")); }

  private Q_SLOTS:
    // A fresh fixture per slot keeps windows, settings and queued dialog answers from carrying
    // over between tests.
    void init() { f_ = std::make_unique<MainWindowFixture>(); }
    void cleanup() {
        QCOMPARE(f_->dialogs->unexpected, 0);
        f_.reset();
    }

    // The watermark and pictures pages keep their places; this one comes third.
    void pageComesThird() {
        QVERIFY(f_->Open());
        auto* tabs = f_->Child<QTabWidget>("PageControl1");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Watermark preferences"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Pictures"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Layout and effects"));
        QCOMPARE(tabs->widget(2), static_cast<QWidget*>(Page()));
        // A freshly opened window shows the first tab.
        QCOMPARE(tabs->currentIndex(), 0);
    }

    // While the size relative to the picture decides the font size, the size
    // field is disabled, also in a window opened with it on.
    void relativeSizeDisablesTheSizeField() {
        QVERIFY(f_->Open());
        marquetta::TSpinEdit* size = f_->Spin("UDFontSize");
        QVERIFY(size->isEnabled());
        On<QCheckBox>("RelativeSize")->setChecked(true);
        QVERIFY(!size->isEnabled());
        On<QCheckBox>("RelativeSize")->setChecked(false);
        QVERIFY(size->isEnabled());
        On<QCheckBox>("RelativeSize")->setChecked(true);
        // The close must be accepted so that the settings are written; the second Open then reads
        // them back.
        QVERIFY(f_->window->close());
        f_->Close();
        QVERIFY(f_->Open());
        QVERIFY(On<QCheckBox>("RelativeSize")->isChecked());
        QVERIFY(!f_->Spin("UDFontSize")->isEnabled());
    }

    // Each row's expected column holds the control name, but the test slot never fetches that
    // column.
    void everyControlRedrawsAtOnce_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        // Each row changes one control; the expected text lists the effect
        // fields as CurrentEffects gives them afterwards.
        for (const char* box : {"RelativeSize", "RotateAboutText", "Tiled", "TileStagger", "Shadow",
                                "ExpandVariables", "UseMultiLineText"})
            QTest::newRow(box) << box << box;
        for (const char* spin : {"TileGapPercent", "ShadowOffsetX", "ShadowOffsetY", "ShadowBlur",
                                 "ShadowAlpha", "ShadowRed", "ShadowGreen", "ShadowBlue"})
            QTest::newRow(spin) << spin << spin;
        QTest::newRow("RelativeSizePercent") << "RelativeSizePercent"
                                             << "RelativeSizePercent";
        QTest::newRow("MultiLineText") << "MultiLineText"
                                       << "MultiLineText";
    }
    void everyControlRedrawsAtOnce() {
        QFETCH(QString, control);
        QVERIFY(f_->Open());
        // Dependent fields are enabled by their check box first.
        On<QCheckBox>("RelativeSize")->setChecked(true);
        On<QCheckBox>("Tiled")->setChecked(true);
        On<QCheckBox>("Shadow")->setChecked(true);
        On<QCheckBox>("UseMultiLineText")->setChecked(true);
        const LayoutEffects before = f_->window->CurrentEffects();
        auto spy = f_->RenderSpy();
        QWidget* widget = Page()->findChild<QWidget*>(control);
        QVERIFY(widget);
        QVERIFY2(!widget->toolTip().isEmpty(), "every control has a hint");
        QVERIFY(widget->isEnabled());
        // A check box is toggled by a click and a spin moves one step, while the text edit gets
        // one typed character after taking focus. A widget of any other type is left untouched, so
        // its row would fail the render check.
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->click();
        } else if (auto* spin = qobject_cast<TSpinEdit*>(widget)) {
            spin->stepBy(1);
        } else if (auto* fraction = qobject_cast<QDoubleSpinBox*>(widget)) {
            fraction->stepBy(1);
        } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("x"));
        }
        QVERIFY(spy->count() >= 1);
        const LayoutEffects after = f_->window->CurrentEffects();
        // Every effect field is listed by hand here. A new field has to be added to this list, or
        // a row that changes only that field fails.
        const bool changed =
            before.RelativeSizePercent != after.RelativeSizePercent ||
            before.RotateAboutText != after.RotateAboutText || before.Tiled != after.Tiled ||
            before.TileGapPercent != after.TileGapPercent ||
            before.TileStagger != after.TileStagger || before.Shadow != after.Shadow ||
            before.ShadowOffsetX != after.ShadowOffsetX ||
            before.ShadowOffsetY != after.ShadowOffsetY || before.ShadowBlur != after.ShadowBlur ||
            before.ShadowColor != after.ShadowColor ||
            before.ExpandVariables != after.ExpandVariables ||
            before.UseMultiLineText != after.UseMultiLineText ||
            before.MultiLineText != after.MultiLineText;
        QVERIFY2(changed, "the control reaches the effects the render gets");
    }

    // At any scale factor (the test also runs with QT_SCALE_FACTOR=2) every
    // text fits its control, and every control lies inside the page.
    void textsFit() {
        QVERIFY(f_->Open());
        auto* tabs = f_->Child<QTabWidget>("PageControl1");
        // The tab is made current and events are processed so the page is laid out and its widgets
        // become visible; hidden widgets are skipped below.
        tabs->setCurrentIndex(2);
        QApplication::processEvents();
        const QList<QWidget*> texts = Page()->findChildren<QWidget*>();
        int checked = 0;
        for (const QWidget* control : texts) {
            if (!control->isVisible()) continue;
            const bool isText = qobject_cast<const QLabel*>(control) ||
                                qobject_cast<const QCheckBox*>(control) ||
                                qobject_cast<const QPushButton*>(control);
            if (isText) {
                QVERIFY2(NeededWidth(control) <= control->width(),
                         qPrintable(control->objectName() + control->property("text").toString()));
                ++checked;
            }
            if (qobject_cast<const QGroupBox*>(control) || isText) {
                const QRect inPage(control->mapTo(Page(), QPoint(0, 0)), control->size());
                QVERIFY2(inPage.right() < Page()->width(), qPrintable(control->objectName()));
            }
        }
        // At least 18 text controls must be measured, so a page that hides its controls cannot
        // pass with nothing checked.
        QVERIFY(checked >= 18);
        // All three tab titles show: none is scrolled out of sight.
        QVERIFY(tabs->tabBar()->sizeHint().width() <= tabs->tabBar()->width());
        const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
        // Confirms that the run used the scale factor from the environment, or 1 when the variable
        // is unset.
        QCOMPARE(f_->window->devicePixelRatio(), factor.isEmpty() ? 1.0 : factor.toDouble());
    }

    // The view shows the text filled in for the working picture, exactly as
    // the text written out would be drawn.
    void previewFillsTheVariablesOfTheWorkingPicture() {
        const QString file = f_->sandbox.path(QStringLiteral("harbour.jpg"));
        QVERIFY(Photo().save(file, "JPG", 95));
        QVERIFY(f_->Open());
        f_->window->OpenWorkingPicture(file);
        auto* text = f_->Child<QLineEdit>("EdtString");
        f_->Spin("UDFontSize")->SetValue(30);
        text->setText(QStringLiteral("{file}.{ext} {width}x{height} #{n}"));
        // copy() keeps a deep copy as the snapshot to compare against later redraws.
        const QImage literal = f_->window->ViewPicture().copy();
        On<QCheckBox>("ExpandVariables")->setChecked(true);
        const QImage expanded = f_->window->ViewPicture().copy();
        QVERIFY(expanded != literal);
        On<QCheckBox>("ExpandVariables")->setChecked(false);
        // This is the template filled in by hand for the working picture: {file} is harbour, {ext}
        // is jpg, the size is 320x200 and {n} is 1. The drawing must match the expanded one pixel
        // for pixel.
        text->setText(QStringLiteral("harbour.jpg 320x200 #1"));
        QCOMPARE(f_->window->ViewPicture(), expanded);
        QVERIFY(!On<QLabel>("UnknownVariables")->isVisible());
    }

    void unknownNamesAreShownOnThePage() {
        QVERIFY(f_->Open());
        // The page's tab is shown first, so the label's isVisible reflects its own state and not
        // that of a hidden tab.
        f_->window->findChild<QTabWidget*>()->setCurrentIndex(2);
        f_->Child<QLineEdit>("EdtString")->setText(QStringLiteral("{colour} {file} {exif:Nope}"));
        auto* label = On<QLabel>("UnknownVariables");
        QVERIFY(!label->isVisible());
        On<QCheckBox>("ExpandVariables")->setChecked(true);
        QVERIFY(label->isVisible());
        // The unknown names are listed in the order typed; {file} is a known name, so it is left
        // out.
        QVERIFY(label->text().contains(QStringLiteral("{colour} {exif:Nope}")));
        QVERIFY(!label->text().contains(QStringLiteral("{file}")));
        On<QCheckBox>("ExpandVariables")->setChecked(false);
        QVERIFY(!label->isVisible());
    }

    // Where the one-line text is typed, the same note says the same.
    void unknownNamesAreShownUnderTheText() {
        QVERIFY(f_->Open());
        auto* note = f_->Child<QLabel>("LblUnknownVariables");
        On<QCheckBox>("ExpandVariables")->setChecked(true);
        // The window stays on the first tab, where the one-line text and its note are.
        QCOMPARE(f_->window->findChild<QTabWidget*>()->currentIndex(), 0);
        QVERIFY(!note->isVisible());
        f_->Child<QLineEdit>("EdtString")->setText(QStringLiteral("{colour} {file}"));
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), On<QLabel>("UnknownVariables")->text());
        QVERIFY(note->text().contains(QStringLiteral("{colour}")));
        f_->Child<QLineEdit>("EdtString")->setText(QStringLiteral("{file}"));
        QVERIFY(!note->isVisible());
    }

    // The multi-line field takes the place of the one-line text while it is
    // in use and not empty; {br} breaks a line of the one-line text the same way.
    void multiLineTextTakesThePlaceOfTheOneLineText() {
        QVERIFY(f_->Open());
        // {br} breaks the line only while ExpandVariables is on; this snapshot is the two-line
        // drawing.
        f_->Child<QLineEdit>("EdtString")->setText(QStringLiteral("First{br}Second line"));
        On<QCheckBox>("ExpandVariables")->setChecked(true);
        const QImage withBreak = f_->window->ViewPicture().copy();
        On<QCheckBox>("ExpandVariables")->setChecked(false);
        On<QPlainTextEdit>("MultiLineText")->setPlainText(QStringLiteral("First\nSecond line"));
        QVERIFY(f_->window->ViewPicture() != withBreak);  // not in use yet
        On<QCheckBox>("UseMultiLineText")->setChecked(true);
        QCOMPARE(f_->window->ViewPicture(), withBreak);
        On<QPlainTextEdit>("MultiLineText")->clear();
        f_->Child<QLineEdit>("EdtString")->setText(QStringLiteral("First{br}Second line"));
        // With the multi-line text empty, the one-line text is used again. With expansion off, its
        // {br} is drawn as written.
        QVERIFY(f_->window->ViewPicture() != withBreak);  // the one-line text, as written
    }

    // A style saved and loaded again gives every control back, and the file
    // holds exactly the style keys the settings file holds: not the folder.
    void styleRoundTrip() {
        QVERIFY(f_->Open());
        f_->Child<QLineEdit>("EdtString")->setText(QStringLiteral("(c) Client {n}"));
        f_->Spin("UDFontSize")->SetValue(41);
        f_->Spin("UDInnerRed")->SetValue(12);
        f_->Spin("SpinEdit6")->SetValue(-15);
        On<QCheckBox>("Shadow")->setChecked(true);
        On<TSpinEdit>("ShadowBlur")->SetValue(9);
        On<QCheckBox>("ExpandVariables")->setChecked(true);
        On<QCheckBox>("UseMultiLineText")->setChecked(true);
        // The backslash, line break and quotes check that the style file escapes and restores
        // them.
        On<QPlainTextEdit>("MultiLineText")->setPlainText(QStringLiteral("a\\b\n\"c\""));
        On<QCheckBox>("RelativeSize")->setChecked(true);
        On<QDoubleSpinBox>("RelativeSizePercent")->setValue(17.25);
        const QImage styled = f_->window->ViewPicture().copy();
        const LayoutEffects effects = f_->window->CurrentEffects();

        const QString style = f_->sandbox.path(QStringLiteral("client"));
        f_->dialogs->saveAnswers.enqueue(SaveChoice{style, 1});
        On<QPushButton>("SaveStyle")->click();
        QCOMPARE(f_->dialogs->saveRequests.size(), 1);
        QCOMPARE(f_->dialogs->saveRequests[0].Filter,
                 QStringLiteral("Marquetta style (*.ini)|*.ini"));
        // The chosen name has no extension; the saved file carries ".ini".
        const QByteArray saved = testutils::readAll(style + QStringLiteral(".ini"));
        QVERIFY(!saved.isEmpty());
        QVERIFY(!saved.contains("Path="));

        // Everything changed, then the style loaded again.
        f_->Child<QLineEdit>("EdtString")->setText(QStringLiteral("other"));
        f_->Spin("UDFontSize")->SetValue(90);
        f_->Spin("UDInnerRed")->SetValue(200);
        f_->Spin("SpinEdit6")->SetValue(0);
        On<QCheckBox>("Shadow")->setChecked(false);
        On<QCheckBox>("ExpandVariables")->setChecked(false);
        On<QCheckBox>("UseMultiLineText")->setChecked(false);
        On<QPlainTextEdit>("MultiLineText")->clear();
        On<QCheckBox>("RelativeSize")->setChecked(false);
        QVERIFY(f_->window->ViewPicture() != styled);
        f_->dialogs->openAnswers.enqueue({style + QStringLiteral(".ini")});
        On<QPushButton>("LoadStyle")->click();
        // No message means the load succeeded.
        QVERIFY(f_->dialogs->messages.isEmpty());
        QCOMPARE(f_->Child<QLineEdit>("EdtString")->text(), QStringLiteral("(c) Client {n}"));
        QCOMPARE(f_->Spin("UDFontSize")->Value(), 41);
        QCOMPARE(f_->Spin("UDInnerRed")->Value(), 12);
        QCOMPARE(f_->Spin("SpinEdit6")->Value(), -15);
        const LayoutEffects loaded = f_->window->CurrentEffects();
        QCOMPARE(loaded.Shadow, effects.Shadow);
        QCOMPARE(loaded.ShadowBlur, 9);
        QCOMPARE(loaded.ExpandVariables, true);
        QCOMPARE(loaded.UseMultiLineText, true);
        QCOMPARE(loaded.MultiLineText, QStringLiteral("a\\b\n\"c\""));
        QCOMPARE(loaded.RelativeSizePercent, 17.25);
        QCOMPARE(f_->window->ViewPicture(), styled);

        // The settings file written on close holds the same style keys.
        QVERIFY(f_->window->close());
        const QByteArray settings = testutils::readAll(SettingsFile());
        QStringList settingsKeys = KeysOf(settings, "Options");
        // Not of the style: the folder, the batch dialog's choices and the
        // window's place.
        QVERIFY(settingsKeys.removeOne(QStringLiteral("Path")));
        settingsKeys.removeIf([](const QString& key) {
            return key.startsWith(QLatin1String("Batch")) ||
                   key.startsWith(QLatin1String("Window"));
        });
        QCOMPARE(KeysOf(saved, "Options"), settingsKeys);
        QCOMPARE(KeysOf(saved, "LayoutEffects"), KeysOf(settings, "LayoutEffects"));
        // The controls' keys and the font, cell, quality, smoothing and texture.
        QCOMPARE(KeysOf(saved, "Options").size(), static_cast<qsizetype>(kStoredControlCount) + 6);
        QVERIFY(KeysOf(saved, "Options").contains(QStringLiteral("FontName")));
        QVERIFY(KeysOf(saved, "Options").contains(QStringLiteral("TextureFile")));
    }

    void notAStyleIsRefusedWithTheFileNamed_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << QByteArray() << "does not exist";
        QTest::newRow("other file")
            << QByteArray("[Other]\nUDFontSize=7\n") << "not a Marquetta style";
        // The length is given explicitly so the embedded zero bytes are kept in the array.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)
                                << "not a Marquetta style";
    }
    void notAStyleIsRefusedWithTheFileNamed() {
        QFETCH(QByteArray, content);
        QFETCH(QString, cause);
        const QString file = f_->sandbox.path(QStringLiteral("style.ini"));
        if (!content.isEmpty())
            QVERIFY(!f_->sandbox.write(QStringLiteral("style.ini"), content).isEmpty());
        QVERIFY(f_->Open());
        f_->Spin("UDFontSize")->SetValue(33);
        f_->dialogs->openAnswers.enqueue({file});
        On<QPushButton>("LoadStyle")->click();
        QCOMPARE(f_->dialogs->messages.size(), 1);
        QCOMPARE(f_->dialogs->messages[0].kind, MessageKind::Error);
        QVERIFY2(f_->dialogs->messages[0].text.contains(file),
                 qPrintable(f_->dialogs->messages[0].text));
        QVERIFY(f_->dialogs->messages[0].text.contains(cause));
        // A refused file leaves the controls as they were.
        QCOMPARE(f_->Spin("UDFontSize")->Value(), 33);
    }

    void cancelledDialogsChangeNothing() {
        QVERIFY(f_->Open());
        // nullopt cancels the save and an empty list cancels the open; a render count of 0 means
        // nothing was redrawn.
        f_->dialogs->saveAnswers.enqueue(std::nullopt);
        f_->dialogs->openAnswers.enqueue({});
        auto spy = f_->RenderSpy();
        On<QPushButton>("SaveStyle")->click();
        On<QPushButton>("LoadStyle")->click();
        QCOMPARE(spy->count(), 0);
        QVERIFY(f_->dialogs->messages.isEmpty());
    }

    // The page's values come back after a restart through the settings file.
    void effectsSurviveARestart() {
        QVERIFY(f_->Open());
        On<QCheckBox>("Tiled")->setChecked(true);
        On<TSpinEdit>("TileGapPercent")->SetValue(80);
        On<QCheckBox>("TileStagger")->setChecked(false);
        On<QCheckBox>("RotateAboutText")->setChecked(true);
        On<TSpinEdit>("ShadowOffsetX")->SetValue(-6);
        On<TSpinEdit>("ShadowAlpha")->SetValue(90);
        // RelativeSize is not checked, so after the restart the effects report 0.0 while the spin
        // still shows 3.5.
        On<QDoubleSpinBox>("RelativeSizePercent")->setValue(3.5);  // kept while off
        QVERIFY(f_->window->close());
        f_->Close();
        QVERIFY(f_->Open());
        const LayoutEffects effects = f_->window->CurrentEffects();
        QVERIFY(effects.Tiled);
        QCOMPARE(effects.TileGapPercent, 80);
        QVERIFY(!effects.TileStagger);
        QVERIFY(effects.RotateAboutText);
        QCOMPARE(effects.ShadowOffsetX, -6);
        // Only alpha was set, so red, green and blue are expected at 0.
        QCOMPARE(effects.ShadowColor, MakeArgb(90, 0, 0, 0));
        QCOMPARE(effects.RelativeSizePercent, 0.0);
        QCOMPARE(On<QDoubleSpinBox>("RelativeSizePercent")->value(), 3.5);
    }
};

QTEST_MAIN(LayoutEffectsPageTest)
#include "test_layout_effects_page.moc"
