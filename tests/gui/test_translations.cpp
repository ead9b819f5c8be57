/*
 * Checks how the window's texts follow the language. InstallTranslations loads the .qm files of
 * this build for a locale and returns whether a translation was installed, and cleanup removes it,
 * so every test starts in English. Each caption test then opens a new window under the installed
 * language and compares five captions, one of which comes from the core. Further tests show the
 * window's pages and the batch dialog in English and German and measure that texts fit, and one
 * reads the German .ts source to check that every message is translated.
 */
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QXmlStreamReader>

#include "core/batch/output_formats.h"
#include "gui/app/translations.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "main_window_fixture.h"

namespace {

// The .qm files of this build, beside the programs.
const QStringList kBuiltTranslations{QStringLiteral(MARQUETTA_BINARY_DIR "/src/translations")};
// The translation source file, found relative to the test data folder and normalised by cleanPath.
const QString kGermanSource =
    QDir::cleanPath(QStringLiteral(MARQUETTA_TEST_DATA "/../../translations/marquetta_de.ts"));

// The five texts compared for each language: window title, first tab, Apply button, batch dialog
// title and the start of the save filter.
struct Captions {
    QString Title;
    QString FirstTab;
    QString Apply;
    QString BatchDialog;
    QString SaveFilterStart;
};

const Captions kEnglish{"Marquetta 1.2 Free", "Watermark preferences", "Apply changes",
                        "Batch settings", "JPEG image file (*.jpg)"};
const Captions kGerman{"Marquetta 1.2 Gratis", "Wasserzeichen-Einstellungen", "Änderungen anwenden",
                       "Einstellungen der Stapelverarbeitung", "JPEG-Bilddatei (*.jpg)"};

// The %1, %2, ... a text holds, in order of their numbers.
QStringList Placeholders(const QString& text) {
    // Collects %1, %2 and the like, plus %n, %v and %m. Sorting makes order irrelevant, so "%2 von
    // %1" matches "%1 of %2", while a placeholder that is dropped or doubled does not match.
    QStringList found;
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|n|v|m)"));
    for (const auto& match : placeholder.globalMatch(text)) found << match.captured();
    found.sort();
    return found;
}

}  // namespace

// The window speaks the system's language when there is a translation for it,
// and the original English otherwise.
class TranslationsTest : public QObject {
    Q_OBJECT

  private:
    // The window is built here, after the translation is installed, so its captions are created in
    // that language.
    void CompareCaptions(const Captions& expected) {
        MainWindowFixture f;
        QVERIFY(f.Open());
        QCOMPARE(f.window->windowTitle(), expected.Title);
        QCOMPARE(f.Child<QTabWidget>("PageControl1")->tabText(0), expected.FirstTab);
        QCOMPARE(f.Child<QPushButton>("BtnApply")->text(), expected.Apply);
        QCOMPARE(f.window->findChild<marquetta::PicturesPage*>()->BatchSettings()->windowTitle(),
                 expected.BatchDialog);
        // A text of the core that the window shows.
        QVERIFY2(marquetta::SaveDialogFilter().startsWith(expected.SaveFilterStart),
                 qPrintable(marquetta::SaveDialogFilter()));
        QCOMPARE(f.dialogs->unexpected, 0);
    }

  private Q_SLOTS:
    // Removing the translation after each test keeps a German run from leaking into the next one.
    void cleanup() { marquetta::RemoveTranslations(); }

    void germanLocaleShowsGermanCaptions() {
        QVERIFY(marquetta::InstallTranslations(QLocale(QLocale::German, QLocale::Germany),
                                               kBuiltTranslations));
        CompareCaptions(kGerman);
    }

    // Austrian German takes the German translation.
    void regionalGermanTakesGerman() {
        QVERIFY(marquetta::InstallTranslations(QLocale(QLocale::German, QLocale::Austria),
                                               kBuiltTranslations));
        CompareCaptions(kGerman);
    }

