#include <QtTest>

#include "cli/cli_process.h"
#include "core/image/picture_decoders.h"
#include "jpeg_fixtures.h"

// marquetta-batch --logo: the logo goes into every format and JPEG mode with
// the text as one mark, the DCT-domain modes still stamp only the mark's
// blocks, the settings file's [Logo] section gives what the options give,
// and a logo that cannot be read fails each file without writing anything.
namespace {

const QStringList kStyle{"--font", "DejaVu Sans", "--text",   "Mark",     "--size",
                         "24",     "--place",     "top-left", "--offset", "16,16"};

QString writeLogo(const testutils::Sandbox& sandbox) {
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) logo.setPixel(x, y, qRgb(0, 255, 0));
    const QString path = sandbox.path("logo.png");
    return logo.save(path, "PNG") ? path : QString();
}

QString writeJpeg(const testutils::Sandbox& sandbox, const QString& name) {
    return sandbox.write(name, testutils::libjpegBytes(clitest::photo(320, 240, 5)));
}

// Greenish: the logo's green through the JPEG's rounding and chroma
// sampling; the photo has none near its top-left corner.
bool green(QRgb p) {
    return qGreen(p) > 180 && qRed(p) < 90 && qBlue(p) < 90;
}

QRect greenBox(const QImage& picture, const QRect& area, qsizetype& count) {
    QRect box;
    count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (green(picture.pixel(x, y))) {
                box |= QRect(x, y, 1, 1);
                ++count;
            }
    return box;
}

