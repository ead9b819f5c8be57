#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "main_window_fixture.h"

// The window's batch with a logo that cannot be drawn: the file it meets
// fails, naming the file and the logo, and the run ends there; no result is
// written without the mark and no source is changed.
class BatchLogoTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;
    std::unique_ptr<testutils::Sandbox> files_;

    marquetta::PicturesPage* Page() const {
        return f_.window->findChild<marquetta::PicturesPage*>();
    }
    marquetta::TForm1* Settings() const { return Page()->BatchSettings(); }

    QString WriteSource(const QString& name, int hue) const {
        QImage picture(QSize(240, 160), QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 240, 160);
        gradient.setColorAt(0, QColor::fromHsv(hue, 160, 220));
        gradient.setColorAt(1, QColor::fromHsv((hue + 120) % 360, 200, 90));
        painter.fillRect(picture.rect(), gradient);
        painter.end();
        const QString path = files_->path(name);
        return picture.save(path, "JPG", 92) ? path : QString();
    }

    // Chosen through "Choose ..." while it is a good picture, so the window
    // took it without a word.
    QString ChooseGoodLogo() {
        QImage logo(40, 20, QImage::Format_ARGB32);
        logo.fill(qRgb(255, 0, 0));
        const QString path = files_->path(QStringLiteral("logo.png"));
        if (!logo.save(path, "PNG")) return {};
        f_.dialogs->openAnswers.enqueue({path});
        f_.Child<QPushButton>("ChooseLogo")->click();
        return f_.Child<QLineEdit>("LogoFile")->text();
    }

    QMap<QString, QByteArray> FilesInSandbox() const {
        QMap<QString, QByteArray> files;
        const QDir folder(files_->path());
        for (const QString& name :
             folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            files.insert(name, testutils::readAll(folder.filePath(name)));
        }
        return files;
    }

  private Q_SLOTS:
    void init() {
        files_ = std::make_unique<testutils::Sandbox>();
        f_.dialogs = std::make_shared<ScriptedDialogs>();
        QVERIFY(f_.Open());
        f_.Child<QTabWidget>("PageControl1")->setCurrentIndex(1);
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Batch"));
    }

    void cleanup() { f_.Close(); }

    void aLogoThatCannotBeDrawnFailsTheFile_data() {
        QTest::addColumn<bool>("logoGone");
        QTest::addColumn<int>("formatIndex");
        QTest::addColumn<bool>("underNewName");
        QTest::newRow("missing, JPEG over the source") << true << 0 << false;
        QTest::newRow("missing, JPEG under a new name") << true << 0 << true;
        QTest::newRow("not a picture, JPEG over the source") << false << 0 << false;
        QTest::newRow("not a picture, PNG") << false << 3 << false;
        QTest::newRow("missing, PDF") << true << 4 << false;
    }
    void aLogoThatCannotBeDrawnFailsTheFile() {
        QFETCH(bool, logoGone);
        QFETCH(int, formatIndex);
        QFETCH(bool, underNewName);
        const QStringList sources = {WriteSource(QStringLiteral("one.jpg"), 20),
                                     WriteSource(QStringLiteral("two.jpg"), 200)};
        const QString logo = ChooseGoodLogo();
        QVERIFY(!logo.isEmpty());
        QVERIFY(f_.dialogs->messages.isEmpty());
        if (logoGone) {
            QVERIFY(QFile::remove(logo));
        } else {
            QVERIFY(!files_->write(QStringLiteral("logo.png"), "no picture here").isEmpty());
        }
        Settings()->ComboBox1->setCurrentIndex(formatIndex);
        Settings()->CheckBox2->setChecked(underNewName);
        Page()->AppendListRows(sources);
        f_.Child<QTreeWidget>("ListView1")->selectAll();
        const QMap<QString, QByteArray> before = FilesInSandbox();

        f_.Child<QToolButton>("SpeedButton8")->click();

        // A mark that cannot be drawn ends the run at the first file, in
        // every format, as a texture that cannot be read does.
        QCOMPARE(f_.dialogs->messages.size(), 1);
        const ScriptedDialogs::ShownMessage& shown = f_.dialogs->messages.first();
        QCOMPARE(shown.kind, marquetta::MessageKind::Error);
        QVERIFY2(shown.text.contains(logo) && shown.text.contains(sources[0]),
                 qPrintable(shown.text));
        // Nothing written, nothing replaced: the sandbox is as it was.
        QCOMPARE(FilesInSandbox(), before);
        QCOMPARE(f_.dialogs->unexpected, 0);
        QVERIFY(f_.Child<QToolButton>("SpeedButton8")->isEnabled());
    }

    // The list's preview of the result says why the result would not be
    // written rather than passing a picture without the logo for it.
    void thePreviewOfTheResultTellsTheLogoProblem() {
        const QString source = WriteSource(QStringLiteral("one.jpg"), 20);
        const QString logo = ChooseGoodLogo();
        QVERIFY(QFile::remove(logo));
        Page()->AppendListRows({source});
        f_.Child<QCheckBox>("CheckBoxPreviewMark")->setChecked(true);
        f_.Child<QTreeWidget>("ListView1")->topLevelItem(0)->setSelected(true);
        auto* note = f_.Child<QLabel>("LblPreviewNote");
        QTRY_VERIFY2(note->text().contains(logo), qPrintable(note->text()));
    }

    // The logo that goes between two files fails the second file only; the
    // first result has the logo in it.
    void aLogoGoneBetweenFilesFailsTheFollowingFile() {
        const QStringList sources = {WriteSource(QStringLiteral("one.jpg"), 20),
                                     WriteSource(QStringLiteral("two.jpg"), 200)};
        const QString logo = ChooseGoodLogo();
        QVERIFY(!logo.isEmpty());
        Settings()->ComboBox1->setCurrentIndex(3);
        Page()->AppendListRows(sources);
        f_.Child<QTreeWidget>("ListView1")->selectAll();
        auto removed = std::make_shared<bool>(false);
        connect(f_.window.get(), &marquetta::TFrmMain::Rendered, f_.window.get(),
                [this, removed, logo] {
                    if (*removed || !f_.window->IsBatchMode()) return;
                    *removed = true;
                    QTimer::singleShot(0, f_.window.get(), [logo] { QFile::remove(logo); });
                });

        f_.Child<QToolButton>("SpeedButton8")->click();

        QVERIFY(*removed);
        QCOMPARE(f_.dialogs->messages.size(), 1);
        const QString message = f_.dialogs->messages.first().text;
        QVERIFY2(message.contains(sources[1]) && message.contains(logo), qPrintable(message));
        const QImage first(files_->path(QStringLiteral("one.png")));
        QVERIFY(!first.isNull());
        QVERIFY(Colours(first).contains(qRgb(255, 0, 0)));
        QVERIFY(!QFileInfo::exists(files_->path(QStringLiteral("two.png"))));
    }
};

QTEST_MAIN(BatchLogoTest)
#include "test_batch_logo.moc"