    void englishTextsWithoutATranslation_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom);
        QTest::newRow("no translation") << QLocale(QLocale::Finnish, QLocale::Finland);
    }
    // For these locales no .qm file is installed, so InstallTranslations returns false and the
    // captions stay English.
    void englishTextsWithoutATranslation() {
        QFETCH(QLocale, locale);
        QVERIFY(!marquetta::InstallTranslations(locale, kBuiltTranslations));
        CompareCaptions(kEnglish);
    }

    // The locale the program starts with is the system's: run under
    // LC_ALL=de_DE.UTF-8 it speaks German, under LC_ALL=C English.
    void systemLocaleChoosesTheLanguage() {
        // LC_ALL is read first, with LANG as the fallback; "de_DE.UTF-8" starts with "de", so
        // German is expected.
        const QLocale system = QLocale::system();
        const QString setting = qEnvironmentVariable("LC_ALL", qEnvironmentVariable("LANG"));
        const bool german = setting.startsWith(QLatin1String("de"));
        QCOMPARE(system.language() == QLocale::German, german);
        QCOMPARE(marquetta::InstallTranslations(system, kBuiltTranslations), german);
        CompareCaptions(german ? kGerman : kEnglish);
    }

    // The watermark page is as wide as designed in any language: no text is
    // cut and the page needs no sideways scrolling. Nor is any text of the
    // picture list or of the layout and effects page cut.
    void textsFitTheirPages_data() {
        // Three pages in two locales give six rows.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("pageName");
        for (const char* page : {"TabSheet1", "TabSheet2", "TabSheet3"}) {
            QTest::addRow("English, %s", page) << QLocale::c() << QString::fromLatin1(page);
            QTest::addRow("German, %s", page)
                << QLocale(QLocale::German, QLocale::Germany) << QString::fromLatin1(page);
        }
    }
    void textsFitTheirPages() {
        QFETCH(QLocale, locale);
        QFETCH(QString, pageName);
        // The result is not checked, because the C locale installs nothing and is still a valid
        // row.
        marquetta::InstallTranslations(locale, kBuiltTranslations);
        MainWindowFixture f;
        QVERIFY(f.Open());
        auto* page = f.window->findChild<QWidget*>(pageName);
        QVERIFY(page);
        // Making the page current lays it out at its shown size before anything is measured.
        f.Child<QTabWidget>("PageControl1")->setCurrentWidget(page);
        // When the content's minimum width is larger than the viewport, the page would need
        // sideways scrolling.
        if (auto* scroller = page->findChild<QScrollArea*>()) {
            QVERIFY2(scroller->widget()->minimumSizeHint().width() <= scroller->viewport()->width(),
                     qPrintable(QStringLiteral("%1 > %2")
                                    .arg(scroller->widget()->minimumSizeHint().width())
                                    .arg(scroller->viewport()->width())));
        }
        // Only labels and buttons are measured; a width below the minimum size hint means their
        // text is cut.
        for (QWidget* control : page->findChildren<QWidget*>()) {
            if (!qobject_cast<QLabel*>(control) && !qobject_cast<QAbstractButton*>(control))
                continue;
            // The list's commands are icons of the designed size, without text:
            // the icon is what must fit.
            if (auto* icon = qobject_cast<QToolButton*>(control);
                icon != nullptr && icon->text().isEmpty()) {
                // A tool button without text must have room for its icon at the icon size.
                QVERIFY2(icon->contentsRect().width() >= icon->iconSize().width(),
                         qPrintable(icon->objectName()));
                continue;
            }
            QVERIFY2(control->width() >= control->minimumSizeHint().width(),
                     qPrintable(control->objectName() + QLatin1Char(' ') +
                                control->property("text").toString()));
        }
    }

    // The batch settings dialog grows for its texts in any language: every
    // caption, list item and field hint is shown whole inside the dialog.
    void textsFitTheBatchDialog_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English") << QLocale::c();
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    }
    void textsFitTheBatchDialog() {
        QFETCH(QLocale, locale);
        marquetta::InstallTranslations(locale, kBuiltTranslations);
        marquetta::TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (QWidget* control : form.findChildren<QWidget*>()) {
            // Widgets hidden within the form take no space and are skipped.
            if (!control->isVisibleTo(&form)) continue;
            const QString name =
                control->objectName() + QLatin1Char(' ') + control->property("text").toString();
            // The control's rectangle, mapped into form coordinates, must lie wholly inside the
            // form.
            QVERIFY2(form.rect().contains(QRect(control->mapTo(&form, QPoint()), control->size())),
                     qPrintable(name));
            if (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control) ||
                qobject_cast<QComboBox*>(control)) {
                QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(name));
            }
            // Only line edits with a hint are checked, and not those inside spin boxes. The room
            // is the width minus two frames and 2 pixels each side: a width of 200 with a frame of
            // 1 leaves 194.
            if (auto* edit = qobject_cast<QLineEdit*>(control);
                edit != nullptr && !edit->placeholderText().isEmpty() &&
                !qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) {
                const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
                const int room = edit->width() - 2 * frame - 2 * 2;
                QVERIFY2(
                    edit->fontMetrics().horizontalAdvance(edit->placeholderText()) <= room,
                    qPrintable(edit->objectName() + QLatin1Char(' ') + edit->placeholderText()));
            }
        }
    }

    // Every text has its German translation, with the same placeholders.
    void germanTranslationIsComplete() {
        // Reads the .ts file as XML, remembers each source and checks the translation that follows
        // it. It must carry no type attribute, such as "unfinished", must not be empty and must
        // keep the same placeholders.
        QFile file(kGermanSource);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(kGermanSource));
        QXmlStreamReader xml(&file);
        int messages = 0;
        QString source;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                const QString translation = xml.readElementText();
                QVERIFY2(type.isEmpty(), qPrintable(type + QLatin1String(": ") + source));
                QVERIFY2(!translation.isEmpty(), qPrintable(source));
                QCOMPARE(Placeholders(translation), Placeholders(source));
                ++messages;
            }
        }
        // A parse error could end the loop early, so it is checked before the message count is
        // trusted.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // More than 100 messages shows the file was read through and not cut short.
        QVERIFY(messages > 100);
    }
};

QTEST_MAIN(TranslationsTest)
#include "test_translations.moc"
