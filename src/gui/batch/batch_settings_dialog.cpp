/*
 * Builds the batch settings dialog. It creates each control with its starting value and stacks
 * them all in one fixed-size column scaled from the 120-pixel-per-inch design. It also sets the
 * keyboard order and links the two combo boxes so that only the options that apply are enabled.
 * The accessors read the controls at the moment they are called, so nothing has to be copied out
 * when the dialog closes. The Connect functions in this document load stored values into these
 * same controls after construction and write changes back, and Apply only closes the dialog.
 */
#include "gui/batch/batch_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/batch/output_formats.h"
#include "core/batch/output_quality.h"
#include "gui/batch/design_scale.h"
#include "gui/batch/resize_controls.h"
#include "gui/batch/results_folder_box.h"
#include "gui/batch/rights_group.h"

namespace marquetta {

// CustomizeWindowHint together with the listed hints leaves a title bar with only a close button,
// without the default minimise and maximise buttons.
TForm1::TForm1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(tr("Batch settings"));
    setModal(true);

    Label1 = new QLabel(tr("Save result images as:"));
    Label1->setObjectName(QStringLiteral("Label1"));

    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    // The position of each item is the format index that FormatIndex returns and that
    // TakesJpegResults and TakesOutputQuality test, so the list order carries meaning.
    ComboBox1->addItems(BatchDialogItems());
    // The design width scales with the logical DPI: at 96 DPI it is qRound(73 * 96 / 120) = 58
    // pixels, and at 144 DPI it is qRound(87.6) = 88.
    ComboBox1->setMinimumWidth(DesignScaled(this, 73));
    Label1->setBuddy(ComboBox1);

    Label2 = new QLabel(tr("JPEG results:"));
    Label2->setObjectName(QStringLiteral("Label2"));

    ComboBox2 = new QComboBox;
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    // Each item's index is cast straight to JpegResults in JpegResultsChoice, and
    // ConnectJpegResultsOption casts the stored enum back to an index, so these items must follow
    // the enum's order.
    ComboBox2->addItems(JpegResultsDialogItems());
    Label2->setBuddy(ComboBox2);

    CheckBox5 = new QCheckBox(tr("Check JPEG results whole"));
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox5->setToolTip(
        tr("Decodes each result whole and compares it with its source before it is "
           "written: two more decodes per picture"));

    Label3 = new QLabel(tr("Quality of WebP and AVIF results:"));
    Label3->setObjectName(QStringLiteral("Label3"));

    SpinBox1 = new QSpinBox;
    SpinBox1->setObjectName(QStringLiteral("SpinBox1"));
    // The range comes from the core limits, so the spin box clamps any value set on it. This
    // default holds only until ConnectOutputQualityOption loads the stored quality.
    SpinBox1->setRange(kMinOutputQuality, kMaxOutputQuality);
    SpinBox1->setValue(kDefaultOutputQuality);
    SpinBox1->setToolTip(
        tr("1 writes the smallest files, 100 the pictures closest to the "
           "stamped one"));
    Label3->setBuddy(SpinBox1);

    CheckBox1 = new QCheckBox(tr("Random watermarmark placing"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    CheckBox2 = new QCheckBox(tr("Make backup"));
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));

    CheckBox3 = new QCheckBox(tr("Keep metadata"));
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    // Checked here, but ConnectKeepMetadataOption later sets it from the settings file.
    CheckBox3->setChecked(true);

