/*
 * Tests the two steps of starting with files. StartupFiles turns an argc/argv pair into paths; the
 * test expects absolute paths, with relative names resolved against the current folder.
 * OpenStartupFiles then opens the first usable picture in the window, lists every picture in
 * ListView1 and gathers what it did not take into one warning. A ScriptedDialogs object records
 * the messages, and cleanup requires that no unexpected dialog was shown. Each test gets a new
 * Sandbox folder and a newly opened window.
 */
#include <unistd.h>
#include <QTreeWidget>
#include <QtTest>

#include "core/image/picture_decoders.h"
#include "core/image/picture_writers.h"
#include "gui/app/startup_files.h"
#include "gui/batch/pictures_page.h"
#include "main_window_fixture.h"

namespace {

// The arguments a file manager or a shell gives: the program's name first.
QStringList Started(const QStringList& arguments) {
    // The encoded arguments live in bytes, and argv points into them only after bytes has stopped
    // growing. argc counts the program name: two files give argc 3, with a trailing nullptr as in
    // a C main.
    std::vector<QByteArray> bytes{QByteArray("marquetta")};
    for (const QString& argument : arguments) bytes.push_back(QFile::encodeName(argument));
    std::vector<const char*> argv;
    for (const QByteArray& argument : bytes) argv.push_back(argument.constData());
    argv.push_back(nullptr);
    return marquetta::StartupFiles(static_cast<int>(bytes.size()), argv.data());
}

QImage Filled(QSize size, QRgb colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Changes the current folder while it lives.
class InFolder {
  public:
    // Restores the previous current folder when it goes out of scope; copying is deleted so the
    // folder is never restored twice.
    explicit InFolder(const QString& folder) : before_(QDir::currentPath()) {
        QVERIFY(QDir::setCurrent(folder));
    }
    ~InFolder() { QDir::setCurrent(before_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    QString before_;
};

}  // namespace

// "marquetta FILE...": the window started with pictures, as a file manager's
// "Open with" starts it, opens the first in the view and lists them all.
class StartupFilesTest : public QObject {
    Q_OBJECT

    MainWindowFixture f_;
    // Recreated by each init, so every test writes its files into a folder of its own.
    std::unique_ptr<testutils::Sandbox> files_;

    // Gives the full paths of the top-level list items in the order they are listed.
    QStringList ListedPaths() const {
        QStringList paths;
        const auto* list = f_.Child<QTreeWidget>("ListView1");
        for (int index = 0; index < list->topLevelItemCount(); ++index)
            paths << marquetta::PicturesPage::FullPath(list->topLevelItem(index));
        return paths;
    }

    // The writer's result counts as a failure when it is truthy, and then the path is empty, so a
    // picture that was not written shows up as a mismatch later.
    QString Picture(const QString& name, QSize size) {
        const QString path = files_->path(name);
        if (marquetta::WriteJpegFile(Filled(size, qRgb(20, 120, 220)), path)) return {};
        return path;
    }

  private Q_SLOTS:
    void init() {
        files_ = std::make_unique<testutils::Sandbox>();
        // A fresh dialog script is set before Open, so messages and unexpected counts start from
        // zero.
        f_.dialogs = std::make_shared<ScriptedDialogs>();
        QVERIFY(f_.Open());
    }
    void cleanup() {
        QCOMPARE(f_.dialogs->unexpected, 0);
        f_.Close();
    }

    // Two pictures given by name, one relative to the current folder: the
    // first is the working picture, both are in the list, nothing is said.
    void twoPicturesOpenAndAreListed() {
        const QString first = Picture(QStringLiteral("first.jpg"), QSize(64, 48));
        const QString second = Picture(QStringLiteral("second.jpg"), QSize(30, 40));
        QStringList given;
        {
            // The block keeps the current folder in the sandbox only while the arguments are read,
            // so "second.jpg" resolves to the same path as second.
            const InFolder here(files_->path());
            given = Started({first, QStringLiteral("second.jpg")});
        }
        QCOMPARE(given, (QStringList{first, second}));

        marquetta::OpenStartupFiles(*f_.window, given);

        QVERIFY(f_.dialogs->messages.isEmpty());
        QCOMPARE(f_.window->SourcePicture().size(), QSize(64, 48));
        // The title carries the first file's name and its 64x48 size, which shows the first file
        // given is the one opened.
        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta (first.jpg - 64x48)"));
        QVERIFY(!f_.window->IsClearBackground());
        QCOMPARE(ListedPaths(), (QStringList{first, second}));
    }

    // Whatever the window does not take is named with its cause, and the
    // rest opens all the same; a folder gives its pictures as a drop does.
    void whatIsNotTakenIsNamed_data() {
        // Every string in told is a fragment that must appear in the single warning. "a folder"
        // lists d.jpg and e.bmp, opens d.jpg and says nothing. In "nothing to open", no picture
        // opens and the view stays clear.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("a missing file first")
            << QStringList{"gone.jpg", "b.jpg"} << "b.jpg" << QStringList{"b.jpg"}
            << QStringList{"gone.jpg\" is not opened: there is no such file."};
        QTest::newRow("a text file")
            << QStringList{"notes.txt", "b.jpg"} << "b.jpg" << QStringList{"b.jpg"}
            << QStringList{"notes.txt\" is not opened: it is not a picture Marquetta opens."};
        QTest::newRow("a further format while they are off")
            << QStringList{"c.png", "b.jpg"} << "b.jpg" << QStringList{"b.jpg"}
            << QStringList{
                   "c.png\" is not opened: PNG, TIFF, WebP, HEIC and AVIF pictures "
                   "open once \"Also take"};
        QTest::newRow("a folder") << QStringList{"folder"} << "folder/d.jpg"
                                  << QStringList{"folder/d.jpg", "folder/e.bmp"} << QStringList{};
        QTest::newRow("nothing to open") << QStringList{"gone.jpg"} << QString() << QStringList{}
                                         << QStringList{"gone.jpg\" is not opened"};
    }
    void whatIsNotTakenIsNamed() {
        QFETCH(QStringList, names);
        QFETCH(QString, opened);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, told);
        // Every row shares one set of files: b.jpg, a text file, a PNG, and a folder holding a
        // JPEG and a BMP.
        Picture(QStringLiteral("b.jpg"), QSize(20, 10));
        QVERIFY(!files_->write(QStringLiteral("notes.txt"), "text").isEmpty());
        QVERIFY(Filled(QSize(8, 8), qRgb(1, 2, 3)).save(files_->path(QStringLiteral("c.png"))));
        QVERIFY(QDir(files_->path()).mkdir(QStringLiteral("folder")));
        Picture(QStringLiteral("folder/d.jpg"), QSize(12, 34));
        QVERIFY(!marquetta::WriteBmpFile(Filled(QSize(5, 5), qRgb(9, 9, 9)),
                                         files_->path(QStringLiteral("folder/e.bmp"))));
        QStringList paths;
        for (const QString& name : names) paths << files_->path(name);

        marquetta::OpenStartupFiles(*f_.window, paths);

        QStringList expected;
        for (const QString& name : listed) expected << files_->path(name);
        QCOMPARE(ListedPaths(), expected);
        // An empty opened means no picture was taken. Otherwise the window's picture must match
        // the size of the expected file loaded on its own.
        if (opened.isEmpty()) {
            QVERIFY(f_.window->IsClearBackground());
        } else {
            QCOMPARE(f_.window->SourcePicture().size(),
                     marquetta::LoadPicture(files_->path(opened))->size());
        }
        if (told.isEmpty()) {
            QVERIFY(f_.dialogs->messages.isEmpty());
            return;
        }
        // All causes arrive as exactly one Warning, whatever the number of files refused.
        QCOMPARE(f_.dialogs->messages.size(), 1);
        QCOMPARE(f_.dialogs->messages.first().kind, marquetta::MessageKind::Warning);
        for (const QString& part : told)
            QVERIFY2(f_.dialogs->messages.first().text.contains(part),
                     qPrintable(f_.dialogs->messages.first().text));
    }
};

QTEST_MAIN(StartupFilesTest)
#include "test_startup_files.moc"
