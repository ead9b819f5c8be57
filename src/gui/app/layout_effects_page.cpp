/*
 * Builds a settings page from a table of style fields, reads it and writes it. VisitFields walks
 * every field of a StoredLayoutEffects with one of three visitors: ControlMaker creates each
 * control, ControlReader collects their values and ControlWriter sets them. Controls are found
 * again only by object name, so the maker, reader, writer, ControlsOf and Field must all derive
 * the same names from a key. The constructor builds, places, sets the enabled states and connects
 * last, so that none of this setup emits Changed. After that, any control change updates the
 * enabled states and emits Changed.
 */
#include "gui/app/layout_effects_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "core/gdip/gdip_types.h"
#include "gui/app/scrolling_page.h"
#include "gui/app/spin_edit.h"

namespace marquetta {

namespace {

// The size is passed explicitly because a string_view need not end in a null character.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A colour is four spin edits, named after its key without "Color" and the
// channel: ShadowColor gives ShadowAlpha, ShadowRed, ShadowGreen, ShadowBlue.
constexpr std::array<const char*, 4> kChannels{"Alpha", "Red", "Green", "Blue"};
// The shifts follow the order of kChannels, so index 0 (alpha) takes the top byte and index 3
// (blue) the lowest.
constexpr std::array<int, 4> kChannelShifts{24, 16, 8, 0};
constexpr int kByte = 255;

// Chopping 5 removes exactly "Color". A key without that ending keeps its whole name, so a key
// "Tint" would give "TintRed" for channel 1.
QString ChannelName(std::string_view colourKey, std::size_t channel) {
    QString name = Latin1(colourKey);
    if (name.endsWith(QLatin1String("Color"))) name.chop(5);
    return name + QLatin1String(kChannels[channel]);
}

// Example: colour 0x80FF4020 gives channel 1 (red, shift 16) 0xFF = 255 and channel 3 (blue, shift
// 0) 0x20 = 32.
int Channel(ARGB colour, std::size_t channel) {
    return static_cast<int>((colour >> kChannelShifts[channel]) & 0xFFu);
}

// Hints are translated in the page's own context, so they share its translations.
QString Hint(const char* hint) {
    return LayoutEffectsPage::tr(hint);
}

// Makes each field's control from its row, as a child of the page until the
// page places it.
class ControlMaker {
  public:
    // Making the page the parent is what lets the reader, the writer and Field find each control
    // with findChild before and after it is laid out.
    explicit ControlMaker(QWidget* page) : page_(page) {}

    // A bool field is one check box named after its raw key.
    void operator()(bool, const StyleField<bool>& field, const auto&) const {
        Check(field.Key, field.Start, field.Hint);
    }
    void operator()(int, const StyleField<int>& field, const auto&) const {
        Spin(Latin1(field.Key), field.Minimum, field.Maximum, field.Step, field.Start, field.Hint);
    }
    // A double field has two controls: a switch check box named after SwitchKey, which always
    // starts unchecked, and a spin box named after KeyName() that shows field.Shown rather than
    // Start. The last parameter is not used when making the controls.
    void operator()(double, const StyleField<double>& field, const auto&, double) const {
        Check(field.SwitchKey, false, field.SwitchHint);
        auto* fraction = new QDoubleSpinBox(page_);
        fraction->setObjectName(field.KeyName());
        fraction->setRange(field.Minimum, field.Maximum);
        fraction->setDecimals(field.Decimals);
        fraction->setSingleStep(field.Step);
        fraction->setValue(field.Shown);
        fraction->setToolTip(Hint(field.Hint));
    }
    // Four spin edits from 0 to 255 in steps of 1, each starting at its channel of the field's
    // start colour.
    void operator()(ARGB, const StyleField<ARGB>& field, const auto&) const {
        for (std::size_t channel = 0; channel < kChannels.size(); ++channel)
            Spin(ChannelName(field.Key, channel), 0, kByte, 1, Channel(field.Start, channel),
                 field.ChannelHints[channel]);
    }
    void operator()(const QString&, const StyleField<QString>& field, const auto&) const {
        // A file name gets a one-line edit. Other text gets a plain text edit in which Tab moves
        // the focus instead of inserting a tab.
        if (field.NamesAFile) {
            auto* line = new QLineEdit(page_);
            line->setObjectName(field.KeyName());
            line->setText(StartValue(field));
            line->setToolTip(Hint(field.Hint));
            return;
        }
        auto* text = new QPlainTextEdit(page_);
        text->setObjectName(field.KeyName());
        text->setTabChangesFocus(true);
        text->setPlainText(StartValue(field));
        text->setToolTip(Hint(field.Hint));
    }
    // One entry per word, in the values' order; the page gives the entries
    // their captions.
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E, const StyleField<E>& field, const auto&) const {
        // The start value's enum number is used as the entry index, so the enum's values must be
        // 0, 1, 2 ... in the order of Words.
        auto* choice = new QComboBox(page_);
        choice->setObjectName(field.KeyName());
        for (const std::string_view word : field.Words) choice->addItem(Latin1(word));
        choice->setCurrentIndex(static_cast<int>(field.Start));
        choice->setToolTip(Hint(field.Hint));
    }

