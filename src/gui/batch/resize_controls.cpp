/*
 * Builds one row of a label, a mode list and three length boxes, and turns it into a ResizeChoice
 * and back. Choice reads the widgets; SetChoice writes them with their signals blocked, so only
 * the user's edits reach Changed. A change of mode greys the lengths it does not use before
 * Changed is sent.
 */
#include "gui/batch/resize_controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

namespace marquetta {

namespace {

// Every length box keeps its value within kMinResizeLength to kMaxResizeLength; a value set beyond
// that range is clamped by QSpinBox.
QSpinBox* LengthBox(const QString& name, const QString& suffix) {
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(kMinResizeLength, kMaxResizeLength);
    box->setSuffix(suffix);
    return box;
}

}  // namespace

ResizeControls::ResizeControls(QWidget* parent) : QWidget(parent) {
    Label = new QLabel(tr("Resize:"));
    Label->setObjectName(QStringLiteral("ResizeLabel"));
    Mode = new QComboBox;
    Mode->setObjectName(QStringLiteral("ResizeMode"));
    // In the order of ResizeMode.
    Mode->addItems({tr("Original size"), tr("Fit within"), tr("Long edge")});
    Label->setBuddy(Mode);
    // Width has no suffix so that the pair reads as "W × H px" with a single unit.
    Width = LengthBox(QStringLiteral("ResizeWidth"), QString());
    Height = LengthBox(QStringLiteral("ResizeHeight"), tr(" px"));
    LongEdge = LengthBox(QStringLiteral("ResizeLongEdge"), tr(" px"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Label);
    row->addStretch(1);
    row->addWidget(Mode);
    row->addWidget(Width);
    row->addWidget(new QLabel(QStringLiteral("×")));
    row->addWidget(Height);
    row->addWidget(LongEdge);
    setTabOrder(Mode, Width);
    setTabOrder(Width, Height);
    setTabOrder(Height, LongEdge);

    SetChoice(ResizeChoice());
    connect(Mode, &QComboBox::currentIndexChanged, this, [this] {
        EnableLengths();
        Q_EMIT Changed();
    });
    for (QSpinBox* box : {Width, Height, LongEdge})
        connect(box, &QSpinBox::valueChanged, this, &ResizeControls::Changed);
}

ResizeChoice ResizeControls::Choice() const {
    // An empty selection gives index -1, which is taken as the first mode; the index casts to
    // ResizeMode because the items were added in its order.
    return {static_cast<ResizeMode>(std::max(0, Mode->currentIndex())), Width->value(),
            Height->value(), LongEdge->value()};
}

void ResizeControls::SetChoice(const ResizeChoice& choice) {
    const QSignalBlocker modeQuiet(Mode), widthQuiet(Width), heightQuiet(Height),
        edgeQuiet(LongEdge);
    Mode->setCurrentIndex(static_cast<int>(choice.Mode));
    Width->setValue(choice.Width);
    Height->setValue(choice.Height);
    LongEdge->setValue(choice.LongEdge);
    EnableLengths();
}

void ResizeControls::EnableLengths() {
    const ResizeMode mode = Choice().Mode;
    Width->setEnabled(mode == ResizeMode::FitWithin);
    Height->setEnabled(mode == ResizeMode::FitWithin);
    LongEdge->setEnabled(mode == ResizeMode::LongEdge);
}

}  // namespace marquetta
