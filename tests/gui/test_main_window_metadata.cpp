/*
 * Checks metadata on the watermark page's open and save path: a JPEG whose Exif asks for a quarter
 * turn opens upright, with its Exif and ICC profile kept for saving. The batch settings' "Keep
 * metadata" box empties that metadata and is stored in the settings file, a blank canvas or
 * texture adds none, and a truncated JPEG opens with a warning. Each test queues its dialog answer
 * in the fixture's ScriptedDialogs and then clicks the page's button, and cleanup requires the
 * dialogs' unexpected count to be 0.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "core/settings/ini_file.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "main_window_fixture.h"
#include "metadata_fixtures.h"

using namespace marquetta;
using namespace metadatafixtures;

namespace {

// A picture 48 wide and 32 high as stored, with a mark in its top-left corner.
QImage StoredPicture() {
    // Stored 48 wide by 32 high; after the quarter turn the upright picture is 32 wide by 48 high,
    // the size the title and the saved file show.
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(qRgb(40, 90, 160));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picture.setPixel(x, y, qRgb(250, 250, 250));
    return picture;
}

// A JPEG turned a quarter clockwise (orientation 6) from `make`'s camera,
// with a thumbnail and an RGB profile.
QByteArray CameraJpeg(const char* make) {
    // The Exif block asks for orientation 6, so the window must turn the decoded pixels itself;
    // the make string lets a test tell this file's Exif from another camera's.
    QList<Segment> segments = {ExifSegment(ExifBlock({6, true, QSize(48, 32), make}))};
    segments += IccSegments(IccProfile("RGB ", 800));
    return WithSegments(testutils::libjpegBytes(StoredPicture()), segments);
}

}  // namespace

// The working picture opens upright with its metadata, "Save image as ..."
// is to keep that metadata unless the batch settings say otherwise, and a
// damaged file opens with a warning.
class MainWindowMetadataTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;

    template <typename T>
    T* Control(const char* name) const {
        return f_.Child<QWidget>("TabSheet1")->findChild<T*>(QLatin1String(name));
    }
    TForm1* BatchSettings() const { return f_.window->findChild<PicturesPage*>()->BatchSettings(); }
    void Open(const QString& path) {
        // The answer is queued before the click, because the click asks for the file while it
        // runs.
        f_.dialogs->openAnswers.enqueue({path});
        Control<QPushButton>("Button1")->click();
    }
    void SaveJpeg(const QString& fileName) {
        f_.dialogs->saveAnswers.enqueue(SaveChoice{fileName, 1});
        Control<QPushButton>("Button2")->click();
    }

  private Q_SLOTS:
    void init() {
        QVERIFY(f_.Open());
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Mark"));
    }

    void cleanup() {
        // Checked before Close, so an unscripted dialog fails the test that raised it; fresh
        // ScriptedDialogs then give the next test empty queues and records.
        QCOMPARE(f_.dialogs->unexpected, 0);
        f_.Close();
        f_.dialogs = std::make_shared<ScriptedDialogs>();
    }

    void opensUprightWithItsMetadata() {
        const QString path =
            f_.sandbox.write(QStringLiteral("harbour.jpg"), CameraJpeg("Photo Camera"));
        Open(path);
        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta (harbour.jpg - 32x48)"));
        // The stored top-left mark is now at the top right.
        QVERIFY(qRed(f_.window->SourcePicture().pixel(28, 3)) > 200);
        // A quarter turn clockwise sends stored (x, y) to (31 − y, x) in the 32-wide picture, so
        // the 8×8 square lands on columns 24–31 of rows 0–7: (28, 3) lies in it, while (3, 3)
        // shows the fill, whose red is 40.
        QVERIFY(qRed(f_.window->SourcePicture().pixel(3, 3)) < 100);
        QVERIFY(f_.dialogs->messages.isEmpty());
        QVERIFY(f_.window->SourceDamage().isEmpty());

        const PictureMetadata saved = f_.window->SaveMetadata();
        QVERIFY(saved.Exif.contains("Photo Camera"));
        // SaveMetadata is what saving carries: the opened file's own Exif and its ICC profile
        // unchanged.
        QCOMPARE(saved.Exif, f_.window->SourceMetadata().Exif);
        QCOMPARE(saved.IccProfile, IccProfile("RGB ", 800));

        // Saved upright, whatever the result carries.
        const QString result = f_.sandbox.path(QStringLiteral("result.jpg"));
        SaveJpeg(result);
        QCOMPARE(QImage(result).size(), QSize(32, 48));
    }

    void keepMetadataUncheckedStripsAndIsStored() {
        TForm1* settings = BatchSettings();
        QVERIFY(settings->CheckBox3->isChecked());
        QCOMPARE(settings->CheckBox3->text(), QStringLiteral("Keep metadata"));
        Open(f_.sandbox.write(QStringLiteral("harbour.jpg"), CameraJpeg("Photo Camera")));
        QVERIFY(!f_.window->SaveMetadata().IsEmpty());

        settings->CheckBox3->setChecked(false);
        QVERIFY(f_.window->SaveMetadata().IsEmpty());
        // The choice reaches the settings file at once, before any close; the same IniFile later
        // reads 1 once the box is checked again.
        const IniFile ini(f_.window->SettingsFileName());
        QCOMPARE(ini.ReadString(QStringLiteral("Options"), QStringLiteral("KeepMetadata"), {}),
                 QStringLiteral("0"));

        // The next start reads the choice back.
        f_.Close();
        QVERIFY(f_.Open());
        QVERIFY(!BatchSettings()->CheckBox3->isChecked());
        // The settings file outlives this test: leave it keeping metadata.
        BatchSettings()->CheckBox3->setChecked(true);
        QCOMPARE(ini.ReadString(QStringLiteral("Options"), QStringLiteral("KeepMetadata"), {}),
                 QStringLiteral("1"));
    }

    void blankCanvasAndTextureCarryNoMetadata() {
        Open(f_.sandbox.write(QStringLiteral("harbour.jpg"), CameraJpeg("Photo Camera")));
        const QString texture =
            f_.sandbox.write(QStringLiteral("texture.jpg"), CameraJpeg("Texture Camera"));
        f_.Child<QCheckBox>("CheckBox3")->setChecked(true);
        f_.window->SetTextureFileName(texture);
        // Rendering with a texture taken from a second camera's JPEG must leave the opened photo's
        // metadata in place.
        f_.window->ClickApply();
        QVERIFY(f_.window->SaveMetadata().Exif.contains("Photo Camera"));
        QVERIFY(!f_.window->SaveMetadata().Exif.contains("Texture Camera"));

        f_.Child<QAction>("Clearpaintbox1")->trigger();
        QVERIFY(f_.window->SaveMetadata().IsEmpty());
    }

    void damagedPictureOpensWithAWarning() {
        // At 320×240 the JPEG is long enough that its first half still holds the headers, so the
        // title shows the full size though half the scan data is gone.
        QByteArray bytes = testutils::libjpegBytes(StoredPicture().scaled(320, 240));
        bytes.truncate(bytes.size() / 2);
        const QString path = f_.sandbox.write(QStringLiteral("cut.jpg"), bytes);
        Open(path);
        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta (cut.jpg - 320x240)"));
        QCOMPARE(f_.dialogs->messages.size(), 1);
        const ScriptedDialogs::ShownMessage& shown = f_.dialogs->messages.first();
        QCOMPARE(shown.kind, MessageKind::Warning);
        QVERIFY2(shown.text.contains(path), qPrintable(shown.text));
        QVERIFY2(shown.text.contains(QStringLiteral("Premature end of JPEG file")),
                 qPrintable(shown.text));
        QCOMPARE(f_.window->SourceDamage(), QStringLiteral("Premature end of JPEG file"));
    }
};

QTEST_MAIN(MainWindowMetadataTest)
#include "test_main_window_metadata.moc"
