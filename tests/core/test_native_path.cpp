/*
 * Checks that DecodeNativePath turns file-name bytes into text that EncodeNativePath turns back
 * into the same bytes, including bytes that are not valid UTF-8. Each row also says whether
 * HasRawBytes must report such bytes and what DisplayPath must show. In that display each byte
 * outside valid UTF-8 appears as a backslash, x and two lower-case hex digits.
 */
#include <QtTest>

#include "core/native_path.h"

using namespace marquetta;

// Names as the system gives them: bytes that are not UTF-8 survive the way
// into the program's text and back, and show readably.
class TestNativePath : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("/pics/a.jpg") << false << "/pics/a.jpg";
        QTest::newRow("utf-8") << QByteArray("/pics/\xc3\xa9t\xc3\xa9.jpg") << false
                               << QString::fromUtf8("/pics/\xc3\xa9t\xc3\xa9.jpg");
        QTest::newRow("latin-1 byte") << QByteArray("lat1\xe9.jpg") << true << "lat1\\xe9.jpg";
        // The literal is split so that b is not read into the \x80 escape as a further hex digit.
        QTest::newRow("lone continuation") << QByteArray(
                                                  "a\x80"
                                                  "b")
                                           << true << "a\\x80b";
        QTest::newRow("truncated sequence") << QByteArray("a\xe2\x82") << true << "a\\xe2\\x82";
        // Overlong forms, encoded surrogates and code points past U+10FFFF are not valid UTF-8, so
        // each of their bytes is escaped on its own.
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf") << true << "a\\xc0\\xaf";
        QTest::newRow("encoded surrogate")
            << QByteArray("\xed\xb3\xa9") << true << "\\xed\\xb3\\xa9";
        QTest::newRow("four-byte emoji") << QByteArray("\xf0\x9f\x93\xb7.jpg") << false
                                         << QString::fromUtf8("\xf0\x9f\x93\xb7.jpg");
        QTest::newRow("past U+10FFFF")
            << QByteArray("\xf4\x90\x80\x80") << true << "\\xf4\\x90\\x80\\x80";
    }
    void roundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, raw);
        QFETCH(QString, shown);
        const QString path = DecodeNativePath(bytes);
        QCOMPARE(EncodeNativePath(path), bytes);
        QCOMPARE(HasRawBytes(path), raw);
        QCOMPARE(DisplayPath(path), shown);
        // Valid UTF-8 decodes to the same text as QString::fromUtf8, so only invalid bytes take a
        // special form.
        if (!raw) QCOMPARE(path, QString::fromUtf8(bytes));
    }
};

QTEST_GUILESS_MAIN(TestNativePath)
#include "test_native_path.moc"
