#pragma once

class QWidget;

namespace marquetta {

// Spin boxes on a page that scrolls take the mouse wheel only once they have
// the focus: a wheel turned to scroll the page past them scrolls the page
// instead of changing the value under the pointer. A click or Tab still gives
// them the focus, and then the wheel steps them as before.
void TakeWheelOnlyWithFocus(QWidget* root);

}  // namespace marquetta
