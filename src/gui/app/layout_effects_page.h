#pragma once

#include <QWidget>

#include "core/settings/layout_effects_settings.h"
#include "core/watermark/watermark_style.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace marquetta {

class TSpinEdit;

// The "Layout and effects" page of the main window: a control for every
// layout and effect beyond the original watermark, and the named styles.
// Every change is reported at once, so that the window redraws as it does for
// the controls of its first page.
class LayoutEffectsPage : public QWidget {
    Q_OBJECT
  public:
    explicit LayoutEffectsPage(QWidget* parent = nullptr);

    // What the controls say now; a value typed beyond its field's range is
    // forced into it, as the field itself does when it loses the focus.
    LayoutEffects Effects() const;
    StoredLayoutEffects Stored() const;
    // Sets every control; each one that changes reports it.
    void SetStored(const StoredLayoutEffects& stored);

    // Names the variables of the text that are not known, or says nothing.
    void ShowUnknownVariables(const QStringList& unknown);

    QPushButton* SaveStyleButton() const { return saveStyle_; }
    QPushButton* LoadStyleButton() const { return loadStyle_; }

  Q_SIGNALS:
    void Changed();

  private:
    void BuildControls();
    void ConnectControls();
    void UpdateEnabled();

    QCheckBox* relativeSize_ = nullptr;
    QDoubleSpinBox* relativeSizePercent_ = nullptr;
    QCheckBox* rotateAboutText_ = nullptr;
    QCheckBox* tiled_ = nullptr;
    TSpinEdit* tileGap_ = nullptr;
    QCheckBox* tileStagger_ = nullptr;
    QCheckBox* shadow_ = nullptr;
    TSpinEdit* shadowOffsetX_ = nullptr;
    TSpinEdit* shadowOffsetY_ = nullptr;
    TSpinEdit* shadowBlur_ = nullptr;
    TSpinEdit* shadowAlpha_ = nullptr;
    TSpinEdit* shadowRed_ = nullptr;
    TSpinEdit* shadowGreen_ = nullptr;
    TSpinEdit* shadowBlue_ = nullptr;
    QCheckBox* expandVariables_ = nullptr;
    QCheckBox* useMultiLineText_ = nullptr;
    QPlainTextEdit* multiLineText_ = nullptr;
    QLabel* unknownVariables_ = nullptr;
    QPushButton* saveStyle_ = nullptr;
    QPushButton* loadStyle_ = nullptr;
};

}  // namespace marquetta