// Through the program's own decoders, which read every result format.
QImage decoded(const QString& path) {
    marquetta::PictureInputOptions options;
    options.Inputs = marquetta::PictureInputs::AllFormats;
    marquetta::Result<marquetta::DecodedPicture> picture =
        marquetta::LoadDecodedPicture(path, options);
    if (!picture) return {};
    return picture->Pixels.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class TestLogoBatch : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The logo stands left of the text at the offsets in each result. The
    // DCT-domain modes apply (no note of a re-encode) and keep the picture
    // outside the mark's blocks.
    void logoInEveryResult_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("jpeg");
        QTest::addColumn<QString>("result");
        // Percent of the logo's opaque pixels that must come out green: AVIF
        // smooths the chroma at its edges more than JPEG's 4:2:0 does.
        QTest::addColumn<int>("greenShare");
        QTest::newRow("jpeg, re-encoded") << "jpg"
                                          << "reencode"
                                          << "photo_wtm.jpg" << 85;
        QTest::newRow("jpeg, exact") << "jpg"
                                     << "exact"
                                     << "photo_wtm.jpg" << 85;
        QTest::newRow("jpeg, keep") << "jpg"
                                    << "keep"
                                    << "photo_wtm.jpg" << 85;
        QTest::newRow("bmp") << "bmp"
                             << "reencode"
                             << "photo_wtm.bmp" << 85;
        QTest::newRow("png") << "png"
                             << "reencode"
                             << "photo_wtm.png" << 85;
        QTest::newRow("webp") << "webp"
                              << "reencode"
                              << "photo_wtm.webp" << 85;
        QTest::newRow("webp lossless") << "webp-lossless"
                                       << "reencode"
                                       << "photo_wtm.webp" << 85;
        QTest::newRow("avif") << "avif"
                              << "reencode"
                              << "photo_wtm.avif" << 80;
        QTest::newRow("pdf, re-encoded") << "pdf"
                                         << "reencode"
                                         << "photo_wtm.pdf" << 85;
        QTest::newRow("pdf, exact") << "pdf"
                                    << "exact"
                                    << "photo_wtm.pdf" << 85;
        QTest::newRow("pdf, keep") << "pdf"
                                   << "keep"
                                   << "photo_wtm.pdf" << 85;
    }
    void logoInEveryResult() {
        QFETCH(QString, format);
        QFETCH(QString, jpeg);
        QFETCH(QString, result);
        QFETCH(int, greenShare);
        testutils::Sandbox sandbox;
        const QString logo = writeLogo(sandbox);
        const QString source = writeJpeg(sandbox, "photo.jpg");
        const clitest::Finished finished = clitest::run(
            kStyle + QStringList{"--logo", logo, "--logo-size", "20", "--logo-size-unit", "pixels",
                                 "--logo-gap", "6", "--format", format, "--jpeg", jpeg, "--backup",
                                 source});
        QVERIFY2(finished.Status == 0, qPrintable(finished.Err));
        QVERIFY2(!finished.Err.contains(QLatin1String("is re-encoded")), qPrintable(finished.Err));
        const QString written = sandbox.path(result);
        QVERIFY(QFileInfo::exists(written));
        if (format == QLatin1String("pdf")) {
            QVERIFY(testutils::readAll(written).startsWith("%PDF-"));
            return;
        }
        const QImage picture = decoded(written);
        const QImage clean = decoded(source);
        QCOMPARE(picture.size(), QSize(320, 240));
        // The opaque part of the logo, 30 × 20 (its transparent part shows
        // the photo), at the mark's top-left corner by the offsets.
        qsizetype count = 0;
        const QRect box = greenBox(picture, QRect(0, 0, 120, 80), count);
        QVERIFY2(std::abs(box.width() - 30) <= 2 && std::abs(box.height() - 20) <= 2,
                 qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
        QVERIFY2(box.left() >= 14 && box.left() <= 22 && box.top() >= 14 && box.top() <= 28,
                 qPrintable(QStringLiteral("%1,%2").arg(box.left()).arg(box.top())));
        QVERIFY2(count >= 30 * 20 * greenShare / 100, qPrintable(QString::number(count)));
        qsizetype none = 0;
        greenBox(clean, QRect(0, 0, 120, 80), none);
        QCOMPARE(none, qsizetype{0});
        if (jpeg == QLatin1String("exact")) {
            const QRect far(160, 160, 160, 80);
            QCOMPARE(picture.copy(far), clean.copy(far));
        }
    }

    // The [Logo] section of a settings file gives the bytes the options give.
    void settingsFileGivesTheOptionsResult() {
        testutils::Sandbox byOptions;
        testutils::Sandbox bySettings;
        const QString logo = writeLogo(byOptions);
        const QString first = writeJpeg(byOptions, "photo.jpg");
        const QString second = writeJpeg(bySettings, "photo.jpg");
        const QString ini = bySettings.write(
            "style.ini", QStringLiteral("[Logo]\nLogoFile=%1\nLogoPosition=below\nLogoGap=4\n"
                                        "LogoSize=15\nLogoSizeUnit=picture\nLogoOpacity=80\n")
                             .arg(logo)
                             .toUtf8());
        QCOMPARE(clitest::run(kStyle + QStringList{"--logo", logo, "--logo-position", "below",
                                                   "--logo-gap", "4", "--logo-size", "15",
                                                   "--logo-size-unit", "picture", "--logo-opacity",
                                                   "80", "--backup", first})
                     .Status,
                 0);
        QCOMPARE(clitest::run(kStyle + QStringList{"--settings", ini, "--backup", second}).Status,
                 0);
        const QByteArray result = testutils::readAll(byOptions.path("photo_wtm.jpg"));
        QVERIFY(!result.isEmpty());
        QCOMPARE(testutils::readAll(bySettings.path("photo_wtm.jpg")), result);
    }

    // A logo that cannot be read fails every file, naming the logo; nothing
    // is written, and a source stamped in place is left as it was.
    void logoThatCannotBeReadFailsEachFile_data() {
        QTest::addColumn<QByteArray>("logo");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a picture") << QByteArray("no picture here");
    }
    void logoThatCannotBeReadFailsEachFile() {
        QFETCH(QByteArray, logo);
        testutils::Sandbox sandbox;
        const QString path =
            logo.isEmpty() ? sandbox.path("gone.png") : sandbox.write("broken.png", logo);
        const QString first = writeJpeg(sandbox, "a.jpg");
        const QString second = writeJpeg(sandbox, "b.jpg");
        const QByteArray before = testutils::readAll(first);
        const clitest::Finished finished =
            clitest::run(kStyle + QStringList{"--logo", path, "--jpeg", "exact", first, second});
        QCOMPARE(finished.Status, 1);
        for (const QString& source : {first, second}) {
            bool named = false;
            for (const QString& line : finished.Err.split(QLatin1Char('\n')))
                named = named || (line.contains(source) && line.contains(path));
            QVERIFY2(named, qPrintable(finished.Err));
        }
        QCOMPARE(testutils::readAll(first), before);
        QCOMPARE(QDir(sandbox.path()).entryList(QDir::Files).size(), logo.isEmpty() ? 2 : 3);
    }

    // --help names the options with their words and ranges.
    void helpNamesTheOptions() {
        const QString help = clitest::run({"--help"}).Out.simplified();
        for (const char* text :
             {"--logo FILE", "--logo-position alone|left|right|above|below", "(default: left)",
              "--logo-size-unit pixels|text|picture", "(default: text)",
              "--logo-opacity PERCENT the logo's opacity, 0 to 100 (default: 100)"})
            QVERIFY2(help.contains(QLatin1String(text)), text);
        QCOMPARE(clitest::run({"--logo-position", "middle", "a.jpg"}).Status, 2);
    }
};

QTEST_GUILESS_MAIN(TestLogoBatch)
#include "test_logo_batch.moc"