  private:
    // The check box is named with Latin1(key), not KeyName(), which is the name Field and the
    // reader look up for bool fields and switches.
    void Check(std::string_view key, bool start, const char* hint) const {
        auto* box = new QCheckBox(page_);
        box->setObjectName(Latin1(key));
        box->setChecked(start);
        box->setToolTip(Hint(hint));
    }
    // The range and step come from the field row, and the start value is set after the range.
    void Spin(const QString& name, int minimum, int maximum, int step, int start,
              const char* hint) const {
        auto* spin = new TSpinEdit(page_);
        spin->setObjectName(name);
        spin->SetRange(minimum, maximum);
        spin->SetIncrement(step);
        spin->SetValue(start);
        spin->setToolTip(Hint(hint));
    }

    // Not owned; the page owns the visitor's controls.
    QWidget* page_;
};

// What each field's control says now.
class ControlReader {
  public:
    explicit ControlReader(const QWidget* page) : page_(page) {}

    // Read back under the same raw-key name that Check gave the box.
    void operator()(bool& value, const StyleField<bool>& field, const auto&) const {
        value = Get<QCheckBox>(Latin1(field.Key))->isChecked();
    }
    void operator()(int& value, const StyleField<int>& field, const auto&) const {
        value = Number(field.KeyName());
    }
    // kept always takes the spin box's number. value takes it only while the switch is checked,
    // and Start otherwise. Example: Start 100, spin box 80, switch off gives value 100 and kept
    // 80, so the typed number survives while the effect is off.
    void operator()(double& value, const StyleField<double>& field, const auto&,
                    double& kept) const {
        kept = Get<QDoubleSpinBox>(field.KeyName())->value();
        value = Get<QCheckBox>(Latin1(field.SwitchKey))->isChecked() ? kept : field.Start;
    }
    // The four channel numbers go to MakeArgb in kChannels order: alpha, red, green, blue.
    void operator()(ARGB& value, const StyleField<ARGB>& field, const auto&) const {
        value = MakeArgb(Number(ChannelName(field.Key, 0)), Number(ChannelName(field.Key, 1)),
                         Number(ChannelName(field.Key, 2)), Number(ChannelName(field.Key, 3)));
    }
    // The control type must match the one ControlMaker chose for NamesAFile, or the lookup finds
    // nothing.
    void operator()(QString& value, const StyleField<QString>& field, const auto&) const {
        value = field.NamesAFile ? Get<QLineEdit>(field.KeyName())->text()
                                 : Get<QPlainTextEdit>(field.KeyName())->toPlainText();
    }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E& value, const StyleField<E>& field, const auto&) const {
        // The inverse of the maker: the entry index becomes the enum value again.
        value = static_cast<E>(Get<QComboBox>(field.KeyName())->currentIndex());
    }

  private:
    // findChild searches the page's descendants recursively, so every control name must be unique
    // on the page.
    template <class Control>
    Control* Get(const QString& name) const {
        return page_->findChild<Control*>(name);
    }
    // A value typed beyond the range counts as forced into it.
    int Number(const QString& name) const {
        const auto* spin = Get<TSpinEdit>(name);
        return spin->CheckValue(spin->Value());
    }

    // Not owned.
    const QWidget* page_;
};

// Sets each field's control; each one that changes reports it.
class ControlWriter {
  public:
    explicit ControlWriter(QWidget* page) : page_(page) {}

