// "Put this icon into a program…": the current tile's icon becomes the first icon of a
// Windows program, as `pictavo-cli set-icon` does it.

#include "app/CursorGuard.h"
#include "app/Dialogs.h"
#include "app/IconGrid.h"
#include "app/MainWindow.h"
#include "library/ProgramIcon.h"
#include "peres/PEModule.h"
#include "peres/PEResourceModule.h"
#include "util/Exceptions.h"

#include <QFileInfo>

namespace {

// Whether the program is signed; raises `notAProgram` when the file is no Windows program.
bool ProgramIsSigned(const QString& program, const QString& notAProgram) {
    pictavo::TPEResourceModule module;
    try {
        module.ReadFromFile(program.toStdString());
    } catch (const pictavo::EPEException&) {
        throw pictavo::Exception(notAProgram.toStdString());
    }
    return module.IsSigned();
}

} // namespace

void Twnd_pictavo_Main::cmPutIconIntoProgram() {
    Guarded(tr("未能把图标放入程序。"), [this] { PutIconIntoProgram(); });
}

void Twnd_pictavo_Main::PutIconIntoProgram() {
    const TThumbRef tile = SelectedThumb();
    if (!tile)
        return;
    const QString program = FDialogs->OpenFileName(
        tr("选择要放入图标的程序"), QFileInfo(QString::fromStdString(tile->ModuleName())).path(),
        tr("Windows 程序 (*.exe *.dll);;所有文件 (*)"));
    if (program.isEmpty())
        return;
    // The file is read as the change will read it before any question: a file that is
    // no program is said at once, and a signed one is asked about first.
    const bool isSigned =
        ProgramIsSigned(program, tr("%1 不是 Windows 程序（EXE 或 DLL）。").arg(program));
    if (isSigned &&
        !ConfirmDlg(*FDialogs, tr("该程序带有数字签名，修改后签名将失效。\r\n是否去掉签名并放入图标？")))
        return;
    const QString backup =
        QString::fromStdString(pictavo::BackupFileName(program.toStdString()));
    if (!ConfirmDlg(*FDialogs, tr("是否用这个图标替换 %1 的图标？\r\n原来的程序将保存为 %2。")
                                   .arg(program, backup)))
        return;

    pictavo::TProgramIconChange change;
    change.ProgramFileName = program.toStdString();
    change.IconFileName = tile->ModuleName();
    change.IconIndex = tile->IconIndex();
    change.StripSignature = isSigned;
    pictavo::TProgramIconResult result;
    {
        CursorGuard hourglass;
        result = pictavo::SetProgramIcon(change);
    }
    RefreshFileRows(change.ProgramFileName);
    ShowStatus(tr("图标已放入 %1，原来的程序保存为 %2")
                   .arg(program, QString::fromStdString(result.BackupFileName)));
}
