#include "core/watermark/hue_strip.h"
#include "gui/app/frm_main.h"
#include "gui/app/image_view.h"
#include "gui/app/spin_edit.h"

namespace marquetta {

// One strip is drawn and the three controls show copies of it.
void TFrmMain::DrawPaletteStrips() {
    QImage strip(Image2->size(), QImage::Format_RGB32);
    DrawHueStrip(strip);
    Image2->SetPicture(strip);
    Image3->SetPicture(Image2->Picture());
    Image4->SetPicture(Image3->Picture());
}

void TFrmMain::PickStripColour(const TImage& strip, QPoint position, TSpinEdit& red,
                               TSpinEdit& green, TSpinEdit& blue) {
    const QPoint pixel = strip.MapToPicture(position);
    if (!strip.Picture().valid(pixel)) return;
    const QRgb colour = strip.Picture().pixel(pixel);
    red.SetValue(qRed(colour));
    green.SetValue(qGreen(colour));
    blue.SetValue(qBlue(colour));
}

void TFrmMain::Image2MouseDown(QPoint position) {
    PickStripColour(*Image2, position, *UDBorderRed, *UDBorderGreen, *UDBorderBlue);
}

void TFrmMain::Image3MouseDown(QPoint position) {
    PickStripColour(*Image3, position, *UDInnerRed, *UDInnerGreen, *UDInnerBlue);
}

void TFrmMain::Image4MouseDown(QPoint position) {
    PickStripColour(*Image4, position, *SpinEdit2, *SpinEdit3, *SpinEdit4);
}

}  // namespace marquetta
