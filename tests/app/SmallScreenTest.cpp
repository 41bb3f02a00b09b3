// The window on a small screen: at 1024 x 600 it fits with its title bar and its status
// bar, the left panels scrolling; a status text too long for the bar ends in "…" and
// shows whole as its tooltip.

#include "AppTest.h"
#include "WindowParts.h"
#include "WindowTestSupport.h"
#include "app/StatusText.h"

#include <QAbstractFileIconProvider>
#include <QFileSystemModel>
#include <QScrollArea>
#include <QStatusBar>
#include <QtTest>

class SmallScreenTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearStoredSettings(); }

    void theWindowFitsA1024By600ScreenWithItsStatusBar() {
        Twnd_pictavo_Main window;
        const WindowParts parts(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 600 pixels less a title bar and a panel of the desktop.
        const int room = 600 - 40 - 32;
        window.resize(1024, room);
        QTRY_COMPARE(window.height(), room);
        QVERIFY2(window.minimumSizeHint().height() <= room,
                 qPrintable(QString::number(window.minimumSizeHint().height())));
        const QStatusBar* bar = window.statusBar();
        QVERIFY(bar->isVisible());
        QVERIFY(window.rect().contains(bar->geometry()));
        QVERIFY(bar->height() > 0);
        // The search panel's start button is reached by scrolling the left panels.
        auto* scroll = FindPart<QScrollArea>(window, "LeftOptionsScroll");
        scroll->ensureWidgetVisible(parts.bSearch);
        QVERIFY(parts.bSearch->visibleRegion().boundingRect().height() > 0);
    }

    void aStatusTooLongForTheBarEndsInAnEllipsis() {
        Twnd_pictavo_Main window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTemporaryDir folder;
        const QString deep = folder.filePath("a folder with a rather long name/and another one "
                                             "below it/and a third level of folders");
        QVERIFY(QDir().mkpath(deep));
        QFile inf(deep + "/install.inf");
        QVERIFY(inf.open(QIODevice::WriteOnly));
        inf.close();
        QVERIFY(window.OpenPath(deep + "/install.inf"));
        auto* status = FindPart<TStatusText>(window, "sbPanel0");
        QVERIFY(status->text().contains(deep));
        QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) > status->width());
        QCOMPARE(status->toolTip(), status->text());
        QVERIFY(status->DisplayedText().endsWith(QString::fromUtf8("…")));
        QVERIFY(status->fontMetrics().horizontalAdvance(status->DisplayedText()) <=
                status->contentsRect().width());

        // A short one shows whole, without a tooltip.
        window.resize(1400, window.height());
        window.OpenPath(folder.path());
        QTRY_VERIFY(status->fontMetrics().horizontalAdvance(status->text()) < status->width());
        QCOMPARE(status->DisplayedText(), status->text());
        QVERIFY(status->toolTip().isEmpty());
    }

    // The folder tree gives every folder one icon, looked up once, not again on each change.
    void theFolderTreeHasOneFolderIcon() {
        Twnd_pictavo_Main window;
        const WindowParts parts(window);
        auto* model = qobject_cast<QFileSystemModel*>(parts.ShellTree->model());
        QVERIFY(model != nullptr && model->iconProvider() != nullptr);
        const QIcon first = model->iconProvider()->icon(QFileInfo(QDir::tempPath()));
        const QIcon second = model->iconProvider()->icon(QFileInfo(QDir::homePath()));
        QVERIFY(!first.isNull());
        QCOMPARE(first.cacheKey(), second.cacheKey());
        QCOMPARE(model->iconProvider()->icon(QAbstractFileIconProvider::Folder).cacheKey(),
                 first.cacheKey());
    }
};
PICTAVO_APP_TEST(SmallScreenTest)

#include "SmallScreenTest.moc"
