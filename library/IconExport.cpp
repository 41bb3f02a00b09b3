/*
 * Writes the files of the export commands, each through WriteExportFile: a whole icon into a
 * folder under its export name, one image as a single-image .ico file, and a bitmap.
 * SaveImageAsIcon first asks for an icon handle for the image. If making that handle raises
 * EOutOfResources for a PNG image with data, it instead writes an .ico file that keeps only that
 * image.
 */
#include "library/IconExport.h"

#include "icons/ExportNames.h"
#include "icons/IconHandleFile.h"
#include "icons/MultiIcon.h"
#include "library/FileIcons.h"
#include "util/AtomicFile.h"
#include "util/Stream.h"

namespace pictavo {

void WriteExportFile(const std::string& fileName, const std::vector<uint8_t>& bytes) {
    WriteFileAtomically(fileName, bytes);
}

// The icon is set not to draw all its images before it is loaded. The other overload then names
// the file and writes it.
std::string SaveIconIntoFolder(const std::string& folder, const std::string& moduleName,
                               int iconIndex) {
    TMultiIcon icon;
    icon.SetDrawAllImages(false);
    LoadFileIcon(icon, moduleName, iconIndex);
    return SaveIconIntoFolder(icon, folder, moduleName, iconIndex);
}

std::string SaveIconIntoFolder(TMultiIcon& icon, const std::string& folder,
                               const std::string& moduleName, int iconIndex) {
    const std::string path = PathInFolder(folder, IconExportName(moduleName, iconIndex));
    WriteExportFile(path, IconFileBytes(icon));
    return path;
}

std::vector<uint8_t> IconFileBytes(TMultiIcon& icon) {
    MemoryStream stream;
    icon.SaveToStream(&stream);
    return stream.TakeBytes();
}

namespace {

// The one image as an .ico file whose entry holds the image's own data: PNG data stays
// PNG data, as Windows has read it in icons since 2007.
std::vector<uint8_t> SingleImageIconBytes(const TMultiIcon& icon, int imageIndex) {
    TMultiIcon single;
    single.Assign(&icon);
    // Deletes from the end so that the indices still to visit do not shift. For example, with
    // three images and imageIndex 1, it deletes 2, then 0, and the old image 1 is left alone.
    for (int i = single.IconCount() - 1; i >= 0; --i)
        if (i != imageIndex)
            single.DeleteIcon(i);
    MemoryStream bytes;
    single.SaveAsIconToStream(&bytes);
    return bytes.TakeBytes();
}

} // namespace

std::string SaveImageAsIcon(TMultiIcon& icon, int imageIndex, const std::string& fileName) {
    std::unique_ptr<platform::IconHandle> handle;
    try {
        handle = icon.CreateIconHandle(imageIndex);
    } catch (const EOutOfResources&) {
        const TMultiIconImage image = icon.GetIconData(imageIndex);
        // Only a PNG image that has data takes the fallback; any other failure rethrows the
        // original exception unchanged.
        if (!image.IsPng || !image.Png)
            throw;
        WriteExportFile(fileName, SingleImageIconBytes(icon, imageIndex));
        return fileName;
    }
    // A null handle returned without an exception also fails the export, and no file is written.
    if (!handle)
        throw EOutOfResources("GDI object could not be created.");
    WriteExportFile(fileName, IconHandleFileBytes(*handle));
    return fileName;
}

void SaveBitmapFile(TAlphaBitmap& bitmap, const std::string& fileName) {
    MemoryStream bytes;
    bitmap.SaveToStream(&bytes);
    WriteExportFile(fileName, bytes.Bytes());
}

} // namespace pictavo
