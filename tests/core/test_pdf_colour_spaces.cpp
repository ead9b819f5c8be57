// The colour space a picture gets in the PDF: its own ICC profile as an
// /ICCBased space when the JPEG carries a whole one that fits its colours,
// /DeviceGray for a greyscale picture where the caller takes those. Judged by
// qpdf --check, pdfimages -list and a rendering with pdftoppm.

#include <QColorSpace>
#include <QColorTransform>
#include <QProcess>
#include <QtTest>

#include "core/pdf/jpeg_to_pdf.h"
#include "jpeg_fixtures.h"
#include "metadata_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using namespace metadatafixtures;

namespace {

// Turns a Qt path into the platform's file-name encoding, since JpegFilesToPdf takes std::string
// paths.
std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A picture of one colour, so any pixel sampled from its rendering should match that colour; 48 by
// 32 is the page size the rendering checks expect at 72 dpi.
QImage flat(QColor colour, int width = 48, int height = 32) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Quality 98 keeps the flat colour close to its value after compression, which the rendering
// tolerances of 4 to 6 levels rely on.
QByteArray rgbJpeg(const QImage& picture = flat(QColor(180, 60, 40))) {
    return testutils::libjpegBytes(picture, {.quality = 98});
}

// A one-component JPEG of a single grey level; 90 is the level greyPictures looks for in the
// rendering.
QByteArray greyJpeg(int level = 90) {
    return testutils::libjpegBytes(flat(QColor(level, level, level)),
                                   {.ink = testutils::JpegInk::Gray, .quality = 98});
}

// A profile as Qt makes it for a named colour space (version 2.4).
QByteArray qtProfile(QColorSpace::NamedColorSpace space) {
    return QColorSpace(space).iccProfile();
}

// The same profile claiming version 4.3, as newer software writes.
QByteArray asVersion4(QByteArray profile) {
    // Bytes 8 and 9 of an ICC header hold the major version and, in the high nibble, the minor
    // version, so 4 and 0x30 read as 4.3; the rest of the profile stays as Qt wrote it.
    profile[8] = 4;
    profile[9] = 0x30;
    return profile;
}

// Writes value as four bytes, most significant first, into bytes at to at+3; the array must
// already be that long.
void putBigEndian(QByteArray& bytes, int at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

// A working greyscale profile: a header, a D50 white point and a tone curve
// of gamma 2.2, close enough to sRGB's that a grey level renders about as
// itself.
QByteArray greyProfile() {
    // ICC header fields at fixed offsets: version, device class, data colour space, connection
    // space and the file signature; every other header byte stays zero.
    QByteArray profile(128, '\0');
    profile[8] = 2;
    profile[9] = 0x10;
    profile.replace(12, 4, "mntr");
    profile.replace(16, 4, "GRAY");
    profile.replace(20, 4, "XYZ ");
    profile.replace(36, 4, "acsp");
    putBigEndian(profile, 68, 0x0000F6D6);  // D50 illuminant
    putBigEndian(profile, 72, 0x00010000);
    putBigEndian(profile, 76, 0x0000D32D);
    // The tag table: a count of 2, then one 12-byte entry for each tag, holding its signature,
    // offset and size.
    QByteArray tags(4, '\0');
    putBigEndian(tags, 0, 2);
    // Tag data starts after the 128-byte header, the 4-byte count and two 12-byte entries: 128 + 4
    // + 24 = 156.
    const int dataStart = 128 + 4 + 2 * 12;
    // An XYZ type: its signature, 4 reserved bytes and one XYZ number of three 4-byte values, 20
    // bytes in all.
    QByteArray white("XYZ \0\0\0\0", 8);
    white += QByteArray(12, '\0');
    putBigEndian(white, 8, 0x0000F6D6);
    putBigEndian(white, 12, 0x00010000);
    putBigEndian(white, 16, 0x0000D32D);
    const QByteArray curve("curv\0\0\0\0\0\0\0\1\2\x33\0\0", 16);
    QByteArray entry(12, '\0');
    entry.replace(0, 4, "wtpt");
    putBigEndian(entry, 4, dataStart);
    putBigEndian(entry, 8, static_cast<quint32>(white.size()));
    tags += entry;
    // The same entry is reused, and its offset follows the white point: 156 + 20 = 176.
    entry.replace(0, 4, "kTRC");
    putBigEndian(entry, 4, static_cast<quint32>(dataStart + white.size()));
    putBigEndian(entry, 8, static_cast<quint32>(curve.size()));
    tags += entry;
    profile += tags + white + curve;
    // The profile's own size goes in its first four bytes, written last once everything is
    // appended: 128 + 28 + 20 + 16 = 192.
    putBigEndian(profile, 0, static_cast<quint32>(profile.size()));
    return profile;
}

// Gives the tool's exit code, or -1 if it fails to start within 30 seconds, runs past 120 seconds
// or crashes; standard output is kept only when asked for.
int run(const QString& program, const QStringList& args, QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) return -1;
    if (output) *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The "color" column of pdfimages -list, one entry per image.
QStringList listedColours(const QString& pdf) {
    QByteArray listing;
    // A failed run gives an empty list, which fails any comparison with an expected colour.
    if (run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &listing) != 0) return {};
    QStringList colours;
    const QList<QByteArray> lines = listing.split('\n');
    // Skips the two heading lines of the listing; a trailing blank line has too few columns and is
    // passed over.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines[i].simplified().split(' ');
        if (columns.size() > 5) colours << QString::fromLatin1(columns[5]);
    }
    return colours;
}

