/*
 * Nests page, scroll area, content widget and column; the caller fills only the returned column,
 * and the scroll area takes ownership of the content widget.
 */
#include "gui/app/scrolling_page.h"

#include <QFrame>
#include <QScrollArea>

namespace marquetta {

QVBoxLayout* ScrollingColumn(QWidget* page) {
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    // Resizable content follows the area's width, so only its height can outgrow the window.
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageLayout->addWidget(scroller);
    auto* content = new QWidget;
    scroller->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(3);
    return column;
}

}  // namespace marquetta