    // setChecked emits toggled only when the state actually changes.
    void operator()(bool value, const StyleField<bool>& field, const auto&) const {
        Get<QCheckBox>(Latin1(field.Key))->setChecked(value);
    }
    void operator()(int value, const StyleField<int>& field, const auto&) const {
        Get<TSpinEdit>(field.KeyName())->SetValue(value);
    }
    // The spin box gets kept. The switch is checked only when value is above Start. Example: Start
    // 100 with value 120 checks it; with value 100 or 90 it is unchecked while the spin box still
    // shows kept.
    void operator()(double value, const StyleField<double>& field, const auto&, double kept) const {
        Get<QDoubleSpinBox>(field.KeyName())->setValue(kept);
        Get<QCheckBox>(Latin1(field.SwitchKey))->setChecked(value > field.Start);
    }
    void operator()(ARGB value, const StyleField<ARGB>& field, const auto&) const {
        // Each channel spin edit gets its byte of the colour, using the same shifts ControlMaker
        // used.
        for (std::size_t channel = 0; channel < kChannels.size(); ++channel)
            Get<TSpinEdit>(ChannelName(field.Key, channel))->SetValue(Channel(value, channel));
    }
    void operator()(const QString& value, const StyleField<QString>& field, const auto&) const {
        if (field.NamesAFile) {
            Get<QLineEdit>(field.KeyName())->setText(value);
            return;
        }
        auto* text = Get<QPlainTextEdit>(field.KeyName());
        // setPlainText replaces the whole document and moves the cursor, so the text is replaced
        // only when it differs.
        if (text->toPlainText() != value) text->setPlainText(value);
    }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E value, const StyleField<E>& field, const auto&) const {
        // The enum's number becomes the entry index, matching ControlMaker.
        Get<QComboBox>(field.KeyName())->setCurrentIndex(static_cast<int>(value));
    }

  private:
    template <class Control>
    Control* Get(const QString& name) const {
        return page_->findChild<Control*>(name);
    }

    // Not owned.
    QWidget* page_;
};

// The controls of a field whose switch turns them on and off.
QList<QWidget*> ControlsOf(const QWidget* page, const auto& field) {
    // A colour field's switch governs all four channel spin edits. Every other field has one
    // control, named by KeyName().
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, StyleField<ARGB>>) {
        QList<QWidget*> channels;
        for (std::size_t channel = 0; channel < kChannels.size(); ++channel)
            channels << page->findChild<QWidget*>(ChannelName(field.Key, channel));
        return channels;
    } else {
        return {page->findChild<QWidget*>(field.KeyName())};
    }
}

// The buddy lets the label's shortcut focus the control. The copied tooltip shows the same hint
// over the label. The label gets its parent when it is added to a layout.
QLabel* MakeLabel(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    label->setToolTip(buddy->toolTip());
    return label;
}

// The object name identifies the group by name; the title is the visible caption.
QGroupBox* MakeGroup(const char* name, const QString& title) {
    auto* group = new QGroupBox(title);
    group->setObjectName(QLatin1String(name));
    return group;
}

// The grid becomes the group's layout and has tight margins and spacing.
QGridLayout* GroupGrid(QGroupBox* group) {
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    return grid;
}

}  // namespace

// Looks up the raw key, as Check names its boxes.
template <class Control>
Control* LayoutEffectsPage::Field(std::string_view key) const {
    auto* control = findChild<Control*>(Latin1(key));
    // Q_ASSERT_X is checked only in debug builds; elsewhere an unknown key returns nullptr.
    Q_ASSERT_X(control, "LayoutEffectsPage", "every key the page places has its control");
    return control;
}

// Order matters: placing needs the controls, the enabled states need the placed switches, and
// connecting last keeps setup from emitting Changed.
LayoutEffectsPage::LayoutEffectsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet3"));
    BuildControls();
    PlaceControls();
    UpdateEnabled();
    ConnectControls();
}

