#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "block_stamp_checks.h"
#include "core/batch/batch_plan.h"
#include "core/batch/output_formats.h"
#include "core/batch/output_quality.h"
#include "core/batch/stamp_file.h"
#include "core/image/embedded_jpeg_streams.h"
#include "core/image/picture_decoders.h"
#include "designed_style.h"
#include "metadata_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using namespace metadatafixtures;

Q_DECLARE_METATYPE(JpegResults)
Q_DECLARE_METATYPE(BatchFormat)

namespace {

// TIFF pieces in either byte order, for blocks laid out by hand.
struct TiffWriter {
    bool bigEndian = false;

    QByteArray U16(int value) const {
        QByteArray bytes;
        bytes.append(char(value & 0xFF));
        bytes.append(char((value >> 8) & 0xFF));
        if (bigEndian) std::swap(bytes[0], bytes[1]);
        return bytes;
    }
    QByteArray U32(qsizetype value) const {
        const QByteArray low = U16(int(value & 0xFFFF));
        const QByteArray high = U16(int((value >> 16) & 0xFFFF));
        return bigEndian ? high + low : low + high;
    }
    // An entry whose value fits its four bytes (padded) or is an offset.
    QByteArray Entry(int tag, int type, qsizetype count, QByteArray value) const {
        value.append(QByteArray(4 - value.size(), '\0'));
        return U16(tag) + U16(type) + U32(count) + value;
    }
};

// A picture no result may carry: the camera's own copy of the unstamped shot.
QByteArray PreviewJpeg() {
    QImage preview(24, 16, QImage::Format_RGB32);
    preview.fill(qRgb(20, 160, 40));
    return testutils::libjpegBytes(preview);
}

// A maker note that starts at `noteAt` in the EXIF block, with the preview
// in it or after it.
struct MakerNote {
    QByteArray note;
    QByteArray after;  // bytes that follow the maker note in the block
};
// Where the EXIF block starts in the source files made here: after the start
// of image, libjpeg's JFIF segment, the APP1 marker and length, and "Exif\0\0".
constexpr qsizetype kBlockInFile = 2 + 18 + 4 + 6;
using MakerNoteMaker = MakerNote (*)(qsizetype noteAt, const QByteArray& preview);

// Nikon's third kind: "Nikon\0" and a version, then a TIFF header of its own
// (big-endian here) from which its offsets count; the preview's directory
// (tag 0x0011) points to PreviewImageStart and PreviewImageLength.
MakerNote NikonNote(qsizetype, const QByteArray& preview) {
    const TiffWriter t{true};
    constexpr qsizetype kIfd = 8, kEntries = 2;
    constexpr qsizetype kPreviewIfd = kIfd + 2 + kEntries * 12 + 4, kPreviewEntries = 3;
    constexpr qsizetype kPreviewAt = kPreviewIfd + 2 + kPreviewEntries * 12 + 4;
    const QByteArray tiff = QByteArray("MM\0*", 4) + t.U32(kIfd) +
                            // the main directory: ISO, the preview's directory
                            t.U16(kEntries) + t.Entry(0x0002, 3, 2, t.U16(0) + t.U16(400)) +
                            t.Entry(0x0011, 4, 1, t.U32(kPreviewIfd)) + t.U32(0) +
                            // the preview's directory
                            t.U16(kPreviewEntries) + t.Entry(0x0103, 3, 1, t.U16(6)) +
                            t.Entry(0x0201, 4, 1, t.U32(kPreviewAt)) +
                            t.Entry(0x0202, 4, 1, t.U32(preview.size())) + t.U32(0) + preview;
    return {QByteArray("Nikon\0\x02\x10\0\0", 10) + tiff, {}};
}

// Samsung's binary "STMN" note: eight bytes of name and version, then the
// preview's offset from the start of the file and its length, in the block's
// byte order; the preview follows the note.
MakerNote SamsungNote(qsizetype noteAt, const QByteArray& preview) {
    const TiffWriter t;
    constexpr qsizetype kNoteSize = 8 + 4 + 4 + 32;
    const QByteArray note = QByteArray("STMN100\0", 8) + t.U32(kBlockInFile + noteAt + kNoteSize) +
                            t.U32(preview.size()) + QByteArray(32, '\x11');
    return {note, preview};
}

// Olympus's second kind: "OLYMPUS\0" and a byte order, a directory whose
// offsets count from the note's start, and the thumbnail held in its own
// entry (ThumbnailImage, 0x0100).
MakerNote OlympusNote(qsizetype, const QByteArray& preview) {
    const TiffWriter t;
    constexpr qsizetype kEntries = 2;
    constexpr qsizetype kFirmwareAt = 12 + 2 + kEntries * 12 + 4;
    const QByteArray firmware("Firmware 1.2\0", 14);
    const qsizetype previewAt = kFirmwareAt + firmware.size();
    const QByteArray note = QByteArray("OLYMPUS\0II\x03\0", 12) + t.U16(kEntries) +
                            t.Entry(0x0100, 7, preview.size(), t.U32(previewAt)) +
                            t.Entry(0x0104, 2, firmware.size(), t.U32(kFirmwareAt)) + t.U32(0) +
                            firmware + preview;
    return {note, {}};
}

// A little-endian EXIF block: the first directory (make, the Exif
// directory), the Exif directory (the maker note), the make, the note.
QByteArray ExifWithMakerNote(const QByteArray& make, MakerNoteMaker makeNote,
                             const QByteArray& preview) {
    const TiffWriter t;
    constexpr qsizetype kIfd0 = 8, kIfd0Entries = 2;
    constexpr qsizetype kExif = kIfd0 + 2 + kIfd0Entries * 12 + 4, kExifEntries = 1;
    constexpr qsizetype kMake = kExif + 2 + kExifEntries * 12 + 4;
    const QByteArray makeText = make + QByteArray(1, '\0');
    const qsizetype noteAt = kMake + makeText.size();
    const MakerNote note = makeNote(noteAt, preview);
    return QByteArray("II*\0", 4) + t.U32(kIfd0) + t.U16(kIfd0Entries) +
           t.Entry(0x010F, 2, makeText.size(), t.U32(kMake)) + t.Entry(0x8769, 4, 1, t.U32(kExif)) +
           t.U32(0) + t.U16(kExifEntries) + t.Entry(0x927C, 7, note.note.size(), t.U32(noteAt)) +
           t.U32(0) + makeText + note.note + note.after;
}

QString RunExiftool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("exiftool"), arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The maker-note tags exiftool reads, without the ones that locate a preview
// or hold it.
QStringList MakerNoteTagsBesidesPreviews(const QString& path) {
    QStringList kept;
    const QString listing =
        RunExiftool({QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-s"),
                     QStringLiteral("-n"), QStringLiteral("-MakerNotes:all"), path});
    for (const QString& line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.contains(QLatin1String("Preview")) && !line.contains(QLatin1String("Thumbnail")))
            kept << line;
    }
    return kept;
}

