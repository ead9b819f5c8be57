#include <QAction>
#include <QKeySequence>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <functional>

#include "gui/app/frm_main.h"
#include "gui/batch/pictures_page.h"

namespace marquetta {

namespace {

// The button's hint (or, for a button without one, its caption) followed by
// the key that does the same.
void NameKeyInHint(QAbstractButton* button, const QKeySequence& key) {
    const QString hint = button->toolTip().isEmpty() ? button->text() : button->toolTip();
    button->setToolTip(QStringLiteral("%1 (%2)").arg(hint, key.toString(QKeySequence::NativeText)));
}

}  // namespace

// A key of the window's own: it acts wherever the focus is in the window.
QAction* TFrmMain::AddWindowShortcut(const char* name, const QList<QKeySequence>& keys,
                                     const std::function<void()>& handler) {
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

// Each key clicks its button, so a disabled button (during a batch run) is not
// clicked by its key either.
void TFrmMain::InstallShortcuts() {
    const auto add = [this](const char* name, const QList<QKeySequence>& keys,
                            const std::function<void()>& handler) {
        return AddWindowShortcut(name, keys, handler);
    };
    const QKeySequence open(Qt::CTRL | Qt::Key_O);
    const QKeySequence save(Qt::CTRL | Qt::Key_S);
    const QKeySequence about(Qt::Key_F1);
    const QKeySequence start(Qt::CTRL | Qt::Key_Return);
    add("OpenShortcut", {open}, [this] { Button1->click(); });
    add("SaveShortcut", {save}, [this] { Button2->click(); });
    add("AboutShortcut", {about}, [this] { SpeedButton6->click(); });
    add("CloseShortcut", {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { close(); });
    NameKeyInHint(Button1, open);
    NameKeyInHint(Button2, save);
    NameKeyInHint(SpeedButton6, about);

    // The batch starts from the keyboard only while its page is shown.
    auto* page = TabSheet2->findChild<PicturesPage*>();
    auto* startButton = page->findChild<QToolButton*>(QStringLiteral("SpeedButton8"));
    QAction* startBatch = add("StartBatchShortcut", {start, QKeySequence(Qt::CTRL | Qt::Key_Enter)},
                              [startButton] { startButton->click(); });
    const auto followPage = [this, startBatch] {
        startBatch->setEnabled(PageControl1->currentWidget() == TabSheet2);
    };
    followPage();
    connect(PageControl1, &QTabWidget::currentChanged, this, followPage);
    NameKeyInHint(startButton, start);

    // The list's own Del removes the selected rows while the list has the focus.
    const auto* remove = page->findChild<QAction*>(QStringLiteral("Deletefile1"));
    NameKeyInHint(page->findChild<QToolButton*>(QStringLiteral("SpeedButton3")),
                  remove->shortcut());
}

}  // namespace marquetta
