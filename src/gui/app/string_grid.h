#pragma once

#include <QPoint>
#include <QWidget>

namespace marquetta {

// A borderless grid of equal cells with one-pixel grid lines and no text. Its
// highlighted cell is its own selection: it starts at the top-left cell and
// follows left-button presses and the arrow keys.
class TStringGrid : public QWidget {
    Q_OBJECT
  public:
    TStringGrid(int columns, int rows, int cellSize, QWidget* parent = nullptr);

    int Col() const { return col_; }
    int Row() const { return row_; }
    // Highlights a cell as code does, without the signals of a user's choice.
    void SelectCell(int col, int row) { MoveCurrent(col, row); }

    // The cell under a point of the grid: column and row, each -1 when the
    // point lies in no cell. A grid line belongs to the cell before it.
    QPoint MouseToCell(QPoint position) const;

    QSize sizeHint() const override;

  Q_SIGNALS:
    // A left button pressed on a cell was released (wherever the pointer then
    // is), or an arrow key moved the selection. Comes before MouseUp.
    void Click();
    // Any mouse button pressed over the grid was released; the position is in
    // the grid's coordinates.
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool MoveCurrent(int col, int row);

    int columns_;
    int rows_;
    int cellSize_;
    int col_ = 0;
    int row_ = 0;
    bool selecting_ = false;
};

}  // namespace marquetta