// The bytes of the JPEG embedded in a one-page PDF.
QByteArray JpegInPdf(const QByteArray& pdf) {
    const qsizetype start = pdf.indexOf("stream\n", pdf.indexOf("/DCTDecode")) + 7;
    const qsizetype end = pdf.indexOf("endstream", start);
    return pdf.mid(start, end - start);
}

// Stamps `source` into the format and mode given; the file whose metadata a
// reader sees (a PDF's embedded JPEG written out beside it).
QString StampedResult(testutils::Sandbox& sandbox, const QString& source, BatchFormat format,
                      JpegResults jpeg) {
    StampJob job;
    job.Style = testutils::designedStyle(QStringLiteral("Mark"));
    job.FormatIndex = static_cast<int>(format);
    job.Jpeg = jpeg;
    job.MakeBackup = true;
    const BatchPlan plan = MakeBatchPlan({source}, job.FormatIndex, true, nullptr);
    const StampOutcome outcome = StampFile(plan.Files[0], job);
    if (!outcome.Succeeded()) {
        qWarning("%s", qPrintable(outcome.Problem->Text()));
        return {};
    }
    const QString written = outcome.Written.last();
    if (format != BatchFormat::Pdf) return written;
    return sandbox.write(QStringLiteral("embedded.jpg"),
                         JpegInPdf(testutils::readAll(sandbox.path(QStringLiteral("a_wtm.pdf")))));
}

// A source whose metadata holds the picture somewhere, with the tags exiftool
// extracts it as and tags that must come through unchanged.
struct PictureInMetadata {
    QByteArray source;
    QByteArray picture;
    QStringList pictureTags;
    QStringList keptTags;
    bool keptInPng = true;  // PNG has no place for Photoshop's resources
};
using PictureInMetadataMaker = PictureInMetadata (*)();

QByteArray PlainSource() {
    return testutils::libjpegBytes(testutils::photoLike(96, 64));
}

