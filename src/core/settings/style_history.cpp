/*
 * Keeps an undo stack of style steps, each holding the snapshot before an edit and the one after
 * it. Record compares the caller's snapshot with the held current one and pushes a Step only when
 * some part differs. A Step's undo and redo call the apply function and keep what it returns as
 * the new current, so later Records compare against what the window really holds. Rebase moves
 * that base without adding a step.
 */
#include "core/settings/style_history.h"

#include <QUndoCommand>

namespace marquetta {

namespace {

// Every step may merge with the one before; mergeWith decides.
constexpr int kStyleStepId = 1;

}  // namespace

class StyleHistory::Step : public QUndoCommand {
  public:
    Step(StyleHistory& history, StyleSnapshot before, StyleSnapshot after, QStringList parts)
        : history_(history),
          before_(std::move(before)),
          after_(std::move(after)),
          parts_(std::move(parts)) {}

    int id() const override { return kStyleStepId; }

    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const Step*>(other);
        // Only a single-part step merges, and only with a step of exactly the same part: typing
        // one letter and then another into the text merges, but a text edit followed by a font
        // change stays two steps.
        if (parts_.size() != 1 || next->parts_ != parts_) return false;
        after_ = next->after_;
        // A merged step whose end equals its start, such as a spin edit stepped 5, 6, then back to
        // 5, changes nothing and is marked obsolete, which the stack drops.
        setObsolete(ChangedParts(before_, after_).isEmpty());
        return true;
    }

    void undo() override { history_.current_ = history_.apply_(before_); }

    // The stack runs a step as it is pushed; the window is already there.
    void redo() override {
        if (!pushed_) {
            pushed_ = true;
            return;
        }
        history_.current_ = history_.apply_(after_);
    }

  private:
    StyleHistory& history_;
    StyleSnapshot before_;
    StyleSnapshot after_;
    QStringList parts_;
    bool pushed_ = false;
};

StyleHistory::StyleHistory(StyleSnapshot current, Apply apply)
    : current_(std::move(current)), apply_(std::move(apply)) {}

StyleHistory::~StyleHistory() = default;

void StyleHistory::Record(const StyleSnapshot& now) {
    QStringList parts = ChangedParts(current_, now);
    if (parts.isEmpty()) return;
    auto* step = new Step(*this, current_, now, std::move(parts));
    current_ = now;
    stack_.push(step);
}

void StyleHistory::Rebase(const StyleSnapshot& now) {
    current_ = now;
}

void StyleHistory::Undo() {
    stack_.undo();
}

void StyleHistory::Redo() {
    stack_.redo();
}

}  // namespace marquetta