// The first page rendered at one pixel per PDF unit.
QImage renderFirstPage(const QString& pdf) {
    // With -singlefile pdftoppm writes exactly the prefix plus ".png", beside the PDF in the
    // sandbox.
    const QString prefix = pdf + QStringLiteral(".page");
    if (run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, prefix}) != 0)
        return {};
    // A failed render loads a null image, whose size then fails the size checks.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

int qpdfCheck(const QString& pdf) {
    return run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
}

// The largest difference over the three channels, so one tolerance bounds every channel;
// (180,60,40) against (176,63,40) gives 4.
int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace

// Each test writes its PDFs into a Sandbox, checks the exact bytes written, then the verdicts of
// qpdf, pdfimages or pdftoppm.
class TestPdfColourSpaces : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void aWholeProfileBecomesTheColourSpace_data() {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QByteArray>("header");

        // The header column holds the PDF version expected: a version 2 profile goes with 1.3, a
        // version 4 one with 1.5.
        const QByteArray srgb = qtProfile(QColorSpace::SRgb);
        QTest::newRow("sRGB, version 2")
            << WithSegments(rgbJpeg(), IccSegments(srgb)) << srgb << QByteArray("%PDF-1.3\n");
        const QByteArray adobe = asVersion4(qtProfile(QColorSpace::AdobeRgb));
        QTest::newRow("Adobe RGB, version 4")
            << WithSegments(rgbJpeg(), IccSegments(adobe)) << adobe << QByteArray("%PDF-1.5\n");
        // At 140000 bytes the profile is too big for one segment, so IccSegments splits it; the
        // row name counts three.
        const QByteArray large = IccProfile("RGB ", 140000);
        QTest::newRow("a profile over three segments")
            << WithSegments(rgbJpeg(), IccSegments(large)) << large << QByteArray("%PDF-1.5\n");
        // Swapping the first and third segments means the profile comes out whole only if it is
        // rebuilt by sequence number, not by file order.
        QList<Segment> shuffled = IccSegments(large);
        shuffled.swapItemsAt(0, 2);
        QTest::newRow("segments out of order")
            << WithSegments(rgbJpeg(), shuffled) << large << QByteArray("%PDF-1.5\n");
    }
    void aWholeProfileBecomesTheColourSpace() {
        QFETCH(QByteArray, jpeg);
        QFETCH(QByteArray, profile);
        QFETCH(QByteArray, header);
        testutils::Sandbox box;
        const QString picture = box.write(QStringLiteral("a.jpg"), jpeg);
        const QString pdf = box.path(QStringLiteral("a.pdf"));
        QCOMPARE(JpegFilesToPdf({local(picture)}, local(pdf)), kPdfWritten);
        QCOMPARE(qpdfCheck(pdf), 0);
        const QByteArray bytes = testutils::readAll(pdf);
        // Object 1 follows the header line directly, so the header must be the file's first bytes.
        QVERIFY(bytes.startsWith(header + "1 0 obj\n"));
        // The picture's bytes as they are, its profile as object 6.
        QVERIFY(bytes.contains("/ColorSpace [/ICCBased 6 0 R]\n/Length " +
                               QByteArray::number(jpeg.size()) + " >>\nstream\n" + jpeg +
                               "endstream\n"));
        // The profile stream gets a newline before endstream, while the picture's does not; /N 3
        // matches three RGB components, and xref 0 7 shows the profile as the last of seven
        // entries, object 0 included.
        QVERIFY(bytes.contains("\n6 0 obj\n<<\n/N 3\n/Alternate /DeviceRGB\n/Length " +
                               QByteArray::number(profile.size()) + "\n>>\nstream\n" + profile +
                               "\nendstream\nendobj\nxref\n0 7\n"));
        QVERIFY(bytes.contains("trailer\n<<\n/Size 7\n"));
        // pdfimages reports an ICCBased image as "icc", one entry for the one page.
        QCOMPARE(listedColours(pdf), QStringList{QStringLiteral("icc")});
    }

    // Where the caller takes greyscale pictures, one is embedded as grey: as
    // /DeviceGray, or through its own grey profile.
    void greyPictures_data() {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<QByteArray>("colourSpace");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("listed");
        // Without a profile the grey picture gets /DeviceGray and no profile object, so the
        // expected profile is empty.
        QTest::newRow("no profile")
            << greyJpeg() << QByteArray("/DeviceGray") << QByteArray() << QStringLiteral("gray");
        const QByteArray grey = greyProfile();
        QTest::newRow("a grey profile")
            << WithSegments(greyJpeg(), IccSegments(grey)) << QByteArray("[/ICCBased 6 0 R]")
            << grey << QStringLiteral("icc");
        // An sRGB profile has three components and does not fit a one-component picture, so it is
        // dropped and the picture keeps /DeviceGray.
        QTest::newRow("an RGB profile on a grey picture")
            << WithSegments(greyJpeg(), IccSegments(qtProfile(QColorSpace::SRgb)))
            << QByteArray("/DeviceGray") << QByteArray() << QStringLiteral("gray");
    }
    void greyPictures() {
        QFETCH(QByteArray, jpeg);
        QFETCH(QByteArray, colourSpace);
        QFETCH(QByteArray, profile);
        QFETCH(QString, listed);
        testutils::Sandbox box;
        const QString picture = box.write(QStringLiteral("grey.jpg"), jpeg);
        const QString pdf = box.path(QStringLiteral("grey.pdf"));
        // GreyscaleJpegs::Embedded selects the greyscale handling under test; LinkPolicy() is
        // default-constructed.
        QCOMPARE(
            JpegFilesToPdf({local(picture)}, local(pdf), LinkPolicy(), GreyscaleJpegs::Embedded),
            kPdfWritten);
        QCOMPARE(qpdfCheck(pdf), 0);
        const QByteArray bytes = testutils::readAll(pdf);
        // Without a profile the file declares version 1.2, with a grey profile 1.3.
        QVERIFY(bytes.startsWith(profile.isEmpty() ? "%PDF-1.2\n" : "%PDF-1.3\n"));
        // ImageB is the procedure set for greyscale images, where the RGB pages would use ImageC.
        QVERIFY(bytes.contains("/ProcSet [ /PDF /ImageB ]\n"));
        QVERIFY(bytes.contains("/ColorSpace " + colourSpace + "\n/Length " +
                               QByteArray::number(jpeg.size()) + " >>\nstream\n" + jpeg +
                               "endstream\n"));
        if (!profile.isEmpty()) {
            QVERIFY(bytes.contains("\n6 0 obj\n<<\n/N 1\n/Alternate /DeviceGray\n/Length " +
                                   QByteArray::number(profile.size()) + "\n>>\nstream\n" + profile +
                                   "\nendstream\nendobj\n"));
        }
        QCOMPARE(listedColours(pdf), QStringList{listed});
        const QImage page = renderFirstPage(pdf);
        QCOMPARE(page.size(), QSize(48, 32));
        // The centre pixel, (24,16), must render within 4 levels of the stored 90 whichever grey
        // space was written; a failure prints the colour seen.
        QVERIFY2(distance(page.pixel(24, 16), qRgb(90, 90, 90)) <= 4,
                 qPrintable(QColor(page.pixel(24, 16)).name()));
    }

    // Poppler shows a tagged picture's colours managed: an Adobe RGB photo's
    // colours come out converted to the screen's sRGB, not taken as sRGB.
    void aTaggedPictureRendersManaged() {
        const QColor stored(180, 60, 40);
        // The expected screen colour: the stored values read as Adobe RGB and converted to sRGB by
        // Qt.
        const QColor seen = QColorSpace(QColorSpace::AdobeRgb)
                                .transformationToColorSpace(QColorSpace::SRgb)
                                .map(stored);
        // Without this gap, both pages could pass even if the profile were ignored.
        QVERIFY(distance(stored.rgb(), seen.rgb()) > 20);  // the profile makes a difference
        testutils::Sandbox box;
        const QString tagged = box.write(
            QStringLiteral("tagged.jpg"),
            WithSegments(rgbJpeg(flat(stored)), IccSegments(qtProfile(QColorSpace::AdobeRgb))));
        // The same picture without a profile, as a control that should render as stored.
        const QString plain = box.write(QStringLiteral("plain.jpg"), rgbJpeg(flat(stored)));
        QCOMPARE(JpegFilesToPdf({local(tagged)}, local(box.path(QStringLiteral("t.pdf")))),
                 kPdfWritten);
        QCOMPARE(JpegFilesToPdf({local(plain)}, local(box.path(QStringLiteral("p.pdf")))),
                 kPdfWritten);
        const QImage taggedPage = renderFirstPage(box.path(QStringLiteral("t.pdf")));
        const QImage plainPage = renderFirstPage(box.path(QStringLiteral("p.pdf")));
        QCOMPARE(taggedPage.size(), QSize(48, 32));
        QCOMPARE(plainPage.size(), QSize(48, 32));
        // The tagged page must match Qt's converted colour within 6 levels, the plain page the
        // stored colour within 4.
        QVERIFY2(distance(taggedPage.pixel(24, 16), seen.rgb()) <= 6,
                 qPrintable(QColor(taggedPage.pixel(24, 16)).name()));
        QVERIFY2(distance(plainPage.pixel(24, 16), stored.rgb()) <= 4,
                 qPrintable(QColor(plainPage.pixel(24, 16)).name()));
    }

    // The 2 GiB offset rule holds for a profile as for a picture: one that
    // would reach the limit ends the call and leaves no file.
    void aProfileAtTheOffsetLimitFails() {
        testutils::Sandbox box;
        // 5000 bytes of profile, far more than the 100-byte margin allowed below.
        const QByteArray profile = IccProfile("RGB ", 5000);
        const QString picture =
            box.write(QStringLiteral("a.jpg"), WithSegments(rgbJpeg(), IccSegments(profile)));
        const QString whole = box.path(QStringLiteral("whole.pdf"));
        QCOMPARE(JpegFilesToPdf({local(picture)}, local(whole)), kPdfWritten);
        // A first, unlimited write finds where object 6, the profile, starts; the +1 skips the
        // newline, so a missing object gives 0 and fails the next check.
        const qsizetype profileStart = testutils::readAll(whole).indexOf("\n6 0 obj\n") + 1;
        QVERIFY(profileStart > 0);
        const QString pdf = box.path(QStringLiteral("limited.pdf"));
        // The limit lets everything up to 100 bytes into the profile object fit, so only the
        // profile's 5000 bytes cross it.
        QCOMPARE(pdf_detail::JpegFilesToPdfWithLimit(
                     {local(picture)}, local(pdf), static_cast<std::uint64_t>(profileStart) + 100),
                 kPdfWriteFailed);
        // A failed write must leave no partial file behind.
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // Several pages: the profiles follow the content streams in page order;
    // a page without one keeps its device space.
    void profilesFollowTheContentStreams() {
        testutils::Sandbox box;
        const QByteArray srgb = qtProfile(QColorSpace::SRgb);
        const QByteArray adobe = qtProfile(QColorSpace::AdobeRgb);
        const QString a =
            box.write(QStringLiteral("a.jpg"), WithSegments(rgbJpeg(), IccSegments(srgb)));
        const QString b = box.write(QStringLiteral("b.jpg"), rgbJpeg());
        const QString c =
            box.write(QStringLiteral("c.jpg"), WithSegments(rgbJpeg(), IccSegments(adobe)));
        const QString pdf = box.path(QStringLiteral("three.pdf"));
        QCOMPARE(JpegFilesToPdf({local(a), local(b), local(c)}, local(pdf)), kPdfWritten);
        QCOMPARE(qpdfCheck(pdf), 0);
        const QByteArray bytes = testutils::readAll(pdf);
        // The first two pages' images take object numbers 6 and 7, and each page names its image
        // Im0.
        QVERIFY(
            bytes.contains("6 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width "
                           "48\n/Height 32\n/BitsPerComponent 8\n/Filter [/DCTDecode]\n"
                           "/ColorSpace [/ICCBased 12 0 R]\n"));
        QVERIFY(
            bytes.contains("7 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width "
                           "48\n/Height 32\n/BitsPerComponent 8\n/Filter [/DCTDecode]\n"
                           "/ColorSpace /DeviceRGB\n"));
        // The third page's image points to profile 13, after the first page's profile 12; the
        // second page adds no profile object.
        QVERIFY(bytes.contains("/ColorSpace [/ICCBased 13 0 R]\n"));
        QVERIFY(bytes.contains("\n12 0 obj\n<<\n/N 3\n/Alternate /DeviceRGB\n/Length " +
                               QByteArray::number(srgb.size()) + "\n>>\nstream\n" + srgb));
        QVERIFY(bytes.contains("\n13 0 obj\n<<\n/N 3\n/Alternate /DeviceRGB\n/Length " +
                               QByteArray::number(adobe.size()) + "\n>>\nstream\n" + adobe));
        // Fourteen entries: object 0 and objects 1 to 13.
        QVERIFY(bytes.contains("xref\n0 14\n"));
        QVERIFY(bytes.contains("trailer\n<<\n/Size 14\n"));
        // pdfimages lists the images in page order, so the untagged middle page shows as rgb.
        QCOMPARE(listedColours(pdf), (QStringList{QStringLiteral("icc"), QStringLiteral("rgb"),
                                                  QStringLiteral("icc")}));
    }
};

// QTEST_MAIN makes the main function that runs each private slot, with each _data slot supplying
// the rows for the test of the same name.
QTEST_MAIN(TestPdfColourSpaces)
#include "test_pdf_colour_spaces.moc"
