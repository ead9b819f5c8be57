#pragma once

#include <QComboBox>
#include <QDialog>
#include <QSignalSpy>
#include <memory>
#include <type_traits>

#include "core/watermark/random_placement.h"
#include "gui/app/frm_main.h"
#include "gui/app/spin_edit.h"
#include "scripted_dialogs.h"
#include "testutils.h"

// A main window shown offscreen with scripted dialogs and a seeded random
// source, its settings file in a sandbox, drawing with a font that every test
// machine has.
class MainWindowFixture {
  public:
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    testutils::Sandbox sandbox;
    std::unique_ptr<marquetta::TFrmMain> window;
    // Where the window's random placements come from; replace before Open().
    std::shared_ptr<marquetta::RandomSource> random = std::make_shared<marquetta::SeededRandom>(7);

    // Call with QVERIFY(fixture.Open()).
    bool Open() {
        window = std::make_unique<marquetta::TFrmMain>(marquetta::FrmMainEnvironment{
            dialogs, sandbox.path(QStringLiteral("marquetta.ini")), random});
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) return false;
        auto* fonts = Child<QComboBox>("CBXFontNames");
        const int dejaVu = fonts->findText(QStringLiteral("DejaVu Sans"));
        if (dejaVu < 0) return false;
        fonts->setCurrentIndex(dejaVu);
        return true;
    }

    void Close() { window.reset(); }

    // A control of the main window, not one inside a dialog it owns: the
    // dialogs reuse some of its names (the batch settings dialog has a
    // CheckBox1 and a Button1).
    template <typename T>
    T* Child(const char* name) const {
        for (T* child : window->findChildren<T*>(QLatin1String(name))) {
            if constexpr (std::is_base_of_v<QWidget, T>) {
                const QWidget* owner = child->window();
                if (owner != child && qobject_cast<const QDialog*>(owner)) continue;
            }
            return child;
        }
        qFatal("no control %s", name);
    }

    marquetta::TSpinEdit* Spin(const char* name) const { return Child<marquetta::TSpinEdit>(name); }

    std::unique_ptr<QSignalSpy> RenderSpy() const {
        return std::make_unique<QSignalSpy>(window.get(), &marquetta::TFrmMain::Rendered);
    }
};

// The bounding box of the pixels that differ from the background colour.
inline QRect InkBounds(const QImage& image, QRgb background) {
    const QImage x = image.convertToFormat(QImage::Format_RGB32);
    QRect bounds;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if ((p[col] | 0xFF000000u) != (background | 0xFF000000u))
                bounds |= QRect(col, row, 1, 1);
    }
    return bounds;
}

// The distinct colours of a picture, alpha ignored.
inline QSet<QRgb> Colours(const QImage& image) {
    const QImage x = image.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) colours.insert(p[col] | 0xFF000000u);
    }
    return colours;
}
