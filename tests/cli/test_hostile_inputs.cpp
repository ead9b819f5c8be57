// Hostile pictures through marquetta-batch: each is refused promptly with a
// message naming it, the run ends with status 1, the source keeps its bytes
// and nothing is left beside it. A link planted at a result name is replaced,
// never written through.

#include <sys/stat.h>

#include <QElapsedTimer>
#include <QtTest>

#include "cli/cli_process.h"
#include "core/errors.h"
#include "hostile_jpegs.h"

using namespace marquetta;

namespace {

// Every entry of a folder, hidden ones included, with the bytes of the files.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    // Links and other non-regular entries get a marker instead of their bytes, so a link's target
    // is never read. Comparing two snapshots catches any entry added, removed or changed, hidden
    // temporary files included.
    QMap<QString, QByteArray> entries;
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QFileInfo info(QDir(folder).filePath(name));
        entries.insert(name, info.isFile() && !info.isSymLink()
                                 ? testutils::readAll(info.filePath())
                                 : QByteArray("(not a file)"));
    }
    return entries;
}

// An empty string when the picture loads, which then fails the check that the message quotes the
// path.
QString loadFailure(const QString& path) {
    const Result<QImage> loaded = LoadPicture(path);
    return loaded ? QString() : loaded.Problem().Message;
}

