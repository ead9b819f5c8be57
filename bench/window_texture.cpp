// What one step of the font size costs in the real window (offscreen): the
// median milliseconds from the spin box's new value to the redrawn view, with
// the solid fill and with a 24 MP JPEG texture chosen through "Load texture".
// usage: bench_window_texture
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/app/frm_main.h"
#include "gui/app/spin_edit.h"

using namespace marquetta;

namespace {

constexpr int kSteps = 15;

// Answers "Load texture ..." with the texture file.
class BenchDialogs : public Dialogs {
  public:
    QString texture;

    QStringList OpenFiles(QWidget*, const FileDialogRequest&) override { return {texture}; }
    std::optional<SaveChoice> SaveFile(QWidget*, const FileDialogRequest&) override { return {}; }
    QString ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    void Message(QWidget*, MessageKind, const QString& text, const QString& detail) override {
        std::fprintf(stderr, "%s %s\n", qPrintable(text), qPrintable(detail));
    }
    bool Confirm(QWidget*, MessageKind, const QString& text) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return true;
    }
    std::optional<QColor> ChooseColour(QWidget*, const QString&, const QColor&, bool) override {
        return std::nullopt;
    }
};

QImage photoLike(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255);
    }
    return picture;
}

// Median milliseconds of one step of the size spin box, render included.
double sizeStep(TFrmMain& window) {
    auto* size = window.findChild<TSpinEdit*>(QStringLiteral("UDFontSize"));
    // The first step after a change of fill also lays out glyphs and decodes
    // the texture: it is not what the next steps cost.
    size->SetValue(size->Value() + 1);
    std::vector<double> times;
    for (int i = 0; i < kSteps; ++i) {
        QElapsedTimer clock;
        clock.start();
        size->SetValue(size->Value() + (i % 2 ? -1 : 1));
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    auto dialogs = std::make_shared<BenchDialogs>();
    dialogs->texture = work.filePath(QStringLiteral("texture.jpg"));
    if (!photoLike(6000, 4000).save(dialogs->texture, "JPEG", 95)) return 1;

    TFrmMain window(FrmMainEnvironment{dialogs, work.filePath(QStringLiteral("marquetta.ini")),
                                       std::make_shared<SeededRandom>(1)});
    window.show();
    QApplication::processEvents();
    auto* fonts = window.findChild<QComboBox*>(QStringLiteral("CBXFontNames"));
    fonts->setCurrentIndex(fonts->findText(QStringLiteral("DejaVu Sans")));
    window.findChild<QLineEdit*>(QStringLiteral("EdtString"))
        ->setText(QStringLiteral("(c) example.com 2026"));

    const double solid = sizeStep(window);
    window.findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->click();
    window.findChild<QPushButton*>(QStringLiteral("Button4"))->click();
    const double textured = sizeStep(window);
    std::printf("view %d x %d, ms per step of the font size\n", window.ViewPicture().width(),
                window.ViewPicture().height());
    std::printf("solid fill %8.2f\n24 MP texture %5.2f\n", solid, textured);
    return 0;
}
