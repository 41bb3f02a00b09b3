// "保存到图标主题…" driven through the window: the selected tile's icon goes into the
// user's icon theme ($XDG_DATA_HOME/icons here) under the confirmed name.

#include "AppTest.h"
#include "WindowParts.h"
#include "WindowTestSupport.h"
#include "app/FileList.h"
#include "app/IconGrid.h"
#include "library/IconTheme.h"
#include "library/ProgramVersion.h"

#include <QMenu>
#include <QtTest>

namespace {

// The window showing icons32.dll (as "My Game.dll") with the tile of `iconIndex` clicked,
// and the user's data folder in a temporary folder.
struct ShownGame {
    // The dll is named with a space and capitals; the name proposed from it is my-game, lowercase
    // and hyphened.
    explicit ShownGame(int iconIndex) {
        folder.Copy("pe/icons32.dll", "My Game.dll");
        dialogs = UseFakeDialogs(window);
        Parts(window).FileList->Model().AddEntry(
            {folder.File("My Game.dll").toStdString(), 3, 45000.0, 1000});
        window.FileListChange(0);
        window.ThumbnailClick(window.Thumb(iconIndex));
    }
    // Where the theme command writes a size: Png(48, "x") is icons/hicolor/48x48/apps/x.png under
    // the temporary data home.
    QString Png(int size, const QString& name) const {
        return home.filePath(QString("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(name));
    }
    QString Status() const { return Parts(window).sbPanel0->text(); }

    // Declared first so XDG_DATA_HOME points at the temporary folder before the window exists and
    // until after it is gone.
    TemporaryDataHome home;
    IconFolder folder;
    Twnd_pictavo_Main window;
    FakeDialogs* dialogs = nullptr;
};

} // namespace

class ThemeCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearStoredSettings(); }

    void selectedTileGoesIntoTheUsersThemeUnderTheConfirmedName() {
        ShownGame shown(2); // big.ico: 32 pixels and a 256-pixel PNG
        shown.dialogs->TextAnswer = "my-game";
        shown.window.cmSaveToIconTheme();
        QCOMPARE(shown.dialogs->TextProposals, QStringList{"my-game"});
        // Every size in HicolorSizes must be written; the failure message is the size's path with
        // an empty name, enough to see which size is missing.
        for (int size : pictavo::HicolorSizes())
            QVERIFY2(QFile::exists(shown.Png(size, "my-game")), qPrintable(shown.Png(size, "")));
        QVERIFY(shown.Status().contains("my-game"));
        QVERIFY(shown.Status().contains(shown.home.filePath("icons/hicolor")));
        QVERIFY(shown.dialogs->Errors.isEmpty());
        QVERIFY(shown.dialogs->Questions.isEmpty());
    }

    // app.ico first fills the name other without a question; the later save of big.ico then meets
    // the existing icon and asks once.
    void anExistingIconOfTheNameIsReplacedOnlyWhenTheUserSaysSo() {
        ShownGame shown(0); // app.ico: up to 32 pixels
        shown.dialogs->TextAnswer = "other";
        shown.window.cmSaveToIconTheme();
        const QByteArray before = [&] {
            QFile file(shown.Png(32, "other"));
            // An empty result stands for a file that could not be opened, so the check below also
            // covers a missing PNG.
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(!before.isEmpty());

        shown.window.ThumbnailClick(shown.window.Thumb(2));
        shown.dialogs->YesAnswer = false;
        shown.window.cmSaveToIconTheme();
        QCOMPARE(shown.dialogs->Questions.size(), 1);
        // The 256 size comes only from big.ico, so its absence shows the No answer left the theme
        // as app.ico wrote it.
        QVERIFY(!QFile::exists(shown.Png(256, "other")));

        shown.dialogs->YesAnswer = true;
        shown.window.cmSaveToIconTheme();
        QVERIFY(QFile::exists(shown.Png(256, "other")));
    }

    void cancelOrAnInvalidNameWritesNothing() {
        ShownGame shown(2);
        // TextAnswer is still empty, so the name prompt is cancelled, which shows no error; the
        // ../up name is what gives the one error.
        shown.window.cmSaveToIconTheme(); // no answer: cancelled
        shown.dialogs->TextAnswer = "../up";
        shown.window.cmSaveToIconTheme();
        QCOMPARE(shown.dialogs->Errors.size(), 1);
        QVERIFY(!QDir(shown.home.filePath("icons")).exists());
    }

    // The command is one action in the tile popup and one more, with the same text, elsewhere in
    // the window; the loop counts those others and skips the popup's own.
    void tileMenuAndFileMenuOfferTheCommand() {
        ShownGame shown(1);
        shown.dialogs->TextAnswer = "from-menu";
        QAction* item = FindPart<QAction>(shown.window, "pmSaveToIconTheme");
        QVERIFY(Parts(shown.window).IconListPopup->actions().contains(item));
        item->trigger();
        QVERIFY(QFile::exists(shown.Png(16, "from-menu")));
        int inMenuBar = 0;
        for (QAction* action : shown.window.findChildren<QAction*>())
            inMenuBar += action != item && action->text() == item->text();
        QCOMPARE(inMenuBar, 1);
    }

    // A file name that is not ASCII: the program's own name from its version resource,
    // else the name itself, whose letters GTK finds as they are.
    void aChineseFileNameProposesTheProgramsOwnName() {
        // Only the first copy gets version strings: its InternalName Taskmgr is proposed
        // lowercased as taskmgr, while the second falls back to its own name without .dll.
        TemporaryDataHome home;
        IconFolder folder;
        folder.Copy("pe/icons32.dll", "任务管理器.dll");
        pictavo::TProgramVersionChange change;
        change.ProgramFileName = folder.File("任务管理器.dll").toStdString();
        change.Strings = {{"InternalName", "Taskmgr"}, {"OriginalFilename", "Taskmgr.exe.mui"}};
        pictavo::SetProgramVersion(change);
        folder.Copy("pe/icons32.dll", "记事本.dll");
        Twnd_pictavo_Main window;
        FakeDialogs* dialogs = UseFakeDialogs(window);
        for (const QString& name : {QString("任务管理器.dll"), QString("记事本.dll")}) {
            // Clearing first keeps the new file at row 0 for FileListChange(0).
            Parts(window).FileList->Model().Clear();
            Parts(window).FileList->Model().AddEntry({folder.File(name).toStdString(), 3, 45000.0, 1});
            window.FileListChange(0);
            window.ThumbnailClick(window.Thumb(2));
            // Reset before each command so both prompts cancel and only their proposals are
            // recorded.
            dialogs->TextAnswer.reset();
            window.cmSaveToIconTheme();
        }
        QCOMPARE(dialogs->TextProposals, (QStringList{"taskmgr", "记事本"}));
        dialogs->TextAnswer = "记事本";
        window.cmSaveToIconTheme();
        QVERIFY(dialogs->Errors.isEmpty());
        // The name is kept as given in the file name, its letters not converted.
        QVERIFY(QFile::exists(home.filePath("icons/hicolor/32x32/apps/记事本.png")));
    }
};
PICTAVO_APP_TEST(ThemeCommandsTest)

#include "ThemeCommandsTest.moc"
