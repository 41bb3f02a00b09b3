/*
 * Shows the images of one multi-image icon as a single-column list, one item per image, with the
 * item's text holding the image's index in the icon. The delegate reads that index back to size
 * each item and to paint it. Painting draws the image centred near the top, then a caption with
 * its size and depth below it, plus a hotspot mark for cursors. The box's background lives only in
 * the palette's Base colour, which both the painting and Color() read. Drags and the offered data
 * come from the MakeDragData callback.
 */
#include "app/IconBox.h"

#include "app/CursorPlayer.h"
#include "app/CursorRules.h"
#include "app/QtColor.h"
#include "cursors/CursorDisplay.h"
#include "icons/MultiIcon.h"
#include "platform/Raster.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <exception>

using pictavo::TMultiIcon;
using pictavo::TMultiIconImage;

int IconBoxImageIndex(const QString& itemText) {
    bool ok = false;
    const int index = itemText.toInt(&ok);
    // Text that is not a number counts as image 0: "12" gives 12, while "" and "x" give 0.
    return ok ? index : 0;
}

QString IconBoxCaption(int imageIndex, int width, int height, int bitsPerPixel) {
    // For example, (3, 48, 48, 32) gives "[3] 48 x 48 - 32bit".
    return QString("[%1] %2 x %3 - %4bit").arg(imageIndex).arg(width).arg(height).arg(bitsPerPixel);
}

int IconBoxItemHeight(int imageHeight, int textHeight) {
    // As tall as its image: a 256-px image keeps its caption below it.
    return imageHeight + textHeight + 15;
}

TIconBox::TIconBox(QWidget* parent) : QListWidget(parent) {
    // The list is the delegate's parent, so it owns and deletes the delegate.
    setItemDelegate(new TIconBoxDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setResizeMode(QListView::Adjust); // items are as wide as the list
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setToolTip(tr("单击右键->菜单"));
    // Stores the default background in the palette, which the delegate paints items with.
    SetColor(0xF0F0F0);
    // An image dragged out becomes a PNG file in the folder it is dropped on.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

pictavo::TColor TIconBox::Color() const {
    return FromQColor(palette().color(QPalette::Base));
}

void TIconBox::SetColor(pictavo::TColor color) {
    QPalette colors = palette();
    colors.setColor(QPalette::Base, ToQColor(color));
    setPalette(colors);
    // Items are painted from Color(), so the viewport is repainted for the new colour to show.
    viewport()->update();
}

void TIconBox::ListImages(bool only32Bit) {
    // Updates stay off while the list is cleared and filled, so the list is not redrawn once per
    // added item.
    setUpdatesEnabled(false);
    clear();
    QStringList texts;
    for (int i = 0; FIcon && i < FIcon->IconCount(); ++i)
        if (!only32Bit || FIcon->GetIconInfo(i).BitsPerPixel >= 32)
            texts << QString::number(i);
    addItems(texts);
    setUpdatesEnabled(true);
}

int TIconBox::SelectedImageIndex() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    // Returns -1 when nothing is selected; otherwise it reads the index from the item's text.
    return selected.isEmpty() ? -1 : IconBoxImageIndex(selected.first()->text());
}

int TIconBox::WidthForItems() const {
    int widest = 0;
    for (int i = 0; FIcon && i < count(); ++i) {
        const int image = IconBoxImageIndex(item(i)->text());
        const TMultiIconImage facts = FIcon->GetIconInfo(image);
        widest = std::max({widest, facts.Width,
                           fontMetrics().horizontalAdvance(IconBoxCaption(
                               image, facts.Width, facts.Height, facts.BitsPerPixel))});
    }
    // No items, or no icon, gives 0.
    if (widest == 0)
        return 0;
    // 4 px beside the item on each side; the scroll bar whenever the items are taller.
    return widest + 8 + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) +
           2 * frameWidth();
}

void TIconBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QListWidget::mousePressEvent(event);
        return;
    }
    // A right press only selects and never reaches the base class, so it cannot start a drag or a
    // rubber band; a press on empty space clears the selection.
    QListWidgetItem* item = itemAt(event->position().toPoint());
    if (item)
        setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    else
        clearSelection();
}

int TIconBoxDelegate::IconBoxMeasureItem(int imageIndex) const {
    const TMultiIcon* icon = FBox->Icon();
    int width = 0, height = 0;
    // Without an icon the height stays 0, so the item is only as tall as its caption and margins.
    if (icon)
        icon->GetIconDimensions(imageIndex, width, height);
    return IconBoxItemHeight(height, FBox->fontMetrics().height());
}

QSize TIconBoxDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // The viewport's width, together with Adjust resize mode, makes every item span the list.
    return {FBox->viewport()->width(),
            IconBoxMeasureItem(IconBoxImageIndex(index.data().toString()))};
}

