/*
 * Builds the main window's small controls, each working alone. The header paints a vertical
 * gradient behind one elided line of text. The expand panel toggles its content and fixes its own
 * height. The scroll area reports its content's wanted size and asks the layout again when that
 * content's layout changes. The colour combo and the directory edit hand the actual choosing to
 * caller-set callbacks (`PickCustom`, `BrowseFolder`); with none set, the custom entry falls back
 * to the current colour and browsing does nothing.
 */
#include "app/Panels.h"

#include <QEvent>
#include <QScrollBar>

#include "app/NamedColors.h"
#include "app/QtColor.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

using pictavo::TColor;

TGradientHeader::TGradientHeader(int height, QWidget* parent) : QWidget(parent) {
    // A fixed height keeps layouts from stretching or squeezing the bar.
    setFixedHeight(height);
    QFont bar = font();
    bar.setPixelSize(12);
    setFont(bar);
}

void TGradientHeader::SetText(const QString& text) {
    FText = text;
    update();
}

void TGradientHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Built on each paint from 0 to the current height, so the gradient always spans the whole bar
    // after a resize.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0x7E, 0x7E, 0x7E));
    gradient.setColorAt(1, QColor(0x1E, 0x1E, 0x1E));
    painter.fillRect(rect(), gradient);
    if (FText.isEmpty())
        return;
    painter.setPen(Qt::white);
    // Text is inset 4 pixels on each side and elided to that width, so a long caption ends in "…"
    // instead of being clipped.
    const QRect textRect = rect().adjusted(4, 0, -4, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(FText, Qt::ElideRight, textRect.width()));
}

TExpandPanel::TExpandPanel(const QString& caption, int expandedHeight, QWidget* parent)
    : QWidget(parent), FExpandedHeight(expandedHeight) {
    // Without auto fill the palette's Window colour would not be painted behind the children.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    setPalette(background);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FCaption = new QToolButton(this);
    FCaption->setText(caption);
    FCaption->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FCaption->setArrowType(Qt::DownArrow);
    FCaption->setAutoRaise(true);
    FCaption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FCaption->setFixedHeight(22);
    layout->addWidget(FCaption);
    FContent = new QWidget(this);
    // Stretch 1 gives the content all the height left below the caption.
    layout->addWidget(FContent, 1);
    connect(FCaption, &QToolButton::clicked, this, [this] { SetExpanded(!FExpanded); });
    // Applies the first height and arrow; the field's default alone sets neither.
    SetExpanded(true);
}

void TExpandPanel::SetExpanded(bool value) {
    FExpanded = value;
    FContent->setVisible(value);
    FCaption->setArrowType(value ? Qt::DownArrow : Qt::RightArrow);
    // Collapsed, the panel is exactly the caption's fixed 22 pixels. Expanded, it takes
    // `FExpandedHeight`, whatever the content asks for.
    setFixedHeight(value ? FExpandedHeight : FCaption->height());
}

TPanelScroll::TPanelScroll(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the viewport's width, and with the horizontal bar off it never scrolls
    // sideways.
    setWidgetResizable(true);
    setWidget(content);
    // A Maximum vertical policy lets the area shrink below its hint and scroll, but never grow
    // past it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // A panel opened or closed changes what the area wants.
    content->installEventFilter(this);
}

QSize TPanelScroll::sizeHint() const {
    const QSize content = widget() != nullptr ? widget()->sizeHint() : QSize();
    // Reserves the vertical bar's width so the bar never covers content. For example, content of
    // 200×500 with a 17-pixel bar gives 217×500.
    return {content.width() + verticalScrollBar()->sizeHint().width(), content.height()};
}

bool TPanelScroll::eventFilter(QObject* watched, QEvent* event) {
    // A layout request from the content means its size hint changed (a panel opened or closed), so
    // the parent layout is told to ask `sizeHint` again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

namespace {

QIcon Swatch(TColor color) {
    QPixmap pixmap(16, 12);
    pixmap.fill(ToQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // A 1-pixel black outline around the 16×12 swatch.
    painter.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

QString HexText(TColor color) {
    // "$" plus 8 upper-case, zero-padded hex digits; for example, 0xF0F0F0 gives "$00F0F0F0".
    return QString("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TColorCombo::TColorCombo(QWidget* parent) : QComboBox(parent) {
    for (int i = 0; i < pictavo::StandardColorCount; ++i) {
        const pictavo::TNamedColor& named = pictavo::NamedColors[i];
        // The item data holds the colour. The last entry has none, which `IndexOfColor` relies on.
        addItem(Swatch(named.Value), named.Name, QVariant::fromValue(named.Value));
    }
    addItem(Swatch(pictavo::BtnFaceColor), "Btn Face", QVariant::fromValue(pictavo::BtnFaceColor));
    addItem(tr("自定义"));
    SetColorValue(pictavo::BtnFaceColor);
    // `activated` fires only on a user's choice, so `setCurrentIndex` in `SetColorValue` does not
    // re-enter `ItemActivated`.
    connect(this, &QComboBox::activated, this, &TColorCombo::ItemActivated);
}

int TColorCombo::IndexOfColor(TColor value) const {
    // Stops before the last item, the custom entry.
    for (int i = 0; i < count() - 1; ++i)
        if (itemData(i).isValid() && itemData(i).value<TColor>() == value)
            return i;
    return -1;
}

void TColorCombo::SetColorValue(TColor value) {
    int index = IndexOfColor(value);
    if (index < 0) {
        index = count() - 1; // a custom colour sits just before "自定义"
        // Once inserted, the colour is found by `IndexOfColor` next time, so it is never added
        // twice.
        insertItem(index, Swatch(value), HexText(value), QVariant::fromValue(value));
    }
    setCurrentIndex(index);
    // The selection is always updated, but the signal fires only on a real change.
    if (value == FColorValue)
        return;
    FColorValue = value;
    emit colorChanged();
}

void TColorCombo::ItemActivated(int index) {
    if (index == count() - 1) {
        // With no callback, this is treated as a cancel. The picker starts from the current
        // colour.
        const std::optional<TColor> picked = PickCustom ? PickCustom(FColorValue) : std::nullopt;
        if (picked)
            SetColorValue(*picked);
        else
            setCurrentIndex(IndexOfColor(FColorValue));
        return;
    }
    SetColorValue(itemData(index).value<TColor>());
}

TDirectoryEdit::TDirectoryEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FEdit = new QLineEdit(this);
    auto* browse = new QToolButton(this);
    browse->setText("...");
    layout->addWidget(FEdit, 1);
    layout->addWidget(browse);
    connect(FEdit, &QLineEdit::textChanged, this, &TDirectoryEdit::textChanged);
    connect(browse, &QToolButton::clicked, this, [this] {
        if (!BrowseFolder)
            return;
        // An empty answer counts as a cancel and leaves the text as it was.
        const QString folder = BrowseFolder(FEdit->text());
        if (!folder.isEmpty())
            FEdit->setText(folder);
    });
}