    CheckBox4 = new QCheckBox(tr("Also take PNG, TIFF, WebP, HEIC and AVIF pictures"));
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));

    // These composite widgets expose their inner controls, such as Beside, Folder and CreatorEdit,
    // which the tab order below steps through one by one.
    Results = new ResultsFolderBox;
    Resize = new ResizeControls;
    GroupBox1 = new RightsGroup;

    Button1 = new QPushButton(tr("Apply"));
    Button1->setObjectName(QStringLiteral("Button1"));
    // As the default button, Apply is pressed by Enter anywhere in the dialog.
    Button1->setDefault(true);
    // The design's width and height at least; the texts may ask for more.
    Button1->setMinimumSize(DesignScaled(this, 225), DesignScaled(this, 25));

    // The design's order and places, grown to whatever the texts need in the
    // font and at the scale the dialog is shown with: the format row, the JPEG
    // results row, the boxes, the button across the whole width.
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(Label1);
    formatRow->addStretch(1);
    formatRow->addWidget(ComboBox1);
    // Passing this makes the column the dialog's own layout.
    auto* column = new QVBoxLayout(this);
    // At 120 DPI the margin is 8 pixels; at 96 DPI it is qRound(6.4) = 6.
    const int margin = DesignScaled(this, 8);
    column->setContentsMargins(margin, margin, margin, margin);
    column->addLayout(formatRow);
    auto* jpegRow = new QHBoxLayout;
    jpegRow->addWidget(Label2);
    jpegRow->addStretch(1);
    jpegRow->addWidget(ComboBox2);
    column->addLayout(jpegRow);
    column->addWidget(CheckBox5);
    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(Label3);
    qualityRow->addStretch(1);
    qualityRow->addWidget(SpinBox1);
    column->addLayout(qualityRow);
    column->addWidget(CheckBox1);
    column->addWidget(CheckBox2);
    column->addWidget(CheckBox3);
    column->addWidget(CheckBox4);
    column->addWidget(Results);
    column->addWidget(Resize);
    column->addWidget(GroupBox1);
    column->addWidget(Button1);
    // A fixed border: the dialog takes the size its contents ask for.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Running the layout now applies the fixed size before the dialog is first shown.
    column->activate();

    // The chain follows the column from top to bottom and goes into the composite boxes' inner
    // fields, so Tab reaches every editable field. Resize is a single stop.
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, CheckBox5);
    setTabOrder(CheckBox5, SpinBox1);
    setTabOrder(SpinBox1, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, CheckBox3);
    setTabOrder(CheckBox3, CheckBox4);
    setTabOrder(CheckBox4, Results->Beside);
    setTabOrder(Results->Beside, Results->InThisFolder);
    setTabOrder(Results->InThisFolder, Results->Folder);
    setTabOrder(Results->Folder, Results->Choose);
    setTabOrder(Results->Choose, Resize);
    setTabOrder(Resize, GroupBox1->CreatorEdit);
    setTabOrder(GroupBox1->CreatorEdit, GroupBox1->CopyrightEdit);
    setTabOrder(GroupBox1->CopyrightEdit, GroupBox1->TermsEdit);
    setTabOrder(GroupBox1->TermsEdit, GroupBox1->UrlEdit);
    setTabOrder(GroupBox1->UrlEdit, GroupBox1->RemoveLocationBox);
    setTabOrder(GroupBox1->RemoveLocationBox, Button1);

    // Apply does nothing but close, because each option has already taken effect when its control
    // changed.
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    // The JPEG mode says nothing to a format that is no JPEG and embeds none,
    // the quality nothing to a format that takes none.
    const auto showFormatOptions = [this] {
        // The lambda reads both combo boxes, which is why it is connected to each of them. For
        // example, choosing a format that takes no JPEG results disables the JPEG row and the
        // check box together.
        const int index = ComboBox1->currentIndex();
        Label2->setEnabled(TakesJpegResults(index));
        ComboBox2->setEnabled(TakesJpegResults(index));
        // Verification needs results built from the source's own coded data, so the box stays
        // disabled for Reencode even when the format takes JPEG results.
        CheckBox5->setEnabled(TakesJpegResults(index) &&
                              JpegResultsChoice() != JpegResults::Reencode);
        Label3->setEnabled(TakesOutputQuality(index));
        SpinBox1->setEnabled(TakesOutputQuality(index));
    };
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, showFormatOptions);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, showFormatOptions);
    // FormCreate selects the first format before showFormatOptions runs, so the enabled states
    // match the starting index.
    FormCreate();
    showFormatOptions();
}

void TForm1::FormCreate() {
    ComboBox1->setCurrentIndex(0);
}

void TForm1::Button1Click() {
    // exec() in the pictures page ignores the dialog's result, so Apply and the title-bar close
    // button end the dialog in the same way.
    close();
}

int TForm1::FormatIndex() const {
    return ComboBox1->currentIndex();
}

bool TForm1::RandomPlacement() const {
    return CheckBox1->isChecked();
}

bool TForm1::MakeBackup() const {
    return CheckBox2->isChecked();
}

bool TForm1::KeepMetadata() const {
    return CheckBox3->isChecked();
}

JpegResults TForm1::JpegResultsChoice() const {
    // currentIndex is -1 when there is no current item. std::max turns that into 0, the first enum
    // value, instead of casting -1.
    return static_cast<JpegResults>(std::max(0, ComboBox2->currentIndex()));
}

bool TForm1::VerifyJpegResults() const {
    return CheckBox5->isChecked();
}

int TForm1::OutputQuality() const {
    // The value is always within kMinOutputQuality to kMaxOutputQuality, because the spin box
    // clamps to its range.
    return SpinBox1->value();
}

}  // namespace marquetta
