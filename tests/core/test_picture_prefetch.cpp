/*
 * Checks PicturePrefetch: Start decodes a file ahead of time together with an 8 by 8 thumbnail.
 * Take hands that decode back once, and only for the same path while the file is unchanged since
 * it was read. A failed decode is handed back with its error.
 */
#include <QtTest>

#include "core/errors.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_prefetch.h"
#include "core/image/picture_writers.h"
#include "testutils.h"

using namespace marquetta;

namespace {

QImage photo(QRgb colour, QSize size = QSize(64, 40)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace

// A decode made ahead is handed out only for the file it was made from, as it
// was when it was read.
class TestPicturePrefetch : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void handsOutTheDecodeOfTheSameUnchangedFile() {
        testutils::Sandbox sandbox;
        const QString path = sandbox.path(QStringLiteral("a.jpg"));
        WriteJpegFile(photo(qRgb(10, 200, 30)), path);
        PicturePrefetch prefetch;
        prefetch.Start(path, QSize(8, 8));
        const auto decoded = prefetch.Take(path);
        QVERIFY(decoded.has_value());
        QVERIFY(decoded->Picture.HasValue());
        // The prefetched pixels must equal a fresh LoadPicture of the same file.
        QCOMPARE(decoded->Picture->Pixels, *LoadPicture(path));
        QVERIFY(!decoded->Thumbnail.isNull());
        // A second Take finds nothing, so a prefetched decode is handed out at most once.
        QVERIFY(!prefetch.Take(path).has_value());
    }

    void anotherFileOrAChangedFileIsDecodedAgain_data() {
        QTest::addColumn<bool>("otherFile");
        QTest::newRow("another row comes next") << true;
        QTest::newRow("the file was replaced meanwhile") << false;
    }
    void anotherFileOrAChangedFileIsDecodedAgain() {
        QFETCH(bool, otherFile);
        testutils::Sandbox sandbox;
        const QString first = sandbox.path(QStringLiteral("a.jpg"));
        const QString second = sandbox.path(QStringLiteral("b.jpg"));
        WriteJpegFile(photo(qRgb(10, 200, 30)), first);
        WriteJpegFile(photo(qRgb(200, 10, 30)), second);
        PicturePrefetch prefetch;
        prefetch.Start(first, QSize(8, 8));
        // Rewriting the file with another picture and size between Start and Take must make the
        // prefetched decode unusable.
        if (!otherFile) WriteJpegFile(photo(qRgb(0, 0, 255), QSize(30, 20)), first);
        QVERIFY(!prefetch.Take(otherFile ? second : first).has_value());
    }

    void aFailedDecodeKeepsItsError() {
        testutils::Sandbox sandbox;
        const QString path = sandbox.write(QStringLiteral("bad.jpg"), "no picture here");
        PicturePrefetch prefetch;
        prefetch.Start(path, QSize(8, 8));
        const auto decoded = prefetch.Take(path);
        QVERIFY(decoded.has_value());
        QVERIFY(decoded->Thumbnail.isNull());
        QVERIFY(!decoded->Picture.HasValue());
        const Result<QImage> now = LoadPicture(path);
        QVERIFY(!now.HasValue());
        QVERIFY(!now.Problem().Message.isEmpty());
        // The stored error must read the same as the error of a decode made now.
        QCOMPARE(decoded->Picture.Problem().Message, now.Problem().Message);
    }
};

QTEST_GUILESS_MAIN(TestPicturePrefetch)
#include "test_picture_prefetch.moc"
