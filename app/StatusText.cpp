/*
 * Draws the label's text on one line, elided at its present contents width, and sets the full text
 * as tooltip only when the line is cut. The tooltip is recomputed on each new text and each
 * resize.
 */
#include "app/StatusText.h"

#include <QPainter>
#include <QStyle>

TStatusText::TStatusText(QWidget* parent) : QLabel(parent) {
    // An Ignored width means the text's length never asks the bar for more room.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
}

void TStatusText::SetText(const QString& text) {
    setText(text);
    UpdateToolTip();
}

QString TStatusText::DisplayedText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void TStatusText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                          isEnabled(), DisplayedText(), foregroundRole());
}

void TStatusText::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void TStatusText::UpdateToolTip() {
    // An empty tooltip removes it when the whole text fits.
    setToolTip(DisplayedText() == text() ? QString() : text());
}
