#include "gui/app/layout_effects_page.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/gdip/gdip_types.h"
#include "gui/app/scrolling_page.h"
#include "gui/app/spin_edit.h"

namespace marquetta {

namespace {

TSpinEdit* MakeSpin(const char* name, int minimum, int maximum, int start, const QString& hint) {
    auto* spin = new TSpinEdit;
    spin->setObjectName(QLatin1String(name));
    spin->SetRange(minimum, maximum);
    spin->SetValue(start);
    spin->setToolTip(hint);
    return spin;
}

QCheckBox* MakeCheck(const char* name, const QString& caption, bool start, const QString& hint) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    box->setChecked(start);
    box->setToolTip(hint);
    return box;
}

QLabel* MakeLabel(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    label->setToolTip(buddy->toolTip());
    return label;
}

QGroupBox* MakeGroup(const char* name, const QString& title) {
    auto* group = new QGroupBox(title);
    group->setObjectName(QLatin1String(name));
    return group;
}

QGridLayout* GroupGrid(QGroupBox* group) {
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    return grid;
}

constexpr int kByte = 255;

int Channel(ARGB colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFFu);
}

}  // namespace

LayoutEffectsPage::LayoutEffectsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet3"));
    BuildControls();
    UpdateEnabled();
    ConnectControls();
}