void LayoutEffectsPage::BuildControls() {
    // ControlMaker ignores the values; this default object only drives the walk over the field
    // rows.
    const StoredLayoutEffects start;
    VisitFields(start, ControlMaker(this));

    // These widgets have no parent until PlaceControls adds them to layouts.
    unknownVariables_ = new QLabel;
    unknownVariables_->setObjectName(QStringLiteral("UnknownVariables"));
    unknownVariables_->setWordWrap(true);
    unknownVariables_->setToolTip(tr("Names in braces that are no variable are drawn as written"));
    // Hidden until ShowUnknownVariables is given names.
    unknownVariables_->hide();

    saveStyle_ = new QPushButton(tr("Save style ..."));
    saveStyle_->setObjectName(QStringLiteral("SaveStyle"));
    saveStyle_->setToolTip(tr("Writes every style setting of the window into a style file"));
    loadStyle_ = new QPushButton(tr("Load style ..."));
    loadStyle_->setObjectName(QStringLiteral("LoadStyle"));
    loadStyle_->setToolTip(tr("Sets every style setting of the window from a style file"));

    chooseLogo_ = new QPushButton(tr("Choose ..."));
    chooseLogo_->setObjectName(QStringLiteral("ChooseLogo"));
    chooseLogo_->setToolTip(tr("Chooses the logo's picture file"));
    logoProblem_ = new QLabel;
    logoProblem_->setObjectName(QStringLiteral("LogoProblem"));
    logoProblem_->setWordWrap(true);
    // Hidden until ShowLogoProblem is given text.
    logoProblem_->hide();
}

void LayoutEffectsPage::PlaceControls() {
    // Finds a field's check box by key, gives it its caption and returns it, so it can go straight
    // into a layout.
    const auto check = [this](std::string_view key, const QString& caption) {
        auto* box = Field<QCheckBox>(key);
        box->setText(caption);
        return box;
    };
    Field<QDoubleSpinBox>("RelativeSizePercent")->setSuffix(tr(" %"));

    // Every group below is added to this column, top to bottom.
    QVBoxLayout* column = ScrollingColumn(this);

    auto* layoutGroup = MakeGroup("LayoutGroup", tr(" Size and rotation "));
    auto* layoutGrid = GroupGrid(layoutGroup);
    // The check box spans both columns; the label and spin box share the row below it.
    layoutGrid->addWidget(check("RelativeSize", tr("Size relative to the picture")), 0, 0, 1, 2);
    auto* percent = Field<QDoubleSpinBox>("RelativeSizePercent");
    layoutGrid->addWidget(MakeLabel(tr("Width:"), percent), 1, 0);
    layoutGrid->addWidget(percent, 1, 1);
    layoutGrid->addWidget(check("RotateAboutText", tr("Rotate around the text's centre")), 2, 0, 1,
                          2);
    // Column 1, holding the controls, takes any extra width.
    layoutGrid->setColumnStretch(1, 1);
    column->addWidget(layoutGroup);

    auto* tileGroup = MakeGroup("TileGroup", tr(" Tiling "));
    auto* tileGrid = GroupGrid(tileGroup);
    tileGrid->addWidget(check("Tiled", tr("Repeat over the whole picture")), 0, 0, 1, 2);
    auto* gap = Field<TSpinEdit>("TileGapPercent");
    tileGrid->addWidget(MakeLabel(tr("Gap (%):"), gap), 1, 0);
    tileGrid->addWidget(gap, 1, 1);
    tileGrid->addWidget(check("TileStagger", tr("Shift every second row")), 2, 0, 1, 2);
    tileGrid->setColumnStretch(1, 1);
    column->addWidget(tileGroup);

    auto* shadowGroup = MakeGroup("ShadowGroup", tr(" Shadow "));
    auto* shadowGrid = GroupGrid(shadowGroup);
    shadowGrid->addWidget(check("Shadow", tr("Drop shadow")), 0, 0, 1, 4);
    // The position spin edits fill rows 1 (labels) and 2 (controls) in columns 0 to 2. The colour
    // channels fill rows 3 and 4 in columns 0 to 3, which is why the check box spans 4 columns.
    // The channel names follow ChannelName applied to the shadow's colour key.
    const QList<QPair<QString, TSpinEdit*>> placement{{tr("X"), Field<TSpinEdit>("ShadowOffsetX")},
                                                      {tr("Y"), Field<TSpinEdit>("ShadowOffsetY")},
                                                      {tr("Blur"), Field<TSpinEdit>("ShadowBlur")}};
    const QList<QPair<QString, TSpinEdit*>> colour{{tr("Opacity"), Field<TSpinEdit>("ShadowAlpha")},
                                                   {tr("Red"), Field<TSpinEdit>("ShadowRed")},
                                                   {tr("Green"), Field<TSpinEdit>("ShadowGreen")},
                                                   {tr("Blue"), Field<TSpinEdit>("ShadowBlue")}};
    for (int i = 0; i < placement.size(); ++i) {
        shadowGrid->addWidget(MakeLabel(placement[i].first, placement[i].second), 1, i);
        shadowGrid->addWidget(placement[i].second, 2, i);
    }
    for (int i = 0; i < colour.size(); ++i) {
        shadowGrid->addWidget(MakeLabel(colour[i].first, colour[i].second), 3, i);
        shadowGrid->addWidget(colour[i].second, 4, i);
    }
    column->addWidget(shadowGroup);

    // The logo's group comes from LogoGroup, between shadow and text.
    column->addWidget(LogoGroup());

    auto* textGroup = MakeGroup("TextGroup", tr(" Text "));
    auto* textColumn = new QVBoxLayout(textGroup);
    textColumn->setContentsMargins(6, 2, 6, 4);
    textColumn->setSpacing(2);
    textColumn->addWidget(check("ExpandVariables", tr("Expand variables")));
    textColumn->addWidget(check("UseMultiLineText", tr("Use multi-line text")));
    textColumn->addWidget(Field<QPlainTextEdit>("MultiLineText"));
    // The note appears under the text box and is shown only when there are unknown names.
    textColumn->addWidget(unknownVariables_);
    column->addWidget(textGroup);

    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(saveStyle_);
    styleRow->addWidget(loadStyle_);
    column->addLayout(styleRow);
    // The stretch keeps the groups at the top when the page is taller than its content.
    column->addStretch(1);
}

