// The status line's text: one line, cut at the end with "…" where the bar is too narrow,
// the whole text then shown as its tooltip. A new text never lays the window out again
// (a scan sets one per file).
#pragma once

#include <QLabel>

class TStatusText : public QLabel {
    Q_OBJECT
public:
    explicit TStatusText(QWidget* parent = nullptr);

    void SetText(const QString& text);
    // What the line shows at its present width.
    QString DisplayedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateToolTip();
};
