/*
 * Builds the main window's widgets and wires them to its handlers. BuildControls lays out a
 * scrolling picture view beside a fixed-width tab widget holding the watermark, pictures and
 * layout-and-effects pages, then makes the render popup menu and the tab chain. The make-helpers
 * create each stored control from its row of the settings table and write it into storedControls_
 * at the row's id, the array CaptureSnapshot and ApplySnapshot walk. Sizes are given in design
 * pixels and pass through Scaled. ConnectHandlers dereferences the widgets BuildControls made, so
 * it has to run after it.
 */
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "core/settings/stored_controls.h"
#include "gui/app/frm_main.h"
#include "gui/app/image_view.h"
#include "gui/app/scrolling_page.h"
#include "gui/app/spin_edit.h"
#include "gui/app/string_grid.h"
#include "gui/app/theme_icon.h"
#include "gui/batch/pictures_page.h"

namespace marquetta {

namespace {

// The window is designed at 120 pixels per inch.
constexpr double kDesignDpi = 120.0;

using StoredWidgets = std::array<QWidget*, kStoredControlCount>;

// The stored controls take their names, ranges, steps and start values from
// the settings table, and each is noted in its row's place.
template <Stored Id>
TSpinEdit* MakeSpinEdit(StoredWidgets& stored) {
    // Every spin edit takes its key name as object name, then its range, increment and start value
    // from the same row, so a Stored id alone decides how the control behaves.
    const StoredControl& row = StoredSpinEdit<Id>();
    auto* spin = new TSpinEdit;
    spin->setObjectName(row.KeyName());
    spin->SetRange(row.Minimum, row.Maximum);
    spin->SetIncrement(row.Increment);
    spin->SetValue(row.StartValue);
    // The slot at the id is what CaptureSnapshot and ApplySnapshot read back through qobject_cast;
    // making the same Id twice would leave only the later control in the slot.
    stored[static_cast<std::size_t>(Id)] = spin;
    return spin;
}

template <Stored Id>
QCheckBox* MakeCheckBox(StoredWidgets& stored, const QString& caption) {
    const StoredControl& row = StoredCheckBox<Id>();
    auto* box = new QCheckBox(caption);
    box->setObjectName(row.KeyName());
    // Any nonzero start value means checked, matching CaptureSnapshot, which stores a checked box
    // as 1 and an unchecked one as 0.
    box->setChecked(row.StartValue != 0);
    stored[static_cast<std::size_t>(Id)] = box;
    return box;
}

template <Stored Id>
QLineEdit* MakeEditField(StoredWidgets& stored) {
    const StoredControl& row = StoredEditField<Id>();
    // A line edit starts from the row's start string rather than a number; CaptureSnapshot keeps
    // its value in the Text field.
    auto* edit = new QLineEdit(row.StartString());
    edit->setObjectName(row.KeyName());
    stored[static_cast<std::size_t>(Id)] = edit;
    return edit;
}

QLabel* MakeLabel(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    // The buddy ties the caption to the control it names, so a mnemonic in the caption would move
    // focus there.
    label->setBuddy(buddy);
    return label;
}

QGroupBox* MakeGroup(const char* name, const QString& title) {
    auto* group = new QGroupBox(title);
    group->setObjectName(QLatin1String(name));
    return group;
}

// A strip sits in a sunken panel, as designed.
QFrame* MakeStripPanel(const char* name, TImage* strip) {
    auto* panel = new QFrame;
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strip);
    // A fixed size keeps the sunken frame hugging its fixed-size strip instead of stretching
    // across the grid cell.
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return panel;
}

// A colour group: captions above the spin edits, the palette strip below.
// Buttons of the group follow the spin edits on their row.
void FillColourGroup(QGroupBox* group, const QList<QPair<QString, TSpinEdit*>>& spins,
                     const QList<QWidget*>& extras, QFrame* stripPanel) {
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 0, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    for (int i = 0; i < spins.size(); ++i) {
        grid->addWidget(MakeLabel(spins[i].first, spins[i].second), 0, i);
        grid->addWidget(spins[i].second, 1, i);
    }
    // Extras start in the column after the last spin edit: the border and inner groups have four
    // spins in columns 0 to 3 and their colour button in column 4; the fon group has three, so
    // SpeedButton5 lands in column 3 and BtnFonColour in column 4.
    int column = static_cast<int>(spins.size());
    for (QWidget* extra : extras) grid->addWidget(extra, 1, column++, Qt::AlignLeft);
    // The strip always spans columns 0 to 3 of row 2, centred, whatever the number of spins.
    grid->addWidget(stripPanel, 2, 0, 1, 4, Qt::AlignHCenter);
}

}  // namespace

