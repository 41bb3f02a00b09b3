// "另存为 macOS 图标 (.icns)…" and "从图片制作图标…" driven through the window: the files
// the user chose are written, the theme gets its launcher icons, a cancel writes nothing.

#include "AppTest.h"
#include "WindowParts.h"
#include "WindowTestSupport.h"
#include "app/FileList.h"
#include "app/IconGrid.h"
#include "icons/MultiIcon.h"
#include "library/IconTheme.h"

#include <QtTest>

namespace {

// An SVG with only a viewBox and no width or height; Picture writes it as logo.svg to give the
// picture commands a source.
const char Circle[] = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
                      "<circle cx='5' cy='5' r='4' fill='#2060c0'/></svg>";

// Each test builds one: game.dll, a copy of icons32.dll, listed and opened in a window whose
// dialogs are the fakes, so every answer is set by the test before the command runs.
struct Window {
    Window() {
        folder.Copy("pe/icons32.dll", "game.dll");
        dialogs = UseFakeDialogs(window);
        Parts(window).FileList->Model().AddEntry(
            {folder.File("game.dll").toStdString(), 3, 45000.0, 1000});
        // Opening row 0 loads game.dll's icons as tiles, which Thumb(n) then returns.
        window.FileListChange(0);
    }
    QString Status() const { return Parts(window).sbPanel0->text(); }
    // Writes logo.svg anew on each call; the path is returned whether or not the file could be
    // opened.
    QString Picture() const {
        const QString path = folder.File("logo.svg");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(Circle);
        return path;
    }
    // Widths of the icons in the order the file stores them, repeats kept: an ICNS holding two
    // 32-pixel images gives two 32 entries.
    std::vector<int> Sides(const QString& file) const {
        pictavo::TMultiIcon icon;
        icon.LoadFromFile(file.toStdString());
        std::vector<int> sides;
        for (int i = 0; i < icon.IconCount(); ++i)
            sides.push_back(icon.GetIconWidth(i));
        return sides;
    }

    // Declared first so it is built before the window and destroyed after it, keeping
    // XDG_DATA_HOME pointed at the temporary folder for the window's whole life.
    TemporaryDataHome home;
    IconFolder folder;
    Twnd_pictavo_Main window;
    FakeDialogs* dialogs = nullptr;
};

} // namespace

class MakeIconCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearStoredSettings(); }

    void theSelectedTileIsSavedAsAMacOsIcon() {
        Window shown;
        shown.window.ThumbnailClick(shown.window.Thumb(2)); // big.ico: 32 and a 256 PNG
        shown.dialogs->SaveAnswer = shown.folder.File("game");
        shown.window.cmSaveAsIcns();
        const QString written = shown.folder.File("game.icns");
        // Eight images from a 32-pixel and a 256-pixel source: widths 32, 64 and 256 each appear
        // twice.
        QCOMPARE(shown.Sides(written), (std::vector<int>{16, 32, 32, 64, 64, 128, 256, 256}));
        QVERIFY(shown.Status().contains(written));
        QVERIFY(shown.dialogs->Errors.isEmpty());
    }

    void aPictureBecomesEveryIconChecked() {
        Window shown;
        shown.dialogs->OpenAnswer = shown.Picture();
        shown.dialogs->ChoicesAnswer = QList<bool>{true, true, true};
        // One answer serves both save dialogs; the files checked are made.ico and made.icns, so
        // each extension is added to the bare name.
        shown.dialogs->SaveAnswer = shown.folder.File("made"); // the ICO, then the ICNS
        shown.dialogs->TextAnswer = "logo";
        shown.window.cmMakeIconsFromPicture();
        QCOMPARE(shown.dialogs->ChoiceItems.size(), 3);
        QCOMPARE(shown.dialogs->TextProposals, QStringList{"logo"});
        QCOMPARE(shown.Sides(shown.folder.File("made.ico")),
                 (std::vector<int>{256, 128, 64, 48, 32, 24, 16}));
        QCOMPARE(shown.Sides(shown.folder.File("made.icns")).size(), size_t{11});
        // The hicolor PNGs go under the temporary data home, one per HicolorSizes entry, and the
        // SVG source is also kept as the scalable icon.
        for (int size : pictavo::HicolorSizes())
            QVERIFY(QFile::exists(shown.home.filePath(
                QString("icons/hicolor/%1x%1/apps/logo.png").arg(size))));
        QVERIFY(QFile::exists(shown.home.filePath("icons/hicolor/scalable/apps/logo.svg")));
        QVERIFY(shown.Status().contains(shown.folder.File("made.ico")));
        QVERIFY(shown.dialogs->Errors.isEmpty());
    }

    // Cancels at two points: an empty ChoicesAnswer cancels the list of formats, then an empty
    // SaveAnswer cancels the save dialog after only the ICO is ticked.
    void cancellingAChoiceWritesNothing() {
        Window shown;
        shown.dialogs->OpenAnswer = shown.Picture();
        shown.dialogs->ChoicesAnswer = std::nullopt;
        shown.dialogs->SaveAnswer = shown.folder.File("made");
        shown.window.cmMakeIconsFromPicture();
        QVERIFY(!QFile::exists(shown.folder.File("made.ico")));
        shown.dialogs->ChoicesAnswer = QList<bool>{true, false, false};
        shown.dialogs->SaveAnswer = QString(); // the save dialog cancelled
        shown.window.cmMakeIconsFromPicture();
        QVERIFY(!QFile::exists(shown.folder.File("made.ico")));
        QVERIFY(shown.dialogs->Errors.isEmpty());
    }
};
PICTAVO_APP_TEST(MakeIconCommandsTest)

#include "MakeIconCommandsTest.moc"
