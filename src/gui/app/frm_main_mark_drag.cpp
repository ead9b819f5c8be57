#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "gui/app/frm_main.h"
#include "gui/app/image_view.h"
#include "gui/app/mark_drag.h"
#include "gui/app/spin_edit.h"

namespace marquetta {

// With mouse placement on, a press sets the offsets as a click does and a
// drag then moves the mark live; press, drag and release are one step of the
// style's history.
void TFrmMain::InstallMarkDrag() {
    new MarkDrag(Image1, {[this] {
                              if (!CheckBox2->isChecked()) return false;
                              holdStyleSteps_ = true;
                              return true;
                          },
                          [this](QPoint position) { Image1MouseDrag(position); },
                          [this] {
                              holdStyleSteps_ = false;
                              NoteStyleChange();
                          }});
}

// Both offsets change together, so each step of the drag renders once.
void TFrmMain::Image1MouseDrag(QPoint position) {
    if (!CheckBox2->isChecked()) return;
    const QPoint offsets = OffsetsAt(position);
    if (offsets == QPoint(SpinEdit1->Value(), SpinEdit5->Value())) return;
    {
        const QSignalBlocker quietX(SpinEdit1);
        const QSignalBlocker quietY(SpinEdit5);
        SpinEdit1->SetValue(offsets.x());
        SpinEdit5->SetValue(offsets.y());
    }
    BtnApply->click();
}

}  // namespace marquetta