// A flat button that shows its group's colour and opens the colour dialog.
QToolButton* TFrmMain::MakeColourButton(const char* name, const QString& hint) {
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // Only the icon size is set here; its 16 design pixels become 13 at 96 dpi.
    button->setIconSize(QSize(Scaled(16), Scaled(16)));
    return button;
}

int TFrmMain::Scaled(int designPixels) const {
    // Converts design pixels by the screen's logical horizontal dpi, rounded to the nearest pixel:
    // at 96 dpi, 336 becomes qRound(336 * 96 / 120) = qRound(268.8) = 269; at 120 dpi values pass
    // unchanged; at 144 dpi, 336 becomes 403.
    return qRound(designPixels * logicalDpiX() / kDesignDpi);
}

void TFrmMain::BuildControls() {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(tr("Marquetta 1.2 Free"));
    // The minimum size stays in plain pixels while the start size scales: at 96 dpi the window
    // opens at 870 by 572.
    setMinimumSize(800, 500);
    resize(Scaled(1088), Scaled(715));
    // The design's type is 13 pixels high; it scales with the rest.
    QFont designFont = font();
    // Set on the window, the pixel size reaches every child that sets no font of its own; at 96
    // dpi it is qRound(10.4) = 10 pixels.
    designFont.setPixelSize(Scaled(13));
    setFont(designFont);

    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setBackgroundRole(QPalette::Button);
    // The image keeps the size it is given and the area scrolls when it is larger than the
    // viewport; when smaller it sits at the top left rather than being stretched.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1 = new TImage;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->resize(Scaled(561), Scaled(505));
    ScrollBox1->setWidget(Image1);
    // Stretch 1 gives all spare width to the view, since the tab widget's width is fixed.
    layout->addWidget(ScrollBox1, 1);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFixedWidth(Scaled(336));
    TabSheet1 = BuildWatermarkPage();
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* picturesLayout = new QVBoxLayout(TabSheet2);
    picturesLayout->setContentsMargins(0, 0, 0, 0);
    picturesLayout->addWidget(new PicturesPage(*this));
    PageControl1->addTab(TabSheet1, tr("Watermark preferences"));
    PageControl1->addTab(TabSheet2, tr("Pictures"));
    PageControl1->addTab(BuildEffectsPage(), tr("Layout and effects"));
    // Three titles need more than the designed width in most fonts; a tab
    // scrolled out of sight would hide a page, so the pages widen instead.
    PageControl1->tabBar()->setUsesScrollButtons(false);
    // Example at 120 dpi: a tab bar hint of 380 gives max(336, 380 + 4) = 384; a hint of 300 keeps
    // 336.
    PageControl1->setFixedWidth(
        std::max(Scaled(336), PageControl1->tabBar()->sizeHint().width() + Scaled(4)));
    PageControl1->setCurrentIndex(0);
    layout->addWidget(PageControl1);

    setCentralWidget(central);
    // The popup menu must exist before InstallStyleHistory appends its Undo and Redo entries to
    // it, and the tab chain comes last since it links widgets made by the pages.
    BuildRenderMenu();
    SetTabOrder();
}

