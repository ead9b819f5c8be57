#include <QtTest>

#include "core/errors.h"
#include "core/image/picture_decoders.h"
#include "jpeg_fixtures.h"
#include "testutils.h"

namespace {

// A plain JPEG with bytes of its frame header replaced from `at` on,
// counted from the frame marker: 4 is the sample precision, 5 and 6 the height.
QByteArray WithFrameBytes(int at, const QByteArray& replacement) {
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    QByteArray bytes = testutils::libjpegBytes(picture);
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    return bytes.replace(frame + at, replacement.size(), replacement);
}

}  // namespace

// A JPEG of a kind libjpeg does not decode is not a damaged file: the user is
// told it is not supported, not that the photo is broken.
class TestUnsupportedJpegKinds : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void aKindThatIsNotDecodedIsNotCalledDamaged_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("12-bit samples") << WithFrameBytes(4, QByteArray(1, '\x0C'));
        // A height of 0: it comes only after the scan, in a DNL marker.
        QTest::newRow("height in a DNL marker") << WithFrameBytes(5, QByteArray(2, '\0'));
    }
    void aKindThatIsNotDecodedIsNotCalledDamaged() {
        QFETCH(QByteArray, bytes);
        testutils::Sandbox sandbox;
        const QString path = sandbox.write(QStringLiteral("odd.jpg"), bytes);
        const marquetta::Result<marquetta::DecodedPicture> decoded =
            marquetta::LoadDecodedPicture(path);
        QVERIFY2(!decoded, "the picture was decoded");
        const QString& message = decoded.Problem().Message;
        QVERIFY2(message.contains(QStringLiteral("not supported")) && message.contains(path) &&
                     !message.contains(QStringLiteral("damaged")),
                 qPrintable(message));
    }
};

QTEST_MAIN(TestUnsupportedJpegKinds)
#include "test_unsupported_jpeg_kinds.moc"
