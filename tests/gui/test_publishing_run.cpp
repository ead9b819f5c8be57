/*
 * Runs a publishing job end to end, once from the window and once from the command-line batch
 * program, and checks both output folders the same way. PhotoTree builds a camera JPEG and a phone
 * HEIC, both stored turned with EXIF orientation 6, plus a PNG, each with the upright picture
 * expected. The window test sets the text, the batch format, the long-edge resize, the rights and
 * the output folder, adds the tree recursively and starts the batch. The command then reuses the
 * settings file that run wrote. CheckResults requires WebP of the right size that matches the
 * upright picture except where the mark is, and rights read back with exiftool.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "core/batch/output_formats.h"
#include "core/image/picture_decoders.h"
#include "core/settings/resize_setting.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "gui/batch/resize_controls.h"
#include "gui/batch/results_folder_box.h"
#include "gui/batch/rights_group.h"
#include "main_window_fixture.h"
#include "metadata_fixtures.h"
#include "more_input_fixtures.h"

namespace {

// The batch program's path comes from a build-defined directory macro.
const QString kCommand = QStringLiteral(MARQUETTA_BINARY_DIR "/src/marquetta-batch");
const QString kCreator = QStringLiteral("Ann Example");
const QString kCopyright = QStringLiteral("© 2026 Ann Example");
// The longest allowed edge. The 2000 × 3000 upright camera picture should come out as 1365 × 2048.
constexpr int kLongEdge = 2048;

// A smooth picture, different for each seed: a resize by any good filter
// gives nearly the same pixels, so what differs much is the mark.
QImage Smooth(int width, int height, int seed) {
    // A diagonal gradient whose two hues come from the seed: seed 1 gives hues 90 and 230. Having
    // no edges, it looks nearly the same after any good resize.
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv(seed * 90 % 360, 120, 220));
    gradient.setColorAt(1, QColor::fromHsv((seed * 90 + 140) % 360, 170, 110));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

// One photo of the tree: where it lies, its upright picture, and its bytes.
struct Photo {
    // The path relative to the photos folder. The output mirrors it, with a .webp extension.
    QString Name;
    // What the picture should look like after its orientation is applied. The check compares
    // results against this, not against the stored pixels.
    QImage Upright;
    // The file content as written to disk.
    QByteArray Bytes;
};

metadatafixtures::ExifContent CameraExif() {
    metadatafixtures::ExifContent content;
    // EXIF orientation 6 means the stored pixels have to be turned 90° clockwise for display.
    content.orientation = 6;
    return content;
}

// A camera's JPEG stored turned a quarter (EXIF orientation 6), a PNG
// screenshot and a phone's HEIC with its own quarter turn, in a tree.
std::vector<Photo> PhotoTree() {
    using namespace metadatafixtures;
    std::vector<Photo> photos;
    // Stored as 3000 × 2000 and tagged orientation 6, so the upright picture is the 90° turn, 2000
    // × 3000.
    const QImage camera = Smooth(3000, 2000, 1);
    photos.push_back(
        {QStringLiteral("camera/a.jpg"), camera.transformed(QTransform().rotate(90)),
         WithSegments(testutils::libjpegBytes(camera), {ExifSegment(ExifBlock(CameraExif()))})});
    const QImage screen = Smooth(2400, 1600, 2);
    // A PNG has no orientation, so its upright picture is the picture itself.
    photos.push_back({QStringLiteral("b.png"), screen, moreinputs::QtPng(screen)});
    const QImage phone = Smooth(2200, 1600, 3);
    // The HEIC carries its own orientation 6 as well. The bytes come back empty when libheif
    // cannot encode HEVC, which the test checks.
    photos.push_back({QStringLiteral("phone/trip/c.heic"),
                      phone.transformed(QTransform().rotate(90)),
                      moreinputs::LibheifBytes(phone, heif_compression_HEVC, {.orientation = 6})});
    return photos;
}

// -s3 prints only the value and -n prints numbers rather than names. The call waits up to 30
// seconds and returns an empty string when the tag is missing or the run fails.
QString Exiftool(const QString& path, const QString& tag) {
    QProcess process;
    process.start(QStringLiteral("exiftool"),
                  {QStringLiteral("-s3"), QStringLiteral("-n"), QLatin1Char('-') + tag, path});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The mean difference of each 16 × 16 block of `result` from `clean`.
std::vector<double> BlockDifferences(const QImage& result, const QImage& clean) {
    std::vector<double> blocks;
    for (int top = 0; top + 16 <= result.height(); top += 16) {
        for (int left = 0; left + 16 <= result.width(); left += 16) {
            double sum = 0;
            for (int y = top; y < top + 16; ++y) {
                for (int x = left; x < left + 16; ++x) {
                    const QRgb p = result.pixel(x, y);
                    const QRgb q = clean.pixel(x, y);
                    sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                           std::abs(qBlue(p) - qBlue(q));
                }
            }
            blocks.push_back(sum / (3 * 256));
        }
    }
    return blocks;
}

// Each photo's result under `out`: a WebP of at most 2048 pixels on its long
// edge, upright (the clean upright picture resized matches it but for the
// mark), marked, and carrying the rights.
void CheckResults(const QString& out, const std::vector<Photo>& photos) {
    for (const Photo& photo : photos) {
        // Drops only the extension and keeps the subfolders: phone/trip/c.heic becomes
        // out/phone/trip/c.webp.
        const QString name = photo.Name.left(photo.Name.lastIndexOf(QLatin1Char('.')));
        const QString result = out + QLatin1Char('/') + name + QStringLiteral(".webp");
        const QByteArray bytes = testutils::readAll(result);
        // A WebP file starts with RIFF, with WEBP at bytes 8 to 11.
        QVERIFY2(bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP", qPrintable(result));
        // Decodes the result with the program's own decoder and every input format enabled, then
        // takes its pixels.
        const QImage pixels = marquetta::LoadDecodedPicture(
                                  result, {marquetta::PictureInputs::AllFormats, qRgb(0, 0, 0)})
                                  ->Pixels;
        // Both sides may be off by one pixel for rounding.
        const QSize expected =
            photo.Upright.size().scaled(kLongEdge, kLongEdge, Qt::KeepAspectRatio);
        QVERIFY2(std::abs(pixels.width() - expected.width()) <= 1 &&
                     std::abs(pixels.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("%1: %2 x %3")
                                .arg(result)
                                .arg(pixels.width())
                                .arg(pixels.height())));
        // The reference is the upright picture scaled to the result's size, so only the mark and
        // the codec's loss should differ.
        const QImage clean =
            photo.Upright.scaled(pixels.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        std::vector<double> blocks = BlockDifferences(pixels, clean);
        std::sort(blocks.begin(), blocks.end());
        // A median below 4 means most blocks match the reference. A result left unturned would
        // differ across most blocks and fail here. The largest block above 30 shows that a mark is
        // present somewhere.
        const double median = blocks[blocks.size() / 2];
        QVERIFY2(median < 4, qPrintable(QStringLiteral("%1: median %2").arg(result).arg(median)));
        QVERIFY2(blocks.back() > 30,
                 qPrintable(QStringLiteral("%1: no mark (%2)").arg(result).arg(blocks.back())));

        QCOMPARE(Exiftool(result, QStringLiteral("XMP-dc:Creator")), kCreator);
        QCOMPARE(Exiftool(result, QStringLiteral("XMP-dc:Rights")), kCopyright);
        QCOMPARE(Exiftool(result, QStringLiteral("EXIF:Artist")), kCreator);
        QCOMPARE(Exiftool(result, QStringLiteral("EXIF:Copyright")), kCopyright);
        const QString orientation = Exiftool(result, QStringLiteral("EXIF:Orientation"));
        // The pixels are already upright, so the orientation tag must be absent or 1. Otherwise a
        // viewer would turn the picture a second time.
        QVERIFY2(orientation.isEmpty() || orientation == QLatin1String("1"), qPrintable(result));
    }
}

}  // namespace

// A publishing job end to end: a tree of a camera's JPEG, a PNG and a
// phone's HEIC goes through the window's batch and through marquetta-batch
// into an output folder, as WebP of 2048 pixels on the long edge with the
// photographer's rights, upright and marked.
class PublishingRunTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;

    marquetta::TForm1* Form() const {
        return f_.window->findChild<marquetta::PicturesPage*>()->BatchSettings();
    }
    // Marks the edit as modified and emits editingFinished, so anything that reacts only to
    // finished user edits runs, not just to setText.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        edit->setModified(true);
        Q_EMIT edit->editingFinished();
    }

  private Q_SLOTS:
    void treeBecomesWebResults() {
        if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
            QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        const std::vector<Photo> photos = PhotoTree();
        // Empty bytes mean this libheif build could not encode HEVC.
        if (photos.back().Bytes.isEmpty()) QSKIP("this libheif has no HEIC encoder");
        testutils::Sandbox box;
        for (const Photo& photo : photos) {
            QVERIFY(
                QDir(box.path()).mkpath(QStringLiteral("photos/") + QFileInfo(photo.Name).path()));
            QVERIFY(!box.write(QStringLiteral("photos/") + photo.Name, photo.Bytes).isEmpty());
        }

        // The dialogs are set before Open so the window uses them. Removing the settings file
        // starts from defaults, and the command later reads the file this run writes.
        f_.dialogs = std::make_shared<ScriptedDialogs>();
        QFile::remove(f_.sandbox.path(QStringLiteral("marquetta.ini")));
        QVERIFY(f_.Open());
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Published"));
        f_.Spin("UDFontSize")->SetValue(120);
        marquetta::TForm1* form = Form();
        form->CheckBox4->setChecked(true);
        // The combo index is taken from the enum's value, so the test expects the combo to list
        // formats in enum order.
        form->ComboBox1->setCurrentIndex(static_cast<int>(marquetta::BatchFormat::Webp));
        form->Resize->Mode->setCurrentIndex(static_cast<int>(marquetta::ResizeMode::LongEdge));
        form->Resize->LongEdge->setValue(kLongEdge);
        Type(form->GroupBox1->CreatorEdit, kCreator);
        Type(form->GroupBox1->CopyrightEdit, kCopyright);
        const QString fromWindow = box.path(QStringLiteral("web"));
        form->Results->InThisFolder->setChecked(true);
        // Choose opens a folder dialog, which takes this queued folder as the results folder.
        f_.dialogs->folderAnswers << fromWindow;
        form->Results->Choose->click();

        f_.dialogs->folderAnswers << box.path(QStringLiteral("photos"));
        // The recursive add must find all three photos, the HEIC two levels down included.
        f_.window->findChild<QAction*>(QStringLiteral("Addfolderwithsubfolders1"))->trigger();
        auto* list = f_.Child<QTreeWidget>("ListView1");
        QCOMPARE(list->topLevelItemCount(), 3);
        list->selectAll();
        f_.Child<QToolButton>("SpeedButton8")->click();
        // The first message's text, if any, becomes the failure text.
        QVERIFY2(f_.dialogs->messages.isEmpty(), qPrintable(f_.dialogs->messages.value(0).text));
        QCOMPARE(f_.dialogs->unexpected, 0);
        f_.Close();
        CheckResults(fromWindow, photos);

        const QString fromCommand = box.path(QStringLiteral("server"));
        QProcess command;
        command.setWorkingDirectory(box.path());
        // Passes the settings file written above, along with flags that repeat each choice. The
        // relative photos argument resolves against the working directory set just before.
        command.start(
            kCommand,
            {QStringLiteral("--settings"), f_.sandbox.path(QStringLiteral("marquetta.ini")),
             QStringLiteral("--all-formats"), QStringLiteral("--recursive"),
             QStringLiteral("--output-dir"), fromCommand, QStringLiteral("--format"),
             QStringLiteral("webp"), QStringLiteral("--long-edge"), QString::number(kLongEdge),
             QStringLiteral("--rights-creator"), kCreator, QStringLiteral("--rights-copyright"),
             kCopyright, QStringLiteral("photos")});
        // Gives the command up to 120 seconds to convert all three photos.
        QVERIFY(command.waitForFinished(120000));
        // On failure, the command's error output becomes the failure text.
        QVERIFY2(command.exitCode() == 0, command.readAllStandardError().constData());
        CheckResults(fromCommand, photos);
    }
};

// Creates the application and runs the single test slot. The moc include is needed for the
// Q_OBJECT class defined in this file.
QTEST_MAIN(PublishingRunTest)
#include "test_publishing_run.moc"
