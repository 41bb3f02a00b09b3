// The container: its images, the best-fit current image and canvas resizing.

#include "icons/MultiIcon.h"
#include "util/Bytes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace pictavo {

// FConstructing lets SetTransparent reach the base class only here; ClearImages then runs
// UpdateMetrics on the empty list, which sets FCurrentIndex to -1.
TMultiIcon::TMultiIcon() {
    FConstructing = true;
    SetTransparent(true);
    FConstructing = false;
    ClearImages();
}

TMultiIcon::~TMultiIcon() {
    for (TMultiIconImage& image : FImages)
        FreeImage(image);
}

// A source of another graphic type goes to the base class; a null source empties this container
// but copies no settings.
void TMultiIcon::Assign(const TGraphic* source) {
    const auto* other = dynamic_cast<const TMultiIcon*>(source);
    if (source && !other) {
        TGraphic::Assign(source);
        return;
    }
    ClearImages();
    if (other) {
        FIsCursor = other->FIsCursor;
        FDrawAllImages = other->FDrawAllImages;
        FOptimalIcon = other->FOptimalIcon;
        FOversizePenalty = other->FOversizePenalty;
        FPreferredWidth = other->FPreferredWidth;
        FPreferredHeight = other->FPreferredHeight;
    }
    if (!other || other->GetEmpty()) {
        Changed();
        return;
    }
    // The images go across by saving the source to a memory stream and loading that back;
    // SaveToStream is not const, hence the const_cast.
    MemoryStream stream;
    // The stored blocks go across as they are; the copy decodes its own pixels when asked.
    const_cast<TMultiIcon*>(other)->SaveToStream(&stream);
    stream.SetPosition(0);
    LoadFromStream(&stream);
    // Copied after the load, so the source's current image carries over whatever index the load
    // left.
    FCurrentIndex = other->FCurrentIndex;
}

// The metrics and current image are recomputed before listeners are told of the change.
void TMultiIcon::Changed() {
    UpdateMetrics();
    TGraphic::Changed();
}

int TMultiIcon::GetWidth() const {
    // In draw-all mode the size is the stacked extent; otherwise it is the current image's, 0 when
    // there is none (index -1).
    if (FDrawAllImages && IconCount() > 0)
        return FExtentWidth;
    return GetIconWidth(FCurrentIndex);
}

int TMultiIcon::GetHeight() const {
    if (FDrawAllImages && IconCount() > 0)
        return FExtentHeight;
    return GetIconHeight(FCurrentIndex);
}

void TMultiIcon::SetWidth(int value) {
    // Ignored in draw-all mode, where the size is the extent of every image.
    if (!FDrawAllImages)
        SetIconWidth(FCurrentIndex, value);
}

void TMultiIcon::SetHeight(int value) {
    if (!FDrawAllImages)
        SetIconHeight(FCurrentIndex, value);
}

void TMultiIcon::SetTransparent(bool value) {
    // Transparency is switched on once, while constructing, and stays on.
    if (FConstructing)
        TGraphic::SetTransparent(value);
}

void TMultiIcon::UpdateMetrics() {
    FScreenDepth = 0;
    FExtentWidth = 0;
    FExtentHeight = 0;
    if (FImages.empty()) {
        FCurrentIndex = -1;
        return;
    }
    FScreenDepth = platform::ScreenDepth();

    // Width is the widest image; in draw-all mode the heights stack with a 2-pixel gap between
    // images, e.g. 16, 32 and 48 give 16 + 34 + 50 = 100, otherwise the tallest image counts.
    for (size_t i = 0; i < FImages.size(); ++i) {
        FExtentWidth = std::max(FExtentWidth, FImages[i].Width);
        if (FDrawAllImages)
            FExtentHeight += FImages[i].Height + (i > 0 ? 2 : 0);
        else
            FExtentHeight = std::max(FExtentHeight, FImages[i].Height);
    }

    // Images deeper than the screen, or shallower than the deepest depth accepted so far (starting
    // from image 0's), are skipped. Shortfalls count as they are, oversizes times
    // FOversizePenalty: for a preferred 32 x 32 with penalty 2, a 48 x 48 image scores 32 + 32 =
    // 64 and a 16 x 16 scores 16 + 16 = 32 and wins. Because of <=, a tie goes to the later image;
    // when no image qualifies, image 0 stays current.
    if (FOptimalIcon && FImages.size() >= 2) {
        FCurrentIndex = 0;
        int bestDepth = FImages[0].BitsPerPixel;
        int64_t bestScore = INT_MAX;
        for (size_t i = 0; i < FImages.size(); ++i) {
            const TMultiIconImage& image = FImages[i];
            if (image.BitsPerPixel > FScreenDepth || image.BitsPerPixel < bestDepth)
                continue;
            bestDepth = image.BitsPerPixel;
            int64_t dx = int64_t{FPreferredWidth} - image.Width;
            int64_t dy = int64_t{FPreferredHeight} - image.Height;
            if (dx < 0)
                dx = std::llrint(static_cast<double>(-dx) * FOversizePenalty);
            if (dy < 0)
                dy = std::llrint(static_cast<double>(-dy) * FOversizePenalty);
            const int64_t score = dx + dy;
            if (score <= bestScore) {
                bestScore = score;
                FCurrentIndex = static_cast<int>(i);
            }
        }
    } else if (FCurrentIndex < 0 || FCurrentIndex >= IconCount()) {
        // Without best-fit selection, a valid current index is kept and an invalid one falls back
        // to 0.
        FCurrentIndex = 0;
    }
}