// A second picture kept after the primary one's end, which an MPF segment
// (APP2 "MPF\0") lists as a large thumbnail, as phones and cameras write it.
PictureInMetadata MpfSecondImage() {
    const QByteArray second = PreviewJpeg();
    const TiffWriter t{true};
    constexpr qsizetype kEntries = 3, kListAt = 8 + 2 + kEntries * 12 + 4;
    const auto segment = [&](qsizetype primarySize, qsizetype secondAt) {
        const QByteArray list = t.U32(0x20030000) + t.U32(primarySize) + t.U32(0) + t.U32(0) +
                                t.U32(0x00010001) + t.U32(second.size()) + t.U32(secondAt) +
                                t.U32(0);
        return Segment{kApp2, QByteArray("MPF\0", 4) + QByteArray("MM\0*", 4) + t.U32(8) +
                                  t.U16(kEntries) + t.Entry(0xB000, 7, 4, "0100") +
                                  t.Entry(0xB001, 4, 1, t.U32(2)) +
                                  t.Entry(0xB002, 7, 32, t.U32(kListAt)) + t.U32(0) + list};
    };
    // The segment follows libjpeg's JFIF segment; its offsets count from its
    // TIFF header, the second picture's from there too.
    constexpr qsizetype kTiffInFile = 2 + 18 + 4 + 4;
    const qsizetype primarySize = WithSegments(PlainSource(), {segment(0, 0)}).size();
    const QByteArray primary =
        WithSegments(PlainSource(), {segment(primarySize, primarySize - kTiffInFile)});
    return {primary + second, second, {QStringLiteral("PreviewImage")}, {}};
}

// Photoshop's thumbnail resources (0x040C, and 0x0409 of Photoshop 4) beside
// resources that stay: IPTC, the copyright flag and the URL.
PictureInMetadata PhotoshopThumbnails() {
    const QByteArray thumbnail = PreviewJpeg();
    const TiffWriter t{true};
    // Photoshop's thumbnail header: format 1 (JFIF), size, row bytes, sizes,
    // 24 bits, one plane; the JPEG follows.
    const QByteArray header = t.U32(1) + t.U32(24) + t.U32(16) + t.U32(72) + t.U32(72 * 16) +
                              t.U32(thumbnail.size()) + t.U16(24) + t.U16(1);
    const Segment photoshop{kApp13, QByteArray("Photoshop 3.0\0", 14) +
                                        PhotoshopResource(0x040A, QByteArray(1, '\1')) +
                                        PhotoshopResource(0x0409, header + thumbnail) +
                                        PhotoshopResource(0x040B, "https://example.org/harbour") +
                                        PhotoshopResource(0x040C, header + thumbnail) +
                                        PhotoshopResource(0x0404, IptcRecords())};
    return {WithSegments(PlainSource(), {photoshop}),
            thumbnail,
            {QStringLiteral("PhotoshopThumbnail")},
            {QStringLiteral("CopyrightFlag"), QStringLiteral("URL"),
             QStringLiteral("Caption-Abstract")},
            false};
}

// XMP thumbnails (xmp:Thumbnails with xmpGImg:image) and a Google image
// (GImage:Data), both in base64, beside a title.
PictureInMetadata XmpImages() {
    const QByteArray picture = PreviewJpeg();
    const QByteArray base64 = picture.toBase64();
    const QByteArray packet =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
        "xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\" "
        "xmlns:GImage=\"http://ns.google.com/photos/1.0/image/\" "
        "GImage:Mime=\"image/jpeg\" GImage:Data=\"" +
        base64 +
        "\"><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour at dawn</rdf:li>"
        "</rdf:Alt></dc:title><xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType=\"Resource\">"
        "<xmpGImg:format>JPEG</xmpGImg:format><xmpGImg:image>" +
        base64 +
        "</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails></rdf:Description></rdf:RDF>"
        "</x:xmpmeta><?xpacket end=\"w\"?>";
    return {WithSegments(PlainSource(), {XmpSegment(packet)}),
            base64,
            {QStringLiteral("XMP-xmp:ThumbnailImage"), QStringLiteral("ImageData")},
            {QStringLiteral("Title")}};
}

// A Nikon photo whose maker note holds its preview.
PictureInMetadata NikonPreview() {
    const QByteArray preview = PreviewJpeg();
    return {WithSegments(PlainSource(),
                         {ExifSegment(ExifWithMakerNote("NIKON CORPORATION", NikonNote, preview))}),
            preview,
            {QStringLiteral("PreviewImage")},
            {}};
}

struct ResultKind {
    const char* name;
    BatchFormat format;
    JpegResults jpeg;
};
constexpr ResultKind kResultKinds[] = {
    {"JPEG re-encoded", BatchFormat::Jpg, JpegResults::Reencode},
    {"JPEG exact", BatchFormat::Jpg, JpegResults::Exact},
    {"JPEG keep quality", BatchFormat::Jpg, JpegResults::KeepQuality},
    {"PNG", BatchFormat::Png, JpegResults::Reencode},
    {"PDF keep quality", BatchFormat::Pdf, JpegResults::KeepQuality},
};