// Writes each field little-endian at its standard offset: file size and pixel offset 1078 (the
// 54-byte header plus a 1024-byte palette of zeros), info-header size 40, width, height, one
// plane, bit depth and compression. A negative width is written as its two's-complement bytes,
// e.g. -64 becomes C0 FF FF FF.
QByteArray bmpHeader(qint32 width, qint32 height, quint16 bits, quint32 compression) {
    QByteArray bytes(54, '\0');
    auto put = [&bytes](int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, 54 + 1024, 4);
    put(10, 54 + 1024, 4);
    put(14, 40, 4);
    put(18, static_cast<quint32>(width), 4);
    put(22, static_cast<quint32>(height), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(30, compression, 4);
    // The 200 pixel bytes cover the 8 × 8 × 3 = 192 bytes of the small picture, but nowhere near
    // 400 MP.
    return bytes + QByteArray(1024, '\0') + QByteArray(200, '\x01');
}

// A baseline JPEG frame header claiming width × height and nothing else.
QByteArray claimingJpeg(int width, int height) {
    QByteArray bytes("\xFF\xD8\xFF\xC0\x00\x11\x08", 7);
    // Height goes before width, each as two big-endian bytes; 65535 is the largest either field
    // can hold.
    for (const int v : {height, width}) {
        bytes += static_cast<char>(v >> 8);
        bytes += static_cast<char>(v & 0xFF);
    }
    bytes += QByteArray("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
    return bytes;
}

}  // namespace

class TestHostileInputs : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QFileInfo(clitest::program()).isExecutable(), qPrintable(clitest::program()));
    }

    void refusedAndSourceKept_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("options");
        // Empty options replace the source in place; backup writes a PNG under a new name, so both
        // naming paths are held to leaving the folder as it was.
        const QStringList replace;
        const QStringList backup{"--backup", "--format", "png"};
        // 15811 × 15811 is 249,987,721 pixels; one bomb serves two rows.
        const QByteArray bomb = testutils::scanBomb(15811, 15811, 3000);
        QTest::newRow("scan bomb, 250 MP, 3000 scans") << "bomb.jpg" << bomb << replace;
        QTest::newRow("scan bomb with backup") << "bomb.jpg" << bomb << backup;
        QTest::newRow("scan bomb, 64 MP, 1000 scans")
            << "bomb.jpeg" << testutils::scanBomb(8000, 8000, 1000) << replace;
        QTest::newRow("scan bomb, small, 301 scans")
            << "small.jpg" << testutils::scanBomb(16, 16, 301) << replace;
        // 65535 × 65535 is 4,294,836,225 pixels.
        QTest::newRow("JPEG claiming 4 gigapixels")
            << "huge.jpg" << claimingJpeg(65535, 65535) << replace;
        QTest::newRow("BMP claiming 400 MP")
            << "huge.bmp" << bmpHeader(20000, 20000, 8, 1) << replace;
        QTest::newRow("BMP with a negative width")
            << "negative.bmp" << bmpHeader(-64, 64, 24, 0) << replace;
        QTest::newRow("JPEG start only") << "start.jpg" << QByteArray("\xFF\xD8\xFF", 3) << replace;
        QTest::newRow("empty JPEG") << "empty.jpg" << QByteArray() << replace;
        QTest::newRow("BMP named JPEG") << "bmp.jpg" << bmpHeader(8, 8, 24, 0) << backup;
    }
    void refusedAndSourceKept() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, options);
        testutils::Sandbox settings;
        testutils::Sandbox sandbox;
        const QString source = sandbox.write(name, bytes);
        QVERIFY(!source.isEmpty());
        // The library's message must quote the path, and below, the program must print that same
        // message after FAILED and the path.
        const QString message = loadFailure(source);
        QVERIFY2(message.contains(QLatin1Char('"') + source + QLatin1Char('"')),
                 qPrintable(message));
        const QMap<QString, QByteArray> before = snapshot(sandbox.path());

        // The time is only logged, not asserted, to show how promptly each refusal came.
        QElapsedTimer timer;
        timer.start();
        // An empty settings file keeps any user settings out of the run.
        const clitest::Finished finished =
            clitest::run(QStringList{"--settings", settings.write("none.ini", QByteArray()),
                                     "--font", "DejaVu Sans"} +
                         options + QStringList{source});
        qInfo("marquetta-batch ended after %lld ms", static_cast<long long>(timer.elapsed()));

        QCOMPARE(finished.Status, 1);
        QVERIFY2(finished.Err.contains(QStringLiteral("FAILED %1: %2").arg(source, message)),
                 qPrintable(finished.Err));
        // No result, backup or temporary file may remain, and the source keeps its bytes.
        QCOMPARE(snapshot(sandbox.path()), before);
    }

    // A named pipe under a picture's name is refused without waiting for a
    // writer that never comes.
    void namedPipeRefused() {
        testutils::Sandbox settings;
        testutils::Sandbox sandbox;
        const QString fifo = sandbox.path(QStringLiteral("pipe.jpg"));
        // Opening a FIFO for reading blocks until a writer opens it, and none does here.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QMap<QString, QByteArray> before = snapshot(sandbox.path());
        const clitest::Finished finished =
            clitest::run({"--settings", settings.write("none.ini", QByteArray()), "--font",
                          "DejaVu Sans", fifo});
        QCOMPARE(finished.Status, 1);
        QVERIFY2(finished.Err.contains(QStringLiteral("FAILED %1: ").arg(fifo)),
                 qPrintable(finished.Err));
        QCOMPARE(snapshot(sandbox.path()), before);
    }

    // With backup naming, a link planted at the result name ("a_wtm.png ->
    // elsewhere") gives way to the result; its target keeps its bytes. A
    // source that is itself a link is updated where it lives.
    void plantedLinkAtResultName() {
        testutils::Sandbox settings;
        testutils::Sandbox sandbox;
        testutils::Sandbox elsewhere;
        // The planted link points into another sandbox, so a write through it would show there.
        const QString victim = elsewhere.write(QStringLiteral("file"), "precious");
        const QString source = sandbox.path(QStringLiteral("a.jpg"));
        WriteJpegFile(clitest::photo(64, 48, 1), source);
        const QString planted = sandbox.path(QStringLiteral("a_wtm.png"));
        QVERIFY(QFile::link(victim, planted));
        const QString real = elsewhere.path(QStringLiteral("b.jpg"));
        WriteJpegFile(clitest::photo(64, 48, 2), real);
        const QByteArray oldB = testutils::readAll(real);
        const QString linkedSource = sandbox.path(QStringLiteral("b.jpg"));
        // b.jpg in the sandbox is a link to the real b.jpg elsewhere, used by the in-place run
        // below.
        QVERIFY(QFile::link(real, linkedSource));

        const QString ini = settings.write("none.ini", QByteArray());
        const clitest::Finished backup = clitest::run(
            {"--settings", ini, "--font", "DejaVu Sans", "--backup", "--format", "png", source});
        QVERIFY2(backup.Status == 0, qPrintable(backup.Err));
        QCOMPARE(testutils::readAll(victim), QByteArray("precious"));
        // The link is gone, replaced by a regular file that starts with the PNG signature.
        QVERIFY(!QFileInfo(planted).isSymLink());
        QVERIFY(testutils::readAll(planted).startsWith("\x89PNG"));

        const clitest::Finished inPlace =
            clitest::run({"--settings", ini, "--font", "DejaVu Sans", linkedSource});
        QVERIFY2(inPlace.Status == 0, qPrintable(inPlace.Err));
        // In place, the link stays a link and its target gets the new bytes.
        QVERIFY(QFileInfo(linkedSource).isSymLink());
        QVERIFY(testutils::readAll(real) != oldB);
        // Only the two files put there remain beside the target: no temporary or backup file was
        // left next to it.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("b.jpg"), QStringLiteral("file")}));
    }
};

QTEST_GUILESS_MAIN(TestHostileInputs)
#include "test_hostile_inputs.moc"