QWidget* TFrmMain::BuildWatermarkPage() {
    // The make-helpers fill the window's storedControls_ through this reference, so each slot is
    // set as soon as its control is made.
    StoredWidgets& stored = storedControls_;
    UDBorderAlpha = MakeSpinEdit<Stored::UDBorderAlpha>(stored);
    UDBorderRed = MakeSpinEdit<Stored::UDBorderRed>(stored);
    UDBorderGreen = MakeSpinEdit<Stored::UDBorderGreen>(stored);
    UDBorderBlue = MakeSpinEdit<Stored::UDBorderBlue>(stored);
    UDInnerAlpha = MakeSpinEdit<Stored::UDInnerAlpha>(stored);
    UDInnerRed = MakeSpinEdit<Stored::UDInnerRed>(stored);
    UDInnerGreen = MakeSpinEdit<Stored::UDInnerGreen>(stored);
    UDInnerBlue = MakeSpinEdit<Stored::UDInnerBlue>(stored);
    EdtString = MakeEditField<Stored::EdtString>(stored);
    UDFontSize = MakeSpinEdit<Stored::UDFontSize>(stored);
    UDBorderSize = MakeSpinEdit<Stored::UDBorderSize>(stored);
    SpinEdit6 = MakeSpinEdit<Stored::SpinEdit6>(stored);
    SpinEdit2 = MakeSpinEdit<Stored::SpinEdit2>(stored);
    SpinEdit3 = MakeSpinEdit<Stored::SpinEdit3>(stored);
    SpinEdit4 = MakeSpinEdit<Stored::SpinEdit4>(stored);
    CheckBox1 = MakeCheckBox<Stored::CheckBox1>(stored, tr("Fit to Window"));
    SpinEdit1 = MakeSpinEdit<Stored::SpinEdit1>(stored);
    SpinEdit5 = MakeSpinEdit<Stored::SpinEdit5>(stored);
    CheckBox2 = MakeCheckBox<Stored::CheckBox2>(stored, tr("Use mouse to set watermark position"));
    CheckBox3 = MakeCheckBox<Stored::CheckBox3>(stored, tr("Use texture fill"));

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    QVBoxLayout* column = ScrollingColumn(page);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(MakeLabel(tr("Text:"), EdtString));
    textRow->addWidget(EdtString, 1);
    column->addLayout(textRow);
    // The unknown names of the text are told where it is typed, not only on
    // the page whose switch expands them.
    LblUnknownVariables = new QLabel;
    LblUnknownVariables->setObjectName(QStringLiteral("LblUnknownVariables"));
    LblUnknownVariables->setWordWrap(true);
    LblUnknownVariables->hide();
    column->addWidget(LblUnknownVariables);

    auto* fontGroup = MakeGroup("GPBFontProperties", tr(" Font properties "));
    CBXFontNames = new QComboBox;
    CBXFontNames->setObjectName(QStringLiteral("CBXFontNames"));
    CBXFontNames->setEditable(false);
    // The combo's width follows 12 characters plus the icon space rather than its longest font
    // name, so a long font list cannot widen the page.
    CBXFontNames->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CBXFontNames->setMinimumContentsLength(12);
    auto* fontGrid = new QGridLayout(fontGroup);
    fontGrid->setContentsMargins(6, 0, 6, 4);
    fontGrid->setHorizontalSpacing(6);
    fontGrid->setVerticalSpacing(1);
    fontGrid->addWidget(MakeLabel(tr("Name:"), CBXFontNames), 0, 0);
    // Row 0 holds the name caption and the combo across columns 1 and 2; row 1 the three captions;
    // row 2 the size, border and rotate spin edits beneath them.
    fontGrid->addWidget(CBXFontNames, 0, 1, 1, 2);
    fontGrid->addWidget(MakeLabel(tr("Size"), UDFontSize), 1, 0);
    fontGrid->addWidget(MakeLabel(tr("Border"), UDBorderSize), 1, 1);
    fontGrid->addWidget(MakeLabel(tr("Rotate (angle):"), SpinEdit6), 1, 2);
    fontGrid->addWidget(UDFontSize, 2, 0);
    fontGrid->addWidget(UDBorderSize, 2, 1);
    fontGrid->addWidget(SpinEdit6, 2, 2);
    column->addWidget(fontGroup);

    // One size for all three palette strips: 270 by 16 design pixels, 216 by 13 at 96 dpi.
    const QSize stripSize(Scaled(270), Scaled(16));
    Image2 = new TImage;
    Image2->setObjectName(QStringLiteral("Image2"));
    Image3 = new TImage;
    Image3->setObjectName(QStringLiteral("Image3"));
    Image4 = new TImage;
    Image4->setObjectName(QStringLiteral("Image4"));
    for (TImage* strip : {Image2, Image3, Image4}) {
        strip->setFixedSize(stripSize);
        // The cross cursor marks the strips as places to click; their MouseDown signals reach
        // Image2MouseDown, Image3MouseDown and Image4MouseDown through ConnectHandlers.
        strip->setCursor(Qt::CrossCursor);
    }

    BtnBorderColour = MakeColourButton("BtnBorderColour", tr("Choose the border color ..."));
    BtnInnerColour = MakeColourButton("BtnInnerColour", tr("Choose the inner color ..."));
    BtnFonColour = MakeColourButton("BtnFonColour", tr("Choose the fon color ..."));

    auto* borderGroup = MakeGroup("GPBBorderColor", tr(" Border color "));
    FillColourGroup(borderGroup,
                    {{tr("Opacity"), UDBorderAlpha},
                     {tr("Red"), UDBorderRed},
                     {tr("Green"), UDBorderGreen},
                     {tr("Blue"), UDBorderBlue}},
                    {BtnBorderColour}, MakeStripPanel("Panel2", Image2));
    column->addWidget(borderGroup);

    auto* innerGroup = MakeGroup("GPBInnerColor", tr(" Inner color "));
    FillColourGroup(innerGroup,
                    {{tr("Opacity"), UDInnerAlpha},
                     {tr("Red"), UDInnerRed},
                     {tr("Green"), UDInnerGreen},
                     {tr("Blue"), UDInnerBlue}},
                    {BtnInnerColour}, MakeStripPanel("Panel3", Image3));
    column->addWidget(innerGroup);

    SpeedButton5 = new QToolButton;
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setToolTip(tr("Clear paint box"));
    SpeedButton5->setIcon(ThemeIcon(this, "edit-clear", QStyle::SP_DialogResetButton));
    SpeedButton5->setAutoRaise(true);
    // Without focus the tool buttons stay out of the keyboard chain; none of them appears in
    // SetTabOrder's list either.
    SpeedButton5->setFocusPolicy(Qt::NoFocus);
    auto* backgroundGroup = MakeGroup("GroupBox1", tr(" Fon color "));
    FillColourGroup(backgroundGroup,
                    {{tr("Red"), SpinEdit2}, {tr("Green"), SpinEdit3}, {tr("Blue"), SpinEdit4}},
                    {SpeedButton5, BtnFonColour}, MakeStripPanel("Panel4", Image4));
    column->addWidget(backgroundGroup);

    SpeedButton6 = new QToolButton;
    SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
    SpeedButton6->setToolTip(tr("About ..."));
    SpeedButton6->setIcon(ThemeIcon(this, "help-about", QStyle::SP_MessageBoxInformation));
    SpeedButton6->setAutoRaise(true);
    SpeedButton6->setFocusPolicy(Qt::NoFocus);
    auto* fitRow = new QHBoxLayout;
    fitRow->addWidget(CheckBox1);
    fitRow->addLayout(BuildZoomButtons());
    fitRow->addStretch(1);
    fitRow->addWidget(SpeedButton6);
    column->addLayout(fitRow);
    column->addWidget(CheckBox2);

    StringGrid1 = new TStringGrid(3, 3, 10);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    auto* placementRow = new QGridLayout;
    placementRow->setHorizontalSpacing(6);
    placementRow->setVerticalSpacing(2);
    placementRow->addWidget(MakeLabel(tr("Position:"), StringGrid1), 0, 0);
    // The position grid spans rows 1 and 2 of column 0; only the offset columns 1 and 2 stretch,
    // equally, so the grid keeps its own width.
    placementRow->addWidget(StringGrid1, 1, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    placementRow->addWidget(MakeLabel(tr("X-Offset:"), SpinEdit1), 0, 1);
    placementRow->addWidget(SpinEdit1, 1, 1);
    placementRow->addWidget(MakeLabel(tr("Y-Offset:"), SpinEdit5), 0, 2);
    placementRow->addWidget(SpinEdit5, 1, 2);
    placementRow->setColumnStretch(1, 1);
    placementRow->setColumnStretch(2, 1);
    column->addLayout(placementRow);

    Button4 = new QPushButton(tr("Load texture ..."));
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setEnabled(false);
    auto* textureRow = new QHBoxLayout;
    textureRow->addWidget(CheckBox3);
    textureRow->addStretch(1);
    textureRow->addWidget(Button4);
    column->addLayout(textureRow);

    Button1 = new QPushButton(tr("Open image ..."));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setIcon(ThemeIcon(this, "document-open", QStyle::SP_DialogOpenButton));
    Button2 = new QPushButton(tr("Save image as ..."));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setIcon(ThemeIcon(this, "document-save-as", QStyle::SP_DialogSaveButton));
    // BtnRecentPictures is added to the file row just below, so this call has to have set it by
    // then.
    BuildRecentPictures();
    auto* fileRow = new QHBoxLayout;
    // Zero spacing puts the open button and the recent-pictures button edge to edge; the gaps
    // before the save button and the Resized box are 6 design pixels each.
    fileRow->setSpacing(0);
    fileRow->addWidget(Button1);
    fileRow->addWidget(BtnRecentPictures);
    fileRow->addSpacing(Scaled(6));
    fileRow->addWidget(Button2);
    CheckBoxSaveResized = new QCheckBox(tr("Resized"));
    CheckBoxSaveResized->setObjectName(QStringLiteral("CheckBoxSaveResized"));
    CheckBoxSaveResized->setToolTip(
        tr("Saves the picture shrunk as \"Resize\" of the batch "
           "settings says, with the mark drawn at that size"));
    fileRow->addSpacing(Scaled(6));
    fileRow->addWidget(CheckBoxSaveResized);
    column->addLayout(fileRow);

    BtnApply = new QPushButton(tr("Apply changes"));
    BtnApply->setObjectName(QStringLiteral("BtnApply"));
    BtnApply->setAutoDefault(false);
    column->addWidget(BtnApply);
    // The trailing stretch keeps the controls packed at the top when the page is taller than they
    // need.
    column->addStretch(1);
    return page;
}

void TFrmMain::BuildRenderMenu() {
    PMRenderProperties = new QMenu(this);
    PMRenderProperties->setObjectName(QStringLiteral("PMRenderProperties"));

    // One helper for the six radio items: each is checkable, carries its tag (1 to 3 in menu
    // order) as action data and joins its submenu's group, which QActionGroup makes exclusive by
    // default, so checking one unchecks the others.
    const auto addRadio = [](QMenu* menu, QActionGroup* group, const char* name,
                             const QString& caption, int tag, bool checked) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        action->setChecked(checked);
        action->setData(tag);
        group->addAction(action);
        return action;
    };

    // The quality submenu starts with High, tag 3, checked; the smooth submenu below starts with
    // Antialias, tag 2.
    QMenu* quality = PMRenderProperties->addMenu(tr("Render quality"));
    quality->menuAction()->setObjectName(QStringLiteral("MIRenderQuality"));
    auto* qualityGroup = new QActionGroup(this);
    MIRenderQualityLow = addRadio(quality, qualityGroup, "MIRenderQualityLow", tr("Low"), 1, false);
    MIRenderQualityMedium =
        addRadio(quality, qualityGroup, "MIRenderQualityMedium", tr("Medium"), 2, false);
    MIRenderQualityHigh =
        addRadio(quality, qualityGroup, "MIRenderQualityHigh", tr("High"), 3, true);

    QMenu* smooth = PMRenderProperties->addMenu(tr("Smooth"));
    smooth->menuAction()->setObjectName(QStringLiteral("MIRenderSmooth"));
    auto* smoothGroup = new QActionGroup(this);
    MIRenderSmoothNone = addRadio(smooth, smoothGroup, "MIRenderSmoothNone", tr("None"), 1, false);
    MIRenderSmoothAAS =
        addRadio(smooth, smoothGroup, "MIRenderSmoothAAS", tr("Antialias"), 2, true);
    MIRenderSmoothHigh = addRadio(smooth, smoothGroup, "MIRenderSmoothHigh", tr("High"), 3, false);

    PMRenderProperties->addSeparator()->setObjectName(QStringLiteral("N2"));
    // Clear paintbox follows a separator; InstallStyleHistory later adds its own separator, Undo
    // and Redo after it.
    Clearpaintbox1 = PMRenderProperties->addAction(tr("Clear paintbox"));
    Clearpaintbox1->setObjectName(QStringLiteral("Clearpaintbox1"));
}

