// The JPEG-to-PDF writer: exact bytes, object numbers,
// offsets, result codes and probe walk; plus the mended faults (safe
// replacement, checked writes, the 2 GiB offset limit).

#include "core/pdf/jpeg_to_pdf.h"
#include "jpeg_fixtures.h"
#include "metadata_fixtures.h"
#include "mounts.h"
#include "testutils.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>
#include <clocale>
#include <locale>

using namespace marquetta;
using testutils::Mounts;
using testutils::Sandbox;

namespace {

// Turns a path into its file-system encoding as a std::string, the form JpegFilesToPdf and
// ProbeJpegHeader take their names in.
std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

std::vector<std::string> locals(const QStringList& paths) {
    std::vector<std::string> names;
    for (const QString& path : paths) names.push_back(local(path));
    return names;
}

// Every entry of a folder, hidden ones included.
QStringList entries(const QString& folder) {
    // Hidden and System are included so that dot-files and named pipes count too; tests compare
    // this list to prove no temporary or stray file is left in the folder.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A picture with four coloured quadrants, so that a rendering shows placement.
QImage quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    // Odd sizes give the extra column and row to the right and bottom quadrants: a width of 31
    // gives 15 red columns and 16 green ones.
    const int w = width / 2;
    const int h = height / 2;
    painter.fillRect(0, 0, w, h, QColor(220, 30, 30));
    painter.fillRect(w, 0, width - w, h, QColor(30, 200, 40));
    painter.fillRect(0, h, w, height - h, QColor(30, 40, 210));
    painter.fillRect(w, h, width - w, height - h, QColor(240, 230, 40));
    return image;
}

// Encodes through Qt's JPEG writer with optimised tables; a failed write gives an empty array,
// which the probe and writer then refuse.
QByteArray encodeJpeg(const QImage& image, bool progressive = false, int quality = 90) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) return {};
    return buffer.data();
}

// A BMP of the same picture, as a file with no JPEG markers at all; empty if saving fails.
QByteArray encodeBmp(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "BMP") ? buffer.data() : QByteArray();
}

// A 4-component JPEG written with libjpeg, left half cyan and right half red.
// The inks are stored inverted, as Adobe applications store CMYK, which the
// PDF's decode array undoes.
QByteArray encodeCmykJpeg(int width, int height, bool progressive) {
    // The whole picture is filled red first, then columns below width / 2 are painted cyan: 41
    // columns give 20 cyan and 21 red.
    QImage halves(width, height, QImage::Format_RGB32);
    halves.fill(qRgb(255, 0, 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x) halves.setPixel(x, y, qRgb(0, 255, 255));
    // Designated initializers set only the ink, quality and scan options; the other JpegEncoding
    // fields keep their defaults.
    return testutils::libjpegBytes(halves, {.ink = testutils::JpegInk::CmykAdobe,
                                            .quality = 90,
                                            .progressive = progressive,
                                            .optimize = true});
}

// A comment segment right after the start of image makes a JPEG exactly `size` bytes long.
QByteArray padJpeg(const QByteArray& jpeg, qsizetype size) {
    // The comment segment is a 2-byte marker, a 2-byte length and its payload, so it takes extra
    // bytes of which the length field counts extra - 2. Below 4 there is no room for the marker
    // and length, and above 65537 the length would not fit in 16 bits; either gives an empty
    // array.
    const qsizetype extra = size - jpeg.size();
    if (extra < 4 || extra > 65537) return {};
    QByteArray segment;
    segment.append('\xFF').append('\xFE');
    const int length = static_cast<int>(extra - 2);
    segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
    segment.append(QByteArray(extra - 4, 'c'));
    // The segment goes right after the 2-byte start of image, so every later offset moves by
    // exactly extra.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Position of the first frame marker (0xFFC0 or 0xFFC2) found by walking segments.
qsizetype framePosition(const QByteArray& jpeg) {
    // The walk starts after the start-of-image marker and reads each position as a marker followed
    // by a big-endian length that counts itself but not the marker.
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size()) {
        const auto second = static_cast<unsigned char>(jpeg[pos + 1]);
        // 0xC0 is the baseline frame and 0xC2 the progressive one; other frame kinds are not
        // matched.
        if (second == 0xC0 || second == 0xC2) return pos;
        const int length = (static_cast<unsigned char>(jpeg[pos + 2]) << 8) |
                           static_cast<unsigned char>(jpeg[pos + 3]);
        // Steps over the whole segment: an APP0 of length 16 at position 2 puts the next marker at
        // 20. The result is -1 when the walk runs off the end.
        pos += 2 + length;
    }
    return -1;
}

// Changes only the frame marker's second byte, so the rest of the file is unchanged and the frame
// kind alone differs.
QByteArray withMarkerByte(QByteArray jpeg, unsigned char second) {
    const qsizetype pos = framePosition(jpeg);
    if (pos < 0) return {};
    jpeg[pos + 1] = static_cast<char>(second);
    return jpeg;
}

QByteArray segment(unsigned char marker, const QByteArray& payload) {
    QByteArray bytes;
    // The length counts its own two bytes plus the payload, as in any JPEG segment.
    const int length = static_cast<int>(payload.size() + 2);
    bytes.append('\xFF').append(static_cast<char>(marker));
    bytes.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
    return bytes + payload;
}

// The exact expected file for pictures of the given sizes.
struct Expected {
    // The whole file as the writer must produce it, byte for byte.
    QByteArray bytes;
    // The offsets of objects 1 to 3n+2 in order, with the xref table's offset appended last.
    QList<qint64> offsets;
};

struct Picture {
    QByteArray jpeg;
    int width;
    int height;
    bool cmyk;
};

// Objects are numbered 1 for the catalog, 2 for the page tree, 3 to n+2 for pages, n+3 to 2n+2 for
// images and 2n+3 to 3n+2 for content streams. With one picture: page 3, image 4, content 5, and
// an xref of 6 entries.
Expected expectedPdf(const QList<Picture>& pictures) {
    const int n = static_cast<int>(pictures.size());
    Expected e;
    QByteArray& b = e.bytes;
    auto num = [](qint64 v) { return QByteArray::number(v); };
    // The header is 9 bytes, so the catalog always starts at offset 9.
    b += "%PDF-1.2\n";
    e.offsets << b.size();
    // The open action always names object 3, whether or not a page has that number.
    b += "1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n/OpenAction [3 0 R /XYZ -32768 -32768 1 "
         "]\n>>\nendobj\n";
    e.offsets << b.size();
    b += "2 0 obj\n<<\n/Type /Pages\n/Kids [ ";
    // Each page is listed as "N 0 R " with a trailing space, and the list opens with "[ ", so an
    // empty tree reads "[ ]".
    for (int i = 0; i < n; ++i) b += num(3 + i) + " 0 R ";
    b += "]\n/Count " + num(n) + "\n>>\nendobj\n";
    for (int i = 0; i < n; ++i) {
        e.offsets << b.size();
        b += num(3 + i) +
             " 0 obj\n<<\n/Type /Page\n/Parent 2 0 R\n/Resources\n<<\n/XObject << /Im0 " +
             num(n + 3 + i) + " 0 R >>\n/ProcSet [ /PDF /ImageC ]\n>>\n/MediaBox [ 0 0 " +
             num(pictures[i].width) + " " + num(pictures[i].height) + " ]\n/Contents " +
             num(2 * n + 3 + i) + " 0 R\n>>\nendobj\n";
    }
    for (int i = 0; i < n; ++i) {
        e.offsets << b.size();
        b += num(n + 3 + i) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width " +
             num(pictures[i].width) + "\n/Height " + num(pictures[i].height) +
             "\n/BitsPerComponent 8\n/Filter [/DCTDecode]\n";
        // A CMYK image gets a decode array that inverts all four channels, turning the inverted
        // inks back.
        b += pictures[i].cmyk ? "/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n"
                              : "/ColorSpace /DeviceRGB\n";
        // The JPEG bytes go in unchanged and "endstream" follows them with no line break, so
        // /Length is exactly the JPEG's size.
        b += "/Length " + num(pictures[i].jpeg.size()) + " >>\nstream\n" + pictures[i].jpeg +
             "endstream\nendobj\n";
    }
    for (int i = 0; i < n; ++i) {
        e.offsets << b.size();
        // The content stream scales the unit image square to width by height units, so the picture
        // fills a page of its own size.
        const QByteArray stream = "q\n" + num(pictures[i].width) + " 0 0 " +
                                  num(pictures[i].height) + " 0 0 cm\n/Im0 Do\nQ\n";
        b += num(2 * n + 3 + i) + " 0 obj\n<< /Length " + num(stream.size()) + " >>\nstream\n" +
             stream + "endstream\nendobj\n";
    }
    // The xref offset is both the last entry of offsets and the number after startxref.
    const qint64 xref = b.size();
    e.offsets << xref;
    // 3n+3 entries: the free entry 0 plus the 3n+2 objects.
    b += "xref\n0 " + num(3 * n + 3) + "\n0000000000 65535 f \n";
    // Only the first 3n+2 offsets become entries; the last one, the xref's own offset, does not.
    for (int j = 0; j < 3 * n + 2; ++j)
        b += QByteArray::number(e.offsets[j]).rightJustified(10, '0') + " 00000 n \n";
    b += "trailer\n<<\n/Size " + num(3 * n + 3) + "\n/Root 1 0 R\n>>\nstartxref\n" + num(xref) +
         "\n%%EOF";
    return e;
}

// Largest channel difference between a rendered page and the picture, away
// from the quadrants' inner edges (where the renderer's image smoothing blends
// the two sides), or 256 when the sizes differ.
int maxDifferenceAwayFromEdges(const QImage& page, const QImage& picture) {
    // 256 is above any channel difference, so a page of the wrong size fails any threshold.
    if (page.size() != picture.size()) return 256;
    const QImage a = page.convertToFormat(QImage::Format_RGB32);
    const QImage b = picture.convertToFormat(QImage::Format_RGB32);
    const int midX = a.width() / 2;
    const int midY = a.height() / 2;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        // For a height of 48, midY is 24 and rows 22 to 25 are skipped; columns are skipped the
        // same way around midX.
        if (std::abs(y - midY) <= 1 || std::abs(y + 1 - midY) <= 1) continue;
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(x - midX) <= 1 || std::abs(x + 1 - midX) <= 1) continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Only red, green and blue are compared; alpha is ignored.
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

// A thousands separator for every number printed through a C++ stream.
struct GroupingPunct : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
    char do_decimal_point() const override { return ','; }
};

}  // namespace

