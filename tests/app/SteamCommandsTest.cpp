// "修复 Steam 游戏图标…" driven through the window over a Steam folder made under a
// temporary HOME: the games and shortcuts are listed with the icon each gets, those that
// would change ticked, and the ticked ones written; a cancelled list writes nothing.

#include "AppTest.h"
#include "WindowParts.h"
#include "WindowTestSupport.h"
#include "tests/launchers/steam/SteamTree.h"
#include "util/Stream.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Moves HOME and XDG_DATA_HOME into a temporary folder and builds a Steam tree there with one game
// and one shortcut, so the command finds them as its two rows.
struct SteamHome {
    SteamHome() {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
        tree.Root = home.path().toStdString() + "/.local/share/Steam";
        tree.DataHome = home.path().toStdString() + "/.local/share";
        tree.Games = {{440, "Windows Game", 0, true, 64, false, "windows", false, true}};
        // A shortcut whose icon is empty, the second row of the list.
        tree.Shortcuts = {{"Empty Icon", ""}};
        pictavo::steamfiles::MakeSteamTree(
            tree, pictavo::ReadFileBytes(std::string(PICTAVO_FIXTURES) + "/pe/noicons32.dll"));
        dialogs = UseFakeDialogs(window);
    }
    // Puts the variables back; XDG_DATA_HOME is unset again when it was unset before, rather than
    // left as an empty value.
    ~SteamHome() {
        qputenv("HOME", savedHome);
        if (hadData)
            qputenv("XDG_DATA_HOME", savedData);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString File(const std::string& relative) const {
        return QString::fromStdString(tree.DataHome + "/" + relative);
    }
    QString Status() const { return Parts(window).sbPanel0->text(); }

    // Member initialisers run before the constructor body, so these hold the values from before
    // the constructor changed them.
    const QByteArray savedHome = qgetenv("HOME");
    const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    QTemporaryDir home;
    pictavo::steamfiles::TreeLayout tree;
    Twnd_pictavo_Main window;
    FakeDialogs* dialogs = nullptr;
};

} // namespace

class SteamCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearStoredSettings(); }

    // CheckAnswer is left empty, so the rows are taken as the list shows them: both ticked, both
    // written, and the status counts 2.
    void listsTheItemsWithTheirIconsAndWritesTheTickedOnes() {
        SteamHome steam;
        steam.window.cmFixSteamIcons();
        QVERIFY2(steam.dialogs->Errors.isEmpty(), qPrintable(steam.dialogs->Errors.join("\n")));
        QCOMPARE(steam.dialogs->CheckRows.size(), size_t{2});
        const TCheckRow& game = steam.dialogs->CheckRows[0];
        QCOMPARE(game.Texts.value(0), QString("Windows Game"));
        QVERIFY(!game.Icon.isNull());
        QVERIFY(game.Checked);
        QVERIFY(steam.dialogs->CheckRows[1].Checked);
        QVERIFY(QFile::exists(steam.File("icons/hicolor/256x256/apps/steam_icon_440.png")));
        QVERIFY(QFile(steam.File("applications/Windows Game.desktop")).size() > 0);
        QFile entry(steam.File("applications/Windows Game.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The desktop entry carries the game's id 440 in its StartupWMClass, the same id as in the
        // icon file name.
        QVERIFY(entry.readAll().contains("StartupWMClass=steam_app_440"));
        // The .bak beside shortcuts.vdf is checked as the sign that the shortcut file was written.
        QVERIFY(QFile::exists(QString::fromStdString(steam.tree.Root) +
                              "/userdata/12345/config/shortcuts.vdf.bak"));
        QVERIFY2(steam.Status().contains("2"), qPrintable(steam.Status()));
    }

    void aCancelledListWritesNothing() {
        SteamHome steam;
        steam.dialogs->CheckCancel = true;
        steam.window.cmFixSteamIcons();
        // The rows are recorded before CheckCancel is looked at, so the list was still shown with
        // both items.
        QCOMPARE(steam.dialogs->CheckRows.size(), size_t{2});
        QVERIFY(!QFile::exists(steam.File("icons/hicolor/256x256/apps/steam_icon_440.png")));
        QVERIFY(!QFile::exists(QString::fromStdString(steam.tree.Root) +
                               "/userdata/12345/config/shortcuts.vdf.bak"));
    }
};
PICTAVO_APP_TEST(SteamCommandsTest)

#include "SteamCommandsTest.moc"
