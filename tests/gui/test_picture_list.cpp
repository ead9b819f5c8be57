/*
 * Drives the main window's Pictures page through its widgets and checks what the list, its
 * commands, the preview and the batch settings dialog do. For each test, init gives a fresh
 * sandbox folder and dialogs that answer from queued lists, opens the window and turns to the tab
 * at index 1; cleanup closes the window. The helpers write JPEGs of four flat colours into the
 * sandbox, find the page's widgets by object name, and click, select or focus rows. A test queues
 * its dialog answers before the command that asks for them, and afterwards checks the messages and
 * unexpected dialog calls the dialogs recorded. sys/stat.h supplies mkfifo for the named-pipe
 * case.
 */
#include <sys/stat.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "core/batch/folder_scan.h"
#include "gui/app/image_view.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/caption_panel.h"
#include "gui/batch/pictures_page.h"
#include "main_window_fixture.h"

namespace {

// A picture with four flat quadrants, so that a scaled copy keeps each colour
// at the middle of its quarter.
QImage Quadrants(QSize size, QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight) {
    // The format has no alpha, so each pixel is fully painted. The right and bottom fills take the
    // remainder (size minus half), so odd sizes leave no gap: a width of 65 gives a left part of
    // 32 and a right part of 33.
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, QColor(topLeft));
    painter.fillRect(w, 0, size.width() - w, h, QColor(topRight));
    painter.fillRect(0, h, w, size.height() - h, QColor(bottomLeft));
    painter.fillRect(w, h, size.width() - w, size.height() - h, QColor(bottomRight));
    return picture;
}

// Compares red, green and blue separately and ignores alpha. The default of 12 per channel absorbs
// JPEG loss and scaling blur: qRgb(200, 30, 30) against qRgb(210, 25, 35) passes, but against
// qRgb(215, 30, 30) it fails.
bool Near(QRgb a, QRgb b, int tolerance = 12) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