// Through an icon handle, or a PNG image, which has none, by itself.
void DrawIconImage(TMultiIcon& icon, int imageIndex, QImage& item, int left, int top) {
    const auto canvas = pictavo::platform::Surface::View(
        item.bits(), item.width(), item.height(), static_cast<int>(item.bytesPerLine()), false);
    // When the QImage's pixels cannot be viewed as a surface, nothing is drawn and the item keeps
    // its plain background.
    if (!canvas)
        return;
    const TMultiIconImage image = icon.GetIconData(imageIndex);
    try {
        const auto handle = icon.CreateIconHandle(imageIndex);
        if (handle)
            pictavo::platform::DrawIcon(*canvas, left, top, *handle);
    } catch (const std::exception&) {
        // PNG images are drawn at their own width and height from (left, top). A failure for any
        // other image leaves the item blank.
        if (image.IsPng && image.Png)
            image.Png->Draw(*canvas, {left, top, left + image.Width, top + image.Height});
    }
}

QImage TIconBoxDelegate::IconBoxDrawItem(int imageIndex, QSize size, bool selected,
                                         qreal ratio) const {
    QImage item(size, QImage::Format_ARGB32);
    const QPalette& colors = FBox->palette();
    item.fill(selected ? colors.color(QPalette::Highlight) : ToQColor(FBox->Color()));
    TMultiIcon* icon = FBox->Icon();
    if (!icon || size.isEmpty())
        return item;
    // At its own size, centred, 5 px from the top.
    const int left = item.width() / 2 - icon->GetIconInfo(imageIndex).Width / 2;
    DrawIconImage(*icon, imageIndex, item, left, 5);
    // Like a screen, the item has no transparency of its own.
    item.reinterpretAsFormat(QImage::Format_RGB32);
    item.convertTo(QImage::Format_ARGB32);
    if (ratio != 1) {
        // On a HiDPI screen the image's pixels are doubled, not blurred, and the caption is
        // drawn at the screen's own density.
        item = item.scaled(item.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        item.setDevicePixelRatio(ratio);
    }

    const TMultiIconImage image = icon->GetIconInfo(imageIndex);
    QString caption = IconBoxCaption(imageIndex, image.Width, image.Height, image.BitsPerPixel);
    if (icon->IsCursor())
        caption = CursorTexts::WithHotspot(caption, image.HotspotX, image.HotspotY);
    const QFontMetrics metrics(FBox->font());
    QPainter painter(&item);
    painter.setFont(FBox->font());
    painter.setPen(selected ? colors.color(QPalette::HighlightedText)
                            : ToQColor(pictavo::CaptionColorOn(FBox->Color())));
    const int x = size.width() / 2 - metrics.horizontalAdvance(caption) / 2;
    // Mirrors the 5 px bottom margin that IconBoxItemHeight reserves.
    const int y = size.height() - metrics.height() - 5;
    // Not clipped: a caption mixing Latin and Chinese takes its line height from both
    // fonts, which can be taller than the box font's own.
    painter.drawText(QRect(x, y, metrics.horizontalAdvance(caption) + 1, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                     caption);
    if (icon->IsCursor()) {
        const pictavo::TDrawnPoint hotspot = pictavo::HotspotInDrawnImage(
            image.HotspotX, image.HotspotY, image.Width, image.Height, image.Width, image.Height);
        DrawHotspotMark(painter, QPointF(left + hotspot.X, 5 + hotspot.Y));
    }
    return item;
}

void TIconBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // A zero-height item has nothing to show, so no image is built for it.
    if (option.rect.height() == 0)
        return;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QImage item =
        IconBoxDrawItem(IconBoxImageIndex(index.data().toString()), option.rect.size(), selected,
                        painter->device()->devicePixelRatioF());
    painter->drawImage(option.rect.topLeft(), item);
}

bool TIconBox::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // Taking the override would hand Ctrl+C to the list as a key press; ignoring it lets the
        // window's shortcut fire instead.
        event->ignore(); // left to the shortcut of the window's copy command
        return true;
    }
    return QListWidget::event(event);
}

QMimeData* TIconBox::mimeData(const QList<QListWidgetItem*>&) const {
    // The items passed in are not used: the data comes from the callback, and there is none when
    // no callback is set.
    return MakeDragData ? MakeDragData() : nullptr;
}

void TIconBox::startDrag(Qt::DropActions) {
    QMimeData* dragged = MakeDragData ? MakeDragData() : nullptr;
    if (dragged == nullptr)
        return;
    // The drag is parented to the box; exec returns only once the drop or cancel is done.
    auto* drag = new QDrag(this);
    drag->setMimeData(dragged);
    drag->exec(Qt::CopyAction);
}

QStringList TIconBox::mimeTypes() const {
    return {"image/png", "text/uri-list"};
}
