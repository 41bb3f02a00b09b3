// The keyboard's way to what the mouse reaches: Shift+F10 and the Menu key open the
// context menu of the focused list or view, and Tab goes through the window left to
// right, top to bottom.
#include "app/ColorDialog.h"
#include "app/FileList.h"
#include "app/IconBox.h"
#include "app/IconGrid.h"
#include "app/MainWindow.h"
#include "app/Panels.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTreeView>

namespace {

// The Menu key, as the X server's keyboard gives it, also sends the focused widget a
// context-menu event "from the keyboard" aimed at the widget's middle: such an event
// opens the menu of the focused list or view at its current item instead.
class TKeyboardMenuFilter : public QObject {
public:
    TKeyboardMenuFilter(QWidget* window, std::function<void()> openMenu)
        : QObject(window), FWindow(window), FOpenMenu(std::move(openMenu)) {
        qApp->installEventFilter(this);
    }
    ~TKeyboardMenuFilter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu || !target->isWidgetType() ||
            static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard ||
            static_cast<QWidget*>(target)->window() != FWindow)
            return false;
        // The key's own shortcut may have opened the menu already.
        if (QApplication::activePopupWidget() == nullptr)
            FOpenMenu();
        return true;
    }

private:
    QWidget* FWindow;
    std::function<void()> FOpenMenu;
};

} // namespace

void Twnd_pictavo_Main::BuildKeyboardPaths() {
    for (const QKeySequence& keys :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
        auto* menuKey = new QShortcut(keys, this);
        connect(menuKey, &QShortcut::activated, this, [this] { OpenFocusedContextMenu(); });
    }
    new TKeyboardMenuFilter(this, [this] { OpenFocusedContextMenu(); });

    const QList<QWidget*> order = {ShellTree, cbxClearView, cbx32,     ColorPicker, de,
                                   cbMask,    cbxClear,     cbxSub,    cbxIgnore,   cbxViewAll,
                                   bSearch,   FileList,     ScrollBox, IconBox};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Twnd_pictavo_Main::OpenFocusedContextMenu() {
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        if (widget->contextMenuPolicy() != Qt::CustomContextMenu)
            continue;
        // At the current item, where the menu would open under the pointer.
        QPoint at = widget->rect().center();
        if (const auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            const QRect item = view->visualRect(view->currentIndex());
            at = item.isValid() ? item.center() : QPoint(0, 0);
        } else if (widget == ScrollBox) {
            // At the tile the keyboard is on, which the menu then acts on as after a
            // right click; the selected tile when the keyboard is on none.
            int tile = ScrollBox->FocusedTile();
            if (tile < 0 || tile >= ThumbCount())
                tile = FSelectedThumb;
            if (tile >= 0 && tile < ThumbCount()) {
                Guarded([&] { ThumbnailClick(Thumb(tile), pictavo::TTileClick::Context); });
                const QPoint centre = ScrollBox->TileRect(tile).center() -
                                      QPoint(0, ScrollBox->verticalScrollBar()->value());
                at = ScrollBox->viewport()->mapTo(ScrollBox, centre);
            }
        }
        emit widget->customContextMenuRequested(at);
        return;
    }
}
