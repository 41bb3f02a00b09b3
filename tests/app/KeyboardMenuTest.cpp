// The keyboard's context menus: Shift+F10 and the Menu key open the menu of the focused
// list or view at its focused item. The X server's Menu key also sends the focused widget
// a context-menu event "from the keyboard" aimed at its middle; the test sends that event
// as the X server does.

#include "AppTest.h"
#include "WindowParts.h"
#include "WindowTestSupport.h"

#include <QContextMenuEvent>
#include <QScrollBar>
#include <QtTest>

namespace {

void SendMenuKeyEvent(QWidget* focused) {
    const QPoint middle = focused->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, middle, focused->mapToGlobal(middle));
    QApplication::sendEvent(focused, &event);
}

// Where the tile's middle is on the screen.
QPoint TileOnScreen(const WindowParts& parts, int tile) {
    const QPoint centre = parts.ScrollBox->TileRect(tile).center() -
                          QPoint(0, parts.ScrollBox->verticalScrollBar()->value());
    return parts.ScrollBox->viewport()->mapToGlobal(centre);
}

} // namespace

class KeyboardMenuTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearStoredSettings(); }

    void menuKeysOpenTheMenuAtTheFocusedTileOrRow() {
        IconFolder folder;
        Twnd_pictavo_Main window;
        const WindowParts parts(window);
        UseFakeDialogs(window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.ShellTreeFolderSelected(folder.Path());
        window.cmView(Take::All);
        QVERIFY(window.ThumbCount() >= 4);

        // Tile 0 is selected; the keyboard moves on to tile 2 without selecting it.
        window.ThumbnailClick(window.Thumb(0));
        parts.ScrollBox->FocusTile(0);
        QTest::keyClick(parts.ScrollBox, Qt::Key_Right);
        QTest::keyClick(parts.ScrollBox, Qt::Key_Right);
        QCOMPARE(parts.ScrollBox->FocusedTile(), 2);
        QCOMPARE(window.SelectedThumbPosition(), 0);

        QTest::keyClick(parts.ScrollBox, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(parts.IconListPopup->isVisible());
        QCOMPARE(parts.IconListPopup->pos(), TileOnScreen(parts, 2));
        // The menu acts on the tile it shows at, as after a right click.
        QCOMPARE(window.SelectedThumbPosition(), 2);
        parts.IconListPopup->hide();

        QTest::keyClick(parts.ScrollBox, Qt::Key_Left);
        SendMenuKeyEvent(parts.ScrollBox);
        QTRY_VERIFY(parts.IconListPopup->isVisible());
        QCOMPARE(parts.IconListPopup->pos(), TileOnScreen(parts, 1));
        parts.IconListPopup->hide();

        // In the file list: its own menu at its current row, never the tiles' menu.
        parts.FileList->setFocus();
        parts.FileList->ClickRow(1);
        SendMenuKeyEvent(parts.FileList);
        QTRY_VERIFY(parts.FileListPopup->isVisible());
        QVERIFY(!parts.IconListPopup->isVisible());
        const QRect row = parts.FileList->visualRect(parts.FileList->currentIndex());
        QCOMPARE(parts.FileListPopup->pos(), parts.FileList->viewport()->mapToGlobal(row.center()));
        parts.FileListPopup->hide();
    }
};
PICTAVO_APP_TEST(KeyboardMenuTest)

#include "KeyboardMenuTest.moc"
