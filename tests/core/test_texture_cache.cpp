/*
 * Tests texture decoding and the texture cache. Decoding must keep transparency as premultiplied
 * alpha and must name the file and the cause when it fails. The cache hands back the same shared
 * pointer while a file stays unchanged and decodes again when its size, modification time or
 * underlying file changes. Every test builds its files in a testutils::Sandbox, and each
 * changedFileIsDecodedAgain data row supplies a FileChange lambda that alters the file between two
 * Get calls.
 */
#include <QDateTime>
#include <QFile>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <memory>

#include "core/errors.h"
#include "core/watermark/texture_cache.h"
#include "core/watermark/texture_file.h"
#include "testutils.h"

using namespace marquetta;

namespace {

// An opaque RGB32 fill; the opaque data row expects a picture like this to decode back as RGB32.
QImage plain(int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// The message of the failure, or an empty string for a texture.
QString failureMessage(const Result<std::shared_ptr<const QImage>>& texture) {
    return texture ? QString() : texture.Problem().Message;
}

// A failing QVERIFY here returns only from this helper, and the calling test records the failure.
// The file is opened ReadWrite because setFileTime works on an open file.
void setModified(const QString& fileName, const QDateTime& time) {
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// A fixed time lets rows give two saves either the same modification time or one second apart
// (kWritten.addSecs(1)).
const QDateTime kWritten(QDate(2020, 5, 17), QTime(10, 30), Qt::UTC);

using FileChange = std::function<void(const testutils::Sandbox&, const QString&)>;

}  // namespace

class TestTextureCache : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void decodeKeepsTransparencyPremultiplied_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QImage::Format>("format");
        // Every pixel is opaque except (1, 1), which is fully transparent. That one pixel makes
        // the decoded format ARGB32_Premultiplied.
        QImage clear(3, 2, QImage::Format_ARGB32);
        clear.fill(qRgba(200, 100, 50, 255));
        clear.setPixel(1, 1, qRgba(0, 0, 0, 0));
        QTest::newRow("opaque") << plain(3, 2, qRgb(10, 20, 30)) << QImage::Format_RGB32;
        QTest::newRow("transparent") << clear << QImage::Format_ARGB32_Premultiplied;
    }
    void decodeKeepsTransparencyPremultiplied() {
        QFETCH(QImage, picture);
        QFETCH(QImage::Format, format);
        testutils::Sandbox sandbox;
        QVERIFY(picture.save(sandbox.path("t.png")));
        const std::shared_ptr<const QImage> texture = *DecodeTextureFile(sandbox.path("t.png"));
        QCOMPARE(texture->format(), format);
        // Both sides are converted to ARGB32 so that only the pixels are compared, not the storage
        // formats.
        QCOMPARE(texture->convertToFormat(QImage::Format_ARGB32),
                 picture.convertToFormat(QImage::Format_ARGB32));
    }

