#include <QApplication>
#include <QStandardPaths>
#include <QtTest>

#include "gui/app/application_identity.h"
#include "gui/app/frm_main.h"

using namespace marquetta;

namespace {

// Pixels that are not fully transparent.
qsizetype inkedPixels(const QImage& image) {
    const QImage x = image.convertToFormat(QImage::Format_ARGB32);
    qsizetype n = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) n += qAlpha(x.pixel(col, row)) != 0;
    return n;
}

}  // namespace

class TestApplicationIdentity : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { SetApplicationIdentity(); }

    // Without an installed theme the program still shows its own icon, at
    // any size, since it is drawn from the SVG built into the program.
    void iconIsDrawnAtEverySize_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("16") << 16;
        QTest::newRow("48") << 48;
        QTest::newRow("256") << 256;
    }
    void iconIsDrawnAtEverySize() {
        QFETCH(int, size);
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        const QImage picture = icon.pixmap(size, size).toImage();
        QCOMPARE(picture.size(), QSize(size, size));
        QVERIFY2(inkedPixels(picture) > size * size / 2, "the icon draws almost nothing");
    }

    void windowsCarryTheIcon() {
        TFrmMain window;
        QCOMPARE(window.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    }

    // The desktop matches windows to the entry of this name; the per-user
    // folders are named after the application alone.
    void namesMatchTheDesktopEntry() {
        QCOMPARE(QApplication::desktopFileName(), QStringLiteral("org.example.marquetta"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("marquetta"));
        QVERIFY(QApplication::organizationName().isEmpty());
        QVERIFY(QApplication::applicationDisplayName() == QApplication::applicationName());
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                    .endsWith(QStringLiteral("/marquetta")));
    }

    // The program in the test's own folder is a portable copy: its folder is
    // writable and no installed tree lies around it.
    void windowTakesTheSettingsFileBesideAPortableProgram() {
        QCOMPARE(FrmMainEnvironment::Default().settingsFileName,
                 QCoreApplication::applicationDirPath() + QStringLiteral("/marquetta.ini"));
    }
};

QTEST_MAIN(TestApplicationIdentity)
#include "test_application_identity.moc"
