/*
 * Checks that stamping in the window and stamping with the marquetta-batch program give the same
 * files. Each test uses TwinFolders to write the same two gradient JPEGs into a window folder and
 * a server folder, then sets the stamp through MainWindowFixture. It stamps the window folder's
 * files and either closes the window or saves a named style. It then runs the program on the
 * server folder with that settings file and compares the two folders' results byte for byte. The
 * order matters: the program starts only after the window has written the file it reads.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

#include "gui/app/layout_effects_page.h"
#include "gui/app/string_grid.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "jpeg_fixtures.h"
#include "main_window_fixture.h"

namespace {

// Path of the built batch program, formed at compile time by joining MARQUETTA_BINARY_DIR with the
// string literal.
const QString kCommand = QStringLiteral(MARQUETTA_BINARY_DIR "/src/marquetta-batch");

// A photo-like picture, written as the same JPEG into each folder; large
// enough that the mark takes less than half of it, so the DCT-domain modes
// apply.
bool WriteSource(const QString& name, int seed, const QStringList& folders) {
    // 1280 by 800, with a gradient whose hues depend on seed so the two photos differ: seed 0 runs
    // from hue 0 to 150, seed 1 from 70 to 220.
    QImage picture(1280, 800, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 1280, 800);
    gradient.setColorAt(0, QColor::fromHsv(seed * 70 % 360, 150, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 70 + 150) % 360, 220, 80));
    painter.fillRect(picture.rect(), gradient);
    // Painting ends before the first save, so every folder gets the finished picture.
    painter.end();
    for (const QString& folder : folders) {
        // Quality 90 for every folder, so the copies start out as the same bytes; the first failed
        // write returns false at once.
        if (!picture.save(folder + QLatin1Char('/') + name, "JPG", 90)) return false;
    }
    return true;
}

// The same two photos in a folder for the window and in one for
// marquetta-batch.
struct TwinFolders {
    testutils::Sandbox Photos;
    // Default member initialisers run in declaration order, so Photos already exists when these
    // paths are taken from it.
    QString InWindow = Photos.path(QStringLiteral("window"));
    QString OnServer = Photos.path(QStringLiteral("server"));
    QStringList Names{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};

    bool Write() const {
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(InWindow) || !QDir().mkpath(OnServer)) return false;
        for (int i = 0; i < Names.size(); ++i)
            if (!WriteSource(Names[i], i, {InWindow, OnServer})) return false;
        return true;
    }
};

}  // namespace

// Users stamp some photos in the window and the rest on a server with the
// settings the window saved: both must give the same files.
class WindowAndCommandLineTest : public QObject {
    Q_OBJECT

  private:
    // One fixture for the whole class; each test opens it itself and closes it at the end.
    MainWindowFixture f_;

  private Q_SLOTS:
    void commandLineWritesTheWindowsBytes_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("formatName");
        QTest::addColumn<QString>("extension");
        // The batch dialog's "JPEG results", which the command line reads
        // from the settings file; the font, the cell, the quality and the
        // smoothing come from the settings file too, with no option naming
        // them.
        QTest::addColumn<int>("jpegResults");
        QTest::addColumn<bool>("keptStyle");
        // The batch dialog's quality of WebP and AVIF results, which the
        // command line reads from the settings file too.
        QTest::addColumn<int>("outputQuality");
        // Each row gives the index for the batch dialog's ComboBox1, the name passed to --format,
        // the result's extension, the JPEG results index, whether the style is set in the window
        // instead of by --font, and the WebP or AVIF quality.
        QTest::newRow("png") << 3 << "png"
                             << ".png" << 0 << false << 90;
        QTest::newRow("jpg") << 0 << "jpg"
                             << ".jpg" << 0 << false << 90;
        QTest::newRow("jpg, exact") << 0 << "jpg"
                                    << ".jpg" << 1 << false << 90;
        // Format index 1 is passed as jpeg but its results still carry the .jpg extension.
        QTest::newRow("jpeg, keep quality") << 1 << "jpeg"
                                            << ".jpg" << 2 << false << 90;
        QTest::newRow("pdf, exact") << 4 << "pdf"
                                    << ".pdf" << 1 << false << 90;
        QTest::newRow("kept font, cell, quality and smoothing") << 3 << "png"
                                                                << ".png" << 0 << true << 90;
        QTest::newRow("webp at a chosen quality") << 5 << "webp"
                                                  << ".webp" << 0 << false << 55;
        QTest::newRow("avif at a chosen quality") << 7 << "avif"
                                                  << ".avif" << 0 << false << 40;
    }
    void commandLineWritesTheWindowsBytes() {
        QFETCH(int, format);
        QFETCH(QString, formatName);
        QFETCH(QString, extension);
        QFETCH(int, jpegResults);
        QFETCH(bool, keptStyle);
        QFETCH(int, outputQuality);
        TwinFolders twins;
        QVERIFY(twins.Write());
        // References into twins, which lives until the test ends, so the sandbox and its folders
        // stay until then.
        testutils::Sandbox& photos = twins.Photos;
        const QString& inWindow = twins.InWindow;
        const QString& onServer = twins.OnServer;
        const QStringList& names = twins.Names;

        QVERIFY(f_.Open());
        // Settings away from their defaults, so any setting the program failed to take from the
        // window would change the bytes.
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Same bytes"));
        f_.Spin("UDFontSize")->SetValue(44);
        f_.Spin("UDBorderSize")->SetValue(3);
        f_.Spin("UDInnerAlpha")->SetValue(160);
        f_.Spin("SpinEdit6")->SetValue(15);
        f_.Spin("SpinEdit1")->SetValue(12);
        // Without a kept style the program gets the font by option; with one, the font must come
        // from the settings file alone, so the option list is emptied.
        QStringList fontOptions{QStringLiteral("--font"), QStringLiteral("DejaVu Sans")};
        if (keptStyle) {
            auto* fonts = f_.Child<QComboBox>("CBXFontNames");
            fonts->setCurrentIndex(fonts->findText(QStringLiteral("Liberation Serif")));
            QVERIFY(fonts->currentIndex() >= 0);
            // Clicks the centre of the grid cell in column 0, row 2, with cells taken as 11 pixels
            // square: x = 0 * 11 + 5 = 5, y = 2 * 11 + 5 = 27.
            QTest::mouseClick(f_.Child<marquetta::TStringGrid>("StringGrid1"), Qt::LeftButton, {},
                              QPoint(0 * 11 + 5, 2 * 11 + 5));
            f_.Child<QAction>("MIRenderQualityLow")->trigger();
            f_.Child<QAction>("MIRenderSmoothNone")->trigger();
            fontOptions.clear();
        }
        auto* page = f_.window->findChild<marquetta::PicturesPage*>();
        page->BatchSettings()->ComboBox1->setCurrentIndex(format);
        page->BatchSettings()->ComboBox2->setCurrentIndex(jpegResults);
        page->BatchSettings()->SpinBox1->setValue(outputQuality);
        page->AppendListRows(
            {inWindow + QStringLiteral("/a.jpg"), inWindow + QStringLiteral("/b.jpg")});
        // Selects both rows before SpeedButton8 is clicked; no message may appear during the
        // stamping.
        f_.Child<QTreeWidget>("ListView1")->selectAll();
        f_.Child<QToolButton>("SpeedButton8")->click();
        QCOMPARE(f_.dialogs->messages.size(), 0);
        // Closed before the program starts, because the program reads marquetta.ini from the
        // window's sandbox.
        f_.window->close();

        QProcess command;
        // Arguments are --settings with the window's file, then the font option if any, then the
        // format, two jobs and the server folder as the only source.
        command.start(kCommand,
                      QStringList{QStringLiteral("--settings"),
                                  f_.sandbox.path(QStringLiteral("marquetta.ini"))}
                          << fontOptions
                          << QStringList{QStringLiteral("--format"), formatName,
                                         QStringLiteral("--jobs"), QStringLiteral("2"), onServer});
        // Waits up to 60 seconds, so a hung program fails the test instead of stalling it.
        QVERIFY(command.waitForFinished(60000));
        // On failure the program's error output becomes the test's message.
        QVERIFY2(command.exitCode() == 0, command.readAllStandardError().constData());

        for (const QString& name : names) {
            QStringList results{QFileInfo(name).completeBaseName() + extension};
            // A PDF keeps the JPEG it embeds beside it.
            if (extension == QLatin1String(".pdf"))
                results << QFileInfo(name).completeBaseName() + QStringLiteral(".jpg");
            for (const QString& result : results) {
                const QByteArray fromWindow =
                    testutils::readAll(inWindow + QLatin1Char('/') + result);
                QVERIFY(!fromWindow.isEmpty());
                // Even with two jobs on the server, each result must equal the window's byte for
                // byte.
                QCOMPARE(testutils::readAll(onServer + QLatin1Char('/') + result), fromWindow);
            }
        }
        // The mode reached both: an exact result keeps the source's own
        // decode in a corner the mark leaves alone; a keep-quality result
        // keeps the source's quantisation tables.
        if (jpegResults == 1) {
            // The top-left 16 by 16 block of the stamped a.jpg, decoded with libjpeg.
            const QImage corner =
                testutils::libjpegDecode(testutils::readAll(inWindow + QStringLiteral("/a.jpg")))
                    .copy(0, 0, 16, 16);
            // WriteSource draws the same picture for the same seed, so this rewrites the unstamped
            // a.jpg into the sandbox's root for comparison.
            QVERIFY(WriteSource(QStringLiteral("a.jpg"), 0, {photos.path()}));
            QCOMPARE(corner, testutils::libjpegDecode(
                                 testutils::readAll(photos.path(QStringLiteral("a.jpg"))))
                                 .copy(0, 0, 16, 16));
        } else if (jpegResults == 2) {
            QVERIFY(WriteSource(QStringLiteral("a.jpg"), 0, {photos.path()}));
            const QByteArray clean = testutils::readAll(photos.path(QStringLiteral("a.jpg")));
            const QByteArray stamped = testutils::readAll(inWindow + QStringLiteral("/a.jpg"));
            const auto firstTable = [](const QByteArray& jpeg) {
                // Finds the first quantisation table segment by its FF DB marker and takes 69
                // bytes: marker, two-byte length, table identifier and 64 eight-bit entries.
                const qsizetype at = jpeg.indexOf(QByteArrayLiteral("\xFF\xDB"));
                return at < 0 ? QByteArray() : jpeg.mid(at, 69);
            };
            // An empty table would make the comparison below pass trivially, so the clean file
            // must have one.
            QVERIFY(!firstTable(clean).isEmpty());
            QCOMPARE(firstTable(stamped), firstTable(clean));
        }
        f_.Close();
    }

    // A named style saved in the window gives marquetta-batch the window's
    // text, variables filled per file included.
    void styleFileGivesTheWindowsBytes_data() {
        // text goes into EdtString, multiLine into the multi-line text when not empty, expand sets
        // ExpandVariables, and expandByOption leaves expansion to --expand-variables alone.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("multiLine");
        QTest::addColumn<bool>("expand");
        QTest::addColumn<bool>("expandByOption");
        // A layout effect switched on, with the text turned so that the
        // rotation about the text has something to do.
        QTest::addColumn<QString>("effect");
        QTest::newRow("variables") << "{file}.{ext} #{n} {width}x{height} {exif:Artist}{{x}}"
                                   << "" << true << false << "";
        QTest::newRow("variables by option") << "{file} #{n}{br}{date}"
                                             << "" << true << true << "";
        QTest::newRow("multi-line with variables")
            << "unused"
            << "{file}\nno. {n}\n{colour}" << true << false << "";
        QTest::newRow("braces as written") << "{file} #{n}"
                                           << "" << false << false << "";
        // One row per effect, each name being the object name of that effect's check box on the
        // layout effects page.
        for (const char* effect : {"RelativeSize", "RotateAboutText", "Tiled", "Shadow"}) {
            QTest::addRow("%s", effect) << "Effects"
                                        << "" << false << false << QString::fromLatin1(effect);
        }
    }
    void styleFileGivesTheWindowsBytes() {
        QFETCH(QString, text);
        QFETCH(QString, multiLine);
        QFETCH(bool, expand);
        QFETCH(bool, expandByOption);
        QFETCH(QString, effect);
        TwinFolders twins;
        QVERIFY(twins.Write());
        testutils::Sandbox& photos = twins.Photos;
        const QString& inWindow = twins.InWindow;
        const QString& onServer = twins.OnServer;
        const QStringList& names = twins.Names;

        QVERIFY(f_.Open());
        auto* page = f_.window->findChild<marquetta::LayoutEffectsPage*>();
        // Finds a child of the layout effects page by object name; the qobject_cast calls below
        // need it to be of the type cast to.
        const auto on = [page](const char* name) {
            return page->findChild<QWidget*>(QLatin1String(name));
        };
        f_.Child<QLineEdit>("EdtString")->setText(text);
        f_.Spin("UDFontSize")->SetValue(24);
        qobject_cast<QCheckBox*>(on("ExpandVariables"))->setChecked(expand);
        if (!effect.isEmpty()) {
            f_.Spin("SpinEdit6")->SetValue(15);
            qobject_cast<QCheckBox*>(on(effect.toLatin1().constData()))->setChecked(true);
        }
        if (!multiLine.isEmpty()) {
            qobject_cast<QCheckBox*>(on("UseMultiLineText"))->setChecked(true);
            qobject_cast<QPlainTextEdit*>(on("MultiLineText"))->setPlainText(multiLine);
        }
        auto* pictures = f_.window->findChild<marquetta::PicturesPage*>();
        pictures->BatchSettings()->ComboBox1->setCurrentIndex(3);
        pictures->AppendListRows(
            {inWindow + QStringLiteral("/a.jpg"), inWindow + QStringLiteral("/b.jpg")});
        f_.Child<QTreeWidget>("ListView1")->selectAll();
        const qsizetype messagesBefore = f_.dialogs->messages.size();
        // {colour} is a variable the expansion does not know, so the window reports it once and
        // goes on with the answer queued here; the program must report it once too.
        const bool unknownTold = multiLine.contains(QStringLiteral("{colour}"));
        if (unknownTold) f_.dialogs->confirmAnswers << true;
        f_.Child<QToolButton>("SpeedButton8")->click();
        QCOMPARE(f_.dialogs->messages.size() - messagesBefore, unknownTold ? 1 : 0);

        // The window has already stamped with expansion on; the style is saved with it off, so
        // only --expand-variables can turn it on in the program.
        if (expandByOption) qobject_cast<QCheckBox*>(on("ExpandVariables"))->setChecked(false);
        const QString style = photos.path(QStringLiteral("client.ini"));
        // The saved style file is what --settings reads below.
        f_.dialogs->saveAnswers.enqueue(marquetta::SaveChoice{style, 1});
        qobject_cast<QPushButton*>(on("SaveStyle"))->click();
        f_.Close();

        QStringList arguments{QStringLiteral("--settings"), style,
                              QStringLiteral("--font"),     QStringLiteral("DejaVu Sans"),
                              QStringLiteral("--format"),   QStringLiteral("png")};
        // {n} counts in the order the sources are given, as the list's rows are.
        for (const QString& name : names) arguments << onServer + QLatin1Char('/') + name;
        // prepend puts the option first, before --settings.
        if (expandByOption) arguments.prepend(QStringLiteral("--expand-variables"));
        QProcess command;
        command.start(kCommand, arguments);
        QVERIFY(command.waitForFinished(60000));
        const QByteArray errors = command.readAllStandardError();
        QVERIFY2(command.exitCode() == 0, errors.constData());
        // The report is counted in the error output: once when {colour} is used, never otherwise.
        QCOMPARE(errors.count("unknown variable {colour}"), unknownTold ? 1 : 0);

        for (const QString& name : names) {
            const QString result = QFileInfo(name).completeBaseName() + QStringLiteral(".png");
            const QByteArray fromWindow = testutils::readAll(inWindow + QLatin1Char('/') + result);
            QVERIFY(!fromWindow.isEmpty());
            QCOMPARE(testutils::readAll(onServer + QLatin1Char('/') + result), fromWindow);
        }
    }
};

QTEST_MAIN(WindowAndCommandLineTest)
#include "test_window_and_command_line.moc"
