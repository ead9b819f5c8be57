/*
 * Tests what the main window shows without being asked: the status bar note after the working
 * picture is saved, and the picture list's order after clicks on its header. init gives each test
 * a new sandbox for files, new ScriptedDialogs and an opened window; cleanup closes the window
 * before the sandbox is dropped. Saves go through a queued SaveChoice and a click on Button2. List
 * rows come from files of chosen sizes, added through the pictures page.
 */
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "core/batch/folder_scan.h"
#include "gui/batch/pictures_page.h"
#include "main_window_fixture.h"

using namespace marquetta;

// What the window tells without asking: the note after a save, and the
// picture list's order after a click on a column's header.
class WindowFeedbackTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;
    // Recreated for each test, so files written by one test never reach the next.
    std::unique_ptr<testutils::Sandbox> files_;

    QStatusBar* StatusLine() const { return f_.Child<QStatusBar>("StatusBar1"); }
    QTreeWidget* List() const { return f_.Child<QTreeWidget>("ListView1"); }

    void Save(const QString& name, int filter) {
        f_.dialogs->saveAnswers.enqueue(SaveChoice{files_->path(name), filter});
        f_.Child<QPushButton>("Button2")->click();
    }

    QString File(const QString& name, int bytes) const {
        // Writes bytes copies of 'x', so the file's size is exactly the count chosen, which the
        // size column sorts by.
        return files_->write(name, QByteArray(bytes, 'x'));
    }

    QStringList Names() const {
        QStringList names;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            names << List()->topLevelItem(i)->text(0);
        return names;
    }

    void ClickHeader(int column) {
        QHeaderView* header = List()->header();
        // Centre of the section as placed in the header's viewport, so the click lands on that
        // column wherever the header is scrolled.
        const QPoint point(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }

  private Q_SLOTS:
    void init() {
        files_ = std::make_unique<testutils::Sandbox>();
        // New dialogs per test, so answers and messages from one test are not counted in the next.
        f_.dialogs = std::make_shared<ScriptedDialogs>();
        QVERIFY(f_.Open());
    }
    void cleanup() {
        f_.Close();
        files_.reset();
    }

    // The file as the writer named it, with its size as the list shows sizes.
    void savedPictureIsNoted_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("JPEG") << "stamped.jpg" << 1 << "stamped.jpg";
        // The writer may rename the file: filter 2 writes .jpg even for a .jpeg choice, filter 3
        // adds .bmp, and filter 4 turns .bmp into .png.
        QTest::newRow("JPEG as .jpeg") << "stamped.jpeg" << 2 << "stamped.jpg";
        QTest::newRow("BMP") << "stamped" << 3 << "stamped.bmp";
        QTest::newRow("PNG") << "stamped.bmp" << 4 << "stamped.png";
    }
    void savedPictureIsNoted() {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QVERIFY(StatusLine()->isVisible());
        QVERIFY(StatusLine()->currentMessage().isEmpty());
        Save(chosen, filter);
        const QString file = files_->path(written);
        QVERIFY(QFileInfo::exists(file));
        // The note uses native separators and the list's size format, applied to the size the
        // written file really has.
        QCOMPARE(StatusLine()->currentMessage(),
                 QStringLiteral("Saved %1 (%2)")
                     .arg(QDir::toNativeSeparators(file),
                          FormatFileSize(static_cast<double>(QFileInfo(file).size()))));
        QVERIFY(f_.dialogs->messages.isEmpty());
    }

    void noteVanishes() {
        Save(QStringLiteral("a.jpg"), 1);
        QVERIFY(!StatusLine()->currentMessage().isEmpty());
        // The note must clear by itself within 8 seconds; the macro polls instead of always
        // waiting the full time.
        QTRY_VERIFY_WITH_TIMEOUT(StatusLine()->currentMessage().isEmpty(), 8000);
    }

    // The PDF keeps its own message; a failed save leaves no note.
    void noNoteForPdfOrFailure_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::newRow("PDF") << "stamped.pdf" << 5;
        QTest::newRow("JPEG into a missing folder") << "missing/stamped.jpg" << 1;
    }
    void noNoteForPdfOrFailure() {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        Save(chosen, filter);
        // Both cases show exactly one message, the PDF's own or the failure's, and leave no status
        // note.
        QCOMPARE(f_.dialogs->messages.size(), 1);
        QVERIFY(StatusLine()->currentMessage().isEmpty());
    }

    void listKeepsItsOrderUntilAHeaderIsClicked() {
        Page()->AppendListRows(
            {File(QStringLiteral("b.jpg"), 10), File(QStringLiteral("A.jpg"), 30)});
        QCOMPARE(Names(), (QStringList{"b.jpg", "A.jpg"}));
        // -1 means no column is marked as sorted, so the rows keep the order they were added in.
        QCOMPARE(List()->header()->sortIndicatorSection(), -1);
    }

    // Names sort without regard to case, sizes by bytes (1000 bytes shows
    // "1 Kb", 999 "999 bytes"); a second click reverses, equal keys keep the
    // order they were added in, and the selection goes with its rows.
    void headerClicksSort() {
        Page()->AppendListRows(
            {File(QStringLiteral("b.jpg"), 999), File(QStringLiteral("A.jpg"), 1000),
             File(QStringLiteral("c.JPG"), 5), File(QStringLiteral("a2.jpg"), 999)});
        f_.Child<QTabWidget>("PageControl1")->setCurrentIndex(1);
        // Selects c.JPG, the third row, to check that the selection follows its row through the
        // sorts.
        List()->topLevelItem(2)->setSelected(true);

        ClickHeader(0);
        // Ignoring case puts A.jpg before a2.jpg, b.jpg and c.JPG.
        QCOMPARE(Names(), (QStringList{"A.jpg", "a2.jpg", "b.jpg", "c.JPG"}));
        QCOMPARE(List()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        ClickHeader(0);
        QCOMPARE(Names(), (QStringList{"c.JPG", "b.jpg", "a2.jpg", "A.jpg"}));
        QCOMPARE(List()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        ClickHeader(1);
        // Ascending sizes from the descending name order: c.JPG at 5, then b.jpg and a2.jpg at 999
        // each in their current order, then A.jpg at 1000.
        QCOMPARE(Names(), (QStringList{"c.JPG", "b.jpg", "a2.jpg", "A.jpg"}));
        QCOMPARE(List()->header()->sortIndicatorSection(), 1);
        ClickHeader(1);
        // Descending sizes still keep b.jpg before a2.jpg, since their equal keys hold their
        // earlier order.
        QCOMPARE(Names(), (QStringList{"A.jpg", "b.jpg", "a2.jpg", "c.JPG"}));

        QCOMPARE(List()->selectedItems().size(), 1);
        QCOMPARE(List()->selectedItems().first()->text(0), QStringLiteral("c.JPG"));
        // The full path read back from the first row is A.jpg's, so sorting moved whole rows, not
        // just their text.
        QCOMPARE(PicturesPage::FullPath(List()->topLevelItem(0)), files_->path("A.jpg"));
    }

    // Rows added to a sorted list go to their places, so the header's mark
    // stays true; a file already listed is not listed twice.
    void rowsAddedToASortedListGoToTheirPlaces() {
        Page()->AppendListRows(
            {File(QStringLiteral("b.jpg"), 10), File(QStringLiteral("d.jpg"), 20)});
        f_.Child<QTabWidget>("PageControl1")->setCurrentIndex(1);
        ClickHeader(0);
        ClickHeader(0);
        QCOMPARE(Names(), (QStringList{"d.jpg", "b.jpg"}));
        // b.jpg is already listed and is skipped; c.jpg and a.jpg are placed within the descending
        // name order.
        Page()->AppendListRows({File(QStringLiteral("c.jpg"), 5), files_->path("b.jpg"),
                                File(QStringLiteral("a.jpg"), 5)});
        QCOMPARE(Names(), (QStringList{"d.jpg", "c.jpg", "b.jpg", "a.jpg"}));
        QCOMPARE(List()->header()->sortIndicatorSection(), 0);
        QCOMPARE(List()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

  private:
    PicturesPage* Page() const { return f_.window->findChild<PicturesPage*>(); }
};

QTEST_MAIN(WindowFeedbackTest)
#include "test_window_feedback.moc"