    void decodeFailuresNameTheFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << QByteArray() << "no such file";
        QTest::newRow("empty") << QByteArray("") << "is empty";
        QTest::newRow("not a picture") << QByteArray("just some words") << "is not a picture";
    }
    void decodeFailuresNameTheFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cause);
        testutils::Sandbox sandbox;
        const QString fileName = sandbox.path("texture.png");
        if (!bytes.isNull()) QVERIFY(!sandbox.write("texture.png", bytes).isEmpty());
        const QString message = failureMessage(DecodeTextureFile(fileName));
        QVERIFY2(message.contains(fileName) && message.contains(cause), qPrintable(message));
        TextureCache cache;
        // The cache must pass on the decoder's failure word for word.
        QCOMPARE(failureMessage(cache.Get(fileName)), message);
    }

    void unchangedFileIsNotDecodedAgain() {
        testutils::Sandbox sandbox;
        QVERIFY(plain(8, 8, qRgb(0, 200, 0)).save(sandbox.path("grass.png")));
        TextureCache cache;
        const std::shared_ptr<const QImage> first = *cache.Get(sandbox.path("grass.png"));
        QCOMPARE(first->pixel(0, 0), qRgb(0, 200, 0));
        // Getting the identical shared pointer back shows the file was not decoded a second time.
        QCOMPARE(*cache.Get(sandbox.path("grass.png")), first);
        QCOMPARE(*cache.Get(sandbox.path("grass.png")), first);
    }

    // BMP files of one size have one length whatever their colours, so only
    // the change each row names tells the files apart.
    void changedFileIsDecodedAgain_data() {
        QTest::addColumn<FileChange>("change");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("new size") << FileChange([](const testutils::Sandbox& s, const QString& f) {
            QVERIFY(plain(16, 8, qRgb(0, 0, 200)).save(s.path(f)));
            // The size differs here (16 × 8), while the time is the one the original file was
            // given.
            setModified(s.path(f), kWritten);
        }) << qRgb(0, 0, 200);
        QTest::newRow("new modification time, same size")
            << FileChange([](const testutils::Sandbox& s, const QString& f) {
                   QVERIFY(plain(8, 8, qRgb(200, 0, 0)).save(s.path(f)));
                   setModified(s.path(f), kWritten.addSecs(1));
               })
            << qRgb(200, 0, 0);
        QTest::newRow("another file under the name, same size and time")
            << FileChange([](const testutils::Sandbox& s, const QString& f) {
                   // The other file is written first and then renamed over the name. After that,
                   // its name, size and time all match the first file; only the file behind the
                   // name differs.
                   QVERIFY(plain(8, 8, qRgb(200, 0, 0)).save(s.path("other.bmp")));
                   setModified(s.path("other.bmp"), kWritten);
                   QCOMPARE(std::rename(QFile::encodeName(s.path("other.bmp")).constData(),
                                        QFile::encodeName(s.path(f)).constData()),
                            0);
               })
            << qRgb(200, 0, 0);
    }
    void changedFileIsDecodedAgain() {
        QFETCH(FileChange, change);
        QFETCH(QRgb, colour);
        testutils::Sandbox sandbox;
        const QString name = QStringLiteral("grass.bmp");
        QVERIFY(plain(8, 8, qRgb(0, 200, 0)).save(sandbox.path(name)));
        setModified(sandbox.path(name), kWritten);
        TextureCache cache;
        const std::shared_ptr<const QImage> first = *cache.Get(sandbox.path(name));
        change(sandbox, name);
        const std::shared_ptr<const QImage> second = *cache.Get(sandbox.path(name));
        // A different pointer shows the cache decoded again instead of returning the kept picture.
        QVERIFY(second != first);
        QCOMPARE(second->pixel(0, 0), colour);
        QCOMPARE(*cache.Get(sandbox.path(name)), second);
    }

    // A texture that has gone is a failure, never the picture it once was.
    void vanishedFileFailsUntilItIsBack() {
        testutils::Sandbox sandbox;
        const QString fileName = sandbox.path("grass.png");
        QVERIFY(plain(8, 8, qRgb(0, 200, 0)).save(fileName));
        TextureCache cache;
        QVERIFY(cache.Get(fileName));
        QVERIFY(QFile::remove(fileName));
        // Once the file is removed, Get must report a failure naming the file rather than hand
        // back the old picture.
        const QString message = failureMessage(cache.Get(fileName));
        QVERIFY2(message.contains(fileName), qPrintable(message));
        QVERIFY(plain(8, 8, qRgb(0, 0, 200)).save(fileName));
        // The file has returned with a new colour, so the earlier failure must not stick.
        QCOMPARE((*cache.Get(fileName))->pixel(0, 0), qRgb(0, 0, 200));
    }

    // One picture is kept: the one asked for last.
    void anotherFileReplacesTheKeptPicture() {
        testutils::Sandbox sandbox;
        QVERIFY(plain(8, 8, qRgb(0, 200, 0)).save(sandbox.path("a.png")));
        QVERIFY(plain(8, 8, qRgb(0, 0, 200)).save(sandbox.path("b.png")));
        TextureCache cache;
        const std::shared_ptr<const QImage> a = *cache.Get(sandbox.path("a.png"));
        const std::shared_ptr<const QImage> b = *cache.Get(sandbox.path("b.png"));
        QCOMPARE(b->pixel(0, 0), qRgb(0, 0, 200));
        QCOMPARE(*cache.Get(sandbox.path("b.png")), b);
        const std::shared_ptr<const QImage> again = *cache.Get(sandbox.path("a.png"));
        QVERIFY(again != a);
        QCOMPARE(*again, *a);
        cache.Clear();
        // Clear drops the kept picture, so even the most recent file is decoded again.
        QVERIFY(*cache.Get(sandbox.path("a.png")) != again);
    }
};

QTEST_MAIN(TestTextureCache)
#include "test_texture_cache.moc"
