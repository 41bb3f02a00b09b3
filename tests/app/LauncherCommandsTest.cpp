// "为 Wine 前缀创建启动器…": the list of a prefix's shortcuts with their icons and states,
// and the checked ones written into the user's data folder ($XDG_DATA_HOME here).

#include "AppTest.h"
#include "WindowParts.h"
#include "WindowTestSupport.h"
#include "tests/launchers/CraftedPrefix.h"

#include <QtTest>

namespace {

// Builds a prefix with two shortcuts: Game points to an existing exe copied from a fixture that
// has icons, and Gone points to a target that is missing. The window and its fake dialogs come
// last.
struct PrefixWindow {
    PrefixWindow() {
        namespace crafted = pictavo::crafted;
        crafted::MakePrefix(Prefix().toStdString());
        crafted::WriteBytes(Prefix().toStdString() + "/drive_c/Program Files/Game/game.exe",
                            crafted::ReadBytes(crafted::PeFixture("icons32.dll")));
        crafted::LinkRecipe game;
        game.Target = "C:\\Program Files\\Game\\game.exe";
        crafted::WriteBytes(Menu() + "/Game.lnk", crafted::MakeLink(game));
        crafted::LinkRecipe gone;
        gone.Target = "C:\\Program Files\\Gone\\gone.exe";
        crafted::WriteBytes(Menu() + "/Gone.lnk", crafted::MakeLink(gone));
        // The fake dialogs are kept so that a test can set their answers and read the rows and
        // errors they recorded.
        dialogs = UseFakeDialogs(window);
    }
    QString Prefix() const { return folder.filePath("prefix"); }
    std::string Menu() const { return pictavo::crafted::StartMenu(Prefix().toStdString()); }
    QString Status() const { return Parts(window).sbPanel0->text(); }
    // Counts the .desktop files found one folder deep under applications in the temporary data
    // home.
    QStringList Entries() const {
        QStringList entries;
        for (const QString& sub :
             QDir(home.filePath("applications")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            entries += QDir(home.filePath("applications/" + sub)).entryList({"*.desktop"});
        return entries;
    }

    // The members are built in this order; the constructor body runs after them, and Prefix needs
    // folder. The window is destroyed before folder and home.
    TemporaryDataHome home;
    QTemporaryDir folder;
    Twnd_pictavo_Main window;
    FakeDialogs* dialogs = nullptr;
};

} // namespace

class LauncherCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearStoredSettings(); }

    void theCheckedShortcutsBecomeLaunchers() {
        PrefixWindow w;
        w.dialogs->FolderAnswer = w.Prefix();
        // Cancelled at the list: nothing is written.
        w.dialogs->CheckCancel = true;
        w.window.cmMakeLaunchers();
        QCOMPARE(w.dialogs->CheckRows.size(), size_t{2});
        QVERIFY(w.Entries().isEmpty());

        w.dialogs->CheckCancel = false;
        w.window.cmMakeLaunchers();
        const std::vector<TCheckRow>& rows = w.dialogs->CheckRows;
        QCOMPARE(rows.size(), size_t{2});
        const QString game = QString::fromStdString(w.Menu() + "/Game.lnk");
        // The ready shortcut gets its name, the state "就绪" and the shortcut's path, and it is
        // offered enabled, checked and with an icon.
        QCOMPARE(rows[0].Texts, (QStringList{"Game", "就绪", game}));
        QVERIFY(rows[0].Enabled && rows[0].Checked);
        QVERIFY(!rows[0].Icon.isNull());
        QCOMPARE(rows[1].Texts.value(0), QString("Gone"));
        // The shortcut whose target is missing shows "目标不存在" and is offered disabled and
        // unchecked, so only one launcher is written.
        QCOMPARE(rows[1].Texts.value(1), QString("目标不存在"));
        QVERIFY(!rows[1].Enabled && !rows[1].Checked);
        QCOMPARE(w.Entries().size(), 1);
        QCOMPARE(w.Status(), QString("已创建 1 个启动器。"));
        QVERIFY(w.dialogs->Errors.isEmpty());

        // Unticked: its launcher goes.
        w.dialogs->CheckAnswer = std::vector<bool>{false, false};
        w.window.cmMakeLaunchers();
        QVERIFY(w.Entries().isEmpty());
        QCOMPARE(w.Status(), QString("已创建 0 个启动器。"));
    }

    // The folder tree's menu offers the command on a prefix, and runs it for that folder.
    void theFolderTreeOffersItOnAPrefix() {
        PrefixWindow w;
        auto* popup = FindPart<QMenu>(w.window, "ShellTreePopup");
        auto* action = FindPart<QAction>(w.window, "pmMakeLaunchers");
        // On a folder that is not a prefix, the menu hides the command when it is about to show.
        QVERIFY(w.window.ShellTreeNavigate(w.folder.path()));
        emit popup->aboutToShow();
        QVERIFY(!action->isVisible());
        QVERIFY(w.window.ShellTreeNavigate(w.Prefix()));
        emit popup->aboutToShow();
        QVERIFY(action->isVisible());
        // Triggering runs the command on the folder in the tree, so no folder dialog is asked and
        // the one ready launcher is written.
        action->trigger();
        QVERIFY(w.dialogs->FolderStarts.isEmpty()); // no question which prefix
        QCOMPARE(w.Entries().size(), 1);
    }

    void aFolderThatIsNoPrefixIsSaid() {
        PrefixWindow w;
        w.dialogs->FolderAnswer = w.folder.path();
        w.window.cmMakeLaunchers();
        // A folder that is not a prefix gives exactly one error and never reaches the check list.
        QCOMPARE(w.dialogs->Errors.size(), 1);
        QVERIFY(w.dialogs->CheckRows.empty());
    }
};

PICTAVO_APP_TEST(LauncherCommandsTest)
#include "LauncherCommandsTest.moc"
