// Thumbnails of animated cursors.

#include "cursors/CursorThumbnail.h"

#include "cursors/AnimatedCursor.h"
#include "icons/Thumbnail.h"

namespace pictavo {

std::vector<uint8_t> FileThumbnailPng(const std::string& fileName, int size) {
    if (!IsAnimatedCursorFile(fileName))
        return MakeThumbnailPng(fileName, size);
    // Only the first frame is shown, and only it is decoded.
    return IconThumbnailPng(*LoadAnimatedCursorFrame(fileName, 0), size);
}

} // namespace pictavo
