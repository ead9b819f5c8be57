#include <QCheckBox>
#include <QPushButton>

#include "core/watermark/relative_size.h"
#include "gui/app/frm_main.h"
#include "gui/app/image_view.h"
#include "gui/app/spin_edit.h"
#include "gui/app/string_grid.h"

namespace marquetta {

void TFrmMain::StringGrid1Click() {
    CheckBox2->setChecked(false);
    SpinEdit1->SetValue(0);
    SpinEdit5->SetValue(0);
}

void TFrmMain::StringGrid1MouseUp(Qt::MouseButton, QPoint position) {
    const QPoint cell = StringGrid1->MouseToCell(position);
    if (cell.x() >= 0 && cell.x() <= 2) HorzPlacement = cell.x();
    if (cell.y() >= 0 && cell.y() <= 2) VertPlacement = cell.y();
    BtnApply->setFocus(Qt::OtherFocusReason);
    BtnApply->click();
}

void TFrmMain::Image1MouseDown(QPoint position) {
    if (!CheckBox2->isChecked()) return;
    const QPoint offsets = OffsetsAt(position);
    SpinEdit1->SetValue(offsets.x());
    SpinEdit5->SetValue(offsets.y());
}

// The click point becomes the offsets in picture pixels, also while the view
// is stretched to the window, so the text lands where the user pointed. With
// a size relative to the picture the render reads the offsets in percent of
// its sides, so the click is set in percent.
QPoint TFrmMain::OffsetsAt(QPoint position) const {
    const QPoint pixel = Image1->MapToPicture(position);
    if (RelativeSizeApplies(CurrentEffects().RelativeSizePercent)) {
        const QSize picture = SourcePicture().size();
        return {PercentAtPixel(pixel.x(), picture.width()),
                PercentAtPixel(pixel.y(), picture.height())};
    }
    return pixel;
}

void TFrmMain::SpinEdit6Change() {
    if (SpinEdit6->Value() > 360) SpinEdit6->SetValue(0);
    if (SpinEdit6->Value() < -360) SpinEdit6->SetValue(0);
    BtnApply->click();
}

}  // namespace marquetta