void TMultiIcon::ClearImages() {
    for (TMultiIconImage& image : FImages)
        FreeImage(image);
    FImages.clear();
    UpdateMetrics();
}

void TMultiIcon::SetDrawAllImages(bool value) {
    // Nothing happens when the value is unchanged, so no needless change notification is sent.
    if (value == FDrawAllImages)
        return;
    FDrawAllImages = value;
    Changed();
}

void TMultiIcon::SetOptimalIcon(bool value) {
    if (value == FOptimalIcon)
        return;
    FOptimalIcon = value;
    Changed();
}

void TMultiIcon::SetPreferredSize(int width, int height) {
    // Zero or negative sizes are ignored, keeping the previous preferred size.
    if (width <= 0 || height <= 0)
        return;
    FPreferredWidth = width;
    FPreferredHeight = height;
    Changed();
}

namespace {

// Copies only the decoded-pixel fields; copying from an empty record clears them, which is how
// pixels are dropped elsewhere in this file.
void SharePixels(const TMultiIconImage& from, TMultiIconImage& to) {
    to.Png = from.Png;
    to.Header = from.Header;
    to.HeaderSize = from.HeaderSize;
    to.ColorBits = from.ColorBits;
    to.ColorBitsSize = from.ColorBitsSize;
    to.ColorBitmap = from.ColorBitmap;
    to.MaskBits = from.MaskBits;
    to.MaskBitsSize = from.MaskBitsSize;
    to.MaskBitmap = from.MaskBitmap;
}

} // namespace

// Returns the record with its pixels decoded on first need. A record with no stored block, or one
// decoded already, comes back as it is; one that shares its stored block and kind with a decoded
// record takes that record's pixels instead of decoding again; a decoding failure leaves it with
// no pixels and raises nothing.
const TMultiIconImage& TMultiIcon::DecodedImage(size_t i) const {
    // Decoding fills the record's pixels, a cache of what Stored holds: the image itself,
    // and so the container as its users see it, stays the same.
    TMultiIconImage& image = const_cast<TMultiIconImage&>(FImages[i]);
    if (!image.Stored || ImagePixelsDecoded(image))
        return image;
    for (const TMultiIconImage& other : FImages)
        if (&other != &image && other.Stored == image.Stored && other.IsPng == image.IsPng &&
            ImagePixelsDecoded(other)) {
            SharePixels(other, image);
            return image;
        }
    try {
        DecodeImagePixels(image);
    } catch (const std::exception&) {
        SharePixels(TMultiIconImage{}, image); // nothing half made is kept
    }
    return image;
}

TMultiIconImage TMultiIcon::GetIconData(int i) const {
    // Out of range gives an empty record; otherwise a copy with pixels decoded.
    if (i < 0 || i >= IconCount())
        return TMultiIconImage{};
    return DecodedImage(static_cast<size_t>(i));
}

TMultiIconImage TMultiIcon::GetIconInfo(int i) const {
    if (i < 0 || i >= IconCount())
        return TMultiIconImage{};
    // No decoding: the pixel fields of the copy are cleared.
    TMultiIconImage info = FImages[static_cast<size_t>(i)];
    SharePixels(TMultiIconImage{}, info); // the headers' facts alone
    return info;
}

std::shared_ptr<const std::vector<uint8_t>> TMultiIcon::GetIconBlock(int i) const {
    if (i < 0 || i >= IconCount())
        return nullptr;
    return ImageDataBlock(FImages[static_cast<size_t>(i)]);
}