// Builds the logo's group and replaces the words ControlMaker put in the two choice boxes with
// translated captions. The captions must be in the enums' value order.
QWidget* LayoutEffectsPage::LogoGroup() {
    auto* position = Field<QComboBox>("LogoPosition");
    const QStringList positions{tr("Alone, in the text's place"), tr("Left of the text"),
                                tr("Right of the text"), tr("Above the text"),
                                tr("Below the text")};
    auto* unit = Field<QComboBox>("LogoSizeUnit");
    const QStringList units{tr("pixels high"), tr("% of the font size, high"),
                            tr("% of the picture's width, wide")};
    for (const auto& [choice, captions] :
         {std::pair{position, positions}, std::pair{unit, units}}) {
        // Checked in debug builds only: each caption list must have one caption per entry.
        Q_ASSERT(choice->count() == captions.size());
        for (int i = 0; i < captions.size(); ++i) choice->setItemText(i, captions[i]);
    }

    auto* group = MakeGroup("LogoGroup", tr(" Logo "));
    auto* grid = GroupGrid(group);
    auto* file = Field<QLineEdit>("LogoFile");
    grid->addWidget(MakeLabel(tr("Picture:"), file), 0, 0);
    grid->addWidget(file, 0, 1, 1, 2);
    // The choose button shares row 0 with the file edit; the problem label spans the whole row
    // below.
    grid->addWidget(chooseLogo_, 0, 3);
    grid->addWidget(logoProblem_, 1, 0, 1, 4);
    grid->addWidget(MakeLabel(tr("Place:"), position), 2, 0);
    grid->addWidget(position, 2, 1, 1, 3);
    auto* size = Field<TSpinEdit>("LogoSize");
    grid->addWidget(MakeLabel(tr("Size:"), size), 3, 0);
    grid->addWidget(size, 3, 1);
    grid->addWidget(unit, 3, 2, 1, 2);
    auto* gap = Field<TSpinEdit>("LogoGap");
    grid->addWidget(MakeLabel(tr("Gap (pixels):"), gap), 4, 0);
    grid->addWidget(gap, 4, 1);
    auto* opacity = Field<TSpinEdit>("LogoOpacity");
    grid->addWidget(MakeLabel(tr("Opacity (%):"), opacity), 5, 0);
    grid->addWidget(opacity, 5, 1);
    // Column 2, holding the unit box, takes any extra width.
    grid->setColumnStretch(2, 1);
    return group;
}

