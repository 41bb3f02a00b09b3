#include "app/FolderIcons.h"

#include <QApplication>
#include <QPixmap>
#include <QStyle>

TFolderIcons& TFolderIcons::Shared() {
    static TFolderIcons icons;
    return icons;
}

TFolderIcons::TFolderIcons() {
    QIcon found = QIcon::fromTheme("folder");
    if (found.isNull())
        found = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    // Pixmaps drawn once: a theme icon would look its files up again at every new size.
    for (int size : {16, 22, 24, 32, 48})
        FFolder.addPixmap(found.pixmap(size));
}

QIcon TFolderIcons::icon(IconType) const {
    return FFolder;
}

QIcon TFolderIcons::icon(const QFileInfo&) const {
    return FFolder;
}