void LayoutEffectsPage::BuildControls() {
    const LayoutEffects start;
    using Limits = EffectLimits;

    relativeSize_ = MakeCheck("RelativeSize", tr("Size relative to the picture"), false,
                              tr("Chooses the font size for each picture so that the text, "
                                 "outline included, is this share of the picture's width; the "
                                 "X and Y offsets then count in percent of the picture."));
    relativeSizePercent_ = new QDoubleSpinBox;
    relativeSizePercent_->setObjectName(QStringLiteral("RelativeSizePercent"));
    relativeSizePercent_->setRange(Limits::RelativeSizeMinimum, Limits::RelativeSizeMaximum);
    relativeSizePercent_->setDecimals(Limits::RelativeSizeDecimals);
    relativeSizePercent_->setSingleStep(0.5);
    relativeSizePercent_->setValue(Limits::RelativeSizeStart);
    relativeSizePercent_->setSuffix(tr(" %"));
    relativeSizePercent_->setToolTip(tr("Width of the text in percent of the picture's width"));
    rotateAboutText_ =
        MakeCheck("RotateAboutText", tr("Rotate around the text's centre"), start.RotateAboutText,
                  tr("Turns the text about its own centre, which stays where the unturned text "
                     "would be, instead of about the picture's top-left corner."));

    tiled_ = MakeCheck("Tiled", tr("Repeat over the whole picture"), start.Tiled,
                       tr("Repeats the mark in rows and columns over the whole picture; the "
                          "angle turns the whole pattern about the picture's centre."));
    tileGap_ = MakeSpin("TileGapPercent", Limits::TileGapMinimum, Limits::TileGapMaximum,
                        start.TileGapPercent,
                        tr("Space between the copies, in percent of the mark's size"));
    tileStagger_ = MakeCheck("TileStagger", tr("Shift every second row"), start.TileStagger,
                             tr("Shifts every second row by half a step, like bricks"));

    shadow_ = MakeCheck("Shadow", tr("Drop shadow"), start.Shadow,
                        tr("Draws a blurred copy of the mark under the outline and the fill"));
    shadowOffsetX_ =
        MakeSpin("ShadowOffsetX", Limits::ShadowOffsetMinimum, Limits::ShadowOffsetMaximum,
                 start.ShadowOffsetX, tr("How far the shadow lies to the right, in pixels"));
    shadowOffsetY_ =
        MakeSpin("ShadowOffsetY", Limits::ShadowOffsetMinimum, Limits::ShadowOffsetMaximum,
                 start.ShadowOffsetY, tr("How far the shadow lies below, in pixels"));
    shadowBlur_ = MakeSpin("ShadowBlur", Limits::ShadowBlurMinimum, Limits::ShadowBlurMaximum,
                           start.ShadowBlur, tr("Blur radius of the shadow, in pixels"));
    shadowAlpha_ = MakeSpin("ShadowAlpha", 0, kByte, Channel(start.ShadowColor, 24),
                            tr("Opacity of the shadow (0: invisible, 255: opaque)"));
    shadowRed_ = MakeSpin("ShadowRed", 0, kByte, Channel(start.ShadowColor, 16),
                          tr("Red of the shadow's colour"));
    shadowGreen_ = MakeSpin("ShadowGreen", 0, kByte, Channel(start.ShadowColor, 8),
                            tr("Green of the shadow's colour"));
    shadowBlue_ = MakeSpin("ShadowBlue", 0, kByte, Channel(start.ShadowColor, 0),
                           tr("Blue of the shadow's colour"));

    expandVariables_ = MakeCheck(
        "ExpandVariables", tr("Expand variables"), start.ExpandVariables,
        tr("Fills in for each picture: {file}, {ext}, {folder}, {date}, {date:FORMAT}, "
           "{exif:Artist}, {exif:Copyright}, {exif:DateTimeOriginal}, {exif:TAG}, {width}, "
           "{height}, {n} (place in the batch), {br} (line break), {{ and }} (braces)."));
    useMultiLineText_ =
        MakeCheck("UseMultiLineText", tr("Use multi-line text"), start.UseMultiLineText,
                  tr("Draws the lines below instead of the one-line text of the first page, "
                     "each line aligned by the horizontal placement."));
    multiLineText_ = new QPlainTextEdit;
    multiLineText_->setObjectName(QStringLiteral("MultiLineText"));
    multiLineText_->setTabChangesFocus(true);
    multiLineText_->setToolTip(
        tr("The watermark's lines; used while \"Use multi-line text\" is "
           "checked and the field is not empty"));
    unknownVariables_ = new QLabel;
    unknownVariables_->setObjectName(QStringLiteral("UnknownVariables"));
    unknownVariables_->setWordWrap(true);
    unknownVariables_->setToolTip(tr("Names in braces that are no variable are drawn as written"));
    unknownVariables_->hide();

    saveStyle_ = new QPushButton(tr("Save style ..."));
    saveStyle_->setObjectName(QStringLiteral("SaveStyle"));
    saveStyle_->setToolTip(tr("Writes every style setting of the window into a style file"));
    loadStyle_ = new QPushButton(tr("Load style ..."));
    loadStyle_->setObjectName(QStringLiteral("LoadStyle"));
    loadStyle_->setToolTip(tr("Sets every style setting of the window from a style file"));

    QVBoxLayout* column = ScrollingColumn(this);

    auto* layoutGroup = MakeGroup("LayoutGroup", tr(" Size and rotation "));
    auto* layoutGrid = GroupGrid(layoutGroup);
    layoutGrid->addWidget(relativeSize_, 0, 0, 1, 2);
    layoutGrid->addWidget(MakeLabel(tr("Width:"), relativeSizePercent_), 1, 0);
    layoutGrid->addWidget(relativeSizePercent_, 1, 1);
    layoutGrid->addWidget(rotateAboutText_, 2, 0, 1, 2);
    layoutGrid->setColumnStretch(1, 1);
    column->addWidget(layoutGroup);

    auto* tileGroup = MakeGroup("TileGroup", tr(" Tiling "));
    auto* tileGrid = GroupGrid(tileGroup);
    tileGrid->addWidget(tiled_, 0, 0, 1, 2);
    tileGrid->addWidget(MakeLabel(tr("Gap (%):"), tileGap_), 1, 0);
    tileGrid->addWidget(tileGap_, 1, 1);
    tileGrid->addWidget(tileStagger_, 2, 0, 1, 2);
    tileGrid->setColumnStretch(1, 1);
    column->addWidget(tileGroup);

    auto* shadowGroup = MakeGroup("ShadowGroup", tr(" Shadow "));
    auto* shadowGrid = GroupGrid(shadowGroup);
    shadowGrid->addWidget(shadow_, 0, 0, 1, 4);
    const QList<QPair<QString, TSpinEdit*>> placement{
        {tr("X"), shadowOffsetX_}, {tr("Y"), shadowOffsetY_}, {tr("Blur"), shadowBlur_}};
    const QList<QPair<QString, TSpinEdit*>> colour{{tr("Opacity"), shadowAlpha_},
                                                   {tr("Red"), shadowRed_},
                                                   {tr("Green"), shadowGreen_},
                                                   {tr("Blue"), shadowBlue_}};
    for (int i = 0; i < placement.size(); ++i) {
        shadowGrid->addWidget(MakeLabel(placement[i].first, placement[i].second), 1, i);
        shadowGrid->addWidget(placement[i].second, 2, i);
    }
    for (int i = 0; i < colour.size(); ++i) {
        shadowGrid->addWidget(MakeLabel(colour[i].first, colour[i].second), 3, i);
        shadowGrid->addWidget(colour[i].second, 4, i);
    }
    column->addWidget(shadowGroup);

    auto* textGroup = MakeGroup("TextGroup", tr(" Text "));
    auto* textColumn = new QVBoxLayout(textGroup);
    textColumn->setContentsMargins(6, 2, 6, 4);
    textColumn->setSpacing(2);
    textColumn->addWidget(expandVariables_);
    textColumn->addWidget(useMultiLineText_);
    textColumn->addWidget(multiLineText_);
    textColumn->addWidget(unknownVariables_);
    column->addWidget(textGroup);

    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(saveStyle_);
    styleRow->addWidget(loadStyle_);
    column->addLayout(styleRow);
    column->addStretch(1);
}

