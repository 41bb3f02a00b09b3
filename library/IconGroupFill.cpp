/*
 * Fills an icon group with the non-empty image blocks of an icon. Each block is described by its
 * width and height bytes and its depth, and a PNG image's depth is read from its own data.
 */
#include "library/IconGroupFill.h"

#include "icons/MultiIcon.h"
#include "peres/IconGroupResources.h"
#include "util/IconDirectory.h"
#include "util/PngSignature.h"

#include <memory>
#include <vector>

namespace pictavo {

void FillIconGroupFromIcon(TIconGroupResourceDetails& group, const TMultiIcon& icon,
                           const std::string& source) {
    // The images hold raw pointers into these blocks, so each block must stay owned here until
    // ReplaceImages has copied it.
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> blocks; // alive until copied
    std::vector<TGroupImage> images;
    for (int i = 0; i < icon.IconCount(); ++i) {
        std::shared_ptr<const std::vector<uint8_t>> block = icon.GetIconBlock(i);
        if (!block)
            continue; // the empty record of a failed load
        const TMultiIconImage info = icon.GetIconInfo(i);
        const int bits =
            info.IsPng ? ReadPngBitsPerPixel(block->data(), block->size()) : info.BitsPerPixel;
        images.push_back({IconSideByte(info.Width), IconSideByte(info.Height), bits,
                          block->data(), block->size()});
        blocks.push_back(std::move(block));
    }
    group.ReplaceImages(images, source);
}

} // namespace pictavo
