/*
 * Tests where batch results land under an output folder and which of them the planner refuses,
 * mostly with a sandbox made the current folder so relative names resolve inside it. PlaceUnder
 * maps a source and its base to a relative name under the folder. MakeBatchPlan applies the
 * collision and existing-picture rules to those names, and ScanFolderTree and CollectSources
 * gather a tree's pictures. The remaining tests make result folders and write through a held
 * folder without following links. They also clear leftover temporary files only inside the output
 * folder and check that shards depend on relative names alone.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <QtTest>

#include "block_stamp_checks.h"
#include "core/batch/batch_plan.h"
#include "core/batch/batch_sources.h"
#include "core/batch/folder_tree_scan.h"
#include "core/batch/output_folder.h"
#include "core/batch/output_formats.h"
#include "core/batch/shards.h"
#include "core/image/picture_writers.h"
#include "core/image/safe_replace.h"
#include "core/image/temporary_files.h"
#include "testutils.h"

using namespace marquetta;

namespace {

// Runs the test in `folder` as the current folder and goes back after.
class CurrentFolder {
  public:
    // Saves the current folder before switching. Each test declares it after its Sandbox, so it is
    // destroyed first and the old folder is restored before the sandbox goes. Copying is deleted
    // so the restore runs once.
    explicit CurrentFolder(const QString& folder) : before_(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(before_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

  private:
    QString before_;
};

// Creates name, relative to the sandbox, with its parent folders. For a bare name the parent is
// "." and mkpath succeeds at once.
void Touch(const testutils::Sandbox& box, const QString& name) {
    QDir(box.path()).mkpath(QFileInfo(name).path());
    QVERIFY(!box.write(name, "not read by the plan").isEmpty());
}

// Paths relative to folder, so expected lists can be written without knowing the sandbox's
// location.
QStringList Names(const QStringList& files, const QString& folder) {
    QStringList names;
    for (const QString& file : files) names << QDir(folder).relativeFilePath(file);
    return names;
}

// BatchFormat values as ints, the type that data columns and plan options take.
const int kJpg = static_cast<int>(BatchFormat::Jpg);
const int kPng = static_cast<int>(BatchFormat::Png);
const int kPdf = static_cast<int>(BatchFormat::Pdf);

}  // namespace

// Where a batch's results go under an output folder, which of them the
// planner refuses, and the scan of a folder with its subfolders.
class TestOutputFolder : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The relative part of a source's path is its place under the output
    // folder; a path that leaves its base has none.
    void placeUnderTheOutputFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("resultBase");  // empty: refused
        // A result base is out joined with the source's path relative to its base, or relative to
        // the current folder when the base is empty.
        QTest::newRow("a folder's tree") << "photos/trip/day 1/a.jpg"
                                         << "photos" << false << "out/trip/day 1/a.jpg";
        QTest::newRow("a folder given with a slash") << "photos/a.jpg"
                                                     << "photos/" << false << "out/a.jpg";
        QTest::newRow("backup naming under the folder") << "photos/trip/a.jpg"
                                                        << "photos" << true << "out/trip/a_wtm.jpg";
        QTest::newRow("a named file, from the current folder")
            << "photos/trip/a.jpg" << QString() << false << "out/photos/trip/a.jpg";
        QTest::newRow("'..' that stays inside")
            << "photos/trip/../a.jpg" << QString() << false << "out/photos/a.jpg";
        QTest::newRow("'./' in front") << "./a.jpg" << QString() << false << "out/a.jpg";
        // CWD stands for the sandbox path, not known while rows are built, and is replaced in the
        // test body.
        QTest::newRow("absolute inside the current folder")
            << "CWD/photos/a.jpg" << QString() << false << "out/photos/a.jpg";
        // A path that resolves outside its base, or outside the current folder when there is no
        // base, has no place and expects an empty result base.
        QTest::newRow("'..' out of the current folder")
            << "../a.jpg" << QString() << false << QString();
        QTest::newRow("'..' deeper in") << "photos/../../a.jpg" << QString() << false << QString();
        QTest::newRow("absolute elsewhere") << "/etc/a.jpg" << QString() << false << QString();
        QTest::newRow("'..' above the root of a base '/'") << "/../a.jpg"
                                                           << "/" << false << QString();
        // photos2 begins with the text photos but is not inside it, so a base must match whole
        // path components.
        QTest::newRow("a sibling with the base's name as prefix") << "photos2/a.jpg"
                                                                  << "photos" << false << QString();
    }
    void placeUnderTheOutputFolder() {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QFETCH(bool, backup);
        QFETCH(QString, resultBase);
        testutils::Sandbox box;
        const CurrentFolder here(box.path());
        path.replace(QLatin1String("CWD"), QDir::currentPath());
        const Result<ResultPlace> place = PlaceUnder(QStringLiteral("out"), {path, base}, backup);
        if (resultBase.isEmpty()) {
            QVERIFY(!place);
            // A refusal quotes both the source path and the output folder in double quotes.
            QVERIFY2(place.Problem().Message.contains(QLatin1Char('"') + path + QLatin1Char('"')),
                     qPrintable(place.Problem().Message));
            QVERIFY(place.Problem().Message.contains(QLatin1String("\"out\"")));
            return;
        }
        QVERIFY2(place, qPrintable(place ? QString() : place.Problem().Message));
        QCOMPARE(place->Base, resultBase);
        QCOMPARE(place->Folder, QStringLiteral("out"));
    }

    // The plan under an output folder: the writes, the collisions and the
    // refusals of the rules beside the sources hold for the new names.
    void planUnderTheOutputFolder_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("sources");  // "path|base"
        QTest::addColumn<QString>("outputFolder");
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("writes");    // per source, joined by ","
        QTest::addColumn<QStringList>("refusals");  // per source: a text the refusal holds
        // Written names follow the chosen format: c.bmp becomes c.jpg under JPG, at the same
        // relative place.
        QTest::newRow("nested folders")
            << QStringList{"in/a.jpg", "in/x/b.jpg", "in/x/y/c.bmp"}
            << QStringList{"in/a.jpg|in", "in/x/b.jpg|in", "in/x/y/c.bmp|in"} << "out" << kJpg
            << QStringList{"out/a.jpg", "out/x/b.jpg", "out/x/y/c.jpg"} << QStringList{"", "", ""};
        // A PDF result also writes its JPEG beside it, both under the output folder.
        QTest::newRow("pdf keeps its jpeg beside it under the folder")
            << QStringList{"in/x/b.jpg"} << QStringList{"in/x/b.jpg|in"} << "out" << kPdf
            << QStringList{"out/x/b.pdf,out/x/b.jpg"} << QStringList{""};
        QTest::newRow("the output folder is the source folder")
            << QStringList{"in/a.jpg"} << QStringList{"in/a.jpg|in"} << "in" << kJpg
            << QStringList{"in/a.jpg"} << QStringList{""};
        QTest::newRow("an existing picture under the folder is kept")
            << QStringList{"in/a.jpg", "out/a.jpg"} << QStringList{"in/a.jpg|in"} << "out" << kJpg
            << QStringList{"out/a.jpg"} << QStringList{"existing picture"};
        QTest::newRow("an earlier png result under the folder is replaced")
            << QStringList{"in/a.jpg", "out/a.png"} << QStringList{"in/a.jpg|in"} << "out" << kPng
            << QStringList{"out/a.png"} << QStringList{""};
        // Both sources map to out/a.jpg. The second is refused, its message holding "the result
        // of".
        QTest::newRow("two trees give one name: the first writes")
            << QStringList{"one/a.jpg", "two/a.jpg"}
            << QStringList{"one/a.jpg|one", "two/a.jpg|two"} << "out" << kJpg
            << QStringList{"out/a.jpg", "out/a.jpg"} << QStringList{"", "the result of"};
        // out/a.jpg is itself a later source, so the first source may not write over it; the later
        // one is not refused.
        QTest::newRow("the folder holds a later source")
            << QStringList{"in/a.jpg", "out/a.jpg"} << QStringList{"in/a.jpg|in", "out/a.jpg|out"}
            << "out" << kJpg << QStringList{"out/a.jpg", "out/a.jpg"}
            << QStringList{"another source", ""};
        // Both rows have an empty base and are placed relative to the current folder. The first
        // resolves above it and is refused with no writes.
        QTest::newRow("a list's name that leaves the current folder")
            << QStringList{"in/a.jpg"} << QStringList{"in/../../a.jpg|", "in/a.jpg|"} << "out"
            << kJpg << QStringList{"", "out/in/a.jpg"}
            << QStringList{"lies outside the current folder", ""};
    }
    void planUnderTheOutputFolder() {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, sources);
        QFETCH(QString, outputFolder);
        QFETCH(int, format);
        QFETCH(QStringList, writes);
        QFETCH(QStringList, refusals);
        testutils::Sandbox box;
        const CurrentFolder here(box.path());
        for (const QString& name : existing) Touch(box, name);
        QList<BatchSource> batch;
        for (const QString& source : sources)
            batch << BatchSource{source.section(QLatin1Char('|'), 0, 0),
                                 source.section(QLatin1Char('|'), 1)};
        const BatchPlan plan = MakeBatchPlan(batch, {format, false, outputFolder}, nullptr);
        QCOMPARE(plan.Files.size(), sources.size());
        for (qsizetype i = 0; i < sources.size(); ++i) {
            const PlannedFile& file = plan.Files[i];
            QCOMPARE(file.Writes.join(QLatin1Char(',')), writes[i]);
            if (refusals[i].isEmpty()) {
                QVERIFY2(file.Refusal.isEmpty(), qPrintable(file.Refusal));
            } else {
                QVERIFY2(file.Refusal.contains(refusals[i]), qPrintable(file.Refusal));
                // Every refusal must also name the source it refuses.
                QVERIFY(file.Refusal.contains(file.Source));
            }
        }
        // Only the first file is checked: it replaces its source exactly when the output folder is
        // its own source folder.
        QCOMPARE(plan.Files.first().ReplacesSource, outputFolder == QLatin1String("in"));
    }

    // Without an output folder the plan names exactly what it always named.
    void withoutAnOutputFolderThePlanIsUnchanged() {
        testutils::Sandbox box;
        const CurrentFolder here(box.path());
        for (const char* name : {"p/a.jpg", "p/a.bmp", "p/b.jpg", "p/c_wtm.jpg"})
            Touch(box, QString::fromLatin1(name));
        // p/b.jpg is listed twice and p/c_wtm.jpg already carries a backup name, so the comparison
        // covers repeated sources and such names.
        const QStringList sources{"p/a.jpg", "p/a.bmp", "p/b.jpg", "p/b.jpg", "p/c_wtm.jpg"};
        // Formats 0 to 4, each with and without backup. The plain-list overload is compared with
        // the options overload fed SourcesFromCurrentFolder, file by file and by groups.
        for (int format = 0; format < 5; ++format) {
            for (const bool backup : {false, true}) {
                const BatchPlan old = MakeBatchPlan(sources, format, backup, nullptr);
                const BatchPlan options =
                    MakeBatchPlan(SourcesFromCurrentFolder(sources), {format, backup}, nullptr);
                for (qsizetype i = 0; i < sources.size(); ++i) {
                    QCOMPARE(options.Files[i].Writes, old.Files[i].Writes);
                    QCOMPARE(options.Files[i].Refusal, old.Files[i].Refusal);
                    QVERIFY(options.Files[i].Place.Folder.isEmpty());
                }
                QCOMPARE(options.Groups, old.Groups);
            }
        }
    }

    // A result may not take the place of an existing picture of a format the
    // run takes: with every input format on, a PNG name is a picture of its
    // own too; with it off, only JPEG and BMP names are, as before.
    void existingPicturesOfEveryTakenFormatAreKept_data() {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("refusedWithJpegAndBmp");
        QTest::newRow("png") << "a.png" << kPng << false;
        QTest::newRow("jpg") << "a.jpg" << kJpg << true;
    }
    void existingPicturesOfEveryTakenFormatAreKept() {
        QFETCH(QString, existing);
        QFETCH(int, format);
        QFETCH(bool, refusedWithJpegAndBmp);
        testutils::Sandbox box;
        const CurrentFolder here(box.path());
        Touch(box, QStringLiteral("a.bmp"));
        Touch(box, existing);
        // One BMP source with no base, beside an existing a.bmp and the row's existing file.
        const QList<BatchSource> source{{QStringLiteral("a.bmp"), QString()}};
        // Options are format, backup, no output folder and the input choice.
        const auto plan = [&](bool backup, PictureInputs inputs) {
            return MakeBatchPlan(source, {format, backup, {}, inputs}, nullptr).Files.first();
        };
        // With JpegAndBmp an existing a.png does not count as a picture of a taken format, so only
        // the jpg row is refused.
        QCOMPARE(!plan(false, PictureInputs::JpegAndBmp).Refusal.isEmpty(), refusedWithJpegAndBmp);
        const PlannedFile all = plan(false, PictureInputs::AllFormats);
        QVERIFY2(all.Refusal.contains(QLatin1String("existing picture")), qPrintable(all.Refusal));
        QVERIFY(all.RefusedForExistingPicture);
        // Backup names are a source's own results in either case.
        QVERIFY(plan(true, PictureInputs::AllFormats).Refusal.isEmpty());
    }

    // A folder's pictures, then each subfolder's by name; hidden folders are
    // entered; links to folders are not, so a loop ends; the output folder
    // inside the tree is not entered.
    void scanOfAFolderWithItsSubfolders() {
        testutils::Sandbox box;
        // The expected order below lists a folder's own files before its subfolders. sub comes
        // before Sub2 although 'S' precedes 's' in byte order.
        for (const char* name :
             {"t/b.jpg", "t/A.jpg", "t/sub/c.jpg", "t/Sub2/d.bmp", "t/sub/deeper/e.jpeg",
              "t/.hidden/f.jpg", "t/sub/g.png", "t/out/old.jpg", "elsewhere/x.jpg"})
            Touch(box, QString::fromLatin1(name));
        // t/sub/up points back at t, a loop if followed. t/sub/away points at elsewhere, outside
        // the tree.
        QCOMPARE(::symlink("..", QFile::encodeName(box.path("t/sub/up")).constData()), 0);
        QCOMPARE(::symlink(QFile::encodeName(box.path("elsewhere")).constData(),
                           QFile::encodeName(box.path("t/sub/away")).constData()),
                 0);
        QStringList files;
        // JpegAndBmp leaves out g.png and the t/out output folder leaves out old.jpg.
        // elsewhere/x.jpg is reachable only through a link and must not appear.
        ScanFolderTree(box.path("t"), files, PictureInputs::JpegAndBmp, box.path("t/out"));
        QCOMPARE(Names(files, box.path("t")),
                 (QStringList{"A.jpg", "b.jpg", ".hidden/f.jpg", "sub/c.jpg", "sub/deeper/e.jpeg",
                              "Sub2/d.bmp"}));

        QStringList all;
        // With every format and no output folder, both files left out above are found.
        ScanFolderTree(box.path("t"), all, PictureInputs::AllFormats, QString());
        QVERIFY(all.contains(box.path("t/sub/g.png")));
        QVERIFY(all.contains(box.path("t/out/old.jpg")));

        QStringList empty;
        // A folder and a file inside it. The tree gives six sources based at t and the named file
        // one more with an empty base: seven, so the named file is kept beside its copy from the
        // tree.
        const QList<BatchSource> sources = CollectSources(
            {box.path("t"), box.path("t/sub/c.jpg")}, empty, PictureInputs::JpegAndBmp,
            FolderDepth::WithSubfolders, box.path("t/out"));
        QCOMPARE(sources.size(), 7);
        QCOMPARE(sources.first().Base, box.path("t"));
        QCOMPARE(sources.last().Base, QString());
        QVERIFY(empty.isEmpty());
    }

    // Folders under the output folder are made as needed; a link met below
    // it is never followed, and what it points to is left alone.
    void resultFoldersAreMadeWithoutFollowingLinks() {
        testutils::Sandbox box;
        // Base folder, relative name and full result path; none of new/out exists yet.
        const ResultPlace deep{box.path("new/out"), QStringLiteral("a/b/c.jpg"),
                               box.path("new/out/a/b/c.jpg")};
        QVERIFY(MakeResultFolders(deep));
        QVERIFY(QFileInfo(box.path("new/out/a/b")).isDir());
        // A second call, on folders that now exist, must succeed as well.
        QVERIFY(MakeResultFolders(deep));

        QVERIFY(QDir(box.path()).mkpath(QStringLiteral("target")));
        QCOMPARE(::symlink(QFile::encodeName(box.path("target")).constData(),
                           QFile::encodeName(box.path("new/out/link")).constData()),
                 0);
        const ResultPlace linked{box.path("new/out"), QStringLiteral("link/x/c.jpg"),
                                 box.path("new/out/link/x/c.jpg")};
        // link under the output folder points at target. Making link/x must fail, naming the link,
        // and nothing may be created in target.
        const auto failure = MakeResultFolders(linked);
        QVERIFY(!failure);
        QVERIFY2(failure.Problem().Message.contains(box.path("new/out/link")),
                 qPrintable(failure.Problem().Message));
        QVERIFY(!QFileInfo::exists(box.path("target/x")));

        Touch(box, QStringLiteral("new/out/file"));
        const ResultPlace blocked{box.path("new/out"), QStringLiteral("file/c.jpg"),
                                  box.path("new/out/file/c.jpg")};
        // A plain file where a folder is needed also fails, naming that file.
        const auto notFolder = MakeResultFolders(blocked);
        QVERIFY(!notFolder);
        QVERIFY(notFolder.Problem().Message.contains(box.path("new/out/file")));
    }

    // A folder of the result's path swapped for a link to a folder elsewhere
    // after it was made: the result goes into the folder that was made and
    // held, nothing through the link; a name outside the held folder is
    // refused with a message naming it.
    void aLinkSwappedInLaterIsNotFollowed() {
        testutils::Sandbox box;
        QVERIFY(QDir(box.path()).mkpath(QStringLiteral("elsewhere")));
        const ResultPlace place{box.path("out"), QStringLiteral("trip/a.jpg"),
                                box.path("out/trip/a_wtm")};
        // MakeResultFolders returns the made folder, which LinkPolicy::ResultIn then holds for the
        // writes below.
        const auto folder = MakeResultFolders(place);
        QVERIFY(folder);
        // The made folder is moved to out/moved and a link to elsewhere takes its name, so the
        // path out/trip now leads outside.
        QCOMPARE(::rename(QFile::encodeName(box.path("out/trip")).constData(),
                          QFile::encodeName(box.path("out/moved")).constData()),
                 0);
        QCOMPARE(::symlink(QFile::encodeName(box.path("elsewhere")).constData(),
                           QFile::encodeName(box.path("out/trip")).constData()),
                 0);
        const LinkPolicy held = LinkPolicy::ResultIn(*folder);
        const QImage photo = testutils::photoLike(16, 12);
        // nullopt means the write succeeded. The file lands in out/moved, the held folder under
        // its new name, and nothing goes through the link.
        QCOMPARE(WriteJpegFile(photo, box.path("out/trip/a_wtm.jpg"), PictureMetadata(), held),
                 std::nullopt);
        QVERIFY(QFileInfo(box.path("out/moved/a_wtm.jpg")).isFile());
        QVERIFY(QDir(box.path("elsewhere")).isEmpty());

        // A name outside the held folder is refused, and elsewhere stays empty.
        const std::optional<Failure> outside =
            WriteJpegFile(photo, box.path("elsewhere/b.jpg"), PictureMetadata(), held);
        QVERIFY(outside);
        QVERIFY2(outside->Message.contains(box.path("elsewhere/b.jpg")),
                 qPrintable(outside->Message));
        QVERIFY(QDir(box.path("elsewhere")).isEmpty());
    }

    // Leftovers of killed runs are cleared from the result folders under an
    // output folder as the results reach them: a folder below it that is a
    // link is not entered, so nothing outside the output folder is removed.
    void leftoversAreClearedWithoutFollowingLinks() {
        testutils::Sandbox box;
        QVERIFY(QDir(box.path()).mkpath(QStringLiteral("out/real")));
        QVERIFY(QDir(box.path()).mkpath(QStringLiteral("elsewhere")));
        QCOMPARE(::symlink(QFile::encodeName(box.path("elsewhere")).constData(),
                           QFile::encodeName(box.path("out/linked")).constData()),
                 0);
        // TemporaryFileName gives the leftover names for a.jpg and b.jpg. One lies in out/real,
        // the other in elsewhere, which is reachable as out/linked.
        const QString inside = box.path(QStringLiteral("out/real/") +
                                        QString::fromStdString(TemporaryFileName("a.jpg")));
        const QString outside = box.path(QStringLiteral("elsewhere/") +
                                         QString::fromStdString(TemporaryFileName("b.jpg")));
        // mid strips the sandbox path and its slash, since Touch takes names relative to the
        // sandbox.
        Touch(box, inside.mid(box.path().size() + 1));
        Touch(box, outside.mid(box.path().size() + 1));
        BatchPlan plan;
        // Each file is placed under out from a source under in, so the plan's result folders are
        // out/real and out/linked.
        for (const char* relative : {"real/a.jpg", "linked/b.jpg"}) {
            PlannedFile file;
            file.Source = box.path(QStringLiteral("in/") + QLatin1String(relative));
            file.Place = *PlaceUnder(box.path("out"), {file.Source, box.path("in")}, false);
            file.Writes << file.Place.Base + QStringLiteral(".jpg");
            plan.Files << file;
        }
        // The leftover in the real folder is removed; the one behind the link stays.
        RemoveStaleTemporaryFiles(plan);
        QVERIFY(!QFileInfo::exists(inside));
        QVERIFY(QFileInfo::exists(outside));
    }

    // Under an output folder a source's shard follows its relative name, so
    // machines that mount the pictures at different paths split alike.
    void shardsFollowTheRelativeNames() {
        testutils::Sandbox box;
        QStringList names;
        // 24 names spread over s0, s1 and s2, the same relative names under two different mount
        // roots.
        for (int i = 0; i < 24; ++i) names << QStringLiteral("s%1/p%2.jpg").arg(i % 3).arg(i);
        QList<BatchSource> here;
        QList<BatchSource> there;
        for (const QString& name : names) {
            here << BatchSource{box.path("mnt/a/") + name, box.path("mnt/a")};
            there << BatchSource{box.path("other/mount/b/") + name, box.path("other/mount/b")};
        }
        const BatchPlan first = MakeBatchPlan(here, {kJpg, false, box.path("out")}, nullptr);
        const BatchPlan second = MakeBatchPlan(there, {kJpg, false, box.path("out")}, nullptr);
        // For 3, 4 and 7 shards, each group lands on the same shard in both plans, and every shard
        // receives at least one group.
        for (const int count : {3, 4, 7}) {
            QSet<int> shardsSeen;
            for (qsizetype group = 0; group < first.Groups.size(); ++group) {
                QCOMPARE(ShardOfGroup(first, group, count), ShardOfGroup(second, group, count));
                shardsSeen.insert(ShardOfGroup(first, group, count));
            }
            QCOMPARE(shardsSeen.size(), count);
        }
    }
};

QTEST_GUILESS_MAIN(TestOutputFolder)
#include "test_output_folder.moc"