QString ExiftoolValue(const QString& path, const QString& tag) {
    return RunExiftool({QStringLiteral("-s3"), QStringLiteral("-n"), QLatin1Char('-') + tag, path})
        .trimmed();
}

bool HasExiftool() {
    return !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty();
}

}  // namespace

// A watermark that the result's own metadata undoes is no watermark: every
// copy of the picture a camera or an editor tucked into the metadata is gone
// from a result, and every other tag stays as it was.
class TestEmbeddedPreviews : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void makerNotePreviewsAreCleared_data() {
        QTest::addColumn<QByteArray>("make");
        QTest::addColumn<void*>("note");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<BatchFormat>("format");
        QTest::addColumn<JpegResults>("jpeg");
        const struct {
            const char* name;
            const char* make;
            MakerNoteMaker note;
            const char* tag;
        } makers[] = {
            {"Nikon", "NIKON CORPORATION", NikonNote, "PreviewImage"},
            {"Samsung", "SAMSUNG", SamsungNote, "PreviewImage"},
            {"Olympus", "OLYMPUS IMAGING CORP.", OlympusNote, "ThumbnailImage"},
        };
        for (const auto& maker : makers) {
            for (const ResultKind& result : kResultKinds) {
                QTest::addRow("%s, %s", maker.name, result.name)
                    << QByteArray(maker.make) << reinterpret_cast<void*>(maker.note)
                    << QString::fromLatin1(maker.tag) << result.format << result.jpeg;
            }
        }
    }
    void makerNotePreviewsAreCleared() {
        QFETCH(QByteArray, make);
        QFETCH(void*, note);
        QFETCH(QString, tag);
        QFETCH(BatchFormat, format);
        QFETCH(JpegResults, jpeg);
        const QByteArray preview = PreviewJpeg();
        const QByteArray exif =
            ExifWithMakerNote(make, reinterpret_cast<MakerNoteMaker>(note), preview);
        testutils::Sandbox sandbox;
        const QString source =
            sandbox.write(QStringLiteral("a.jpg"),
                          WithSegments(testutils::libjpegBytes(testutils::photoLike(96, 64)),
                                       {ExifSegment(exif)}));
        QVERIFY(testutils::readAll(source).contains(preview));
        const QString result = StampedResult(sandbox, source, format, jpeg);
        QVERIFY(!result.isEmpty());
        QVERIFY(!testutils::readAll(result).contains(preview.left(preview.size() / 2)));

        if (!HasExiftool()) QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        const auto extracted = [&tag](const QString& path) {
            return RunExiftool({QStringLiteral("-b"), QLatin1Char('-') + tag, path});
        };
        QVERIFY(!extracted(source).isEmpty());
        QCOMPARE(extracted(result), QString());
        const QStringList sourceTags = MakerNoteTagsBesidesPreviews(source);
        QVERIFY(!sourceTags.isEmpty());
        QCOMPARE(MakerNoteTagsBesidesPreviews(result), sourceTags);
    }
    // Pictures are found by their structure, whoever points to them.
    void jpegStreamsAreFoundByTheirStructure_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<qsizetype>>("found");  // place and size of each
        const QByteArray jpeg = PreviewJpeg();
        const QByteArray filler(40, '\x5A');
        const qsizetype after = filler.size();
        QTest::newRow("one, between other bytes")
            << filler + jpeg + filler << QList<qsizetype>{after, jpeg.size()};
        QTest::newRow("two") << filler + jpeg + jpeg
                             << QList<qsizetype>{after, jpeg.size(), after + jpeg.size(),
                                                 jpeg.size()};
        QTest::newRow("cut short by the block's end")
            << filler + jpeg.left(jpeg.size() - 3) << QList<qsizetype>{after, jpeg.size() - 3};
        QTest::newRow("a start of image and no frame") << filler +
                                                              QByteArray(
                                                                  "\xFF\xD8\xFF\xE0\x00\x04"
                                                                  "ab\xFF\xDA\x00\x02",
                                                                  12) +
                                                              filler
                                                       << QList<qsizetype>{};
        QTest::newRow("a start of image and no scan")
            << filler + jpeg.left(jpeg.indexOf("\xFF\xDA")) + QByteArray(8, '\0')
            << QList<qsizetype>{};
        QTest::newRow("starts everywhere")
            << QByteArray(2000, '\xFF').replace(QByteArray(4, '\xFF'), "\xFF\xD8\xFF\xC0")
            << QList<qsizetype>{};
    }
    void jpegStreamsAreFoundByTheirStructure() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<qsizetype>, found);
        QList<qsizetype> seen;
        for (const EmbeddedJpeg& stream : EmbeddedJpegStreams(bytes))
            seen << stream.At << stream.Size;
        QCOMPARE(seen, found);
    }

    void picturesInOtherMetadataAreLeftOut_data() {
        QTest::addColumn<void*>("fixture");
        QTest::addColumn<BatchFormat>("format");
        QTest::addColumn<JpegResults>("jpeg");
        const struct {
            const char* name;
            PictureInMetadataMaker make;
        } fixtures[] = {
            {"MPF", MpfSecondImage},
            {"Photoshop", PhotoshopThumbnails},
            {"XMP", XmpImages},
        };
        for (const auto& fixture : fixtures) {
            for (const ResultKind& result : kResultKinds) {
                QTest::addRow("%s, %s", fixture.name, result.name)
                    << reinterpret_cast<void*>(fixture.make) << result.format << result.jpeg;
            }
        }
    }
    void picturesInOtherMetadataAreLeftOut() {
        QFETCH(void*, fixture);
        QFETCH(BatchFormat, format);
        QFETCH(JpegResults, jpeg);
        const PictureInMetadata made = reinterpret_cast<PictureInMetadataMaker>(fixture)();
        testutils::Sandbox sandbox;
        const QString source = sandbox.write(QStringLiteral("a.jpg"), made.source);
        QVERIFY(made.source.contains(made.picture));
        const QString result = StampedResult(sandbox, source, format, jpeg);
        QVERIFY(!result.isEmpty());
        const QByteArray bytes = testutils::readAll(result);
        QVERIFY(!bytes.contains(made.picture.left(made.picture.size() / 2)));
        if (format != BatchFormat::Png) QVERIFY(bytes.endsWith("\xFF\xD9"));

        if (!HasExiftool()) QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        for (const QString& tag : made.pictureTags) {
            const auto extracted = [&tag](const QString& path) {
                return RunExiftool({QStringLiteral("-b"), QLatin1Char('-') + tag, path});
            };
            QVERIFY2(!extracted(source).isEmpty(), qPrintable(tag));
            QCOMPARE(extracted(result), QString());
        }
        if (format == BatchFormat::Png && !made.keptInPng) return;
        for (const QString& tag : made.keptTags) {
            const QString value = ExiftoolValue(source, tag);
            QVERIFY2(!value.isEmpty(), qPrintable(tag));
            QCOMPARE(ExiftoolValue(result, tag), value);
        }
    }

    // "Save image as ..." writes through the same format rows as the batch,
    // with the metadata of the picture as loaded.
    void theWindowsSaveLeavesThemOutToo_data() {
        QTest::addColumn<void*>("fixture");
        QTest::addColumn<BatchFormat>("format");
        const struct {
            const char* name;
            PictureInMetadataMaker make;
        } fixtures[] = {
            {"Nikon", NikonPreview},
            {"Photoshop", PhotoshopThumbnails},
            {"XMP", XmpImages},
        };
        for (const auto& fixture : fixtures) {
            for (const BatchFormat format :
                 {BatchFormat::Jpg, BatchFormat::Png, BatchFormat::Pdf, BatchFormat::Webp,
                  BatchFormat::WebpLossless, BatchFormat::Avif}) {
                QTest::addRow("%s, %s", fixture.name, FindOutputFormat(int(format))->OptionName)
                    << reinterpret_cast<void*>(fixture.make) << format;
            }
        }
    }
    void theWindowsSaveLeavesThemOutToo() {
        QFETCH(void*, fixture);
        QFETCH(BatchFormat, format);
        const PictureInMetadata made = reinterpret_cast<PictureInMetadataMaker>(fixture)();
        testutils::Sandbox sandbox;
        const DecodedPicture decoded =
            *LoadDecodedPicture(sandbox.write(QStringLiteral("a.jpg"), made.source));
        const OutputFormat* row = FindOutputFormat(int(format));
        const QString saved = sandbox.path(QStringLiteral("saved"));
        const WriteOutcome outcome =
            row->Write(decoded.Pixels, saved, false, QString(), decoded.Metadata, LinkPolicy(),
                       kDefaultOutputQuality);
        QVERIFY(!outcome.Problem);
        const QByteArray bytes = testutils::readAll(saved + QLatin1String(row->Extension));
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!bytes.contains(made.picture.left(made.picture.size() / 2)));
    }
};

QTEST_MAIN(TestEmbeddedPreviews)
#include "test_embedded_previews.moc"
