#pragma once

#include <QUndoStack>
#include <functional>

#include "core/settings/style_snapshot.h"

namespace marquetta {

// Undo and redo of the style: each step goes from one snapshot to the next.
// Consecutive steps that change the same one part (typing into the text,
// stepping one spin edit) are one step; a step that brings its part back to
// where it started is dropped.
class StyleHistory {
  public:
    // Sets the window to a snapshot and returns the style the window then
    // holds, which may differ (a texture file that is gone comes back off).
    using Apply = std::function<StyleSnapshot(const StyleSnapshot&)>;

    StyleHistory(StyleSnapshot current, Apply apply);
    ~StyleHistory();
    StyleHistory(const StyleHistory&) = delete;
    StyleHistory& operator=(const StyleHistory&) = delete;

    // The style the window holds now: a step when it differs from the last one.
    void Record(const StyleSnapshot& now);
    // The style changed by nobody's edit (a batch run's random placement):
    // the base of the next step, not a step of its own.
    void Rebase(const StyleSnapshot& now);

    void Undo();
    void Redo();
    // Its signals tell whether there is a step to undo or redo.
    QUndoStack& Stack() { return stack_; }

  private:
    class Step;

    StyleSnapshot current_;
    Apply apply_;
    QUndoStack stack_;
};

}  // namespace marquetta
