/*
 * An integer field on QAbstractSpinBox that keeps no value of its own: the line edit's text is the
 * state, Value() parses it, and SetValue, arrow steps and focus loss all write back through
 * SetText. The quiet_ flag is set only around SetText's own setText, so the textChanged connection
 * can tell code-made changes from the user's.
 */
#include "gui/app/spin_edit.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <limits>

namespace marquetta {

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!quiet_) Q_EMIT Changed();
    });
}

QString TSpinEdit::Text() const {
    return lineEdit()->text();
}

int TSpinEdit::Value() const {
    bool ok = false;
    const int value = lineEdit()->text().toInt(&ok, 10);
    // Empty text, a lone sign or a number beyond int reads as min_; with no limit that is 0.
    return ok ? value : min_;
}

int TSpinEdit::CheckValue(int value) const {
    if (Unbounded()) return value;
    // max(min_, max_) keeps clamp's precondition when the maximum lies below the minimum: a range
    // of 5 and 2 clamps every value to 5.
    return std::clamp(value, min_, std::max(min_, max_));
}

void TSpinEdit::SetText(const QString& text, bool report) {
    if (lineEdit()->text() == text) return;
    quiet_ = !report;
    lineEdit()->setText(text);
    quiet_ = false;
}

void TSpinEdit::SetValue(int value) {
    const int checked = CheckValue(value);
    // Reporting is compared with the value before the write: with min 7 and text "abc", Value() is
    // already 7, so the text becomes "7" without Changed().
    SetText(QString::number(checked), checked != Value());
}

void TSpinEdit::SetRange(int minimum, int maximum) {
    min_ = minimum;
    max_ = maximum;
}

void TSpinEdit::stepBy(int steps) {
    // Summed in long long so that the step cannot overflow int before clamping; 2147483647 plus
    // one step of 1 stays at INT_MAX, then SetValue applies the range.
    const long long next =
        static_cast<long long>(Value()) + static_cast<long long>(steps) * increment_;
    SetValue(static_cast<int>(std::clamp<long long>(next, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max())));
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    if (Unbounded()) return StepUpEnabled | StepDownEnabled;
    const int value = Value();
    StepEnabled enabled = StepNone;
    if (value < max_) enabled |= StepUpEnabled;
    if (value > min_) enabled |= StepDownEnabled;
    return enabled;
}

// Only signs and digits can be typed; whether the text reads as an integer is
// decided by Value(), so every such text is accepted as it stands.
QValidator::State TSpinEdit::validate(QString& input, int&) const {
    for (const QChar c : input)
        if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

void TSpinEdit::fixup(QString&) const {}

// Wide enough for four digits; longer numbers scroll inside the field.
QSize TSpinEdit::sizeHint() const {
    const QSize base = QAbstractSpinBox::sizeHint();
    return {fontMetrics().horizontalAdvance(QStringLiteral("-0000")) + ArrowsWidth(),
            base.height()};
}

QSize TSpinEdit::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("000")) + ArrowsWidth(),
            QAbstractSpinBox::minimumSizeHint().height()};
}

int TSpinEdit::ArrowsWidth() const {
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QRect arrows =
        style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
    return arrows.width() + 8;
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    const int value = Value();
    // Only a value outside the range is rewritten; text that reads as no integer stays as typed,
    // since its Value() is min_, which lies in range.
    if (CheckValue(value) != value) SetValue(value);
    QAbstractSpinBox::focusOutEvent(event);
}

}  // namespace marquetta