void TMultiIcon::GetIconDimensions(int i, int& width, int& height) const {
    width = GetIconWidth(i);
    height = GetIconHeight(i);
}

int TMultiIcon::GetIconWidth(int i) const {
    return i >= 0 && i < IconCount() ? FImages[static_cast<size_t>(i)].Width : 0;
}

int TMultiIcon::GetIconHeight(int i) const {
    return i >= 0 && i < IconCount() ? FImages[static_cast<size_t>(i)].Height : 0;
}

void TMultiIcon::DeleteIcon(int i) {
    if (i < 0 || i >= IconCount())
        return;
    FreeImage(FImages[static_cast<size_t>(i)]);
    FImages.erase(FImages.begin() + i);
    // Changed lets UpdateMetrics bring FCurrentIndex back into range after the erase.
    Changed();
}

void TMultiIcon::SetIconWidth(int i, int width) {
    // For an invalid index the other side reads as 0, so SetIconSize does nothing.
    SetIconSize(i, width, GetIconHeight(i));
}

void TMultiIcon::SetIconHeight(int i, int height) {
    SetIconSize(i, GetIconWidth(i), height);
}

namespace {

// Copies every pixel of `from` into `to` shifted by (dx, dy), rows counted from the
// top; pixels that fall outside are dropped. Both bitmaps have the same depth.
void CopyShifted(const platform::Bitmap& from, platform::Bitmap& to, int dx, int dy) {
    // The destination rectangle has the source's own size, so pixels are only offset, never
    // stretched.
    platform::StretchBlt(to, {dx, dy, dx + from.Width(), dy + from.Height()}, from,
                         {0, 0, from.Width(), from.Height()});
}

void ResizeBitmapImage(TMultiIconImage& image, int width, int height) {
    // The old pixels are centred: 16 x 16 into 32 x 32 gives dx = dy = 8; shrinking gives negative
    // offsets and crops equally from both sides.
    const int dx = (width - image.Width) / 2;
    const int dy = (height - image.Height) / 2;
    auto header = std::make_shared<uint8_t[]>(static_cast<size_t>(image.HeaderSize));
    std::memcpy(header.get(), image.Header.get(), static_cast<size_t>(image.HeaderSize));
    // Rewrites the header's width, height and image-size fields in the copy, leaving the other
    // fields as they were.
    StoreI32(header.get() + 4, width);
    StoreI32(header.get() + 8, height);
    StoreI32(header.get() + 20, RowSize(width, image.BitsPerPixel) * height);

    std::shared_ptr<platform::Bitmap> color =
        GdiCheck(platform::Bitmap::CreateDIBSection(header.get(), image.HeaderSize));
    std::shared_ptr<platform::Bitmap> mask =
        GdiCheck(platform::Bitmap::CreateMonochrome(width, height));
    // Every mask bit set, so the border the new canvas adds is masked out.
    std::fill_n(mask->Bits(), mask->BitsSize(), 0xFF);
    CopyShifted(*image.ColorBitmap, *color, dx, dy);
    CopyShifted(*image.MaskBitmap, *mask, dx, dy);

    // The record changes only after both new bitmaps exist and are filled, so a failure above
    // leaves its old fields in place.
    image.Header = std::move(header);
    image.ColorBitmap = std::move(color);
    image.ColorBits = image.ColorBitmap->Bits();
    image.ColorBitsSize = static_cast<int32_t>(image.ColorBitmap->BitsSize());
    image.MaskBitmap = std::move(mask);
    image.MaskBits = image.MaskBitmap->Bits();
    image.MaskBitsSize = static_cast<int32_t>(image.MaskBitmap->BitsSize());
    image.Width = width;
    image.Height = height;
}

} // namespace

void TMultiIcon::SetIconSize(int i, int width, int height) {
    if (i < 0 || i >= IconCount() || width < 1 || height < 1)
        return;
    TMultiIconImage& image = FImages[static_cast<size_t>(i)];
    if (image.Width == width && image.Height == height)
        return;
    if (!image.IsPng) {
        try {
            // The pixels may still be only in Stored, so they are decoded before the bitmaps are
            // checked.
            DecodeImagePixels(image);
            if (!image.Header || !image.ColorBitmap || !image.MaskBitmap)
                throw Exception("no bitmap");
            ResizeBitmapImage(image, width, height);
            image.Stored.reset(); // written from its new pixels from now on
        } catch (const std::exception&) {
            // On any failure the image is freed and left empty, and one error is raised in place
            // of the original.
            FreeImage(image);
            throw Exception("Error while resizing icon");
        }
    }
    Changed();
}

} // namespace pictavo
