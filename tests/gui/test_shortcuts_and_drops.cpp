/*
 * Drives the main window's keyboard shortcuts and its drag-and-drop targets with real Qt events,
 * and checks the effects through the fixture's ScriptedDialogs, the window's picture and title,
 * and the rows of ListView1. Files builds the URL data a file manager's drag carries. Drop sends
 * enter, move and drop events in that order and reports what the widget accepted and which action
 * it chose. Each test gets a new Sandbox for its pictures and fresh ScriptedDialogs before the
 * window opens. Cleanup closes the window before the sandbox is removed.
 */
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include "gui/about/about.h"
#include "gui/app/image_view.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "main_window_fixture.h"

using namespace marquetta;

namespace {

// Compared whole with the first message, so any change to the wording fails the Ctrl+Return tests.
const QString kNothingSelected = QStringLiteral("No images selected for processing!");

// What a file manager's drag carries: local addresses, copy or move.
std::unique_ptr<QMimeData> Files(const QStringList& paths) {
    // Returned owned, so the caller keeps it alive while the three events that point at it are
    // sent.
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    // Order is kept; the view opens the first picture in this order.
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// What the target did with the drag; action stays IgnoreAction unless the drop event reports
// another.
struct DropResult {
    bool enterAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// A drag entering `widget` at its middle, moving there and dropping, as the
// platform delivers them.
DropResult Drop(QWidget* widget, const QMimeData* data,
                Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    const QPoint middle = widget->rect().center();
    DropResult result;
    QDragEnterEvent enter(middle, actions, data, Qt::LeftButton, Qt::NoModifier);
    // The proposed action is Move, so a CopyAction in the result shows the target chose copy
    // itself.
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(widget, &enter);
    result.enterAccepted = enter.isAccepted();
    // Sent because widgets may accept or refuse on moves, but its acceptance is not recorded.
    QDragMoveEvent move(middle, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(middle, actions, data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(widget, &drop);
    result.dropAccepted = drop.isAccepted();
    // Read after sendEvent, since the handler sets acceptance and the action on the event.
    result.action = drop.dropAction();
    // Lets work the drop queued run before the caller checks; the tests still use QTRY where
    // opening may come later.
    QCoreApplication::processEvents();
    return result;
}

}  // namespace

// The keys and the drops of the main window, on its real widgets.
class ShortcutsAndDropsTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;
    std::unique_ptr<testutils::Sandbox> files_;

    PicturesPage* Page() const { return f_.window->findChild<PicturesPage*>(); }
    QTreeWidget* List() const { return f_.Child<QTreeWidget>("ListView1"); }
    QWidget* View() const { return f_.Child<TImage>("Image1"); }
    QTabWidget* Pages() const { return f_.Child<QTabWidget>("PageControl1"); }

    QString Picture(const QString& name, QSize size = QSize(40, 30)) const {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path = files_->path(name);
        QDir().mkpath(QFileInfo(path).path());
        // The suffix picks the format without regard to case: "c.bmp" is written as BMP, while
        // "first.JPG" and "album/c.Jpeg" are written as JPEG.
        const QByteArray format = QFileInfo(name).suffix().toLower() == QLatin1String("bmp")
                                      ? QByteArray("BMP")
                                      : QByteArray("JPEG");
        // An empty path on a failed save, which then shows as a wrong row or size in the checks.
        return picture.save(path, format.constData()) ? path : QString();
    }

    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            rows << PicturesPage::FullPath(List()->topLevelItem(i));
        return rows;
    }

    void ShowPicturesPage() {
        // Index 1 is the Pictures page, where the list lives; the focus sends the keys that follow
        // to the list.
        Pages()->setCurrentIndex(1);
        List()->setFocus();
    }

  private Q_SLOTS:
    void init() {
        files_ = std::make_unique<testutils::Sandbox>();
        // Replaced before Open, so the request and message counts start at zero in every test.
        f_.dialogs = std::make_shared<ScriptedDialogs>();
        QVERIFY(f_.Open());
    }
    void cleanup() {
        f_.Close();
        // Reset after Close, so the window is gone before its files are removed.
        files_.reset();
    }

    void openAndSaveKeys_data() {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("opens");
        QTest::addColumn<int>("saves");
        // Each row states how many open and save dialogs one key press must ask for.
        QTest::newRow("Ctrl+O") << QKeySequence(Qt::CTRL | Qt::Key_O) << 1 << 0;
        QTest::newRow("Ctrl+S") << QKeySequence(Qt::CTRL | Qt::Key_S) << 0 << 1;
    }
    // From the text field, as from anywhere in the window.
    void openAndSaveKeys() {
        QFETCH(QKeySequence, key);
        QFETCH(int, opens);
        QFETCH(int, saves);
        auto* text = f_.Child<QLineEdit>("EdtString");
        text->setFocus();
        const QString before = text->text();
        // Sent to the line edit: the shortcut must reach the window from a text field and type
        // nothing into it.
        QTest::keySequence(text, key);
        QCOMPARE(f_.dialogs->openRequests.size(), opens);
        QCOMPARE(f_.dialogs->saveRequests.size(), saves);
        QCOMPARE(text->text(), before);
    }

    void openKeyOpensThePicture() {
        const QString picture = Picture(QStringLiteral("photo.jpg"), QSize(64, 48));
        // Queued first, so the open dialog that Ctrl+O brings up returns this file.
        f_.dialogs->openAnswers.enqueue({picture});
        QTest::keySequence(f_.window.get(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(f_.window->SourcePicture().size(), QSize(64, 48));
    }

    void f1ShowsTheAboutWindow() {
        QString shown;
        // The About window is modal, so keyClick blocks in its loop; this zero-delay timer runs
        // inside that loop, records the window's name and closes it so keyClick returns. With no
        // modal window, shown stays empty and the comparison fails.
        QTimer::singleShot(0, this, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = modal->objectName();
                modal->close();
            }
        });
        QTest::keyClick(f_.window.get(), Qt::Key_F1);
        QCOMPARE(shown, QStringLiteral("Form34"));
    }

    void ctrlQClosesTheWindow() {
        QTest::keySequence(f_.window.get(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QVERIFY(!f_.window->isVisible());
        QVERIFY(QFileInfo::exists(f_.sandbox.path(QStringLiteral("marquetta.ini"))));
    }

    // Ctrl+Return starts the batch on its page only: with no rows it warns.
    void ctrlReturnStartsTheBatchOnItsPage_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("warnings");
        // Return and keypad Enter must both start the batch; on page 0 neither warns.
        QTest::newRow("Pictures, Return") << 1 << int(Qt::Key_Return) << 1;
        QTest::newRow("Pictures, keypad Enter") << 1 << int(Qt::Key_Enter) << 1;
        QTest::newRow("Watermark preferences") << 0 << int(Qt::Key_Return) << 0;
    }
    void ctrlReturnStartsTheBatchOnItsPage() {
        QFETCH(int, page);
        QFETCH(int, key);
        QFETCH(int, warnings);
        Pages()->setCurrentIndex(page);
        // Sent to the page widget itself, so the key acts only where that page is current.
        QTest::keyClick(Pages()->currentWidget(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(f_.dialogs->messages.size(), warnings);
        if (warnings) QCOMPARE(f_.dialogs->messages.first().text, kNothingSelected);
    }

    void ctrlReturnRunsTheSelectedRows() {
        const QString a = Picture(QStringLiteral("a.jpg"));
        Page()->AppendListRows({a});
        ShowPicturesPage();
        List()->selectAll();
        QTest::keyClick(List(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f_.dialogs->messages.size(), 0);
        // The title counts the rows processed, here "1 of 1".
        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta (1 of 1 processed)"));
    }

    void deleteRemovesTheSelectedRows() {
        const QString a = Picture(QStringLiteral("a.jpg"));
        const QString b = Picture(QStringLiteral("b.jpg"));
        const QString c = Picture(QStringLiteral("c.bmp"));
        Page()->AppendListRows({a, b, c});
        ShowPicturesPage();
        // Rows 0 and 2 are selected, so Delete must leave only b, and both files stay on disk.
        List()->topLevelItem(0)->setSelected(true);
        List()->topLevelItem(2)->setSelected(true);
        QTest::keyClick(List(), Qt::Key_Delete);
        QCOMPARE(Rows(), QStringList{b});
        QVERIFY(QFileInfo::exists(a) && QFileInfo::exists(c));
    }

    void hintsNameTheKeys_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hint");
        QTest::newRow("open") << "Button1"
                              << "Open image ... (Ctrl+O)";
        QTest::newRow("save") << "Button2"
                              << "Save image as ... (Ctrl+S)";
        QTest::newRow("about") << "SpeedButton6"
                               << "About ... (F1)";
        QTest::newRow("start") << "SpeedButton8"
                               << "Start batch images processing (Ctrl+Return)";
        QTest::newRow("delete") << "SpeedButton3"
                                << "Delete file (Del)";
    }
    void hintsNameTheKeys() {
        QFETCH(QString, button);
        QFETCH(QString, hint);
        // Each hint ends with its key in parentheses and is compared exactly.
        QCOMPARE(f_.Child<QAbstractButton>(qPrintable(button))->toolTip(), hint);
    }

    // The first picture of the drop opens, as the first file chosen in the
    // open dialog does; other files in the drop are passed over.
    void picturesDroppedOnTheViewOpenTheFirst() {
        // The text file comes first in the drop, so the first picture, not the first file, must
        // open; the upper-case "JPG" suffix must be accepted.
        const QString notes = files_->write(QStringLiteral("notes.txt"), "x");
        const QString first = Picture(QStringLiteral("first.JPG"), QSize(70, 50));
        const QString second = Picture(QStringLiteral("second.bmp"), QSize(30, 20));
        const auto data = Files({notes, first, second});
        const DropResult result = Drop(View(), data.get());
        QVERIFY(result.enterAccepted);
        QVERIFY(result.dropAccepted);
        QCOMPARE(result.action, Qt::CopyAction);
        // Waited for, since the picture may open after the drop returns; the title then names the
        // file and its 70x50 size.
        QTRY_COMPARE(f_.window->SourcePicture().size(), QSize(70, 50));
        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta (first.JPG - 70x50)"));
        QVERIFY(QFileInfo::exists(first));
        QCOMPARE(f_.dialogs->messages.size(), 0);
    }

    // A damaged picture is told as "Open image ..." tells it.
    void aDamagedPictureDroppedOnTheViewIsReported() {
        // Named like a JPEG but holding text, so it passes the checks on entry and fails only when
        // decoded.
        const QString broken = files_->write(QStringLiteral("broken.jpg"), "not a picture");
        const auto data = Files({broken});
        QVERIFY(Drop(View(), data.get()).dropAccepted);
        QTRY_COMPARE(f_.dialogs->messages.size(), 1);
        QVERIFY(f_.dialogs->messages.first().text.contains(broken));
    }

    void otherDropsOnTheViewAreRefused_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("text") << "text";
        QTest::newRow("a web address") << "web";
        QTest::newRow("a PNG file") << "png";
        QTest::newRow("a folder") << "folder";
        // A folder named "folder.jpg" must be refused too, so the target tells folders from files
        // by more than the name.
        QTest::newRow("a folder named like a picture") << "folder.jpg";
        QTest::newRow("a picture that may only be moved") << "move";
    }
    void otherDropsOnTheViewAreRefused() {
        QFETCH(QString, what);
        auto data = std::make_unique<QMimeData>();
        Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        if (what == QLatin1String("text")) {
            // Text holding the path of a real picture is refused; only file URLs are taken.
            data->setText(Picture(QStringLiteral("a.jpg")));
        } else if (what == QLatin1String("web")) {
            data->setUrls({QUrl(QStringLiteral("https://www.example.org/a.jpg"))});
        } else if (what == QLatin1String("png")) {
            data = Files({files_->write(QStringLiteral("a.png"), "png")});
        } else if (what == QLatin1String("move")) {
            data = Files({Picture(QStringLiteral("a.jpg"))});
            // A drag that allows only moving is refused, though the file itself is a valid JPEG.
            actions = Qt::MoveAction;
        } else {
            // Covers "folder" and "folder.jpg": a folder with a picture inside is still refused by
            // the view.
            QVERIFY(QDir().mkpath(files_->path(what)));
            Picture(what + QStringLiteral("/inside.jpg"));
            data = Files({files_->path(what)});
        }
        // The size before the drop is compared with the size after it, showing that nothing
        // opened.
        const QSize before = f_.window->SourcePicture().size();
        const DropResult result = Drop(View(), data.get(), actions);
        QVERIFY(!result.enterAccepted);
        QVERIFY(!result.dropAccepted);
        QCoreApplication::processEvents();
        QCOMPARE(f_.window->SourcePicture().size(), before);
        QCOMPARE(f_.dialogs->messages.size(), 0);
    }

    // Files as "Add files ..." adds them, folders as "Add folder ..." does:
    // only the pictures directly in the folder, and the folder becomes the
    // next start of the folder chooser. A file already listed is not listed
    // again.
    void filesAndFoldersDroppedOnTheListAreAdded() {
        const QString a = Picture(QStringLiteral("a.jpg"));
        const QString png = files_->write(QStringLiteral("b.png"), "png");
        // "c.Jpeg" is taken despite its mixed-case suffix; d.jpg lies one folder deeper and is not
        // taken; album/e.jpg is a folder and is not listed.
        const QString inFolder = Picture(QStringLiteral("album/c.Jpeg"));
        Picture(QStringLiteral("album/deeper/d.jpg"));
        QVERIFY(QDir().mkpath(files_->path(QStringLiteral("album/e.jpg"))));
        const QString e = Picture(QStringLiteral("e.bmp"));
        // e is listed before the drop, so the e in the drop must not add a second row.
        Page()->AppendListRows({e});
        ShowPicturesPage();

        const auto data = Files({a, png, files_->path(QStringLiteral("album")), e});
        // Dropped on the viewport, the part of the item view that receives drags.
        const DropResult result = Drop(List()->viewport(), data.get());
        QVERIFY(result.enterAccepted);
        QCOMPARE(result.action, Qt::CopyAction);
        // Expected order: the earlier e, then a, then the folder's c; b.png is skipped and e is
        // not repeated.
        QTRY_COMPARE(Rows(), (QStringList{e, a, inFolder}));
        QCOMPARE(List()->topLevelItem(1)->text(0), QStringLiteral("a.jpg"));
        QVERIFY(!List()->topLevelItem(1)->text(1).isEmpty());
        // The dropped folder becomes the folder chooser's next start.
        QCOMPARE(f_.window->CurrentLastPath(), files_->path(QStringLiteral("album")));
        QCOMPARE(f_.dialogs->messages.size(), 0);
    }

    // The added formats come with a drop on the list only when "Also take
    // PNG, TIFF, WebP, HEIC and AVIF pictures" is on, in a dropped folder and
    // as files dropped on their own. A folder still gives only its own
    // pictures, not its subfolders', as "Add folder ..." does.
    void addedFormatsComeWithADropOnlyWhenTaken_data() {
        QTest::addColumn<bool>("allFormats");
        QTest::newRow("choice off") << false;
        QTest::newRow("choice on") << true;
    }
    void addedFormatsComeWithADropOnlyWhenTaken() {
        QFETCH(bool, allFormats);
        // The "Also take PNG, TIFF, WebP, HEIC and AVIF pictures" choice of the batch settings
        // dialog.
        QCheckBox* choice = Page()->BatchSettings()->CheckBox4;
        // The settings file outlives the window: the next test finds the
        // choice off, as every test starts.
        const auto off = qScopeGuard([choice] { choice->setChecked(false); });
        choice->setChecked(allFormats);
        const QString jpeg = Picture(QStringLiteral("album/a.jpg"));
        QStringList added;
        for (const char* name :
             {"album/b.png", "album/c.tif", "album/d.webp", "album/e.heic", "album/f.avif"})
            added << files_->write(QString::fromLatin1(name), "picture");
        Picture(QStringLiteral("album/deeper/g.jpg"));
        const QString loose = files_->write(QStringLiteral("h.tiff"), "picture");
        ShowPicturesPage();

        const auto data = Files({files_->path(QStringLiteral("album")), loose});
        QVERIFY(Drop(List()->viewport(), data.get()).enterAccepted);
        QStringList expected{jpeg};
        // Off, only a.jpg is listed; on, it comes with the five added files and h.tiff, giving
        // seven rows. g.jpg sits in a subfolder and is never listed.
        if (allFormats) expected << added << loose;
        // Both lists are sorted, so the checks do not depend on the order in which the folder and
        // the loose file are added.
        expected.sort();
        QTRY_COMPARE(List()->topLevelItemCount(), expected.size());
        QStringList rows = Rows();
        rows.sort();
        QCOMPARE(rows, expected);
        QCOMPARE(f_.dialogs->messages.size(), 0);
    }

    void otherDropsOnTheListAreRefused_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("text") << "text";
        // PNG is refused here because each test starts with the added formats off.
        QTest::newRow("a PNG file") << "png";
        QTest::newRow("a web address") << "web";
    }
    void otherDropsOnTheListAreRefused() {
        QFETCH(QString, what);
        ShowPicturesPage();
        auto data = std::make_unique<QMimeData>();
        if (what == QLatin1String("text"))
            data->setText(QStringLiteral("a.jpg"));
        else if (what == QLatin1String("png"))
            data = Files({files_->write(QStringLiteral("a.png"), "png")});
        else
            data->setUrls({QUrl(QStringLiteral("https://www.example.org/a.jpg"))});
        const DropResult result = Drop(List()->viewport(), data.get());
        QVERIFY(!result.enterAccepted);
        QVERIFY(!result.dropAccepted);
        QCoreApplication::processEvents();
        // Nothing refused may add a row.
        QCOMPARE(List()->topLevelItemCount(), 0);
        QCOMPARE(f_.dialogs->messages.size(), 0);
    }
};

QTEST_MAIN(ShortcutsAndDropsTest)
#include "test_shortcuts_and_drops.moc"
