#include <QtTest>
#include <optional>

#include "core/errors.h"
#include "core/gdip/gdip_startup.h"
#include "core/gdip/gdip_text.h"
#include "core/watermark/render_watermark.h"
#include "designed_style.h"

using namespace marquetta;

// Fonts live in the GUI application object. A program with a plain core
// application has none: the graphics layer does not start, and a render is a
// failure, never a crash or a picture without its watermark.
class TestRenderWithoutGuiApplication : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void graphicsLayerDoesNotStart() {
        QVERIFY(QCoreApplication::instance() != nullptr);
        QCOMPARE(GdiplusSession().StartupStatus(), GdiplusNotInitialized);
        QCOMPARE(TGPFontFamily(QStringLiteral("DejaVu Sans")).LastStatus(), GdiplusNotInitialized);
    }

    void renderIsAFailure() {
        QImage source(120, 80, QImage::Format_RGB32);
        source.fill(Qt::white);
        QImage view;
        const std::optional<Failure> failure =
            RenderWatermark(source, view, testutils::designedStyle(QStringLiteral("Mark")), {});
        QVERIFY(failure);
        QCOMPARE(failure->Message,
                 QStringLiteral("No font can be used before the graphics layer has started."));
        QCOMPARE(view, source);
    }
};

QTEST_GUILESS_MAIN(TestRenderWithoutGuiApplication)
#include "test_render_without_gui_application.moc"
