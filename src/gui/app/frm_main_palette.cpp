/*
 * Lets the user set three colour groups (border, inner and the "Fon" background) from hue strips
 * or from a colour dialog, and shows each group's colour on its button. The spin edits are the
 * only place a colour is held: a strip click or a dialog answer writes red, green and blue (and
 * alpha for border and inner) into them. The swatches are then painted by reading those spin edits
 * back. DrawPaletteStrips must have run before any strip click can find a valid pixel.
 */
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "core/watermark/hue_strip.h"
#include "gui/app/frm_main.h"
#include "gui/app/image_view.h"
#include "gui/app/spin_edit.h"

namespace marquetta {

// One strip is drawn and the three controls show copies of it.
void TFrmMain::DrawPaletteStrips() {
    // The strip takes Image2's size, and the other two controls get this very picture rather than
    // one drawn to their own size.
    QImage strip(Image2->size(), QImage::Format_RGB32);
    DrawHueStrip(strip);
    Image2->SetPicture(strip);
    // The order matters: Image3 copies from Image2 and Image4 from Image3, so each must be set
    // after the one it reads.
    Image3->SetPicture(Image2->Picture());
    Image4->SetPicture(Image3->Picture());
}

void TFrmMain::PickStripColour(const TImage& strip, QPoint position, TSpinEdit& red,
                               TSpinEdit& green, TSpinEdit& blue) {
    // A widget point becomes a picture pixel; valid() rejects one outside the picture, e.g. a
    // negative coordinate, and leaves the spin edits as they were.
    const QPoint pixel = strip.MapToPicture(position);
    if (!strip.Picture().valid(pixel)) return;
    const QRgb colour = strip.Picture().pixel(pixel);
    // Only red, green and blue are taken; the group's alpha spin edit keeps its value.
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

// The dialog starts from the group's colour; its answer sets the spin edits,
// each as a user would, so the view follows as it does for the strips.
void TFrmMain::PickDialogColour(const QString& title, TSpinEdit* alpha, TSpinEdit& red,
                                TSpinEdit& green, TSpinEdit& blue) {
    // A group without an alpha control starts the dialog fully opaque.
    const QColor initial(red.Value(), green.Value(), blue.Value(),
                         alpha != nullptr ? alpha->Value() : 255);
    // Alpha is offered in the dialog only when the group has an alpha control.
    const std::optional<QColor> chosen =
        dialogs_->ChooseColour(this, title, initial, alpha != nullptr);
    // A cancelled dialog changes nothing.
    if (!chosen) return;
    if (alpha != nullptr) alpha->SetValue(chosen->alpha());
    red.SetValue(chosen->red());
    green.SetValue(chosen->green());
    blue.SetValue(chosen->blue());
}

void TFrmMain::BtnBorderColourClick() {
    PickDialogColour(tr("Border color"), UDBorderAlpha, *UDBorderRed, *UDBorderGreen,
                     *UDBorderBlue);
}

void TFrmMain::BtnInnerColourClick() {
    PickDialogColour(tr("Inner color"), UDInnerAlpha, *UDInnerRed, *UDInnerGreen, *UDInnerBlue);
}

void TFrmMain::BtnFonColourClick() {
    // The background group has no alpha; CaptureStyle always stores it with alpha 255.
    PickDialogColour(tr("Fon color"), nullptr, *SpinEdit2, *SpinEdit3, *SpinEdit4);
}

// Each button shows its group's colour as it would be drawn over white.
void TFrmMain::ShowColourSwatches() {
    const auto show = [](QToolButton* button, const QColor& colour) {
        QPixmap swatch(button->iconSize());
        // The white fill shows through a translucent colour: red at alpha 128 gives a pink swatch.
        swatch.fill(Qt::white);
        QPainter painter(&swatch);
        painter.fillRect(swatch.rect(), colour);
        painter.setPen(button->palette().color(QPalette::WindowText));
        // The frame is shrunk by one pixel at the right and bottom so that its lines fall inside
        // the pixmap.
        painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
        // Painting ends before the pixmap is turned into the icon.
        painter.end();
        button->setIcon(QIcon(swatch));
    };
    show(BtnBorderColour, QColor(UDBorderRed->Value(), UDBorderGreen->Value(),
                                 UDBorderBlue->Value(), UDBorderAlpha->Value()));
    show(BtnInnerColour, QColor(UDInnerRed->Value(), UDInnerGreen->Value(), UDInnerBlue->Value(),
                                UDInnerAlpha->Value()));
    // Without alpha the QColor is opaque.
    show(BtnFonColour, QColor(SpinEdit2->Value(), SpinEdit3->Value(), SpinEdit4->Value()));
}

}  // namespace marquetta
