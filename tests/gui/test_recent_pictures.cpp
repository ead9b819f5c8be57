#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include "core/settings/ini_file.h"
#include "main_window_fixture.h"

using marquetta::MessageKind;

// The drop-down of the pictures opened last beside "Open image ...".
class RecentPicturesTest : public QObject {
    Q_OBJECT

  private:
    // Each test starts with a settings file of its own.
    std::unique_ptr<MainWindowFixture> f_;

    // A small picture of its own size, so that the view tells which one is open.
    QString Picture(const QString& name, int width) {
        const QString fileName = f_->sandbox.path(name);
        QImage picture(width, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        if (!picture.save(fileName, "BMP")) qFatal("cannot write %s", qPrintable(fileName));
        return fileName;
    }

    void OpenByButton(const QString& fileName) {
        f_->dialogs->openAnswers.enqueue({fileName});
        f_->Child<QPushButton>("Button1")->click();
    }

    // The menu as it shows when opened: its entries' files.
    QStringList Entries() {
        auto* menu = f_->Child<QMenu>("PMRecentPictures");
        menu->popup(QPoint(0, 0));
        QStringList files;
        for (const QAction* item : menu->actions()) files << item->data().toString();
        menu->hide();
        return files;
    }

    void Pick(const QString& fileName) {
        auto* menu = f_->Child<QMenu>("PMRecentPictures");
        menu->popup(QPoint(0, 0));
        for (QAction* item : menu->actions())
            if (item->data().toString() == fileName) item->trigger();
        menu->hide();
    }

  private Q_SLOTS:
    void init() {
        f_ = std::make_unique<MainWindowFixture>();
        QVERIFY(f_->Open());
    }
    void cleanup() { f_.reset(); }

    void openedPicturesComeFirstAndAreKept() {
        auto* button = f_->Child<QToolButton>("BtnRecentPictures");
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->menu(), f_->Child<QMenu>("PMRecentPictures"));
        const QString a = Picture("a.bmp", 40);
        const QString b = Picture("b.bmp", 50);
        OpenByButton(a);
        OpenByButton(b);
        QVERIFY(button->isEnabled());
        QCOMPARE(Entries(), (QStringList{b, a}));

        // Opening one again brings it to the front.
        Pick(a);
        QCOMPARE(f_->window->SourcePicture().width(), 40);
        QCOMPARE(Entries(), (QStringList{a, b}));
        QCOMPARE(f_->dialogs->messages.size(), 0);

        // The next start shows the same list.
        f_->window->close();
        f_->Close();
        const marquetta::IniContent ini =
            marquetta::IniContent::FromFile(f_->sandbox.path(QStringLiteral("marquetta.ini")));
        QCOMPARE(ini.ReadString("RecentPictures", "Picture1", {}), a);
        QVERIFY(f_->Open());
        QVERIFY(f_->Child<QToolButton>("BtnRecentPictures")->isEnabled());
        QCOMPARE(Entries(), (QStringList{a, b}));
        Pick(b);
        QCOMPARE(f_->window->SourcePicture().width(), 50);
    }

    void onlyTheLastTenAreListed() {
        QStringList opened;
        for (int i = 0; i < 11; ++i) {
            opened.prepend(Picture(QStringLiteral("p%1.bmp").arg(i), 20 + i));
            OpenByButton(opened.first());
        }
        QCOMPARE(Entries(), opened.mid(0, 10));
    }

    // A picture removed since is taken off with a note, and the window keeps
    // the picture it shows; no dialog interrupts.
    void aMissingPictureLeavesTheList() {
        const QString kept = Picture("kept.bmp", 40);
        const QString gone = Picture("gone.bmp", 60);
        OpenByButton(gone);
        OpenByButton(kept);
        QVERIFY(QFile::remove(gone));
        const int unexpected = f_->dialogs->unexpected;

        Pick(gone);
        QCOMPARE(Entries(), QStringList{kept});
        QCOMPARE(f_->window->SourcePicture().width(), 40);
        QVERIFY(f_->window->statusBar()->currentMessage().contains(QStringLiteral("gone.bmp")));
        QCOMPARE(f_->dialogs->messages.size(), 0);
        QCOMPARE(f_->dialogs->unexpected, unexpected);

        // The last one gone leaves the button disabled.
        QVERIFY(QFile::remove(kept));
        Pick(kept);
        QVERIFY(Entries().isEmpty());
        QVERIFY(!f_->Child<QToolButton>("BtnRecentPictures")->isEnabled());
    }

    // A window that opened nothing writes no list into the settings file.
    void noPictureNoSection() {
        f_->window->close();
        f_->Close();
        const QByteArray file =
            testutils::readAll(f_->sandbox.path(QStringLiteral("marquetta.ini")));
        QVERIFY(!file.isEmpty());
        QVERIFY(!file.contains("RecentPictures"));
        QVERIFY(f_->Open());
    }
};

QTEST_MAIN(RecentPicturesTest)
#include "test_recent_pictures.moc"
