/*
 * Holds widget-free rules for the main window. They decide which file row a selection change
 * reports, how the mask and recent-path lists change, whether a command applies to a window state,
 * and how wide the image panel may grow.
 */
#include "app/WindowRules.h"

#include <algorithm>

int ReportedFileRow(const std::set<int>& selected, const std::set<int>& deselected,
                    bool selectionRemains) {
    // One newly selected row wins. Otherwise, with nothing newly selected, exactly one row
    // deselected and a selection remaining, that row is reported. Anything else gives -1.
    if (selected.size() == 1)
        return *selected.begin();
    if (selected.empty() && deselected.size() == 1 && selectionRemains)
        return *deselected.begin();
    return -1;
}

QStringList MaskHistoryAfter(QStringList history, const QString& mask) {
    // Compared without case, so "*.ICO" is not added beside "*.ico". A new mask goes first, and a
    // known one keeps its place.
    if (!history.contains(mask, Qt::CaseInsensitive))
        history.prepend(mask);
    return history;
}

bool CommandApplies(Command command, const WindowState& state) {
    switch (command) {
    case Command::AddAllToView:
    case Command::SaveAllRowsToLibrary:
        return state.Rows > 0;
    case Command::AddSelectedToView:
    case Command::SaveSelectedRowsToLibrary:
        return state.SelectedRows > 0;
    case Command::Refresh:
    case Command::SaveCursorTheme:
        return state.FolderSelected;
    case Command::SaveAllTilesToLibrary:
    case Command::SaveAllIcons:
    case Command::SelectAllTiles:
        return state.Tiles > 0;
    case Command::SaveSelectedTilesToLibrary:
    case Command::SaveSelectedIcons:
        return state.SelectedTiles > 0;
    case Command::RemoveFromView:
    case Command::SaveToIconTheme:
    case Command::SaveAsIcns:
        return state.TileCurrent;
    case Command::MakeIconsFromPicture:
        return true;
    case Command::RemoveFromLibrary:
        return state.TileCurrent && state.TileInLibrary;
    case Command::SaveImageAsIcon:
    case Command::SaveImageAsBitmap:
    case Command::SaveImageAsPng:
        return state.ImageSelected;
    case Command::Copy:
        return state.ImageSelected || state.TileCurrent || state.SelectedTiles > 0;
    }
    return false;
}

int ImagePanelWidth(int current, int wanted, int total, int keepView) {
    if (wanted <= current)
        return current;
    // Grows toward `wanted` only as far as leaving `keepView` allows, and never below `current`.
    // For example, current 200, wanted 400, total 800 and keepView 500 give 300.
    return std::max(current, std::min(wanted, total - keepView));
}

QStringList RecentPathsAfter(QStringList recent, const QString& path, int limit) {
    // Moves the path to the front without duplicates, then trims to `limit`; a limit of 0 or less
    // empties the list.
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > limit)
        recent.removeLast();
    return recent;
}
