#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "core/settings/style_snapshot.h"
#include "gui/app/frm_main.h"
#include "gui/app/layout_effects_page.h"
#include "gui/app/spin_edit.h"

namespace marquetta {

namespace {

// A line edit or a spin edit keeps an undo of its own text and would take the
// window's undo keys for it. The window's undo covers their edits (typing into
// one is one step), so while the focus is in one of the window's controls the
// keys reach the window's actions.
class UndoKeysToWindow : public QObject {
  public:
    UndoKeysToWindow(QWidget* window, QList<QKeySequence> keys)
        : QObject(window), window_(window), keys_(std::move(keys)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != window_) return false;
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        if (!keys_.contains(pressed)) return false;
        event->ignore();
        return true;
    }

  private:
    QWidget* window_;
    QList<QKeySequence> keys_;
};

}  // namespace

// The history starts from the style the settings file gave; its entries come
// after the window's menu's own.
void TFrmMain::InstallStyleHistory() {
    styleHistory_ = std::make_unique<StyleHistory>(
        CaptureSnapshot(),
        [this](const StyleSnapshot& snapshot) { return ApplySnapshot(snapshot); });

    PMRenderProperties->addSeparator()->setObjectName(QStringLiteral("N3"));
    MIUndo = PMRenderProperties->addAction(tr("Undo"));
    MIUndo->setObjectName(QStringLiteral("MIUndo"));
    MIUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    MIRedo = PMRenderProperties->addAction(tr("Redo"));
    MIRedo->setObjectName(QStringLiteral("MIRedo"));
    MIRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    QList<QKeySequence> keys;
    for (QAction* item : {MIUndo, MIRedo}) {
        item->setShortcutContext(Qt::WindowShortcut);
        item->setEnabled(false);
        addAction(item);
        keys << item->shortcuts();
    }
    const QUndoStack& stack = styleHistory_->Stack();
    connect(&stack, &QUndoStack::canUndoChanged, MIUndo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::canRedoChanged, MIRedo, &QAction::setEnabled);
    connect(MIUndo, &QAction::triggered, this, &TFrmMain::UndoClick);
    connect(MIRedo, &QAction::triggered, this, &TFrmMain::RedoClick);
    // The only style control whose change draws nothing by itself.
    connect(CheckBox2, &QCheckBox::toggled, this, &TFrmMain::NoteStyleChange);
    qApp->installEventFilter(new UndoKeysToWindow(this, keys));
}

StyleSnapshot TFrmMain::CaptureSnapshot() const {
    StyleSnapshot snapshot;
    for (const StoredControl& stored : marquetta::StoredControls()) {
        const auto index = static_cast<std::size_t>(stored.Id);
        const QWidget* control = storedControls_[index];
        ControlValue& value = snapshot.Controls[index];
        if (const auto* spin = qobject_cast<const TSpinEdit*>(control)) {
            value.Number = spin->Value();
        } else if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
            value.Number = box->isChecked() ? 1 : 0;
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
            value.Text = edit->text();
        }
    }
    snapshot.Keys = KeptStyleKeys();
    snapshot.Effects = TabSheet3->Stored();
    return snapshot;
}

// Each control is set as a user would set it, as a style file's are; the
// texture box comes first, since checking it forgets the texture.
StyleSnapshot TFrmMain::ApplySnapshot(const StyleSnapshot& snapshot) {
    for (const StoredControl& stored : marquetta::StoredControls()) {
        if (!IsStyleControl(stored.Id)) continue;
        const auto index = static_cast<std::size_t>(stored.Id);
        QWidget* control = storedControls_[index];
        const ControlValue& value = snapshot.Controls[index];
        if (auto* spin = qobject_cast<TSpinEdit*>(control)) {
            spin->SetValue(value.Number);
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            box->setChecked(value.Number != 0);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(value.Text);
        }
    }
    const StyleKeys& keys = snapshot.Keys;
    ApplyStyleKeys({keys.FontName, keys.Cell, keys.RenderQuality, keys.RenderSmoothing, {}});
    // A checked box without a texture is a step of its own (before one is
    // loaded), so the texture is set also when it is none.
    const RestoredTexture texture = RestoreTexture(CheckBox3->isChecked(), keys.TextureFileName);
    CheckBox3->setChecked(texture.Checked);
    TextureFileName = texture.FileName;
    TabSheet3->SetStored(snapshot.Effects);
    BtnApply->click();
    return CaptureSnapshot();
}

void TFrmMain::NoteStyleChange() {
    if (styleChangePending_) return;
    styleChangePending_ = true;
    QTimer::singleShot(0, this, &TFrmMain::SettleStyle);
}

void TFrmMain::SettleStyle() {
    styleChangePending_ = false;
    if (holdStyleSteps_) return;
    if (styleHistory_) styleHistory_->Record(CaptureSnapshot());
}

// A batch run's random placement moves the cell without the user's asking:
// it is where the next step starts, not a step.
void TFrmMain::MoveCellQuietly(Placement placement) {
    SettleStyle();
    HorzPlacement = placement.Horz;
    VertPlacement = placement.Vert;
    if (styleHistory_) styleHistory_->Rebase(CaptureSnapshot());
}

// A change still waiting to become a step is one before it is undone.
void TFrmMain::UndoClick() {
    SettleStyle();
    styleHistory_->Undo();
}

void TFrmMain::RedoClick() {
    SettleStyle();
    styleHistory_->Redo();
}

}  // namespace marquetta
