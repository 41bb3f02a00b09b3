// The folder tree's icons: one folder icon, looked up in the desktop theme once. Left to
// Qt, the tree's model looks the "folder" icon up through every folder of the icon theme
// on each change in a watched folder, which kept an idle window busy on a busy folder
// such as /tmp.
#pragma once

#include <QAbstractFileIconProvider>
#include <QIcon>

class TFolderIcons : public QAbstractFileIconProvider {
public:
    // The one of the program, made on first use on the window's thread. It outlives every
    // window: a tree's model may still ask for it, from its own thread, while it goes.
    static TFolderIcons& Shared();

    TFolderIcons();

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;

    // The icon every folder gets.
    const QIcon& FolderIcon() const { return FFolder; }

private:
    QIcon FFolder;
};
