#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>

#include "gui/app/edge_scroll.h"
#include "gui/app/frm_main.h"
#include "gui/app/image_view.h"
#include "gui/app/mark_drag.h"
#include "gui/app/spin_edit.h"

namespace marquetta {

// With mouse placement on, a press sets the offsets as a click does and a
// drag then moves the mark live; press, drag and release are one step of the
// style's history. A zoomed-in view scrolls while the drag holds the pointer
// at its edge, and the mark goes on following the pointer over the picture.
void TFrmMain::InstallMarkDrag() {
    QWidget* view = ScrollBox1->viewport();
    markEdgeScroll_ = new EdgeScroll(*ScrollBox1, [this, view](QPoint viewportPosition) {
        Image1MouseDrag(KeptInside(Image1->mapFrom(view, viewportPosition), Image1->rect()));
    });
    MarkDrag::Handlers handlers;
    handlers.Pressed = [this] {
        if (!CheckBox2->isChecked()) return false;
        holdStyleSteps_ = true;
        return true;
    };
    handlers.Dragged = [this](QPoint position) { Image1MouseDrag(position); };
    handlers.Moved = [this, view](QPoint position) {
        markEdgeScroll_->PointerAt(Image1->mapTo(view, position));
    };
    handlers.Released = [this] {
        markEdgeScroll_->Stop();
        holdStyleSteps_ = false;
        NoteStyleChange();
    };
    new MarkDrag(Image1, std::move(handlers));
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
