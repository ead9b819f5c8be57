#pragma once

#include <QWidget>
#include <string_view>

#include "core/settings/layout_effects_settings.h"
#include "core/watermark/watermark_style.h"

class QLabel;
class QPushButton;

namespace marquetta {

// The "Layout and effects" page of the main window: a control for every
// layout and effect beyond the original watermark, and the named styles.
// Each control is made from its field's row in kLayoutEffectFields (kind,
// range, step, start value, hint, the switch it depends on) and named after
// its key; the page adds the captions and where each control goes.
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

    // Names the variables of the text that are not known, or says nothing;
    // `note` is another label that says the same where the one-line text is
    // typed.
    void ShowUnknownVariables(const QStringList& unknown, QLabel* note);

    QPushButton* SaveStyleButton() const { return saveStyle_; }
    QPushButton* LoadStyleButton() const { return loadStyle_; }
    // The logo's "Choose ..." button; the window asks for the file.
    QPushButton* ChooseLogoButton() const { return chooseLogo_; }
    void SetLogoFile(const QString& fileName);
    // Says under the logo's file why it cannot be drawn, or says nothing.
    void ShowLogoProblem(const QString& problem);

  Q_SIGNALS:
    void Changed();

  private:
    void BuildControls();
    void PlaceControls();
    void ConnectControls();
    void UpdateEnabled();
    QWidget* LogoGroup();

    // The control of a field (or of a switched field's check box) by its key.
    template <class Control>
    Control* Field(std::string_view key) const;

    QLabel* unknownVariables_ = nullptr;
    QPushButton* saveStyle_ = nullptr;
    QPushButton* loadStyle_ = nullptr;
    QPushButton* chooseLogo_ = nullptr;
    QLabel* logoProblem_ = nullptr;
};

}  // namespace marquetta
