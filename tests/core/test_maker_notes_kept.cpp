#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "block_stamp_checks.h"
#include "core/batch/batch_plan.h"
#include "core/batch/stamp_file.h"
#include "core/image/exif_thumbnail_unlink.h"
#include "core/image/picture_decoders.h"
#include "designed_style.h"
#include "metadata_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using namespace metadatafixtures;

Q_DECLARE_METATYPE(JpegResults)

namespace {

// Little-endian TIFF pieces for a block laid out by hand.
QByteArray U16(int value) {
    QByteArray bytes;
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
    return bytes;
}
QByteArray U32(qsizetype value) {
    return U16(int(value & 0xFFFF)) + U16(int((value >> 16) & 0xFFFF));
}
QByteArray Entry(int tag, int type, qsizetype count, QByteArray value) {
    value.append(QByteArray(4 - value.size(), '\0'));
    return U16(tag) + U16(type) + U32(count) + value;
}

// A Canon camera's EXIF laid out as the camera lays it, not as exiv2 would:
// the first directory (make, turned picture, the Exif directory), the Exif
// directory (stored dimensions, maker note), the thumbnail's directory, the
// thumbnail, and the maker note last. The maker note is a directory of
// Canon's whose owner name lies at an offset from the block's start.
QByteArray CanonExif() {
    const QByteArray thumbnail = ThumbnailJpeg();
    const QByteArray owner = QByteArray("Ada Lovelace").leftJustified(32, '\0');
    constexpr qsizetype kIfd0 = 8, kIfd0Entries = 3;
    constexpr qsizetype kExif = kIfd0 + 2 + kIfd0Entries * 12 + 4, kExifEntries = 3;
    constexpr qsizetype kIfd1 = kExif + 2 + kExifEntries * 12 + 4, kIfd1Entries = 3;
    constexpr qsizetype kMake = kIfd1 + 2 + kIfd1Entries * 12 + 4;
    const qsizetype thumbnailAt = kMake + 6;
    const qsizetype noteAt = thumbnailAt + thumbnail.size();
    const qsizetype noteSize = 2 + 12 + 4;
    const QByteArray note =
        U16(1) + Entry(0x0009, 2, owner.size(), U32(noteAt + noteSize)) + U32(0) + owner;
    return QByteArray("II*\0", 4) + U32(kIfd0) +
           // first directory
           U16(kIfd0Entries) + Entry(0x010F, 2, 6, U32(kMake)) + Entry(0x0112, 3, 1, U16(6)) +
           Entry(0x8769, 4, 1, U32(kExif)) + U32(kIfd1) +
           // Exif directory
           U16(kExifEntries) + Entry(0x927C, 7, note.size(), U32(noteAt)) +
           Entry(0xA002, 3, 1, U16(64)) + Entry(0xA003, 3, 1, U16(96)) + U32(0) +
           // the thumbnail's directory
           U16(kIfd1Entries) + Entry(0x0103, 3, 1, U16(6)) + Entry(0x0201, 4, 1, U32(thumbnailAt)) +
           Entry(0x0202, 4, 1, U32(thumbnail.size())) + U32(0) + QByteArray("Canon\0", 6) +
           thumbnail + note;
}

// Where the maker note lies in a little-endian block and its bytes, as its
// entry in the Exif directory says.
QPair<long, QByteArray> MakerNote(const QByteArray& exif) {
    const qsizetype entry = exif.indexOf(QByteArray("\x7C\x92\x07\x00", 4));
    if (entry < 0 || entry + 12 > exif.size()) return {};
    const auto u32 = [&exif](qsizetype at) {
        long value = 0;
        for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uchar>(exif[at + i]);
        return value;
    };
    const long count = u32(entry + 4);
    const long offset = u32(entry + 8);
    return {offset, exif.mid(offset, count)};
}

QString ExiftoolCanonTags(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("exiftool"),
                  {QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-s"),
                   QStringLiteral("-n"), QStringLiteral("-Canon:all"), path});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// A camera's maker note holds offsets only its maker knows: the EXIF of a
// result keeps it where and as it was, while the thumbnail (an unstamped
// copy of the picture) goes and the orientation and dimensions fit the result.
class TestMakerNotesKept : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void theMakerNoteStaysWhereItWas_data() {
        QTest::addColumn<JpegResults>("jpeg");
        QTest::newRow("re-encode") << JpegResults::Reencode;
        QTest::newRow("keep quality") << JpegResults::KeepQuality;
    }
    void theMakerNoteStaysWhereItWas() {
        QFETCH(JpegResults, jpeg);
        const QByteArray exif = CanonExif();
        const QPair<long, QByteArray> before = MakerNote(exif);
        QVERIFY(before.first > 0 && !before.second.isEmpty());
        testutils::Sandbox sandbox;
        const QString source =
            sandbox.write(QStringLiteral("a.jpg"),
                          WithSegments(testutils::libjpegBytes(testutils::photoLike(96, 64)),
                                       {ExifSegment(exif)}));
        const BatchPlan plan = MakeBatchPlan({source}, 0, true, nullptr);
        StampJob job;
        job.Style = testutils::designedStyle(QStringLiteral("Mark"));
        job.MakeBackup = true;
        job.Jpeg = jpeg;
        const StampOutcome outcome = StampFile(plan.Files[0], job);
        QVERIFY2(outcome.Succeeded(), qPrintable(outcome.Problem->Text()));

        const QString result = sandbox.path(QStringLiteral("a_wtm.jpg"));
        const QByteArray kept = LoadDecodedPicture(result)->Metadata.Exif;
        QCOMPARE(MakerNote(kept), before);
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(kept.constData()),
                                  static_cast<uint32_t>(kept.size()));
        QCOMPARE(data["Exif.Image.Orientation"].toLong(), 1L);
        QCOMPARE(data["Exif.Photo.PixelXDimension"].toLong(), 64L);
        QCOMPARE(data["Exif.Photo.PixelYDimension"].toLong(), 96L);
        QCOMPARE(Exiv2::ExifThumbC(data).copy().size_, 0);
        QVERIFY(!testutils::readAll(result).contains(ThumbnailJpeg()));

        if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
            QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        const QString sourceTags = ExiftoolCanonTags(source);
        QVERIFY(sourceTags.contains(QStringLiteral("Ada Lovelace")));
        QCOMPARE(ExiftoolCanonTags(result), sourceTags);
    }

    // A block whose structure cannot be followed is left as it was.
    void aBlockThatCannotBeFollowedIsLeftAlone_data() {
        QTest::addColumn<QByteArray>("block");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no byte order") << QByteArray("XX*\0\x08\0\0\0", 8);
        QTest::newRow("first directory beyond the end") << QByteArray("II*\0\xff\0\0\0", 8);
        QTest::newRow("directory cut short")
            << QByteArray("II*\0\x08\0\0\0\x05\0\x0f\x01\x02\0", 14);
    }
    void aBlockThatCannotBeFollowedIsLeftAlone() {
        QFETCH(QByteArray, block);
        QByteArray edited = block;
        QVERIFY(!UnlinkExifThumbnail(edited));
        QCOMPARE(edited, block);
    }
};

QTEST_MAIN(TestMakerNotesKept)
#include "test_maker_notes_kept.moc"
