#include <QAction>
#include <QCloseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include "main_window_fixture.h"

namespace {

// How a close request reaches the window.
enum class CloseRoute {
    // The way the window system hands one over: to the native window first,
    // which passes it on to the widget as a spontaneous event.
    WindowSystem,
    // QWidget::close(), as code or a shortcut would ask.
    Code,
};

// True when the window let itself be closed.
bool RequestClose(QWidget& window, CloseRoute route) {
    if (route == CloseRoute::Code) return window.close();
    QCloseEvent event;
    QCoreApplication::sendEvent(window.windowHandle(), &event);
    return event.isAccepted();
}

}  // namespace

Q_DECLARE_METATYPE(CloseRoute)

// Closing the main window while a batch run is under way: the run ends after
// the file in hand, then the window closes and writes its settings, whatever
// the user did in the window before.
class MainWindowCloseTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;
    std::unique_ptr<testutils::Sandbox> pictures_;

    QString Settings() const { return f_.sandbox.path(QStringLiteral("marquetta.ini")); }

    void WritePictures(int count) {
        for (int i = 0; i < count; ++i) {
            QImage picture(320, 200, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv((i * 37) % 360, 150, 200));
            QVERIFY(picture.save(pictures_->path(QStringLiteral("p%1.jpg").arg(i)), "JPG", 90));
        }
    }

    // The folder comes through the "Add folder ..." button and its chooser,
    // every row is selected through the list's menu, and the run starts from
    // its button, as a user does it.
    void AddFolderAndStart() {
        f_.dialogs->folderAnswers.enqueue(pictures_->path());
        f_.Child<QToolButton>("SpeedButton2")->click();
        f_.Child<QAction>("Selectall1")->trigger();
        f_.Child<QToolButton>("SpeedButton8")->click();
    }

    // Runs `step` once, from the event loop, after the first file of a run is
    // rendered.
    void AfterFirstFile(std::function<void()> step) {
        auto done = std::make_shared<bool>(false);
        connect(f_.window.get(), &marquetta::TFrmMain::Rendered, f_.window.get(),
                [this, done, step = std::move(step)] {
                    if (*done || !f_.window->IsBatchMode()) return;
                    *done = true;
                    QTimer::singleShot(0, f_.window.get(), step);
                });
    }

    int WrittenTitles() const {
        const QString title = f_.window->windowTitle();
        const qsizetype open = title.indexOf(QLatin1Char('('));
        return open < 0 ? 0 : title.mid(open + 1).section(QLatin1Char(' '), 0, 0).toInt();
    }

  private Q_SLOTS:
    void init() {
        pictures_ = std::make_unique<testutils::Sandbox>();
        f_.dialogs = std::make_shared<ScriptedDialogs>();
        QVERIFY(f_.Open());
        f_.Child<QTabWidget>("PageControl1")->setCurrentIndex(1);
    }

    void cleanup() { f_.Close(); }

    void closingDuringARunEndsItAfterTheFileInHandThenCloses_data() {
        QTest::addColumn<CloseRoute>("route");
        QTest::addColumn<int>("requests");
        QTest::newRow("window system") << CloseRoute::WindowSystem << 1;
        QTest::newRow("window system, asked twice") << CloseRoute::WindowSystem << 2;
        QTest::newRow("code") << CloseRoute::Code << 1;
    }
    void closingDuringARunEndsItAfterTheFileInHandThenCloses() {
        QFETCH(CloseRoute, route);
        QFETCH(int, requests);
        WritePictures(5);
        QList<bool> accepted;
        bool settingsWrittenDuringRun = true;
        bool visibleDuringRun = false;
        AfterFirstFile([&, this] {
            for (int i = 0; i < requests; ++i) accepted << RequestClose(*f_.window, route);
            settingsWrittenDuringRun = QFileInfo::exists(Settings());
            visibleDuringRun = f_.window->isVisible();
        });
        AddFolderAndStart();

        QCOMPARE(f_.Child<QTreeWidget>("ListView1")->topLevelItemCount(), 5);
        QCOMPARE(accepted, QList<bool>(requests, false));
        QVERIFY(visibleDuringRun);
        QVERIFY(!settingsWrittenDuringRun);
        // The file in hand when the request came was finished; no other began.
        QCOMPARE(WrittenTitles(), 1);
        QVERIFY(!f_.window->isVisible());
        QVERIFY(QFileInfo::exists(Settings()));
        QCOMPARE(f_.window->CurrentLastPath(), QDir::toNativeSeparators(pictures_->path()));
        QVERIFY(testutils::readAll(Settings()).contains("Path="));
        QCOMPARE(f_.dialogs->messages.size(), 0);
        // Written once: nothing writes it again afterwards.
        QVERIFY(QFile::remove(Settings()));
        QCoreApplication::processEvents();
        QVERIFY(!QFileInfo::exists(Settings()));
    }

    void closingWhenNoRunIsUnderWayClosesAtOnce_data() {
        QTest::addColumn<CloseRoute>("route");
        QTest::newRow("window system") << CloseRoute::WindowSystem;
        QTest::newRow("code") << CloseRoute::Code;
    }
    void closingWhenNoRunIsUnderWayClosesAtOnce() {
        QFETCH(CloseRoute, route);
        WritePictures(2);
        f_.dialogs->folderAnswers.enqueue(pictures_->path());
        f_.Child<QToolButton>("SpeedButton2")->click();
        QVERIFY(RequestClose(*f_.window, route));
        QVERIFY(!f_.window->isVisible());
        QVERIFY(QFileInfo::exists(Settings()));
    }
};

QTEST_MAIN(MainWindowCloseTest)
#include "test_main_window_close.moc"
