#include <QMenu>
#include <QtTest>

#include "core/watermark/render_watermark.h"
#include "designed_style.h"
#include "gui/app/frm_main.h"
#include "scripted_dialogs.h"
#include "testutils.h"

using namespace marquetta;

namespace {

QImage coreRender() {
    QImage source(400, 200, QImage::Format_RGB32);
    source.fill(Qt::white);
    QImage view;
    if (RenderWatermark(source, view, testutils::designedStyle(QStringLiteral("Mark")), {})) {
        return {};
    }
    return view;
}

}  // namespace

// The command line draws without any window; the window draws after its own
// widgets have used the same fonts. Both must give the same pixels.
class TestRenderIndependence : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void renderDoesNotDependOnWhatTheProcessShowed() {
        const QImage before = coreRender();
        testutils::Sandbox sandbox;
        TFrmMain window(FrmMainEnvironment{std::make_shared<ScriptedDialogs>(),
                                           sandbox.path(QStringLiteral("marquetta.ini")),
                                           std::make_shared<SeededRandom>(1)});
        window.show();
        QMenu menu;
        menu.addAction(QStringLiteral("Item"));
        menu.popup(QPoint(10, 10));
        QCoreApplication::processEvents();
        QCOMPARE(coreRender(), before);
    }
};

QTEST_MAIN(TestRenderIndependence)
#include "test_render_independence.moc"
