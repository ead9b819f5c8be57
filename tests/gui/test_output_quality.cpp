#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "core/image/picture_decoders.h"
#include "core/image/picture_writers.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "main_window_fixture.h"

// The quality of WebP and AVIF results in the window: the batch settings
// show and store it at once, and "Save image as ..." writes with it.
class OutputQualityTest : public QObject {
    Q_OBJECT

    MainWindowFixture f_;

    QString SettingsFile() const { return f_.sandbox.path(QStringLiteral("marquetta.ini")); }
    marquetta::TForm1* Dialog() const {
        return f_.window->findChild<marquetta::PicturesPage*>()->BatchSettings();
    }
    template <typename T>
    T* Control(const char* name) const {
        return f_.Child<QWidget>("TabSheet1")->findChild<T*>(QLatin1String(name));
    }
    // Saves the stamped picture through the save dialog's entry.
    void Save(const QString& fileName, int entry) {
        f_.dialogs->saveAnswers.enqueue(marquetta::SaveChoice{fileName, entry});
        Control<QPushButton>("Button2")->click();
    }

  private Q_SLOTS:
    void cleanup() {
        QCOMPARE(f_.dialogs->unexpected, 0);
        QVERIFY(f_.dialogs->messages.isEmpty());
        f_.Close();
        f_.dialogs = std::make_shared<ScriptedDialogs>();
    }

    // The dialog starts with the settings file's value (a value beyond 1 to
    // 100 counts as missing) and writes every change at once.
    void dialogShowsAndStoresTheQuality_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("none") << QByteArray() << 90;
        QTest::newRow("35") << QByteArray("[Options]\nOutputQuality=35\n") << 35;
        QTest::newRow("beyond the range") << QByteArray("[Options]\nOutputQuality=0\n") << 90;
    }
    void dialogShowsAndStoresTheQuality() {
        QFETCH(QByteArray, stored);
        QFETCH(int, shown);
        QVERIFY(!f_.sandbox.write(QStringLiteral("marquetta.ini"), stored).isEmpty());
        QVERIFY(f_.Open());
        QCOMPARE(Dialog()->OutputQuality(), shown);
        Dialog()->SpinBox1->setValue(60);
        QVERIFY(testutils::readAll(SettingsFile()).contains("OutputQuality=60"));
    }

    // "Save image as ..." writes WebP and AVIF at the stored quality: a
    // lower one gives a smaller file of the same picture.
    void saveTakesTheStoredQuality_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("extension");
        QTest::newRow("webp") << 6 << ".webp";
        QTest::newRow("avif") << 8 << ".avif";
    }
    void saveTakesTheStoredQuality() {
        QFETCH(int, entry);
        QFETCH(QString, extension);
        QVERIFY(f_.Open());
        testutils::Sandbox box;
        QImage photo(240, 160, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x, y, (x * y) % 256));
        const QString source = box.path(QStringLiteral("photo.jpg"));
        QVERIFY(!marquetta::WriteJpegFile(photo, source));
        f_.dialogs->openAnswers.enqueue({source});
        Control<QPushButton>("Button1")->click();

        Dialog()->SpinBox1->setValue(10);
        Save(box.path(QStringLiteral("low")), entry);
        Dialog()->SpinBox1->setValue(95);
        Save(box.path(QStringLiteral("high")), entry);

        const QString low = box.path(QStringLiteral("low") + extension);
        const QString high = box.path(QStringLiteral("high") + extension);
        QVERIFY(QFileInfo(low).size() * 2 < QFileInfo(high).size());
        for (const QString& written : {low, high}) {
            const QImage saved =
                marquetta::LoadDecodedPicture(written, {marquetta::PictureInputs::AllFormats})
                    ->Pixels;
            QCOMPARE(saved.size(), f_.window->ViewPicture().size());
        }
    }
};

QTEST_MAIN(OutputQualityTest)
#include "test_output_quality.moc"