// The "Pictures" page: the list, its commands, the preview and the batch
// settings dialog.
class PictureListTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;
    // A fresh folder for each test's pictures.
    std::unique_ptr<testutils::Sandbox> files_;

    // findChild returns null if the window holds no such page, and every caller dereferences the
    // result.
    marquetta::PicturesPage* Page() const {
        return f_.window->findChild<marquetta::PicturesPage*>();
    }
    QTreeWidget* List() const { return f_.Child<QTreeWidget>("ListView1"); }
    marquetta::TImage* Preview() const { return f_.Child<marquetta::TImage>("Image5"); }
    marquetta::TPanel* PreviewPanel() const { return f_.Child<marquetta::TPanel>("Panel1"); }

    // Saves at JPEG quality 95 and returns an empty string when the save fails, so callers can
    // QVERIFY on the result.
    QString WriteJpeg(const QString& name, const QImage& picture) const {
        const QString path = files_->path(name);
        return picture.save(path, "JPG", 95) ? path : QString();
    }

    // The default is 64 × 48 pixels, with a different colour in each quarter.
    QString WritePicture(const QString& name, QSize size = QSize(64, 48)) const {
        return WriteJpeg(name, Quadrants(size, qRgb(200, 30, 30), qRgb(30, 200, 30),
                                         qRgb(30, 30, 200), qRgb(220, 220, 40)));
    }

    // The column-0 text of every top-level row, in list order, which is the order the page added
    // them in.
    QStringList Captions() const {
        QStringList captions;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            captions << List()->topLevelItem(i)->text(0);
        return captions;
    }

    // Clicks the centre of the row's rectangle in viewport coordinates, so the row has to be
    // scrolled into view for the click to land on it.
    void ClickRow(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QRect rect = List()->visualItemRect(List()->topLevelItem(index));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    // Sets the selection directly, so no mouse click reaches the list and nothing that reacts to
    // clicks, such as the preview, runs.
    void SelectRows(const QList<int>& rows) {
        List()->clearSelection();
        for (int row : rows) List()->topLevelItem(row)->setSelected(true);
    }

    // Key clicks go to the focused widget, and focus can arrive later than setFocus, so this waits
    // for it. A failed QVERIFY here returns only from this helper.
    void FocusList() {
        List()->setFocus();
        QVERIFY(QTest::qWaitFor([this] { return List()->hasFocus(); }));
    }

  private Q_SLOTS:
    // The dialogs are replaced before Open so the window uses them. Switching tabs makes the
    // page's widgets visible, which laidOutAsDesigned checks.
    void init() {
        files_ = std::make_unique<testutils::Sandbox>();
        f_.dialogs = std::make_shared<ScriptedDialogs>();
        QVERIFY(f_.Open());
        f_.Child<QTabWidget>("PageControl1")->setCurrentIndex(1);
    }

    void cleanup() { f_.Close(); }

    void laidOutAsDesigned() {
        const QList<QPair<const char*, QString>> hints{
            {"SpeedButton1", QStringLiteral("Add files ...")},
            {"SpeedButton2", QStringLiteral("Add folder ...")},
            {"SpeedButton3", QStringLiteral("Delete file (Del)")},
            {"SpeedButton4", QStringLiteral("Clear list")},
            {"SpeedButton7", QStringLiteral("Batch processing settings ...")},
            {"SpeedButton8", QStringLiteral("Start batch images processing (Ctrl+Return)")}};
        // Starts below any real x, so a button at x = 0 still passes the first ordering check.
        int lastLeft = -1;
        for (const auto& [name, hint] : hints) {
            auto* button = f_.Child<QToolButton>(name);
            QCOMPARE(button->toolTip(), hint);
            QVERIFY(button->text().isEmpty() ||
                    button->toolButtonStyle() == Qt::ToolButtonIconOnly);
            QVERIFY(!button->icon().isNull());
            QVERIFY(button->isVisible());
            QCOMPARE(button->parentWidget(), f_.Child<QWidget>("Panel5"));
            // A strictly growing x means the buttons sit left to right in the same order as the
            // hints list.
            QVERIFY(button->x() > lastLeft);
            lastLeft = button->x();
        }
        QCOMPARE(f_.Child<QFrame>("Bevel1")->frameShape(), QFrame::VLine);

        QTreeWidget* list = List();
        QCOMPARE(list->columnCount(), 2);
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("File Name"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("File Size"));
        QVERIFY(list->headerItem()->textAlignment(1) & Qt::AlignRight);
        // The name column must be more than twice as wide as the size column.
        QVERIFY(list->columnWidth(0) > 2 * list->columnWidth(1));
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);

        QCOMPARE(PreviewPanel()->Caption(), QStringLiteral("Preview"));
        QCOMPARE(Preview()->parentWidget(), PreviewPanel());
        QVERIFY(Preview()->Picture().isNull());
        // Stop and progress show only while a batch runs.
        QVERIFY(!f_.Child<QWidget>("Panel6")->isVisible());
        QVERIFY(!f_.Child<QAction>("Stop1")->isEnabled());

        // One expected popup-menu entry. An empty caption marks the entry as a separator.
        struct Item {
            const char* name;
            QString caption;
            QKeySequence shortcut;
        };
        const QList<Item> items{
            {"Addfiles1", QStringLiteral("Add files ..."), QKeySequence(Qt::Key_Insert)},
            {"Addfolder1", QStringLiteral("Add folder ..."), QKeySequence(Qt::CTRL | Qt::Key_I)},
            {"Addfolderwithsubfolders1", QStringLiteral("Add folder with subfolders ..."),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
            {"Deletefile1", QStringLiteral("Delete file"), QKeySequence(Qt::Key_Delete)},
            {"Clearlist1", QStringLiteral("Clear list"), QKeySequence(Qt::CTRL | Qt::Key_D)},
            {"Selectall1", QStringLiteral("Select all"), QKeySequence(Qt::CTRL | Qt::Key_A)},
            {"N1", QString(), QKeySequence()},
            {"Loadimageaspicture1", QStringLiteral("Load image as picture"), QKeySequence()},
            {"Loadimageastextfon1", QStringLiteral("Load image as watermark fill"),
             QKeySequence()}};
        const QList<QAction*> actions = f_.Child<QMenu>("PopupMenu1")->actions();
        // The menu must match the list entry for entry, in the same order and with nothing extra.
        QCOMPARE(actions.size(), items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            QCOMPARE(actions[i]->objectName(), QLatin1String(items[i].name));
            QCOMPARE(actions[i]->text(), items[i].caption);
            QCOMPARE(actions[i]->shortcut(), items[i].shortcut);
            // An action is a separator exactly when the expected caption is empty. Every other
            // action must also carry an icon.
            QCOMPARE(actions[i]->isSeparator(), items[i].caption.isEmpty());
            if (!actions[i]->isSeparator()) QVERIFY(!actions[i]->icon().isNull());
        }
    }

    // Rows come in the order the dialog returned the files, not sorted. A path that does not exist
    // is still listed.
    void addFilesAppendsRowsInTheDialogsOrder() {
        const QString big = WritePicture(QStringLiteral("b.jpg"), QSize(300, 200));
        const QString small = WritePicture(QStringLiteral("a.JPG"));
        const QString missing = files_->path(QStringLiteral("gone.jpg"));
        // The next open-file dialog takes this queued answer.
        f_.dialogs->openAnswers << QStringList{big, small, missing};
        f_.Child<QToolButton>("SpeedButton1")->click();

        QCOMPARE(Captions(), (QStringList{"b.jpg", "a.JPG", "gone.jpg"}));
        const QTreeWidgetItem* first = List()->topLevelItem(0);
        QCOMPARE(first->text(1), marquetta::FormatFileSize(QFileInfo(big).size()));
        QVERIFY(first->textAlignment(1) & Qt::AlignRight);
        // The missing file's size column shows -1 bytes rather than dropping the row.
        QCOMPARE(List()->topLevelItem(2)->text(1), QStringLiteral("-1 bytes"));
        QCOMPARE(marquetta::PicturesPage::FullPath(List()->topLevelItem(1)), small);
        // Every row has an icon, including the row for the file that does not exist.
        for (int i = 0; i < 3; ++i) QVERIFY(!List()->topLevelItem(i)->icon(0).isNull());

        const marquetta::FileDialogRequest& asked = f_.dialogs->openRequests.last();
        QVERIFY(asked.MultiSelect);
        QVERIFY(asked.Filter.startsWith(QStringLiteral("All (*.jpg;*.jpeg;*.bmp)|")));

        // A cancelled dialog adds nothing; Ins on the list asks again.
        f_.dialogs->openAnswers << QStringList{};
        // An empty answer stands for a cancelled dialog.
        f_.Child<QToolButton>("SpeedButton1")->click();
        QCOMPARE(List()->topLevelItemCount(), 3);
        // A file already listed is not listed again: a batch would stamp it twice.
        const QString more = WritePicture(QStringLiteral("c.jpg"));
        // a.JPG is already listed and c.jpg is offered twice, so only one c.jpg row is added.
        f_.dialogs->openAnswers << QStringList{small, more, more};
        FocusList();
        QTest::keyClick(List(), Qt::Key_Insert);
        QCOMPARE(Captions(), (QStringList{"b.jpg", "a.JPG", "gone.jpg", "c.jpg"}));
        // Every dialog the commands opened had an answer queued for it.
        QCOMPARE(f_.dialogs->unexpected, 0);
    }

    // Only files directly in the chosen folder are listed: .jpg, .jpeg and .bmp in any case,
    // hidden files included. The subfolder's picture, the .png, the .jpe, a directory named like a
    // JPEG and a named pipe are all left out.
    void addFolderListsOnlyThePicturesDirectlyInIt() {
        QDir root(files_->path());
        QVERIFY(root.mkpath(QStringLiteral("photos/sub")));
        // A directory whose name ends in .jpg must not be taken for a picture.
        QVERIFY(root.mkpath(QStringLiteral("photos/album.jpg")));
        const QString folder = root.filePath(QStringLiteral("photos"));
        for (const char* name : {"one.JPG", "Two.Jpeg", "three.bmp", ".hidden.jpg", "four.png",
                                 "five.jpe", "sub/six.jpg"})
            QVERIFY(!WritePicture(QStringLiteral("photos/") + QLatin1String(name)).isEmpty());
        // A named pipe with a picture's name. Opening it for reading would wait for a writer, so
        // the scan has to pass over it.
        QCOMPARE(
            ::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe.jpg")).constData(), 0600), 0);

        // The remembered folder before the command runs. The folder dialog must start from it.
        const QString startFolder = f_.window->CurrentLastPath();
        f_.dialogs->folderAnswers << folder;
        f_.Child<QToolButton>("SpeedButton2")->click();
        // Listed by name without regard to case, whatever order the folder holds.
        QCOMPARE(Captions(), (QStringList{".hidden.jpg", "one.JPG", "three.bmp", "Two.Jpeg"}));
        QCOMPARE(f_.dialogs->folderRequests.last().title, QStringLiteral("Directory tree"));
        QCOMPARE(f_.dialogs->folderRequests.last().initialDir, startFolder);
        // The chosen folder is remembered in the platform's native separator form.
        QCOMPARE(f_.window->CurrentLastPath(), QDir::toNativeSeparators(folder));

        // The same folder again adds only what is new in it; Ctrl+I asks from
        // the folder chosen last.
        QVERIFY(!WritePicture(QStringLiteral("photos/new.jpg")).isEmpty());
        f_.dialogs->folderAnswers << folder;
        FocusList();
        QTest::keyClick(List(), Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(Captions(),
                 (QStringList{".hidden.jpg", "one.JPG", "three.bmp", "Two.Jpeg", "new.jpg"}));
        QCOMPARE(f_.dialogs->folderRequests.last().initialDir, QDir::toNativeSeparators(folder));

        // A starting folder that no longer exists is forgotten; cancelling adds nothing.
        QVERIFY(QDir(folder).removeRecursively());
        f_.dialogs->folderAnswers << QString();
        f_.Child<QToolButton>("SpeedButton2")->click();
        QCOMPARE(f_.dialogs->folderRequests.last().initialDir, QString());
        QCOMPARE(f_.window->CurrentLastPath(), QString());
        QCOMPARE(List()->topLevelItemCount(), 5);
    }

    // Each row runs the delete test through one of the three ways to delete.
    void deleteFileRemovesOnlyTheSelectedRows_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("tool button") << QStringLiteral("button");
        QTest::newRow("menu item") << QStringLiteral("menu");
        QTest::newRow("Del key") << QStringLiteral("key");
    }

    void deleteFileRemovesOnlyTheSelectedRows() {
        QFETCH(QString, how);
        QStringList files;
        for (const char* name : {"r0.jpg", "r1.jpg", "r2.jpg", "r3.jpg", "r4.jpg"})
            files << WritePicture(QLatin1String(name));
        // Adds the paths directly, without a dialog.
        Page()->AppendListRows(files);
        // Deleting rows 0, 2 and 3 of r0 to r4 must leave r1 and r4.
        SelectRows({0, 2, 3});
        if (how == QLatin1String("button")) {
            f_.Child<QToolButton>("SpeedButton3")->click();
        } else if (how == QLatin1String("menu")) {
            f_.Child<QAction>("Deletefile1")->trigger();
        } else {
            FocusList();
            QTest::keyClick(List(), Qt::Key_Delete);
        }
        QCOMPARE(Captions(), (QStringList{"r1.jpg", "r4.jpg"}));
        // Deleting only drops rows from the list. Every file stays on disk.
        for (const QString& file : files) QVERIFY(QFileInfo::exists(file));

        // With nothing selected nothing goes.
        List()->clearSelection();
        // With no selection, delete must leave both rows in place.
        f_.Child<QToolButton>("SpeedButton3")->click();
        QCOMPARE(List()->topLevelItemCount(), 2);
    }

    void selectAllAndClearList() {
        Page()->AppendListRows({WritePicture(QStringLiteral("x.jpg")),
                                WritePicture(QStringLiteral("y.jpg")),
                                WritePicture(QStringLiteral("z.jpg"))});
        // Clicking a row fills the preview, which the check after Clear list compares against.
        ClickRow(1);
        const QImage preview = Preview()->Picture();
        QVERIFY(!preview.isNull());
        FocusList();
        QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(List()->selectedItems().size(), 3);
        QTest::keyClick(List(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(List()->topLevelItemCount(), 0);
        // Nothing clears the preview.
        QCOMPARE(Preview()->Picture(), preview);
        Page()->AppendListRows({WritePicture(QStringLiteral("w.jpg"))});
        f_.Child<QToolButton>("SpeedButton4")->click();
        QCOMPARE(List()->topLevelItemCount(), 0);
    }

    // The preview is stretched to the panel's size with no regard to aspect ratio. A 1600 × 200
    // picture is 8:1, so kept proportions would leave bands above and below, and the samples at
    // the quarter points would miss the colours.
    void previewFillsThePreviewWithTheWholePicture() {
        const QRgb a = qRgb(200, 30, 30), b = qRgb(30, 200, 30), c = qRgb(30, 30, 200),
                   d = qRgb(220, 220, 40);
        // Much wider than the preview, so a kept aspect ratio would show.
        const QString wide =
            WriteJpeg(QStringLiteral("wide.jpg"), Quadrants({1600, 200}, a, b, c, d));
        Page()->AppendListRows({wide});
        ClickRow(0);

        const QImage shown = Preview()->Picture();
        // The shown picture is exactly the size of the preview widget.
        QCOMPARE(shown.size(), Preview()->size());
        const int w = shown.width(), h = shown.height();
        QVERIFY(Near(shown.pixel(w / 4, h / 4), a));
        QVERIFY(Near(shown.pixel(3 * w / 4, h / 4), b));
        QVERIFY(Near(shown.pixel(w / 4, 3 * h / 4), c));
        QVERIFY(Near(shown.pixel(3 * w / 4, 3 * h / 4), d));
        // Corner pixels lie where JPEG and scaling blur the most, so they get a looser tolerance
        // of 24.
        QVERIFY(Near(shown.pixel(1, 1), a, 24));
        QVERIFY(Near(shown.pixel(w - 2, h - 2), d, 24));
        // When a picture is shown, the caption is cleared and the file name moves to the tooltip.
        QCOMPARE(PreviewPanel()->Caption(), QString());
        QCOMPARE(PreviewPanel()->toolTip(), QStringLiteral("wide.jpg"));
    }

    void previewOfAnUnreadableFileKeepsThePreviousThumbnail() {
        const QString good = WritePicture(QStringLiteral("good.jpg"), QSize(200, 100));
        // Writes bytes that are not a picture under a picture's name.
        const QString broken = files_->write(QStringLiteral("broken.jpg"), "not a picture");
        Page()->AppendListRows({good, broken});
        ClickRow(0);
        const QImage before = Preview()->Picture();
        ClickRow(1);
        // A file that cannot be decoded leaves the last thumbnail in place, but the tooltip still
        // names the new row, and no message is shown.
        QCOMPARE(Preview()->Picture(), before);
        QCOMPARE(PreviewPanel()->toolTip(), QStringLiteral("broken.jpg"));
        QVERIFY(f_.dialogs->messages.isEmpty());
    }

    // After a click on red and a Ctrl-click on blue, both rows are selected, but the preview still
    // shows the first selected row.
    void clickPreviewsTheFirstSelectedRow() {
        const QString red = WriteJpeg(QStringLiteral("red.jpg"),
                                      Quadrants({40, 40}, qRgb(220, 0, 0), qRgb(220, 0, 0),
                                                qRgb(220, 0, 0), qRgb(220, 0, 0)));
        const QString blue = WriteJpeg(QStringLiteral("blue.jpg"),
                                       Quadrants({40, 40}, qRgb(0, 0, 220), qRgb(0, 0, 220),
                                                 qRgb(0, 0, 220), qRgb(0, 0, 220)));
        Page()->AppendListRows({red, blue});
        ClickRow(0);
        ClickRow(1, Qt::ControlModifier);
        QCOMPARE(List()->selectedItems().size(), 2);
        QVERIFY(Near(Preview()->Picture().pixel(10, 10), qRgb(220, 0, 0)));
        QCOMPARE(PreviewPanel()->toolTip(), QStringLiteral("red.jpg"));
    }

    void loadImageAsPictureOpensTheFirstSelectedRow_data() {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("menu item") << false;
        QTest::newRow("double click") << true;
    }

    // The rows are added as second then first, so row 1 is first.jpg. Loading it must set the full
    // 320 × 200 source, put its name and size in the title, clear the clear-background state and
    // render exactly once.
    void loadImageAsPictureOpensTheFirstSelectedRow() {
        QFETCH(bool, doubleClick);
        const QString first = WritePicture(QStringLiteral("first.jpg"), QSize(320, 200));
        const QString second = WritePicture(QStringLiteral("second.jpg"), QSize(100, 80));
        Page()->AppendListRows({second, first});
        QVERIFY(f_.window->IsClearBackground());
        // Counts only the renders from this point on.
        const auto renders = f_.RenderSpy();
        if (doubleClick) {
            // A press and release followed by mouseDClick gives the list the same event sequence
            // as a real double click.
            const QRect rect = List()->visualItemRect(List()->topLevelItem(1));
            // The second press of a double click comes as the double click itself.
            QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
            QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        } else {
            SelectRows({1});
            f_.Child<QAction>("Loadimageaspicture1")->trigger();
        }
        QCOMPARE(f_.window->SourcePicture().size(), QSize(320, 200));
        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta (first.jpg - 320x200)"));
        QVERIFY(!f_.window->IsClearBackground());
        QCOMPARE(renders->count(), 1);
        QCOMPARE(f_.window->ViewPicture().size(), QSize(320, 200));
    }

    // A file that fails to load gives exactly one error message naming the file. The title, the
    // clear background and the render count stay unchanged.
    void loadImageAsPictureShowsALoadFailure() {
        const QString missing = files_->path(QStringLiteral("missing.jpg"));
        Page()->AppendListRows({missing});
        const QString title = f_.window->windowTitle();
        const auto renders = f_.RenderSpy();
        SelectRows({0});
        f_.Child<QAction>("Loadimageaspicture1")->trigger();
        QCOMPARE(f_.dialogs->messages.size(), 1);
        QCOMPARE(f_.dialogs->messages[0].kind, marquetta::MessageKind::Error);
        QVERIFY(f_.dialogs->messages[0].text.contains(QStringLiteral("missing.jpg")));
        QCOMPARE(f_.window->windowTitle(), title);
        QVERIFY(f_.window->IsClearBackground());
        QCOMPARE(renders->count(), 0);

        // With no row selected nothing happens.
        List()->clearSelection();
        // With nothing selected the command does nothing, so the message count stays at 1.
        f_.Child<QAction>("Loadimageaspicture1")->trigger();
        QCOMPARE(f_.dialogs->messages.size(), 1);
    }

    // Whether the fill check box starts checked decides the render count the test expects, 2 or 1.
    void loadImageAsWatermarkFill_data() {
        QTest::addColumn<bool>("alreadyChecked");
        QTest::addColumn<int>("renders");
        QTest::newRow("box unchecked: checks it, renders twice") << false << 2;
        QTest::newRow("box checked: renders once") << true << 1;
    }

    // Loading a watermark fill checks CheckBox3, stores the texture path and renders. The data
    // rows expect one more render when the box starts unchecked.
    void loadImageAsWatermarkFill() {
        QFETCH(bool, alreadyChecked);
        QFETCH(int, renders);
        const QRgb green = qRgb(0, 230, 0);
        const QString texture =
            WriteJpeg(QStringLiteral("grass.jpg"), Quadrants({64, 64}, green, green, green, green));
        Page()->AppendListRows({texture});
        auto* box = f_.Child<QCheckBox>("CheckBox3");
        box->setChecked(alreadyChecked);
        // A large font makes the marked text cover enough pixels for the texture's green to show
        // in the result.
        f_.Spin("UDFontSize")->SetValue(120);
        QVERIFY(f_.window->IsClearBackground());

        SelectRows({0});
        const auto spy = f_.RenderSpy();
        f_.Child<QAction>("Loadimageastextfon1")->trigger();
        QCOMPARE(spy->count(), renders);
        QVERIFY(box->isChecked());
        QCOMPARE(f_.window->CurrentTextureFileName(), texture);
        QVERIFY(!f_.window->IsClearBackground());
        bool textured = false;
        // Passes if any colour in the rendered view is within 16 of the texture's green.
        for (QRgb colour : Colours(f_.window->ViewPicture())) textured |= Near(colour, green, 16);
        QVERIFY(textured);
    }

    // The batch settings' check box is the settings file's choice: checked,
    // a folder added to the list brings its PNG too; unchecked, it does not.
    void theAllFormatsChoiceDecidesWhatAFolderBrings() {
        // CheckBox4 starts unchecked. While it stays that way, adding a folder skips the PNG.
        marquetta::TForm1* form = Page()->BatchSettings();
        QCOMPARE(form->CheckBox4->text(),
                 QStringLiteral("Also take PNG, TIFF, WebP, HEIC and AVIF pictures"));
        QVERIFY(!form->CheckBox4->isChecked());
        QVERIFY(QDir(files_->path()).mkpath(QStringLiteral("mixed")));
        WritePicture(QStringLiteral("mixed/a.jpg"));
        QImage png(32, 24, QImage::Format_RGB32);
        png.fill(Qt::darkCyan);
        QVERIFY(png.save(files_->path(QStringLiteral("mixed/b.png"))));
        const QString folder = files_->path(QStringLiteral("mixed"));

        f_.dialogs->folderAnswers << folder;
        f_.Child<QToolButton>("SpeedButton2")->click();
        QCOMPARE(Captions(), (QStringList{"a.jpg"}));

        form->CheckBox4->setChecked(true);
        // The choice is written to the settings file as soon as the box is checked, before any
        // folder is added.
        QVERIFY(testutils::readAll(f_.sandbox.path(QStringLiteral("marquetta.ini")))
                    .contains("AllInputFormats=1"));
        f_.dialogs->folderAnswers << folder;
        f_.Child<QToolButton>("SpeedButton2")->click();
        QCOMPARE(Captions(), (QStringList{"a.jpg", "b.png"}));
        QCOMPARE(f_.dialogs->unexpected, 0);
    }

    // Checks the dialog's format list, its defaults, its labels and its fixed size. The accessors
    // FormatIndex, RandomPlacement and MakeBackup report the current choices.
    void batchSettingsDialogKeepsItsChoices() {
        marquetta::TForm1* form = Page()->BatchSettings();
        QCOMPARE(form->windowTitle(), QStringLiteral("Batch settings"));
        QCOMPARE(form->ComboBox1->count(), 8);
        QCOMPARE(form->ComboBox1->itemText(4), QStringLiteral("*.pdf"));
        QCOMPARE(form->ComboBox1->itemText(5), QStringLiteral("*.webp"));
        QCOMPARE(form->ComboBox1->itemText(7), QStringLiteral("*.avif"));
        QCOMPARE(form->FormatIndex(), 0);
        QVERIFY(!form->RandomPlacement());
        QVERIFY(!form->MakeBackup());
        QCOMPARE(form->CheckBox1->text(), QStringLiteral("Random watermarmark placing"));
        QCOMPARE(form->CheckBox2->text(), QStringLiteral("Make backup"));
        QCOMPARE(form->Label1->text(), QStringLiteral("Save result images as:"));
        QCOMPARE(form->Button1->text(), QStringLiteral("Apply"));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(form->minimumSize(), form->maximumSize());

        // Closed by the close box: the choices stay as they were made.
        bool modal = false;
        // The button's click does not return until the dialog closes. A zero-delay timer runs
        // inside the dialog's modal loop, so it can check modality, change choices and close the
        // dialog.
        QTimer::singleShot(0, [&] {
            modal = QApplication::activeModalWidget() == form;
            form->ComboBox1->setCurrentIndex(3);
            form->CheckBox2->setChecked(true);
            form->close();
        });
        // Returns only after the timer above has closed the form.
        f_.Child<QToolButton>("SpeedButton7")->click();
        QVERIFY(modal);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->FormatIndex(), 3);
        QVERIFY(form->MakeBackup());

        // "Apply" closes it the same way.
        QTimer::singleShot(0, [form] {
            form->CheckBox1->setChecked(true);
            form->Button1->click();
        });
        f_.Child<QToolButton>("SpeedButton7")->click();
        QVERIFY(!form->isVisible());
        QVERIFY(form->RandomPlacement());
        QCOMPARE(form->FormatIndex(), 3);
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test. The moc include is
// needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(PictureListTest)
#include "test_picture_list.moc"
