#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QToolButton>
#include <QTreeWidget>

#include "gui/app/string_grid.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "main_window_fixture.h"

namespace {

const QString kCommand = QStringLiteral(MARQUETTA_BINARY_DIR "/src/marquetta-batch");

// A photo-like picture, written as the same JPEG into each folder.
bool WriteSource(const QString& name, int seed, const QStringList& folders) {
    QImage picture(320, 200, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 320, 200);
    gradient.setColorAt(0, QColor::fromHsv(seed * 70 % 360, 150, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 70 + 150) % 360, 220, 80));
    painter.fillRect(picture.rect(), gradient);
    painter.end();
    for (const QString& folder : folders) {
        if (!picture.save(folder + QLatin1Char('/') + name, "JPG", 90)) return false;
    }
    return true;
}

}  // namespace

// Users stamp some photos in the window and the rest on a server with the
// settings the window saved: both must give the same files.
class WindowAndCommandLineTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;

  private Q_SLOTS:
    void commandLineWritesTheWindowsBytes_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("formatName");
        QTest::addColumn<QString>("extension");
        // The font, the cell, the quality and the smoothing come from the
        // settings file too, with no option naming them.
        QTest::addColumn<bool>("keptStyle");
        QTest::newRow("png") << 3 << "png"
                             << ".png" << false;
        QTest::newRow("jpg") << 0 << "jpg"
                             << ".jpg" << false;
        QTest::newRow("kept font, cell, quality and smoothing") << 3 << "png"
                                                                << ".png" << true;
    }
    void commandLineWritesTheWindowsBytes() {
        QFETCH(int, format);
        QFETCH(QString, formatName);
        QFETCH(QString, extension);
        QFETCH(bool, keptStyle);
        testutils::Sandbox photos;
        const QString inWindow = photos.path(QStringLiteral("window"));
        const QString onServer = photos.path(QStringLiteral("server"));
        QVERIFY(QDir().mkpath(inWindow) && QDir().mkpath(onServer));
        const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
        for (int i = 0; i < names.size(); ++i)
            QVERIFY(WriteSource(names[i], i, {inWindow, onServer}));

        QVERIFY(f_.Open());
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Same bytes"));
        f_.Spin("UDFontSize")->SetValue(44);
        f_.Spin("UDBorderSize")->SetValue(3);
        f_.Spin("UDInnerAlpha")->SetValue(160);
        f_.Spin("SpinEdit6")->SetValue(15);
        f_.Spin("SpinEdit1")->SetValue(12);
        QStringList fontOptions{QStringLiteral("--font"), QStringLiteral("DejaVu Sans")};
        if (keptStyle) {
            auto* fonts = f_.Child<QComboBox>("CBXFontNames");
            fonts->setCurrentIndex(fonts->findText(QStringLiteral("Liberation Serif")));
            QVERIFY(fonts->currentIndex() >= 0);
            QTest::mouseClick(f_.Child<marquetta::TStringGrid>("StringGrid1"), Qt::LeftButton, {},
                              QPoint(0 * 11 + 5, 2 * 11 + 5));
            f_.Child<QAction>("MIRenderQualityLow")->trigger();
            f_.Child<QAction>("MIRenderSmoothNone")->trigger();
            fontOptions.clear();
        }
        auto* page = f_.window->findChild<marquetta::PicturesPage*>();
        page->BatchSettings()->ComboBox1->setCurrentIndex(format);
        page->AppendListRows(
            {inWindow + QStringLiteral("/a.jpg"), inWindow + QStringLiteral("/b.jpg")});
        f_.Child<QTreeWidget>("ListView1")->selectAll();
        f_.Child<QToolButton>("SpeedButton8")->click();
        QCOMPARE(f_.dialogs->messages.size(), 0);
        f_.window->close();

        QProcess command;
        command.start(kCommand,
                      QStringList{QStringLiteral("--settings"),
                                  f_.sandbox.path(QStringLiteral("marquetta.ini"))}
                          << fontOptions
                          << QStringList{QStringLiteral("--format"), formatName,
                                         QStringLiteral("--jobs"), QStringLiteral("2"), onServer});
        QVERIFY(command.waitForFinished(60000));
        QVERIFY2(command.exitCode() == 0, command.readAllStandardError().constData());

        for (const QString& name : names) {
            const QString result = QFileInfo(name).completeBaseName() + extension;
            const QByteArray fromWindow = testutils::readAll(inWindow + QLatin1Char('/') + result);
            QVERIFY(!fromWindow.isEmpty());
            QCOMPARE(testutils::readAll(onServer + QLatin1Char('/') + result), fromWindow);
        }
        f_.Close();
    }
};

QTEST_MAIN(WindowAndCommandLineTest)
#include "test_window_and_command_line.moc"
