// The ICO/CUR stream format: a 6-byte header, 16-byte directory entries, then the
// image data blocks one after another in directory order.

#include "icons/DecodeBudget.h"
#include "icons/IcnsCodec.h"
#include "icons/MultiIcon.h"
#include "util/Bytes.h"
#include "util/IconDirectory.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace pictavo {

namespace {

// Raised when the stream ends before a part it announces; nothing past the end is read.
[[noreturn]] void StreamTooShort() {
    throw EReadError("Stream read error");
}

// The entry of an image whose data block is `block`. A PNG image states its picture's own
// depth (depth times channels), read from the very bytes written.
IconDirectoryEntry EntryOf(const TMultiIconImage& image, bool isCursor,
                           const std::vector<uint8_t>& block) {
    IconDirectoryEntry entry;
    // A PNG image's picture may be larger than 256 pixels; its entry says 0 all the same.
    entry.Width = IconSideByte(image.Width);
    entry.Height = IconSideByte(image.Height);
    entry.Colors = IconColorCountByte(image.BitsPerPixel);
    if (isCursor && !image.IsPng) {
        entry.SetHotspot(static_cast<uint16_t>(image.HotspotX),
                         static_cast<uint16_t>(image.HotspotY));
    } else {
        entry.Planes = 1;
        entry.BitCount = static_cast<uint16_t>(
            image.IsPng ? ReadPngBitsPerPixel(block.data(), block.size()) : image.BitsPerPixel);
    }
    entry.Size = static_cast<uint32_t>(block.size());
    return entry;
}

} // namespace

void TMultiIcon::LoadFromStream(Stream* stream) {
    if (!stream)
        return;
    ClearImages();
    if (IcnsStreamAhead(*stream)) { // a macOS icon file: its images as PNG images
        FImages = ReadIcnsStream(*stream);
        Changed();
        return;
    }
    const std::optional<IconDirectory> directory = ReadIconDirectory(*stream);
    if (!directory)
        StreamTooShort();
    FIsCursor = directory->IsCursor(); // taken from the header even when entries are missing
    if (!directory->Complete())
        StreamTooShort();
    FImages.assign(directory->Entries.size(), TMultiIconImage{});
    for (size_t i = 0; i < FImages.size(); ++i) {
        const IconDirectoryEntry& entry = directory->Entries[i];
        TMultiIconImage& image = FImages[i];
        image.Width = IconSideOfByte(entry.Width);
        image.Height = IconSideOfByte(entry.Height);
        if (FIsCursor) {
            image.HotspotX = entry.HotspotX();
            image.HotspotY = entry.HotspotY();
        }
        image.BytesInRes = static_cast<int32_t>(entry.Size);
        image.ImageOffset = entry.Offset;
        image.BitsPerPixel = entry.BitCount;
    }
    TDecodeBudget budget = IconDecodeBudget();
    for (size_t i = 0; i < FImages.size(); ++i) {
        try {
            LoadImageBlock(*stream, FImages[i], budget);
        } catch (...) {
            // The failing image and the ones not reached yet are left empty.
            for (size_t j = i; j < FImages.size(); ++j)
                FreeImage(FImages[j]);
            FCurrentIndex = -1;
            throw;
        }
    }
    Changed();
}

void TMultiIcon::LoadImageBlock(Stream& stream, TMultiIconImage& image, TDecodeBudget& budget) {
    uint8_t signature[8] = {};
    const size_t got = stream.Read(signature, sizeof signature);
    stream.Seek(-static_cast<int64_t>(got), SeekOrigin::Current);

    if (HasPngSignature(signature, got)) {
        if (image.BytesInRes < 0 || stream.Remaining() < image.BytesInRes)
            StreamTooShort();
        std::vector<uint8_t> block(static_cast<size_t>(image.BytesInRes));
        stream.ReadBuffer(block.data(), block.size());
        budget.Spend(DecodedBytesOfBlock(block.data(), block.size()));
        TakePngImageBlock(image, block.data(), block.size());
        return;
    }

    uint8_t header[40];
    stream.ReadBuffer(header, sizeof header);
    const BitmapBlockLayout layout = MeasureBitmapBlock(header);
    image.BitsPerPixel = layout.bitsPerPixel;
    image.Width = layout.width;
    image.Height = layout.height;
    if (!layout.valid || layout.Total() != image.BytesInRes)
        throw Exception("Invalid icon format");
    if (stream.Remaining() < image.BytesInRes - 40)
        StreamTooShort();
    budget.Spend(static_cast<uint64_t>(layout.colorSize + layout.maskSize));
    std::vector<uint8_t> block(static_cast<size_t>(image.BytesInRes));
    std::memcpy(block.data(), header, sizeof header);
    stream.ReadBuffer(block.data() + 40, block.size() - 40);
    TakeBitmapImageBlock(image, block.data(), block.size());
}