void LayoutEffectsPage::ConnectControls() {
    const auto changed = [this] {
        UpdateEnabled();
        Q_EMIT Changed();
    };
    for (QCheckBox* box : {relativeSize_, rotateAboutText_, tiled_, tileStagger_, shadow_,
                           expandVariables_, useMultiLineText_})
        connect(box, &QCheckBox::toggled, this, changed);
    connect(relativeSizePercent_, &QDoubleSpinBox::valueChanged, this, changed);
    for (TSpinEdit* spin : {tileGap_, shadowOffsetX_, shadowOffsetY_, shadowBlur_, shadowAlpha_,
                            shadowRed_, shadowGreen_, shadowBlue_})
        connect(spin, &TSpinEdit::Changed, this, changed);
    connect(multiLineText_, &QPlainTextEdit::textChanged, this, changed);
}

// A field whose effect is off stays readable but cannot be changed by mistake.
void LayoutEffectsPage::UpdateEnabled() {
    relativeSizePercent_->setEnabled(relativeSize_->isChecked());
    tileGap_->setEnabled(tiled_->isChecked());
    tileStagger_->setEnabled(tiled_->isChecked());
    for (TSpinEdit* spin : {shadowOffsetX_, shadowOffsetY_, shadowBlur_, shadowAlpha_, shadowRed_,
                            shadowGreen_, shadowBlue_})
        spin->setEnabled(shadow_->isChecked());
    multiLineText_->setEnabled(useMultiLineText_->isChecked());
}

LayoutEffects LayoutEffectsPage::Effects() const {
    return Stored().Effects;
}

StoredLayoutEffects LayoutEffectsPage::Stored() const {
    const auto value = [](const TSpinEdit* spin) { return spin->CheckValue(spin->Value()); };
    StoredLayoutEffects stored;
    LayoutEffects& effects = stored.Effects;
    stored.RelativeSizeValue = relativeSizePercent_->value();
    effects.RelativeSizePercent = relativeSize_->isChecked() ? stored.RelativeSizeValue : 0.0;
    effects.RotateAboutText = rotateAboutText_->isChecked();
    effects.Tiled = tiled_->isChecked();
    effects.TileGapPercent = value(tileGap_);
    effects.TileStagger = tileStagger_->isChecked();
    effects.Shadow = shadow_->isChecked();
    effects.ShadowOffsetX = value(shadowOffsetX_);
    effects.ShadowOffsetY = value(shadowOffsetY_);
    effects.ShadowBlur = value(shadowBlur_);
    effects.ShadowColor =
        MakeArgb(value(shadowAlpha_), value(shadowRed_), value(shadowGreen_), value(shadowBlue_));
    effects.ExpandVariables = expandVariables_->isChecked();
    effects.UseMultiLineText = useMultiLineText_->isChecked();
    effects.MultiLineText = multiLineText_->toPlainText();
    return stored;
}

void LayoutEffectsPage::SetStored(const StoredLayoutEffects& stored) {
    const LayoutEffects& effects = stored.Effects;
    relativeSizePercent_->setValue(stored.RelativeSizeValue);
    relativeSize_->setChecked(effects.RelativeSizePercent > 0.0);
    rotateAboutText_->setChecked(effects.RotateAboutText);
    tiled_->setChecked(effects.Tiled);
    tileGap_->SetValue(effects.TileGapPercent);
    tileStagger_->setChecked(effects.TileStagger);
    shadow_->setChecked(effects.Shadow);
    shadowOffsetX_->SetValue(effects.ShadowOffsetX);
    shadowOffsetY_->SetValue(effects.ShadowOffsetY);
    shadowBlur_->SetValue(effects.ShadowBlur);
    shadowAlpha_->SetValue(Channel(effects.ShadowColor, 24));
    shadowRed_->SetValue(Channel(effects.ShadowColor, 16));
    shadowGreen_->SetValue(Channel(effects.ShadowColor, 8));
    shadowBlue_->SetValue(Channel(effects.ShadowColor, 0));
    expandVariables_->setChecked(effects.ExpandVariables);
    useMultiLineText_->setChecked(effects.UseMultiLineText);
    if (multiLineText_->toPlainText() != effects.MultiLineText)
        multiLineText_->setPlainText(effects.MultiLineText);
}

void LayoutEffectsPage::ShowUnknownVariables(const QStringList& unknown) {
    unknownVariables_->setVisible(!unknown.isEmpty());
    unknownVariables_->setText(
        unknown.isEmpty()
            ? QString()
            : tr("Unknown, drawn as written: %1").arg(unknown.join(QLatin1Char(' '))));
}

}  // namespace marquetta
