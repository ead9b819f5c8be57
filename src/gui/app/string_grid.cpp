/*
 * Draws a grid of equal cells at a pitch of cellSize+1 and keeps one current cell, moved by left
 * presses, left-button drags and arrow keys. MoveCurrent is the one gate for changes: it refuses
 * cells off the grid and the cell already current, and its result decides whether a key emits
 * Click.
 */
#include "gui/app/string_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace marquetta {

TStringGrid::TStringGrid(int columns, int rows, int cellSize, QWidget* parent)
    : QWidget(parent), columns_(columns), rows_(rows), cellSize_(cellSize) {
    setFocusPolicy(Qt::StrongFocus);
    // A right click places the text; a menu opening on the press would take
    // the release away from the grid.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The size is fixed from the start: 4 columns of 10-pixel cells take 44 pixels, the last grid
    // line included.
    setFixedSize(sizeHint());
}

QSize TStringGrid::sizeHint() const {
    return {columns_ * (cellSize_ + 1), rows_ * (cellSize_ + 1)};
}

QPoint TStringGrid::MouseToCell(QPoint position) const {
    const int pitch = cellSize_ + 1;
    const int col =
        position.x() >= 0 && position.x() < columns_ * pitch ? position.x() / pitch : -1;
    const int row = position.y() >= 0 && position.y() < rows_ * pitch ? position.y() / pitch : -1;
    return {col, row};
}

bool TStringGrid::MoveCurrent(int col, int row) {
    if (col < 0 || col >= columns_ || row < 0 || row >= rows_) return false;
    if (col == col_ && row == row_) return false;
    col_ = col;
    row_ = row;
    update();
    return true;
}

void TStringGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int pitch = cellSize_ + 1;
    // Filling the whole area with Mid first leaves the one-pixel gaps between cells showing as
    // grid lines.
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    for (int row = 0; row < rows_; ++row) {
        for (int col = 0; col < columns_; ++col) {
            const bool current = col == col_ && row == row_;
            const QColor colour =
                current ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base);
            painter.fillRect(col * pitch, row * pitch, cellSize_, cellSize_, colour);
        }
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::HighlightedText), 1, Qt::DotLine));
        painter.drawRect(col_ * pitch, row_ * pitch, cellSize_ - 1, cellSize_ - 1);
    }
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint cell = MouseToCell(event->position().toPoint());
    // A press on no cell starts no selection, so its release emits no Click.
    if (cell.x() < 0 || cell.y() < 0) return;
    selecting_ = true;
    MoveCurrent(cell.x(), cell.y());
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_) return;
    const QPoint cell = MouseToCell(event->position().toPoint());
    // A drag off the grid gives -1, which MoveCurrent refuses, so the selection stays at the last
    // cell reached.
    MoveCurrent(cell.x(), cell.y());
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && selecting_) {
        selecting_ = false;
        Q_EMIT Click();
    }
    Q_EMIT MouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    int col = col_;
    int row = row_;
    switch (event->key()) {
        case Qt::Key_Left:
            --col;
            break;
        case Qt::Key_Right:
            ++col;
            break;
        case Qt::Key_Up:
            --row;
            break;
        case Qt::Key_Down:
            ++row;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    // An arrow at the edge moves nothing and emits no Click; every other key goes on to QWidget.
    if (MoveCurrent(col, row)) Q_EMIT Click();
}

}  // namespace marquetta