namespace {

// A PNG block as the decoder will take it: a PNG header chunk with a size the decoder
// accepts. The pixel bytes are added to `pixels`.
bool PngBlockLooksLoadable(Stream& stream, int32_t bytesInRes, uint64_t& pixels) {
    if (bytesInRes < 0 || stream.Remaining() < bytesInRes)
        return false;
    uint8_t start[24] = {};
    const size_t got = stream.Read(start, std::min<size_t>(sizeof start, bytesInRes));
    uint32_t width = 0, height = 0;
    if (!ReadPngSize(start, got, width, height) || width == 0 || height == 0)
        return false;
    pixels += uint64_t{width} * height * 4;
    stream.Seek(bytesInRes - static_cast<int64_t>(got), SeekOrigin::Current);
    return true;
}

// A bitmap block as the loader takes it: sizes that match the entry, a depth and size a
// bitmap can have, all of it in the stream.
bool BitmapBlockLooksLoadable(Stream& stream, int32_t bytesInRes, uint64_t& pixels) {
    uint8_t header[40];
    if (stream.Read(header, sizeof header) != sizeof header)
        return false;
    const BitmapBlockLayout layout = MeasureBitmapBlock(header);
    if (!layout.valid || layout.Total() != bytesInRes || layout.width <= 0 || layout.height <= 0 ||
        !platform::IsDibDepth(layout.bitsPerPixel) || stream.Remaining() < bytesInRes - 40)
        return false;
    pixels += static_cast<uint64_t>(layout.colorSize + layout.maskSize);
    stream.Seek(bytesInRes - 40, SeekOrigin::Current);
    return true;
}

} // namespace

bool IconStreamHasImages(Stream& stream) {
    if (IcnsStreamAhead(stream))
        return IcnsStreamHasImages(stream);
    const std::optional<IconDirectory> directory = ReadIconDirectory(stream);
    if (!directory || !directory->Complete() || directory->Entries.empty())
        return false;
    uint64_t pixels = 0;
    for (const IconDirectoryEntry& entry : directory->Entries) {
        const auto bytesInRes = static_cast<int32_t>(entry.Size);
        uint8_t signature[8] = {};
        const size_t got = stream.Read(signature, sizeof signature);
        stream.Seek(-static_cast<int64_t>(got), SeekOrigin::Current);
        const bool loadable = HasPngSignature(signature, got)
                                  ? PngBlockLooksLoadable(stream, bytesInRes, pixels)
                                  : BitmapBlockLooksLoadable(stream, bytesInRes, pixels);
        if (!loadable || pixels > IconDecodeLimit)
            return false;
    }
    return true;
}

void TMultiIcon::SaveToStream(Stream* stream) {
    WriteContainer(stream, FIsCursor);
}

void TMultiIcon::SaveAsIconToStream(Stream* stream) {
    WriteContainer(stream, false);
}

void TMultiIcon::WriteContainer(Stream* stream, bool asCursor) {
    if (!stream || GetEmpty())
        return;
    // Every image goes out as its data block was read; only a bitmap changed in memory is
    // written from its pixels.
    std::vector<IconDirectoryEntry> entries;
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> blocks;
    for (const TMultiIconImage& image : FImages) {
        std::shared_ptr<const std::vector<uint8_t>> block = ImageDataBlock(image);
        if (!block)
            continue; // the empty record of a failed load
        entries.push_back(EntryOf(image, asCursor, *block));
        blocks.push_back(std::move(block));
    }
    const std::vector<uint8_t> directory =
        EncodeIconDirectory(asCursor ? CursorFileType : IconFileType, entries);
    stream->WriteBuffer(directory.data(), directory.size());
    for (const auto& block : blocks)
        stream->WriteBuffer(block->data(), block->size());
}

} // namespace pictavo