void TFrmMain::SetTabOrder() {
    const QList<QWidget*> order{
        EdtString,   CBXFontNames,  UDFontSize,   UDBorderSize, SpinEdit6,  UDBorderAlpha,
        UDBorderRed, UDBorderGreen, UDBorderBlue, UDInnerAlpha, UDInnerRed, UDInnerGreen,
        UDInnerBlue, SpinEdit2,     SpinEdit3,    SpinEdit4,    CheckBox1,  CheckBox2,
        StringGrid1, SpinEdit1,     SpinEdit5,    CheckBox3,    Button4,    Button1,
        Button2,     BtnApply};
    // Links each neighbour pair in the list: 26 widgets make 25 setTabOrder calls, EdtString to
    // CBXFontNames first, Button2 to BtnApply last.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
    // "Resized" goes with the save button whose result it changes.
    setTabOrder(Button2, CheckBoxSaveResized);
}

void TFrmMain::ConnectHandlers() {
    connect(EdtString, &QLineEdit::textChanged, this, &TFrmMain::EdtStringChange);
    connect(CBXFontNames, &QComboBox::currentIndexChanged, this, &TFrmMain::EdtStringChange);
    // All fifteen spin edits other than SpinEdit6 share EdtStringChange. SpinEdit1 and SpinEdit5
    // are among them; Image1MouseDrag blocks their signals while it sets both, then clicks Apply
    // once itself.
    for (TSpinEdit* spin : {UDBorderAlpha, UDBorderRed, UDBorderGreen, UDBorderBlue, UDInnerAlpha,
                            UDInnerRed, UDInnerGreen, UDInnerBlue, UDFontSize, UDBorderSize,
                            SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit1, SpinEdit5})
        connect(spin, &TSpinEdit::Changed, this, &TFrmMain::EdtStringChange);
    connect(SpinEdit6, &TSpinEdit::Changed, this, &TFrmMain::SpinEdit6Change);
    // ApplySnapshot and Image1MouseDrag redraw by calling BtnApply->click(), which reaches
    // BtnApplyClick through this connection.
    connect(BtnApply, &QPushButton::clicked, this, &TFrmMain::BtnApplyClick);

    // Each lambda captures its own action so one handler serves all three items; triggered comes
    // from the user or trigger(), not from setChecked, so checking an item in code calls neither
    // handler.
    for (QAction* item : {MIRenderQualityLow, MIRenderQualityMedium, MIRenderQualityHigh})
        connect(item, &QAction::triggered, this, [this, item] { CompQualityClick(item); });
    for (QAction* item : {MIRenderSmoothNone, MIRenderSmoothAAS, MIRenderSmoothHigh})
        connect(item, &QAction::triggered, this, [this, item] { SmoothClick(item); });
    connect(Clearpaintbox1, &QAction::triggered, this, &TFrmMain::Clearpaintbox1Click);

    // toggled also fires when code calls setChecked with a new state, so ApplySnapshot's
    // CheckBox3->setChecked runs CheckBox3Click too.
    connect(CheckBox3, &QCheckBox::toggled, this, &TFrmMain::CheckBox3Click);
    connect(Button4, &QPushButton::clicked, this, &TFrmMain::Button4Click);
    connect(CheckBox1, &QCheckBox::toggled, this, &TFrmMain::CheckBox1Click);

    connect(StringGrid1, &TStringGrid::Click, this, &TFrmMain::StringGrid1Click);
    // The modifiers are dropped; the grid's handler gets the button and the position.
    connect(StringGrid1, &TStringGrid::MouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint position) {
                StringGrid1MouseUp(button, position);
            });
    // The button argument is ignored here, so Image1MouseDown cannot tell buttons apart.
    connect(Image1, &TImage::MouseDown, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint position) {
                Image1MouseDown(position);
            });
    connect(Image2, &TImage::MouseDown, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint p) { Image2MouseDown(p); });
    connect(Image3, &TImage::MouseDown, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint p) { Image3MouseDown(p); });
    connect(Image4, &TImage::MouseDown, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint p) { Image4MouseDown(p); });

    connect(BtnBorderColour, &QToolButton::clicked, this, &TFrmMain::BtnBorderColourClick);
    connect(BtnInnerColour, &QToolButton::clicked, this, &TFrmMain::BtnInnerColourClick);
    connect(BtnFonColour, &QToolButton::clicked, this, &TFrmMain::BtnFonColourClick);
    // These eleven colour spin edits each have two slots; Qt calls them in connection order, so
    // EdtStringChange, connected above, runs before ShowColourSwatches.
    for (TSpinEdit* spin : {UDBorderAlpha, UDBorderRed, UDBorderGreen, UDBorderBlue, UDInnerAlpha,
                            UDInnerRed, UDInnerGreen, UDInnerBlue, SpinEdit2, SpinEdit3, SpinEdit4})
        connect(spin, &TSpinEdit::Changed, this, &TFrmMain::ShowColourSwatches);
    connect(SpeedButton5, &QToolButton::clicked, this, &TFrmMain::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TFrmMain::SpeedButton6Click);
    connect(Button1, &QPushButton::clicked, this, &TFrmMain::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFrmMain::Button2Click);
}

}  // namespace marquetta
