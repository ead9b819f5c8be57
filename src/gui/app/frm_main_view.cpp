#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cstring>

#include "gui/about/about.h"
#include "gui/app/frm_main.h"
#include "gui/app/image_view.h"

namespace marquetta {

void TFrmMain::FormShow() {
    SpeedButton5->click();
}

void TFrmMain::Clearpaintbox1Click() {
    SpeedButton5->click();
}

// A blank canvas exactly as large as the scroll box's client area, so that no
// scroll bar shows; the render clears it with the background colour.
void TFrmMain::SpeedButton5Click() {
    Image1->SetAutoSize(false);
    Image1->SetZoom(1.0);
    ShowZoom();
    Image1->SetStretch(false);
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
    Image1->resize(ScrollBox1->maximumViewportSize());
    ResizeSourceBitmap(Image1->size());
    Image1->SetAutoSize(true);
    ClearBackground = true;
    BtnApply->click();
}

// Stretching fits the view into the client area as it is now; a later change
// of the window's size does not refit it.
void TFrmMain::CheckBox1Click() {
    if (CheckBox1->isChecked()) {
        Image1->SetAutoSize(false);
        Image1->resize(ScrollBox1->maximumViewportSize());
        Image1->SetStretch(true);
    } else {
        Image1->SetAutoSize(true);
        Image1->SetStretch(false);
    }
    ScrollBarsUnlessBlank();
}

// The blank canvas is made as large as the view's client area, but a platform
// that rounds the window's size at a fractional scale factor (xcb at 1.5) may
// make the area a pixel smaller afterwards: scroll bars would then cover the
// canvas and cut its text. Nothing of a blank canvas is worth scrolling to, so
// while it is shown at 100 % the view has none; a picture, a zoom or the
// stretched view bring them back where needed.
void TFrmMain::ScrollBarsUnlessBlank() {
    const bool blank = ClearBackground && Image1->Zoom() == 1.0 && !Image1->Stretch();
    const Qt::ScrollBarPolicy policy = blank ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    ScrollBox1->setHorizontalScrollBarPolicy(policy);
    ScrollBox1->setVerticalScrollBarPolicy(policy);
}

// The about window lives as long as the main window and is shown modally.
void TFrmMain::SpeedButton6Click() {
    if (!Form34) Form34 = new TForm34(this, {}, dialogs_);
    Form34->exec();
}

// The pixels that still fit stay at the top-left corner; new area is white.
void TFrmMain::ResizeSourceBitmap(QSize size) {
    if (SourceBitmap.size() == size && SourceBitmap.format() == QImage::Format_RGB32) return;
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(Qt::white);
    const QImage old = SourceBitmap.format() == QImage::Format_RGB32
                           ? SourceBitmap
                           : SourceBitmap.convertToFormat(QImage::Format_RGB32);
    const int rows = std::min(old.height(), size.height());
    const auto bytes = static_cast<std::size_t>(std::min(old.width(), size.width())) * 4;
    for (int row = 0; row < rows; ++row)
        std::memcpy(resized.scanLine(row), old.constScanLine(row), bytes);
    SourceBitmap = std::move(resized);
}

}  // namespace marquetta
