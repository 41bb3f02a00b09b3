// "Put this icon into a program…" from the tile menu: the program chosen in the open
// dialog gets the tile's icon after a confirmation; the status line names the backup.

#include "AppTest.h"
#include "WindowParts.h"
#include "WindowTestSupport.h"
#include "app/FileList.h"
#include "icons/ModuleIcons.h"
#include "icons/MultiIcon.h"
#include "library/FileIcons.h"
#include "util/Stream.h"

#include <QtTest>

namespace {

// The icon as an .ico stream, read back once more, so that an icon of a module and the
// same icon stored in a program compare alike whatever their group entries said.
std::vector<uint8_t> IconBytes(const QString& fileName, int index) {
    pictavo::TMultiIcon icon;
    pictavo::LoadFileIcon(icon, fileName.toStdString(), index);
    pictavo::MemoryStream first;
    icon.SaveAsIconToStream(&first);
    first.SetPosition(0);
    pictavo::TMultiIcon again;
    again.LoadFromStream(&first);
    pictavo::MemoryStream out;
    again.SaveAsIconToStream(&out);
    return out.TakeBytes();
}

// The window shows a.dll's icons, the tile `tile` clicked.
void ShowTileOfA(Twnd_pictavo_Main& window, const IconFolder& folder, int tile) {
    Parts(window).FileList->Model().AddEntry({folder.File("a.dll").toStdString(), 3, 45000.0, 1000});
    window.FileListChange(0);
    window.ThumbnailClick(window.Thumb(tile));
}

} // namespace

class ProgramIconCommandTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearStoredSettings(); }

    void theTilesIconGoesIntoTheChosenProgramAfterAConfirmation() {
        IconFolder folder;
        folder.Copy("program/prog64s.exe", "game.exe");
        const QString program = folder.File("game.exe");
        const std::vector<uint8_t> original = pictavo::ReadFileBytes(program.toStdString());
        Twnd_pictavo_Main window;
        FakeDialogs* dialogs = UseFakeDialogs(window);
        ShowTileOfA(window, folder, 2);
        QVERIFY(window.findChild<QAction*>("pmPutIntoProgram") != nullptr);

        // Cancelled in the open dialog, then answered No: nothing changes.
        window.cmPutIconIntoProgram();
        dialogs->OpenAnswer = program;
        window.cmPutIconIntoProgram();
        QCOMPARE(dialogs->Questions.size(), 1);
        QVERIFY(dialogs->Questions[0].contains(folder.File("game.~exe")));
        QCOMPARE(pictavo::ReadFileBytes(program.toStdString()), original);

        dialogs->YesAnswer = true;
        window.cmPutIconIntoProgram();
        QCOMPARE(IconBytes(program, 0), IconBytes(folder.File("a.dll"), 2));
        QCOMPARE(pictavo::ReadFileBytes(folder.File("game.~exe").toStdString()), original);
        QVERIFY(Parts(window).sbPanel0->text().contains(folder.File("game.~exe")));
        QVERIFY(dialogs->Errors.isEmpty());

        // A file that is no program: the box says so before the reason; nothing changes.
        const QString notProgram = folder.File("c.ico");
        const std::vector<uint8_t> icon = pictavo::ReadFileBytes(notProgram.toStdString());
        dialogs->OpenAnswer = notProgram;
        window.cmPutIconIntoProgram();
        QCOMPARE(dialogs->Errors.size(), 1);
        QVERIFY2(dialogs->Errors[0].startsWith("未能把图标放入程序。"), qPrintable(dialogs->Errors[0]));
        QCOMPARE(pictavo::ReadFileBytes(notProgram.toStdString()), icon);
        QVERIFY(!QFileInfo::exists(folder.File("c.~ico")));
    }

    // A file that is no program is said at once, before the question to replace its icon.
    void aFileThatIsNoProgramIsSaidBeforeAnyQuestion() {
        IconFolder folder;
        Twnd_pictavo_Main window;
        FakeDialogs* dialogs = UseFakeDialogs(window);
        ShowTileOfA(window, folder, 0);
        dialogs->YesAnswer = true;
        for (const QString& name : {QString("c.ico"), QString("notes.txt")}) {
            dialogs->Errors.clear();
            dialogs->OpenAnswer = folder.File(name);
            window.cmPutIconIntoProgram();
            QVERIFY2(dialogs->Questions.isEmpty(), qPrintable(dialogs->Questions.join("\n")));
            QCOMPARE(dialogs->Errors.size(), 1);
            QVERIFY2(dialogs->Errors[0].startsWith("未能把图标放入程序。"), qPrintable(dialogs->Errors[0]));
            QVERIFY2(dialogs->Errors[0].contains("不是 Windows 程序"), qPrintable(dialogs->Errors[0]));
        }

        // A signed program is asked about its signature first; No leaves it as it was.
        folder.Copy("program/signed64.exe", "signed.exe");
        const std::vector<uint8_t> original =
            pictavo::ReadFileBytes(folder.File("signed.exe").toStdString());
        dialogs->YesAnswer = false;
        dialogs->OpenAnswer = folder.File("signed.exe");
        window.cmPutIconIntoProgram();
        QCOMPARE(dialogs->Questions.size(), 1);
        QVERIFY2(dialogs->Questions[0].contains("数字签名"), qPrintable(dialogs->Questions[0]));
        QCOMPARE(pictavo::ReadFileBytes(folder.File("signed.exe").toStdString()), original);
    }
};
PICTAVO_APP_TEST(ProgramIconCommandTest)

#include "ProgramIconCommandTest.moc"