// Each test function gets a fresh sandbox through init and cleanup, so folder listings see only
// that function's files.
class TestJpegToPdf : public QObject {
    Q_OBJECT

    Sandbox* box_ = nullptr;

    // Runs a program to completion; returns its exit code (-1 when it cannot run).
    static int run(const QString& program, const QStringList& args, QByteArray* output = nullptr) {
        QProcess process;
        // Merged channels put the program's error output into the same captured text as its normal
        // output.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        // -1 if the program cannot start within 30 seconds or does not finish within 120.
        if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) return -1;
        if (output) *output = process.readAll();
        // A crash gives -1 rather than whatever exit code is reported.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Judges a finished PDF: qpdf --check exits 0; the file ends with "%%EOF";
    // startxref points at "xref"; every entry is 20 bytes and points at its
    // object's "N 0 obj\n" line; the trailer's size matches.
    static void verifyPdf(const QString& path, int pictures) {
        QByteArray report;
        // qpdf's report is kept for the failure message.
        const int code = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &report);
        QVERIFY2(code == 0, qPrintable(QStringLiteral("qpdf --check exited %1 for %2: %3")
                                           .arg(code)
                                           .arg(path, QString::fromLocal8Bit(report))));

        const QByteArray pdf = testutils::readAll(path);
        QVERIFY(pdf.startsWith("%PDF-1.2\n1 0 obj\n"));
        QVERIFY(pdf.endsWith("\n%%EOF"));
        // With no pictures the file must hold no carriage return; with pictures the check always
        // passes, since JPEG bytes may hold any byte.
        QVERIFY(!pdf.contains('\r') ||
                pictures > 0);  // only picture bytes may hold a carriage return
        const qsizetype startxref = pdf.lastIndexOf("startxref\n");
        QVERIFY(startxref > 0);
        // Skips the 10 bytes of "startxref\n", leaving the offset and the end marker.
        const QByteArray tail = pdf.mid(startxref + 10);
        QVERIFY(tail.endsWith("\n%%EOF"));
        bool ok = false;
        // Dropping the 6 bytes of "\n%%EOF" leaves only the offset's digits.
        const qint64 xref = tail.left(tail.size() - 6).toLongLong(&ok);
        QVERIFY(ok);
        QCOMPARE(pdf.mid(xref, 5), QByteArray("xref\n"));
        // The same count as the writer uses: three objects per picture plus the catalog, the page
        // tree and the free entry.
        const int count = 3 * pictures + 3;
        const QByteArray subsection = "0 " + QByteArray::number(count) + "\n";
        QCOMPARE(pdf.mid(xref + 5, subsection.size()), subsection);
        const qint64 table = xref + 5 + subsection.size();
        QCOMPARE(pdf.mid(table, 20), QByteArray("0000000000 65535 f \n"));
        qint64 previous = 0;
        // Entries from 1 on must have strictly rising offsets, matching the order in which the
        // objects are written.
        for (int j = 1; j < count; ++j) {
            const QByteArray entry = pdf.mid(table + 20 * j, 20);
            QCOMPARE(entry.size(), 20);
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{10} 00000 n \n$"))
                         .match(QString::fromLatin1(entry))
                         .hasMatch(),
                     entry.constData());
            const qint64 offset = entry.left(10).toLongLong();
            QVERIFY(offset > previous);
            previous = offset;
            const QByteArray header = QByteArray::number(j) + " 0 obj\n";
            // Each offset must land exactly on its object's "N 0 obj\n" line.
            QCOMPARE(pdf.mid(offset, header.size()), header);
        }
        // The trailer must start right after the last 20-byte entry.
        QCOMPARE(pdf.mid(table + 20 * count, 8), QByteArray("trailer\n"));
        QVERIFY(pdf.mid(table + 20 * count).contains("/Size " + QByteArray::number(count) + "\n"));
    }

    // Renders every page at 72 dpi (one pixel per PDF unit).
    static QList<QImage> render(const QString& pdf) {
        // pdftoppm writes one PNG per page, named from this prefix.
        const QString prefix = pdf + QStringLiteral(".page");
        if (run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"),
                                             QStringLiteral("-png"), pdf, prefix}) != 0)
            return {};
        QList<QImage> pages;
        const QFileInfo info(pdf);
        // Pages are collected in file-name order from the PDF's own folder.
        QStringList names = QDir(info.path())
                                .entryList({info.fileName() + QStringLiteral(".page-*.png")},
                                           QDir::Files, QDir::Name);
        for (const QString& name : names) pages.append(QImage(QDir(info.path()).filePath(name)));
        return pages;
    }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = box_->write(name, bytes);
        // A missing fixture aborts the whole run, since no later check would mean anything without
        // it.
        if (path.isEmpty()) qFatal("cannot write fixture %s", qPrintable(name));
        return path;
    }

  private Q_SLOTS:
    void init() { box_ = new Sandbox; }
    void cleanup() {
        delete box_;
        box_ = nullptr;
    }

    void resultCodes() {
        // The failure codes are negative, apart from the non-negative results, which the tests
        // below show to be the zero-based index of the first unusable picture.
        QCOMPARE(kPdfCannotCreate, -1);
        QCOMPARE(kPdfWritten, -2);
        QCOMPARE(kPdfWriteFailed, -3);
    }

    void swapWord() {
        QCOMPARE(SwapWord(0x1234), std::uint16_t{0x3412});
        QCOMPARE(SwapWord(0xD8FF), std::uint16_t{0xFFD8});
        QCOMPARE(SwapWord(0x00FF), std::uint16_t{0xFF00});
        // Swapping twice gives back the original word.
        QCOMPARE(SwapWord(SwapWord(0xBEEF)), std::uint16_t{0xBEEF});
    }

    // ---- The probe

    void probe_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("cmyk");

        const QByteArray rgb = encodeJpeg(quadrants(64, 48));
        // The frame's position is where the rows below cut or alter the file.
        const qsizetype frame = framePosition(rgb);
        QVERIFY(frame > 0);
        QTest::newRow("baseline RGB") << rgb << true << 64 << 48 << false;
        QTest::newRow("progressive RGB")
            << encodeJpeg(quadrants(300, 17), true) << true << 300 << 17 << false;
        QTest::newRow("baseline CMYK") << encodeCmykJpeg(40, 30, false) << true << 40 << 30 << true;
        QTest::newRow("progressive CMYK")
            << encodeCmykJpeg(41, 31, true) << true << 41 << 31 << true;
        // A width of 4000 needs both bytes of the 16-bit size field.
        QTest::newRow("large sizes")
            << encodeJpeg(quadrants(4000, 3)) << true << 4000 << 3 << false;
        // A one-component picture is refused: only three or four components are accepted.
        QTest::newRow("grayscale")
            << encodeJpeg(quadrants(64, 48).convertToFormat(QImage::Format_Grayscale8)) << false
            << 0 << 0 << false;
        QTest::newRow("extended sequential 0xFFC1")
            << withMarkerByte(rgb, 0xC1) << false << 0 << 0 << false;
        QTest::newRow("lossless 0xFFC3") << withMarkerByte(rgb, 0xC3) << false << 0 << 0 << false;
        QTest::newRow("arithmetic 0xFFC9") << withMarkerByte(rgb, 0xC9) << false << 0 << 0 << false;
        // A stray 0xFF before the frame marker shifts the walk by one byte, and the probe refuses
        // the file.
        QTest::newRow("fill byte before the frame header")
            << rgb.left(frame) + QByteArray("\xFF") + rgb.mid(frame) << false << 0 << 0 << false;
        QTest::newRow("fill bytes before an earlier marker")
            << rgb.left(2) + QByteArray("\xFF\xFF") + rgb.mid(2) << false << 0 << 0 << false;
        // An end-of-image marker ahead of the frame ends the file for the probe, so no size is
        // found.
        QTest::newRow("end of image before the frame")
            << rgb.left(frame) + QByteArray("\xFF\xD9") + rgb.mid(frame) << false << 0 << 0
            << false;
        QTest::newRow("BMP") << encodeBmp(quadrants(64, 48)) << false << 0 << 0 << false;
        QTest::newRow("empty file") << QByteArray() << false << 0 << 0 << false;
        QTest::newRow("only the start of image")
            << QByteArray("\xFF\xD8", 2) << false << 0 << 0 << false;
        QTest::newRow("one byte") << QByteArray("\xFF", 1) << false << 0 << 0 << false;
        // By the standard frame layout, marker and length take 4 bytes, precision 1, height 2 and
        // width 2, so the component count is at frame + 9; each cut below falls at one of these
        // fields.
        QTest::newRow("truncated before the frame header")
            << rgb.left(frame - 10) << false << 0 << 0 << false;
        QTest::newRow("truncated at the frame marker")
            << rgb.left(frame + 2) << false << 0 << 0 << false;
        QTest::newRow("truncated inside the sizes")
            << rgb.left(frame + 7) << false << 0 << 0 << false;
        QTest::newRow("truncated before the component count")
            << rgb.left(frame + 9) << false << 0 << 0 << false;
        // The probe stops at the component count: what follows is not its business.
        QTest::newRow("truncated after the component count")
            << rgb.left(frame + 10) << true << 64 << 48 << false;
        QTest::newRow("text file") << QByteArray("hello, world\n") << false << 0 << 0 << false;

        // An application segment holding a thumbnail: skipped whole.
        const QByteArray thumbnail = encodeJpeg(quadrants(16, 12));
        // The thumbnail holds a frame of its own; the probe must step over the whole APP1 segment
        // by its length and report the outer picture's 64 by 48.
        QTest::newRow("embedded thumbnail")
            << rgb.left(2) + segment(0xE1, QByteArray("Exif\0\0", 6) + thumbnail) + rgb.mid(2)
            << true << 64 << 48 << false;
        // Marker kinds without a length are still read as segments with one.
        QTest::newRow("restart marker read as a segment")
            << rgb.left(frame) + QByteArray("\xFF\xD0\x00\x04\xAB\xCD", 6) + rgb.mid(frame) << true
            << 64 << 48 << false;
        // The first byte of a marker need not be 0xFF.
        QTest::newRow("marker without 0xFF")
            << rgb.left(frame) + QByteArray("\x12\x34\x00\x02", 4) + rgb.mid(frame) << true << 64
            << 48 << false;
        // A zero length steps back onto the length field: still a walk that ends.
        QTest::newRow("zero length segment")
            << QByteArray("\xFF\xD8\xFF\xE0\x00\x00\x00\x00\x00\x00", 10) << false << 0 << 0
            << false;
        // Two and five components.
        QByteArray two = rgb;
        // The component count byte, at frame + 9.
        two[frame + 9] = 2;
        QTest::newRow("two components") << two << false << 0 << 0 << false;
        QByteArray five = rgb;
        five[frame + 9] = 5;
        QTest::newRow("five components") << five << false << 0 << 0 << false;
    }
    void probe() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, cmyk);
        const QString path = write(QStringLiteral("picture.jpg"), bytes);
        // The outputs start at values the probe must overwrite, and probedCmyk starts at the
        // opposite of the expected answer, so a probe that leaves them alone fails.
        int probedWidth = -1;
        int probedHeight = -1;
        bool probedCmyk = !cmyk;
        QCOMPARE(ProbeJpegHeader(local(path), probedWidth, probedHeight, probedCmyk), accepted);
        if (accepted) {
            QCOMPARE(probedWidth, width);
            QCOMPARE(probedHeight, height);
            QCOMPARE(probedCmyk, cmyk);
        }
    }

    void probeReportsSizes() {
        const QString path = write(QStringLiteral("p.jpg"), encodeJpeg(quadrants(123, 45), true));
        int w = 0;
        int h = 0;
        bool cmyk = true;
        QVERIFY(ProbeJpegHeader(local(path), w, h, cmyk));
        QCOMPARE(w, 123);
        QCOMPARE(h, 45);
        QCOMPARE(cmyk, false);
        const QString c = write(QStringLiteral("c.jpg"), encodeCmykJpeg(77, 66, false));
        QVERIFY(ProbeJpegHeader(local(c), w, h, cmyk));
        QCOMPARE(w, 77);
        QCOMPARE(h, 66);
        QCOMPARE(cmyk, true);
    }

    void probeRefusesWhatIsNotARegularFile() {
        int w = 0;
        int h = 0;
        bool cmyk = false;
        const QString fifo = box_->path(QStringLiteral("fifo.jpg"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        // Opening a named pipe for reading can wait for a writer; the probe must refuse it without
        // blocking.
        QVERIFY(!ProbeJpegHeader(local(fifo), w, h, cmyk));  // must not hang
        // The sandbox folder, an endless character device, a missing file and an empty name are
        // all refused too.
        QVERIFY(!ProbeJpegHeader(local(box_->path()), w, h, cmyk));
        QVERIFY(!ProbeJpegHeader("/dev/zero", w, h, cmyk));
        QVERIFY(!ProbeJpegHeader(local(box_->path(QStringLiteral("missing.jpg"))), w, h, cmyk));
        QVERIFY(!ProbeJpegHeader("", w, h, cmyk));
        // A link to a good picture is followed.
        const QString real = write(QStringLiteral("real.jpg"), encodeJpeg(quadrants(10, 8)));
        const QString link = box_->path(QStringLiteral("link.jpg"));
        QVERIFY(QFile::link(real, link));
        QVERIFY(ProbeJpegHeader(local(link), w, h, cmyk));
        QCOMPARE(w, 10);
    }

    // ---- The named pieces

    void contentObject() {
        std::string sink;
        // PdfOutput hands its bytes to this sink, which returns true when it took them; the sink
        // here appends everything to a string.
        PdfOutput out([&sink](const void* data, std::size_t size) {
            sink.append(static_cast<const char*>(data), size);
            return true;
        });
        QVERIFY(WriteContentObject(out, 5, 64, 48));
        // Small pieces are buffered, so the output must be flushed before the sink is read.
        QVERIFY(out.flush());
        // The length 29 counts "q\n" (2), "64 0 0 48 0 0 cm\n" (17), "/Im0 Do\n" (8) and "Q\n"
        // (2).
        QCOMPARE(QByteArray::fromStdString(sink),
                 QByteArray("5 0 obj\n<< /Length 29 >>\nstream\nq\n64 0 0 48 0 0 cm\n/Im0 "
                            "Do\nQ\nendstream\nendobj\n"));
        // The position counts every byte handed through, flushed or not.
        QCOMPARE(out.position(), std::uint64_t(sink.size()));
    }

    void xrefTable() {
        std::string sink;
        PdfOutput out([&sink](const void* data, std::size_t size) {
            sink.append(static_cast<const char*>(data), size);
            return true;
        });
        // Four offsets, of which an entry count of 3 uses the first three; the fourth, 12345, is
        // never written. 2147483647 still fits in ten digits.
        const ObjectOffsets offsets{9, 100, 2147483647u, 12345};
        QVERIFY(WriteXrefTable(out, offsets, 3));
        QVERIFY(out.flush());
        // The subsection line reads "0 4": the free entry plus three objects.
        QCOMPARE(QByteArray::fromStdString(sink), QByteArray("xref\n0 4\n"
                                                             "0000000000 65535 f \n"
                                                             "0000000009 00000 n \n"
                                                             "0000000100 00000 n \n"
                                                             "2147483647 00000 n \n"));
        QVERIFY(!WriteXrefTable(out, offsets, 5));  // more than there are
    }

    void outputStopsAtTheFirstFailure() {
        int calls = 0;
        PdfOutput out([&calls](const void*, std::size_t) {
            ++calls;
            return false;
        });
        // The first text is held in the buffer, so it succeeds though the sink would refuse it;
        // the failure shows only at flush.
        QVERIFY(out.text("short piece"));  // buffered, not yet handed on
        QVERIFY(!out.flush());
        QVERIFY(!out.ok());
        QVERIFY(!WriteContentObject(out, 3, 1, 1));
        QVERIFY(!out.text("x"));
        // After the first failure the output stays failed and calls the sink no more: one call in
        // all.
        QCOMPARE(calls, 1);
        // Large pieces go straight through and fail at once.
        PdfOutput big([](const void*, std::size_t) { return false; });
        // A 1 MiB piece goes straight to the sink and fails at once, with no flush.
        const std::string bytes(1 << 20, 'x');
        QVERIFY(!big.bytes(bytes.data(), bytes.size()));
    }

    void offsetLimitInTheOutput() {
        // A limit of 10: an offset of 9 is recorded, one of 10 is refused and the output turns
        // failed.
        PdfOutput out([](const void*, std::size_t) { return true; }, 10);
        ObjectOffsets offsets(3);
        QVERIFY(out.text("123456789"));
        QVERIFY(out.recordOffset(offsets, 0));
        QCOMPARE(offsets[0], 9u);
        QVERIFY(out.text("0"));
        QVERIFY(!out.recordOffset(offsets, 1));  // 10 is not below the limit of 10
        QVERIFY(!out.ok());
        PdfOutput defaults([](const void*, std::size_t) { return true; });
        QCOMPARE(defaults.offsetLimit(), std::uint64_t{1} << 31);
        // Index 3 is past the end of three entries, so nothing is recorded.
        QVERIFY(!defaults.recordOffset(offsets, 3));  // no such entry
    }

    // ---- Whole documents

    void workedExample() {
        // Padding to exactly 400 bytes fixes every offset, whatever size the encoder produced.
        const QByteArray jpeg = padJpeg(encodeJpeg(quadrants(64, 48)), 400);
        QCOMPARE(jpeg.size(), 400);
        const QString picture = write(QStringLiteral("picture.jpg"), jpeg);
        const QString pdf = box_->path(QStringLiteral("out.pdf"));
        QCOMPARE(JpegFilesToPdf({local(picture)}, local(pdf)), kPdfWritten);

        const QByteArray bytes = testutils::readAll(pdf);
        const Expected expected = expectedPdf({{jpeg, 64, 48, false}});
        // 9 is the header's length; the catalog adds 91 to reach 100, the page tree 59 to reach
        // 159, the page 156 to reach 315, and the image object with its 400 JPEG bytes reaches
        // 892; the 78-byte content object ends at 970, where the xref starts.
        QCOMPARE(expected.offsets, (QList<qint64>{9, 100, 159, 315, 892, 970}));
        QCOMPARE(bytes, expected.bytes);
        QCOMPARE(bytes.mid(892),
                 QByteArray("5 0 obj\n<< /Length 29 >>\nstream\nq\n64 0 0 48 0 0 cm\n/Im0 Do\nQ\n"
                            "endstream\nendobj\n"
                            "xref\n0 6\n"
                            "0000000000 65535 f \n"
                            "0000000009 00000 n \n"
                            "0000000100 00000 n \n"
                            "0000000159 00000 n \n"
                            "0000000315 00000 n \n"
                            "0000000892 00000 n \n"
                            "trailer\n<<\n/Size 6\n/Root 1 0 R\n>>\nstartxref\n970\n%%EOF"));
        verifyPdf(pdf, 1);
        // Only the PDF and its picture remain, so no temporary file is left behind.
        QCOMPARE(entries(box_->path()),
                 (QStringList{QStringLiteral("out.pdf"), QStringLiteral("picture.jpg")}));
    }

    void renderedPageShowsThePicture() {
        const QImage image = quadrants(64, 48);
        // Quality 95 keeps the picture close to its source for the colour checks.
        const QByteArray jpeg = encodeJpeg(image, false, 95);
        const QString picture = write(QStringLiteral("picture.jpg"), jpeg);
        const QString pdf = box_->path(QStringLiteral("shown.pdf"));
        QCOMPARE(JpegFilesToPdf({local(picture)}, local(pdf)), kPdfWritten);
        verifyPdf(pdf, 1);
        const QList<QImage> pages = render(pdf);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].size(), QSize(64, 48));
        const QImage decoded = QImage::fromData(jpeg, "JPEG");
        // Against the decoded JPEG the page may differ by 8; against the unencoded picture, by 24,
        // which also covers the JPEG's loss.
        QVERIFY(maxDifferenceAwayFromEdges(pages[0], decoded) <= 8);
        QVERIFY(maxDifferenceAwayFromEdges(pages[0], image) <= 24);
        // The corners keep their colours: the picture is upright and fills the page.
        QVERIFY(qAbs(qRed(pages[0].pixel(2, 2)) - 220) < 20);
        QVERIFY(qAbs(qBlue(pages[0].pixel(2, 45)) - 210) < 20);
        QVERIFY(qAbs(qGreen(pages[0].pixel(61, 2)) - 200) < 20);
        QVERIFY(qAbs(qRed(pages[0].pixel(61, 45)) - 240) < 20);
    }

    void cmykPicture() {
        const QByteArray jpeg = encodeCmykJpeg(40, 30, false);
        const QString picture = write(QStringLiteral("cmyk.jpg"), jpeg);
        const QString pdf = box_->path(QStringLiteral("cmyk.pdf"));
        QCOMPARE(JpegFilesToPdf({local(picture)}, local(pdf)), kPdfWritten);
        const QByteArray bytes = testutils::readAll(pdf);
        QCOMPARE(bytes, expectedPdf({{jpeg, 40, 30, true}}).bytes);
        // The CMYK colour space and its decode array come right before the length.
        QVERIFY(bytes.contains("/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n/Length "));
        QVERIFY(!bytes.contains("DeviceRGB"));
        verifyPdf(pdf, 1);
        // Stored inverted: the decode array turns it back into cyan and red.
        const QList<QImage> pages = render(pdf);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].size(), QSize(40, 30));
        // The samples sit at x 5 in the 20 cyan columns and x 34 in the 20 red ones, halfway down.
        const QRgb left = pages[0].pixel(5, 15);
        const QRgb right = pages[0].pixel(34, 15);
        QVERIFY2(qRed(left) < 80 && qGreen(left) > 150 && qBlue(left) > 150, "left half is cyan");
        QVERIFY2(qRed(right) > 150 && qGreen(right) < 100 && qBlue(right) < 100,
                 "right half is red");
    }

    // A profile the writer does not embed leaves every byte of the file as
    // it is without one: broken, of another colour space, or a CMYK one.
    void profilesThatDoNotFitLeaveTheFileAsItWas_data() {
        using namespace metadatafixtures;
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<bool>("cmyk");
        // The picture is written by libjpeg with default settings, as the base for every row.
        const QByteArray rgb = testutils::libjpegBytes(quadrants(64, 48));
        const QByteArray profile = IccProfile("RGB ", 300);
        const auto changed = [](QByteArray bytes, int at, char value) {
            bytes[at] = value;
            return bytes;
        };
        QTest::newRow("a grey profile on a colour picture")
            << WithSegments(rgb, IccSegments(IccProfile("GRAY", 300))) << false;
        // A profile of 140000 bytes is too large for one segment and is split into several chunks;
        // the second is dropped.
        QList<Segment> missing = IccSegments(IccProfile("RGB ", 140000));
        missing.removeAt(1);
        QTest::newRow("a chunk missing") << WithSegments(rgb, missing) << false;
        QList<Segment> twice = IccSegments(profile);
        twice << twice.first();
        QTest::newRow("a chunk twice") << WithSegments(rgb, twice) << false;
        QList<Segment> counts = IccSegments(IccProfile("RGB ", 140000));
        // In the standard APP2 layout the 12-byte ICC_PROFILE tag is followed by the chunk number
        // and then the chunk count; one chunk alone is given a count of 4.
        counts[1].payload[13] = 4;
        QTest::newRow("counts that disagree") << WithSegments(rgb, counts) << false;
        QList<Segment> zero = IccSegments(profile);
        // Chunk numbers count from 1, so 0 marks a broken chunk.
        zero[0].payload[12] = 0;
        QTest::newRow("chunk number 0") << WithSegments(rgb, zero) << false;
        // Bytes 0 to 3 of an ICC header hold the profile's size, byte 8 its major version, and
        // bytes 36 to 39 the acsp signature.
        QTest::newRow("a size field that disagrees")
            << WithSegments(rgb, IccSegments(changed(profile, 3, 0x20))) << false;
        QTest::newRow("no acsp signature")
            << WithSegments(rgb, IccSegments(changed(profile, 36, 'x'))) << false;
        QTest::newRow("version 5")
            << WithSegments(rgb, IccSegments(changed(profile, 8, 5))) << false;
        // A 100-byte stub whose size field says 100, less than the 128-byte ICC header.
        QByteArray stub = profile.left(100);
        stub[2] = 0;
        stub[3] = 100;
        QTest::newRow("shorter than its header") << WithSegments(rgb, IccSegments(stub)) << false;
        const qsizetype frame = framePosition(rgb);
        const int frameLength =
            (static_cast<uchar>(rgb[frame + 2]) << 8) | static_cast<uchar>(rgb[frame + 3]);
        // The profile's segment is placed after the frame header's full length, not before it.
        const qsizetype afterFrame = frame + 2 + frameLength;
        QTest::newRow("after the frame header")
            << rgb.left(afterFrame) + segment(0xE2, IccSegments(profile).first().payload) +
                   rgb.mid(afterFrame)
            << false;
        QTest::newRow("an APP2 segment of another kind")
            << WithSegments(rgb, {{kApp2, QByteArray("MPF\0MM\0*\0\0\0\x08", 12)}}) << false;
        QTest::newRow("a CMYK picture's profile")
            << WithSegments(encodeCmykJpeg(40, 30, false), IccSegments(IccProfile("CMYK", 300)))
            << true;
    }
    void profilesThatDoNotFitLeaveTheFileAsItWas() {
        QFETCH(QByteArray, jpeg);
        QFETCH(bool, cmyk);
        const QString picture = write(QStringLiteral("p.jpg"), jpeg);
        const QString pdf = box_->path(QStringLiteral("p.pdf"));
        // Each row must still succeed; only the embedded profile is left out.
        QCOMPARE(JpegFilesToPdf({local(picture)}, local(pdf)), kPdfWritten);
        const QSize size = QImage::fromData(jpeg, "JPEG").size();
        // The size comes from Qt's decoder, so it does not depend on the writer's own probe.
        QCOMPARE(testutils::readAll(pdf),
                 expectedPdf({{jpeg, size.width(), size.height(), cmyk}}).bytes);
        verifyPdf(pdf, 1);
    }

    void progressivePictures() {
        const QByteArray rgb = encodeJpeg(quadrants(64, 32), true);
        // One progressive RGB picture and one progressive CMYK one, with swapped sizes, so each
        // page's size shows which picture it came from.
        const QByteArray cmyk = encodeCmykJpeg(32, 64, true);
        const QString a = write(QStringLiteral("a.jpg"), rgb);
        const QString b = write(QStringLiteral("b.jpg"), cmyk);
        const QString pdf = box_->path(QStringLiteral("progressive.pdf"));
        QCOMPARE(JpegFilesToPdf(locals({a, b}), local(pdf)), kPdfWritten);
        const QByteArray bytes = testutils::readAll(pdf);
        QCOMPARE(bytes, expectedPdf({{rgb, 64, 32, false}, {cmyk, 32, 64, true}}).bytes);
        // Each JPEG appears byte for byte between its stream and endstream lines.
        QVERIFY(bytes.contains("\nstream\n" + rgb + "endstream\n"));  // embedded unchanged
        QVERIFY(bytes.contains("\nstream\n" + cmyk + "endstream\n"));
        verifyPdf(pdf, 2);
        const QList<QImage> pages = render(pdf);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[0].size(), QSize(64, 32));
        QCOMPARE(pages[1].size(), QSize(32, 64));
        QVERIFY(maxDifferenceAwayFromEdges(pages[0], QImage::fromData(rgb, "JPEG")) <= 8);
    }

    void severalPictures() {
        QList<Picture> pictures;
        QStringList paths;
        // Odd sizes, a single MCU's size, a CMYK picture at index 2 and a progressive one at index
        // 3.
        const QList<QSize> sizes{{31, 17}, {8, 8}, {200, 100}, {17, 31}};
        for (int i = 0; i < sizes.size(); ++i) {
            const bool cmyk = i == 2;
            const QByteArray jpeg =
                cmyk ? encodeCmykJpeg(sizes[i].width(), sizes[i].height(), false)
                     : encodeJpeg(quadrants(sizes[i].width(), sizes[i].height()), i == 3);
            pictures.append({jpeg, sizes[i].width(), sizes[i].height(), cmyk});
            paths.append(write(QStringLiteral("p%1.jpg").arg(i), jpeg));
        }
        paths.append(paths.first());  // the same file twice makes two pages
        pictures.append(pictures.first());
        const QString pdf = box_->path(QStringLiteral("several.pdf"));
        QCOMPARE(JpegFilesToPdf(locals(paths), local(pdf)), kPdfWritten);
        const QByteArray bytes = testutils::readAll(pdf);
        QCOMPARE(bytes, expectedPdf(pictures).bytes);
        // Five pages: objects 3 to 7.
        QVERIFY(bytes.contains("/Kids [ 3 0 R 4 0 R 5 0 R 6 0 R 7 0 R ]\n/Count 5\n"));
        verifyPdf(pdf, 5);
        const QList<QImage> pages = render(pdf);
        QCOMPARE(pages.size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(pages[i].size(), QSize(pictures[i].width, pictures[i].height));
    }

    void emptyListMakesNoPages() {
        const QString pdf = box_->path(QStringLiteral("empty.pdf"));
        // An empty list still writes a complete document with no pages.
        QCOMPARE(JpegFilesToPdf({}, local(pdf)), kPdfWritten);
        const QByteArray bytes = testutils::readAll(pdf);
        QCOMPARE(bytes, expectedPdf({}).bytes);
        QVERIFY(bytes.contains("/Kids [ ]\n/Count 0\n"));
        QVERIFY(bytes.contains("xref\n0 3\n"));
        QVERIFY(bytes.contains("/Size 3\n"));
        // The open action names object 3 even with no pages.
        QVERIFY(bytes.contains("/OpenAction [3 0 R /XYZ -32768 -32768 1 ]\n"));
        verifyPdf(pdf, 0);
    }

    void unusablePictureIsReportedAndNothingIsCreated_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray rgb = encodeJpeg(quadrants(64, 48));
        const qsizetype frame = framePosition(rgb);
        QTest::newRow("grayscale")
            << encodeJpeg(quadrants(64, 48).convertToFormat(QImage::Format_Grayscale8));
        QTest::newRow("extended sequential 0xFFC1") << withMarkerByte(rgb, 0xC1);
        QTest::newRow("fill byte before the frame header")
            << rgb.left(frame) + QByteArray("\xFF") + rgb.mid(frame);
        QTest::newRow("BMP") << encodeBmp(quadrants(64, 48));
        QTest::newRow("truncated") << rgb.left(frame + 5);
        QTest::newRow("empty file") << QByteArray();
    }
    void unusablePictureIsReportedAndNothingIsCreated() {
        QFETCH(QByteArray, bytes);
        const QString picture = write(QStringLiteral("bad.jpg"), bytes);
        const QString pdf = box_->path(QStringLiteral("out.pdf"));
        // 0 is the index of the unusable picture; nothing is created for it.
        QCOMPARE(JpegFilesToPdf({local(picture)}, local(pdf)), 0);
        QVERIFY(!QFileInfo::exists(pdf));
        QCOMPARE(entries(box_->path()), QStringList{QStringLiteral("bad.jpg")});
        // An existing output is left alone.
        write(QStringLiteral("out.pdf"), "earlier");
        QCOMPARE(JpegFilesToPdf({local(picture)}, local(pdf)), 0);
        QCOMPARE(testutils::readAll(pdf), QByteArray("earlier"));
        QCOMPARE(entries(box_->path()),
                 (QStringList{QStringLiteral("bad.jpg"), QStringLiteral("out.pdf")}));
    }

    void unusableEntriesOfOtherKinds() {
        const QString pdf = box_->path(QStringLiteral("out.pdf"));
        const QString fifo = box_->path(QStringLiteral("fifo.jpg"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        // An empty name, a named pipe, a folder and an endless device are each refused as picture
        // 0.
        QCOMPARE(JpegFilesToPdf({""}, local(pdf)), 0);
        QCOMPARE(JpegFilesToPdf({local(fifo)}, local(pdf)), 0);  // no hang on a named pipe
        QCOMPARE(JpegFilesToPdf({local(box_->path())}, local(pdf)), 0);
        QCOMPARE(JpegFilesToPdf({"/dev/zero"}, local(pdf)), 0);
        QVERIFY(!QFileInfo::exists(pdf));
    }

    void thirdEntryMissing() {
        const QString good = write(QStringLiteral("good.jpg"), encodeJpeg(quadrants(20, 10)));
        const QString pdf = box_->path(QStringLiteral("out.pdf"));
        const std::vector<std::string> list{
            local(good), local(good), local(box_->path(QStringLiteral("gone.jpg"))),
            local(good), "",          "/dev/zero"};
        // 2 is the index of the first unusable entry, the missing file; the unusable entries after
        // it are not reported.
        QCOMPARE(JpegFilesToPdf(list, local(pdf)), 2);
        QVERIFY(!QFileInfo::exists(pdf));
        // The list is only read.
        QCOMPARE(list.size(), std::size_t{6});
        QCOMPARE(QString::fromStdString(list[0]), good);
        // A good picture followed by an empty name gives 1.
        QCOMPARE(JpegFilesToPdf({local(good), ""}, local(pdf)), 1);
        QVERIFY(!QFileInfo::exists(pdf));
    }

    void emptyOutputName() {
        const QString good = write(QStringLiteral("good.jpg"), encodeJpeg(quadrants(20, 10)));
        // An empty output name gives -1 before the entries are looked at: the call below with
        // unusable entries still gives -1, not 0.
        QCOMPARE(JpegFilesToPdf({local(good)}, ""), kPdfCannotCreate);
        QCOMPARE(JpegFilesToPdf({}, ""), kPdfCannotCreate);
        QCOMPARE(JpegFilesToPdf({"", local(box_->path(QStringLiteral("missing.jpg")))}, ""),
                 kPdfCannotCreate);
        QCOMPARE(entries(box_->path()), QStringList{QStringLiteral("good.jpg")});
    }

    void outputInAMissingFolder() {
        const QString good = write(QStringLiteral("good.jpg"), encodeJpeg(quadrants(20, 10)));
        const QString bad = write(QStringLiteral("bad.jpg"), encodeBmp(quadrants(20, 10)));
        const QString pdf = box_->path(QStringLiteral("missing/out.pdf"));
        // A missing folder is found only after every picture has been checked.
        QCOMPARE(JpegFilesToPdf({local(good)}, local(pdf)), kPdfCannotCreate);
        QCOMPARE(JpegFilesToPdf({local(good), local(bad)}, local(pdf)),
                 1);  // validation comes first
        QCOMPARE(JpegFilesToPdf({local(bad)}, local(pdf)), 0);
        QCOMPARE(entries(box_->path()),
                 (QStringList{QStringLiteral("bad.jpg"), QStringLiteral("good.jpg")}));
    }

    void outputThatIsNotAFile() {
        const QString good = write(QStringLiteral("good.jpg"), encodeJpeg(quadrants(20, 10)));
        QVERIFY(QDir(box_->path()).mkdir(QStringLiteral("folder.pdf")));
        // A folder as the output gives -1 and the folder stays empty.
        QCOMPARE(JpegFilesToPdf({local(good)}, local(box_->path(QStringLiteral("folder.pdf")))),
                 kPdfCannotCreate);
        QVERIFY(entries(box_->path(QStringLiteral("folder.pdf"))).isEmpty());
        const QString fifo = box_->path(QStringLiteral("fifo.pdf"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        QCOMPARE(JpegFilesToPdf({local(good)}, local(fifo)), kPdfCannotCreate);
        // good.jpg, folder.pdf and fifo.pdf are the only entries left.
        QCOMPARE(entries(box_->path()).size(), 3);
    }

    void existingOutputIsReplaced() {
        const QByteArray jpeg = encodeJpeg(quadrants(33, 22));
        const QString good = write(QStringLiteral("good.jpg"), jpeg);
        const QString pdf = write(QStringLiteral("out.pdf"), QByteArray(100000, 'o'));
        // The earlier file is given mode 0640 without read permission for others.
        QVERIFY(::chmod(QFile::encodeName(pdf).constData(), 0640) == 0);
        QCOMPARE(JpegFilesToPdf({local(good)}, local(pdf)), kPdfWritten);
        QCOMPARE(testutils::readAll(pdf), expectedPdf({{jpeg, 33, 22, false}}).bytes);
        // The replaced file still gives others no read permission.
        QCOMPARE(QFileInfo(pdf).permissions() & QFileDevice::ReadOther, QFileDevice::Permissions());
        verifyPdf(pdf, 1);
        QCOMPARE(entries(box_->path()),
                 (QStringList{QStringLiteral("good.jpg"), QStringLiteral("out.pdf")}));

        // Through a symbolic link: the link stays, its target gets the PDF.
        const QString link = box_->path(QStringLiteral("link.pdf"));
        QVERIFY(QFile::link(pdf, link));
        // An empty list written through the link replaces the target's contents and keeps the link
        // as a link.
        QCOMPARE(JpegFilesToPdf({}, local(link)), kPdfWritten);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(testutils::readAll(pdf), expectedPdf({}).bytes);

        // The picture itself as the output: it is read whole before it is replaced.
        QCOMPARE(JpegFilesToPdf({local(good)}, local(good)), kPdfWritten);
        QCOMPARE(testutils::readAll(good), expectedPdf({{jpeg, 33, 22, false}}).bytes);
    }

    void numbersIgnoreTheLocale() {
        // The global C++ locale gets GroupingPunct, and the C locale comes from the environment,
        // then takes a comma-decimal numeric locale if one is installed; both old settings are
        // saved for restoring.
        const std::locale previous =
            std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
        const char* cLocale = std::setlocale(LC_ALL, nullptr);
        const std::string previousC = cLocale ? cLocale : "C";
        std::setlocale(LC_ALL, "");  // whatever the environment says
        for (const char* name : {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name)) break;
        }
        // 4000 would print as "4.000" under the grouping locale.
        const QByteArray jpeg = encodeJpeg(quadrants(4000, 3));
        const QString picture = write(QStringLiteral("wide.jpg"), jpeg);
        const QString pdf = box_->path(QStringLiteral("wide.pdf"));
        const int result = JpegFilesToPdf({local(picture)}, local(pdf));
        // The locales are restored before any check, so a failing check cannot leave them changed
        // for later tests.
        std::locale::global(previous);
        std::setlocale(LC_ALL, previousC.c_str());
        QCOMPARE(result, kPdfWritten);
        const QByteArray bytes = testutils::readAll(pdf);
        QCOMPARE(bytes, expectedPdf({{jpeg, 4000, 3, false}}).bytes);
        QVERIFY(bytes.contains("/MediaBox [ 0 0 4000 3 ]\n"));
        verifyPdf(pdf, 1);
    }

    // ---- Mended faults: -3 leaves the earlier file and nothing else

    void offsetsOfTheLimitOrMoreFail_data() {
        // Each limit is checked against the worked example's offsets: 9, 100, 159, 315, 892 and
        // the xref at 970.
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("result");
        // The worked example puts "xref" at 970.
        QTest::newRow("just above the xref offset") << qint64(971) << kPdfWritten;
        QTest::newRow("at the xref offset") << qint64(970) << kPdfWriteFailed;
        QTest::newRow("at the content stream") << qint64(892) << kPdfWriteFailed;
        // 600 falls inside the image object's bytes, so the next recorded offset, 892, is over the
        // limit.
        QTest::newRow("inside the picture bytes") << qint64(600) << kPdfWriteFailed;
        QTest::newRow("at the image object") << qint64(315) << kPdfWriteFailed;
        QTest::newRow("at the first page") << qint64(159) << kPdfWriteFailed;
        QTest::newRow("at the catalog") << qint64(9) << kPdfWriteFailed;
        // A limit of 1 fails already at the catalog's offset of 9.
        QTest::newRow("the 2 GiB limit") << qint64(1) << kPdfWriteFailed;
    }
    void offsetsOfTheLimitOrMoreFail() {
        QFETCH(qint64, limit);
        QFETCH(int, result);
        const QByteArray jpeg = padJpeg(encodeJpeg(quadrants(64, 48)), 400);
        const QString picture = write(QStringLiteral("picture.jpg"), jpeg);
        const QString pdf = write(QStringLiteral("out.pdf"), "earlier PDF");
        QCOMPARE(
            pdf_detail::JpegFilesToPdfWithLimit({local(picture)}, local(pdf), std::uint64_t(limit)),
            result);
        if (result == kPdfWritten) {
            QCOMPARE(testutils::readAll(pdf), expectedPdf({{jpeg, 64, 48, false}}).bytes);
        } else {
            // On failure the earlier file keeps its contents.
            QCOMPARE(testutils::readAll(pdf), QByteArray("earlier PDF"));
        }
        QCOMPARE(entries(box_->path()),
                 (QStringList{QStringLiteral("out.pdf"), QStringLiteral("picture.jpg")}));
        // Without an earlier file nothing is left either.
        const QString fresh = box_->path(QStringLiteral("fresh.pdf"));
        QCOMPARE(pdf_detail::JpegFilesToPdfWithLimit({local(picture)}, local(fresh),
                                                     std::uint64_t(limit)),
                 result);
        QCOMPARE(QFileInfo::exists(fresh), result == kPdfWritten);
        // Failure leaves only out.pdf and picture.jpg; success adds fresh.pdf.
        QCOMPARE(entries(box_->path()).size(), result == kPdfWritten ? 3 : 2);
    }

    void fullDiskKeepsTheEarlierPdf() {
        Mounts mounts;
        const QString disk = box_->path(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        // A 64 KiB tmpfs makes the disk full; the test is skipped when it cannot be mounted.
        if (!mounts.tmpfs(disk, QStringLiteral("64k")))
            QSKIP(qPrintable(QStringLiteral("a small tmpfs is needed to fill a disk: ") +
                             mounts.error()));
        // A picture of noise is large at quality 100.
        QImage noise(300, 300, QImage::Format_RGB32);
        quint32 state = 12345;
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) {
                // A linear congruential step; OR-ing in 0xFF000000 makes every pixel opaque, with
                // its colour from the state's low 24 bits.
                state = state * 1664525u + 1013904223u;
                noise.setPixel(x, y, state | 0xFF000000u);
            }
        const QByteArray jpeg = encodeJpeg(noise, false, 100);
        // Over 100 KiB of JPEG cannot fit on a 64 KiB disk.
        QVERIFY(jpeg.size() > 100 * 1024);
        const QString picture = write(QStringLiteral("noise.jpg"), jpeg);
        const QString pdf = QDir(disk).filePath(QStringLiteral("out.pdf"));
        // The earlier file is the empty-list PDF, small enough to fit.
        const QByteArray earlier = expectedPdf({}).bytes;
        {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(earlier), earlier.size());
        }
        // The write fails on the full disk: -3, the earlier bytes are kept, and no temporary is
        // left on the disk.
        QCOMPARE(JpegFilesToPdf({local(picture)}, local(pdf)), kPdfWriteFailed);
        QCOMPARE(testutils::readAll(pdf), earlier);
        QCOMPARE(entries(disk), QStringList{QStringLiteral("out.pdf")});
        verifyPdf(pdf, 0);
        // A small picture still fits.
        const QByteArray small = encodeJpeg(quadrants(20, 10));
        const QString smallPicture = write(QStringLiteral("small.jpg"), small);
        // A small picture fits and replaces the earlier file.
        QCOMPARE(JpegFilesToPdf({local(smallPicture)}, local(pdf)), kPdfWritten);
        QCOMPARE(testutils::readAll(pdf), expectedPdf({{small, 20, 10, false}}).bytes);
        QCOMPARE(entries(disk), QStringList{QStringLiteral("out.pdf")});
    }

    // A writable file in a read-only folder: the temporary file cannot be
    // made, so the result is -1 and the file is left alone (no in-place rewrite).
    void writableFileInAReadOnlyFolder() {
        Mounts mounts;
        const QString source = box_->path(QStringLiteral("source"));
        const QString shown = box_->path(QStringLiteral("shown"));
        QVERIFY(QDir().mkpath(source));
        QVERIFY(QDir().mkpath(shown));
        write(QStringLiteral("source/out.pdf"), "earlier");
        const QString good = write(QStringLiteral("good.jpg"), encodeJpeg(quadrants(20, 10)));
        const QString target = QDir(shown).filePath(QStringLiteral("out.pdf"));
        // The folder is bound read-only onto shown, then the file alone is bound writable over its
        // place, giving a writable file in a read-only folder.
        if (!mounts.bind(source, shown, true) ||
            !mounts.bind(QDir(source).filePath(QStringLiteral("out.pdf")), target, false))
            QSKIP(qPrintable(QStringLiteral("bind mounts are needed for a read-only folder: ") +
                             mounts.error()));
        QFile writable(target);
        QVERIFY2(writable.open(QIODevice::ReadWrite), "the file itself must be writable");
        writable.close();
        // -1, with the earlier contents left as they were.
        QCOMPARE(JpegFilesToPdf({local(good)}, local(target)), kPdfCannotCreate);
        QCOMPARE(testutils::readAll(target), QByteArray("earlier"));
        // A new file in the read-only folder cannot be made either.
        QCOMPARE(
            JpegFilesToPdf({local(good)}, local(QDir(shown).filePath(QStringLiteral("new.pdf")))),
            kPdfCannotCreate);
        // The source folder still holds only out.pdf.
        QCOMPARE(entries(source), QStringList{QStringLiteral("out.pdf")});
    }
};

QTEST_GUILESS_MAIN(TestJpegToPdf)
#include "test_jpeg_to_pdf.moc"
