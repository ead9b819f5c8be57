#pragma once

#include <QAbstractSpinBox>

namespace marquetta {

// An integer field with arrow buttons. Its value is the integer in its text, or
// its minimum when the text is not one. The range is forced when a value is set
// from code and when the field loses the focus, never while the user types, so
// a value beyond the range can be typed; a minimum and maximum of 0 and 0 mean
// no limit. Every edit of the text and every arrow step that changes the text
// reports Changed(); setting a value from code reports it only when the value
// really changes.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
  public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int Value() const;
    void SetValue(int value);

    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }
    void SetRange(int minimum, int maximum);

    int Increment() const { return increment_; }
    void SetIncrement(int increment) { increment_ = increment; }

    QString Text() const;

    // The value forced into the range; unchanged when there is no limit.
    int CheckValue(int value) const;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  Q_SIGNALS:
    void Changed();

  protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    int ArrowsWidth() const;
    bool Unbounded() const { return min_ == 0 && max_ == 0; }
    void SetText(const QString& text, bool report);

    int min_ = 0;
    int max_ = 0;
    int increment_ = 1;
    bool quiet_ = false;
};

}  // namespace marquetta
