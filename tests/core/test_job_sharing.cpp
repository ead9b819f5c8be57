/*
 * Tests the pieces that spread one job over several processes. ParseFileList turns raw bytes into
 * paths, ParseShard reads an index/count text, and SelectShard with ShardOfGroup splits a
 * BatchPlan. Each *_data table feeds the checking slot of the same name, and the last test also
 * pins one hash-based assignment to a fixed number so it cannot drift.
 */
#include <QtTest>

#include "core/batch/batch_plan.h"
#include "core/batch/file_list.h"
#include "core/batch/shards.h"
#include "core/native_path.h"

using namespace marquetta;

// What lets one job be spread over processes and machines: lists of files
// and a stable share of the sources for each process.
class TestJobSharing : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Each row gives raw bytes, whether names end at NUL instead of at a line break, and the paths
    // expected. The rows cover a missing final newline, empty lines, CRLF endings, blanks kept
    // inside a name, and empty input giving an empty list.
    void fileLists_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("nul");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("lines") << QByteArray("a.jpg\nsub/b.jpg\n/abs/c.jpg\n") << false
                               << QStringList{"a.jpg", "sub/b.jpg", "/abs/c.jpg"};
        QTest::newRow("no final newline")
            << QByteArray("a.jpg\nb.jpg") << false << QStringList{"a.jpg", "b.jpg"};
        QTest::newRow("empty lines skipped")
            << QByteArray("\n\na.jpg\n\n") << false << QStringList{"a.jpg"};
        QTest::newRow("crlf") << QByteArray("a.jpg\r\nb.jpg\r\n") << false
                              << QStringList{"a.jpg", "b.jpg"};
        QTest::newRow("blanks are part of a name")
            << QByteArray(" a b.jpg \n") << false << QStringList{" a b.jpg "};
        // The explicit length of 14 keeps the embedded NULs: 7 bytes of "a\nb.jpg", a NUL, 5 bytes
        // of "c.jpg" and a NUL. With nul set, the newline stays inside the first name.
        QTest::newRow("nul") << QByteArray("a\nb.jpg\0c.jpg\0", 14) << true
                             << QStringList{"a\nb.jpg", "c.jpg"};
        QTest::newRow("empty") << QByteArray() << false << QStringList();
        // The expected path is built with DecodeNativePath, so this row only checks that bytes
        // which are not UTF-8 get the same decoding as any other native path.
        QTest::newRow("not utf-8") << QByteArray("lat1\xe9.jpg\n") << false
                                   << QStringList{DecodeNativePath("lat1\xe9.jpg")};
    }
    void fileLists() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, nul);
        QFETCH(QStringList, paths);
        QCOMPARE(ParseFileList(bytes, nul), paths);
    }

    // An index of -1 marks text that must be rejected: an index equal to the count, a zero count,
    // a negative index, no slash, non-digits, three parts and empty text.
    void shardTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::newRow("first of one") << "0/1" << 0 << 1;
        QTest::newRow("last of four") << "3/4" << 3 << 4;
        for (const char* bad : {"4/4", "1/0", "-1/3", "1", "a/b", "1/2/3", ""})
            QTest::newRow(bad) << QString::fromLatin1(bad) << -1 << -1;
    }
    void shardTexts() {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(int, count);
        const std::optional<Shard> shard = ParseShard(text);
        // has_value is tied to index >= 0, so valid rows must parse and rejected rows must give
        // nothing.
        QCOMPARE(shard.has_value(), index >= 0);
        if (shard) {
            QCOMPARE(shard->Index, index);
            QCOMPARE(shard->Count, count);
        }
    }

    // Every source in exactly one shard, sources that share a file together,
    // and the same answer for the same path whatever else is in the job.
    void shardsAreCompleteDisjointAndKeepCollisionsTogether() {
        QStringList sources;
        // The job has 203 sources: 200 distinct names plus three x files that differ only in their
        // extension.
        for (int i = 0; i < 200; ++i) sources << QStringLiteral("/nowhere/p%1.jpg").arg(i);
        sources << "/nowhere/x.jpg"
                << "/nowhere/x.jpeg"
                << "/nowhere/x.bmp";
        const BatchPlan plan = MakeBatchPlan(sources, 0, false, nullptr);
        for (const int count : {1, 2, 4, 7}) {
            QMap<QString, int> shardOf;
            for (int index = 0; index < count; ++index) {
                const BatchPlan part = SelectShard(plan, Shard{index, count});
                for (const PlannedFile& file : part.Files) {
                    // A source that turns up in two shards of the same count fails here, and the
                    // message names it.
                    QVERIFY2(!shardOf.contains(file.Source), qPrintable(file.Source));
                    shardOf[file.Source] = index;
                }
                // With 203 sources over 4 shards, each shard must hold more than 20 files, so no
                // shard is left nearly empty.
                if (count == 4) QVERIFY(part.Files.size() > 20);
            }
            // Equal sizes together with no duplicates mean every source landed in some shard.
            QCOMPARE(shardOf.size(), sources.size());
            QCOMPARE(shardOf["/nowhere/x.jpeg"], shardOf["/nowhere/x.jpg"]);
            QCOMPARE(shardOf["/nowhere/x.bmp"], shardOf["/nowhere/x.jpg"]);
        }
        // Pinned: the assignment must never change between versions or machines.
        const BatchPlan alone = MakeBatchPlan({"/nowhere/p0.jpg"}, 0, false, nullptr);
        const BatchPlan within = MakeBatchPlan(sources, 0, false, nullptr);
        // Group 0 is p0 in both plans, so its shard must not depend on the other 202 sources in
        // the job.
        QCOMPARE(ShardOfGroup(alone, 0, 4), ShardOfGroup(within, 0, 4));
        QCOMPARE(ShardOfGroup(alone, 0, 1000), 340);  // 64-bit FNV-1a of the path
    }
};

QTEST_GUILESS_MAIN(TestJobSharing)
#include "test_job_sharing.moc"