// Every field's control reports its changes; the page has no other editable
// controls.
void LayoutEffectsPage::ConnectControls() {
    // One handler for every control: it refreshes the enabled states first, so the window sees a
    // consistent page when it handles Changed.
    const auto changed = [this] {
        UpdateEnabled();
        Q_EMIT Changed();
    };
    // This includes the switch boxes of the double fields.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, changed);
    for (QDoubleSpinBox* fraction : findChildren<QDoubleSpinBox*>())
        connect(fraction, &QDoubleSpinBox::valueChanged, this, changed);
    for (TSpinEdit* spin : findChildren<TSpinEdit*>())
        connect(spin, &TSpinEdit::Changed, this, changed);
    for (QPlainTextEdit* text : findChildren<QPlainTextEdit*>())
        connect(text, &QPlainTextEdit::textChanged, this, changed);
    // Spin boxes have line edits of their own: only a file's line is a field.
    const StoredLayoutEffects any;
    // Walks the default field set only to learn which QString fields name a file; only their line
    // edits are connected.
    VisitFields(any, [&](const auto& value, const auto& field, const auto&, const auto&...) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, QString>) {
            if (field.NamesAFile)
                connect(Field<QLineEdit>(field.Key), &QLineEdit::textChanged, this, changed);
        }
    });
    // Connected last; changing the index through the writer also emits Changed.
    for (QComboBox* choice : findChildren<QComboBox*>())
        connect(choice, &QComboBox::currentIndexChanged, this, changed);
}

// A field whose effect is off stays readable but cannot be changed by mistake.
void LayoutEffectsPage::UpdateEnabled() {
    const StoredLayoutEffects any;
    // SwitchKey takes precedence over EnabledBy. A field with neither is always enabled.
    VisitFields(any, [this](const auto&, const auto& field, const auto&, const auto&...) {
        std::string_view by = field.EnabledBy;
        if (!field.SwitchKey.empty()) by = field.SwitchKey;
        if (by.empty()) return;
        // For a switched field ControlsOf returns the spin box, not the switch itself, so the
        // switch stays usable.
        const bool enabled = Field<QCheckBox>(by)->isChecked();
        for (QWidget* control : ControlsOf(this, field)) control->setEnabled(enabled);
    });
    // The logo's fields count while a logo is named.
    const bool logo = !Field<QLineEdit>("LogoFile")->text().isEmpty();
    // Runs after the walk, so the logo's fields follow the file name whatever the walk set for
    // them.
    for (const char* key : {"LogoPosition", "LogoGap", "LogoSize", "LogoSizeUnit", "LogoOpacity"})
        Field<QWidget>(key)->setEnabled(logo);
}

LayoutEffects LayoutEffectsPage::Effects() const {
    // Reads every control into a full stored set and keeps only its effects.
    return Stored().Effects;
}

StoredLayoutEffects LayoutEffectsPage::Stored() const {
    StoredLayoutEffects stored;
    // Starts from a default-constructed object and fills in every field from its control.
    VisitFields(stored, ControlReader(this));
    return stored;
}

void LayoutEffectsPage::SetStored(const StoredLayoutEffects& stored) {
    // Each control that changes emits its own signal, so Changed can fire several times in one
    // call.
    VisitFields(stored, ControlWriter(this));
}

void LayoutEffectsPage::ShowLogoProblem(const QString& problem) {
    // An empty problem hides the label as well as clearing it.
    logoProblem_->setVisible(!problem.isEmpty());
    logoProblem_->setText(problem);
}

void LayoutEffectsPage::SetLogoFile(const QString& fileName) {
    // A changed name reaches the textChanged handler, which also updates the logo fields' enabled
    // states.
    Field<QLineEdit>("LogoFile")->setText(fileName);
}

void LayoutEffectsPage::ShowUnknownVariables(const QStringList& unknown, QLabel* note) {
    // Example: {"x", "y"} gives "Unknown, drawn as written: x y". An empty list gives an empty
    // text and hides both labels.
    const QString text =
        unknown.isEmpty() ? QString()
                          : tr("Unknown, drawn as written: %1").arg(unknown.join(QLatin1Char(' ')));
    for (QLabel* label : {unknownVariables_, note}) {
        label->setVisible(!unknown.isEmpty());
        label->setText(text);
    }
}

}  // namespace marquetta
