#pragma once

#include <QDialog>

#include "core/export/jpeg_results.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace marquetta {

class ResultsFolderBox;
class ResizeControls;

// "Batch settings": the output format, how JPEG results are written, random
// placement, backup naming and metadata of a batch run. The options live in the controls
// themselves; the batch run and the render read them at the moment they need them, so closing the
// dialog by any means keeps whatever was chosen.
class RightsGroup;

class TForm1 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);

    // The format index: 0 "*.jpg", 1 "*.jpeg", 2 "*.bmp", 3 "*.png", 4 "*.pdf",
    // 5 "*.webp", 6 "*.webp (lossless)", 7 "*.avif".
    int FormatIndex() const;
    bool RandomPlacement() const;
    bool MakeBackup() const;
    // Whether results carry their source's EXIF, XMP, IPTC and colour profile.
    bool KeepMetadata() const;
    // How JPEG sources become JPEG and PDF results.
    JpegResults JpegResultsChoice() const;
    // Whether results made from a JPEG's own coded data are also decoded
    // whole and compared with what they must hold before they are written.
    bool VerifyJpegResults() const;
    // The quality of lossy WebP and AVIF results, 1 to 100.
    int OutputQuality() const;

    void Button1Click();

    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    // Folders, drops and the run also take PNG, TIFF, WebP, HEIC and AVIF.
    QCheckBox* CheckBox4 = nullptr;
    // "Results: beside the sources / in this folder: ...".
    ResultsFolderBox* Results = nullptr;
    // The rights written into the results' metadata, and "Remove location".
    RightsGroup* GroupBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    // "Check JPEG results whole": offered where ComboBox2 is, but not
    // for re-encoded results, which are not made from the source's data.
    QCheckBox* CheckBox5 = nullptr;
    // How results are sized (off: as the source).
    ResizeControls* Resize = nullptr;
    QLabel* Label3 = nullptr;
    QSpinBox* SpinBox1 = nullptr;
    QPushButton* Button1 = nullptr;

  private:
    void FormCreate();
};

}  // namespace marquetta
