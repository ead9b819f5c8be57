#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "core/image/picture_decoders.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "gui/batch/results_folder_box.h"
#include "main_window_fixture.h"

// The window's "Results: beside the sources / in this folder" and "Add folder
// with subfolders ...": the choice is kept in the settings file, and the
// window's batch writes each picture's result at its path under the chosen
// folder relative to the folder it was added from.
class ResultsFolderTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;
    std::unique_ptr<testutils::Sandbox> files_;

    marquetta::PicturesPage* Page() const {
        return f_.window->findChild<marquetta::PicturesPage*>();
    }
    marquetta::ResultsFolderBox* Box() const { return Page()->BatchSettings()->Results; }
    QTreeWidget* List() const { return f_.Child<QTreeWidget>("ListView1"); }
    QByteArray Settings() const {
        return testutils::readAll(f_.sandbox.path(QStringLiteral("marquetta.ini")));
    }

    void WritePhoto(const QString& name, int hue) {
        QVERIFY(QDir(files_->path()).mkpath(QFileInfo(name).path()));
        QImage picture(160, 120, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 160, 120);
        gradient.setColorAt(0, QColor::fromHsv(hue, 160, 220));
        gradient.setColorAt(1, QColor::fromHsv((hue + 120) % 360, 200, 90));
        painter.fillRect(picture.rect(), gradient);
        painter.end();
        QVERIFY(picture.save(files_->path(name), "JPG", 92));
    }

    void AddTreeAndRun(const QString& folder) {
        f_.dialogs->folderAnswers << folder;
        f_.window->findChild<QAction*>(QStringLiteral("Addfolderwithsubfolders1"))->trigger();
        List()->selectAll();
        f_.Child<QToolButton>("SpeedButton8")->click();
    }

  private Q_SLOTS:
    void init() {
        files_ = std::make_unique<testutils::Sandbox>();
        f_.dialogs = std::make_shared<ScriptedDialogs>();
        // Each test starts from a window that never stored a choice.
        QFile::remove(f_.sandbox.path(QStringLiteral("marquetta.ini")));
        QVERIFY(f_.Open());
        f_.Child<QTabWidget>("PageControl1")->setCurrentIndex(1);
        WritePhoto(QStringLiteral("photos/a.jpg"), 10);
        WritePhoto(QStringLiteral("photos/trip/b.jpg"), 200);
        WritePhoto(QStringLiteral("photos/trip/day 2/c.jpg"), 300);
    }

    void cleanup() {
        QCOMPARE(f_.dialogs->unexpected, 0);
        f_.Close();
    }

    // Chosen in the dialog, the folder is stored at once, the run writes the
    // tree under it (sources untouched), and a new window shows the choice.
    void theChoiceIsStoredAndUsed() {
        marquetta::ResultsFolderBox* box = Box();
        QCOMPARE(box->Caption->text(), QStringLiteral("Results:"));
        QCOMPARE(box->Beside->text(), QStringLiteral("beside the sources"));
        QCOMPARE(box->InThisFolder->text(), QStringLiteral("in this folder:"));
        QVERIFY(box->Beside->isChecked());
        QVERIFY(!box->Folder->isEnabled());
        QVERIFY(!box->Choose->isEnabled());

        box->InThisFolder->setChecked(true);
        QVERIFY(box->Choose->isEnabled());
        QVERIFY(Settings().contains("ResultsInFolder=1"));
        const QString out = files_->path(QStringLiteral("web"));
        f_.dialogs->folderAnswers << out;
        box->Choose->click();
        QCOMPARE(box->Folder->text(), out);
        QCOMPARE(f_.dialogs->folderRequests.last().title, QStringLiteral("Folder for the results"));
        QVERIFY(Settings().contains(("ResultsFolder=" + out).toUtf8()));

        const QByteArray source = testutils::readAll(files_->path(QStringLiteral("photos/a.jpg")));
        AddTreeAndRun(files_->path(QStringLiteral("photos")));
        QCOMPARE(List()->topLevelItemCount(), 3);
        QVERIFY2(f_.dialogs->messages.isEmpty(), qPrintable(f_.dialogs->messages.value(0).text));
        for (const char* name : {"a.jpg", "trip/b.jpg", "trip/day 2/c.jpg"}) {
            const QString result = out + QLatin1Char('/') + QLatin1String(name);
            QVERIFY2(marquetta::LoadPicture(result)->size() == QSize(160, 120), name);
        }
        QCOMPARE(testutils::readAll(files_->path(QStringLiteral("photos/a.jpg"))), source);
        QVERIFY(testutils::readAll(out + QStringLiteral("/a.jpg")) != source);

        f_.Close();
        QVERIFY(f_.Open());
        QVERIFY(Box()->InThisFolder->isChecked());
        QCOMPARE(Box()->Folder->text(), out);
        QCOMPARE(Page()->BatchSettings()->Results->OutputFolder(), out);
    }

    // Left as it starts, the run writes beside the sources as ever and the
    // settings file gets no key of the choice; "Add folder ..." keeps taking
    // a folder's own pictures only.
    void offUntilChosen() {
        f_.dialogs->folderAnswers << files_->path(QStringLiteral("photos"));
        f_.Child<QToolButton>("SpeedButton2")->click();
        QCOMPARE(List()->topLevelItemCount(), 1);
        Page()->BatchSettings()->CheckBox2->setChecked(true);
        AddTreeAndRun(files_->path(QStringLiteral("photos")));
        QCOMPARE(List()->topLevelItemCount(), 3);
        for (const char* name :
             {"photos/a_wtm.jpg", "photos/trip/b_wtm.jpg", "photos/trip/day 2/c_wtm.jpg"})
            QVERIFY2(QFileInfo::exists(files_->path(QLatin1String(name))), name);
        QVERIFY(!Settings().contains("Results"));
        f_.Close();
        QVERIFY(f_.Open());
        QVERIFY(!Settings().contains("Results"));
    }

    // The choice sits between the boxes and the button, every text whole.
    void laidOutInTheDialog() {
        marquetta::TForm1* form = Page()->BatchSettings();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const marquetta::ResultsFolderBox* box = Box();
        for (const QWidget* text : {static_cast<const QWidget*>(box->Beside),
                                    static_cast<const QWidget*>(box->InThisFolder),
                                    static_cast<const QWidget*>(box->Choose)})
            QVERIFY2(text->sizeHint().width() <= text->width(), qPrintable(text->objectName()));
        QVERIFY(form->rect().contains(box->geometry()));
        QVERIFY(form->CheckBox4->geometry().bottom() < box->geometry().top());
        QVERIFY(box->geometry().bottom() < form->Button1->geometry().top());
        QVERIFY(box->Folder->geometry().right() < box->Choose->geometry().left());
        form->close();
    }

    // "in this folder:" with no folder writes nothing and says why.
    void aChosenFolderMustBeNamed() {
        Box()->InThisFolder->setChecked(true);
        AddTreeAndRun(files_->path(QStringLiteral("photos")));
        QCOMPARE(f_.dialogs->messages.size(), 1);
        QVERIFY(f_.dialogs->messages.first().text.contains(QLatin1String("Choose the folder")));
        QCOMPARE(QDir(files_->path(QStringLiteral("photos"))).entryList(QDir::Files).size(), 1);
    }
};

QTEST_MAIN(ResultsFolderTest)
#include "test_results_folder.moc"
