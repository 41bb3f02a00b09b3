/*
 * Holds the images of a Windows icon or cursor as raw resource data and moves them between files,
 * streams and drawable handles. Loading reads the icon directory and gives each image its bytes; a
 * cursor file's hot spot is put back in front of its data. biSizeImage is then cleared and the
 * pixel format taken from the bitmap header, while a PNG is kept as it is. Saving rebuilds the
 * directory from each image's data in memory, so nothing is written unless every image passes.
 * Palettes and drawing handles are made from the data on first use and dropped by DataChanged.
 * PictureFormats ties the ICO and CUR extensions to the classes that read them.
 */
#include "peres/IconGraphics.h"

#include "util/Bytes.h"
#include "util/Exceptions.h"
#include "util/IconDirectory.h"
#include "util/Messages.h"
#include "util/PngSignature.h"

#include <algorithm>

namespace pictavo {

namespace {

const char* const kInvalidIconOrCursor = N_("无效的图标或光标");
const char* const kInvalidPixelFormat = N_("图标或光标像素格式无效");
const char* const kInvalidCursor = N_("无效的光标");

// The hot spot is two 16-bit values, x then y, at the start of a cursor image's data.
constexpr size_t kHotspotSize = 4;
constexpr int kPlatformIconSize = 32;   // SM_CXICON x SM_CYICON
constexpr int kPlatformCursorSize = 32; // SM_CXCURSOR x SM_CYCURSOR

// Sixteen colours in a fixed order, used as the 4-bit palette and as the last 16 entries of the
// 256-colour one.
std::vector<TColor> MakeSystemPalette16() {
    return {RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
            RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
            RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
            RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
}

std::vector<TColor> MakePalette256() {
    std::vector<TColor> palette(256);
    // Entries 0 to 215 form a 6 x 6 x 6 colour cube in steps of 51: index 36 * 5 + 6 * 2 + 0 = 192
    // is RGB(255, 102, 0).
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette[static_cast<size_t>(36 * r + 6 * g + b)] =
                    RGB(static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g),
                        static_cast<uint8_t>(51 * b));
    // Entries 216 to 239 are 24 greys from 10 to 240 in steps of 10.
    for (int i = 0; i < 24; ++i) {
        const auto grey = static_cast<uint8_t>(10 * (i + 1));
        palette[static_cast<size_t>(216 + i)] = RGB(grey, grey, grey);
    }
    const std::vector<TColor> system = MakeSystemPalette16();
    // The system colours fill 240 to 255, so the table ends at exactly 256 entries.
    std::copy(system.begin(), system.end(), palette.begin() + 240);
    return palette;
}

[[noreturn]] void InvalidIconOrCursor() {
    throw EInvalidGraphic(_(kInvalidIconOrCursor));
}

// A side as the directory keeps it: the image's own size fits a byte, 0 standing for 256.
uint8_t EntrySide(int value) {
    // Sides above 255 are refused, not wrapped into a byte.
    if (value < 0 || value > 255)
        InvalidIconOrCursor();
    return static_cast<uint8_t>(value);
}

// The directory entry of an image whose data takes `size` bytes. Palette bitmaps up to 4
// bits give their colour count and bit count 0, deeper ones their bit count; a PNG image
// states its picture's own bit count. The device and 15-bit formats have no entry.
IconDirectoryEntry EntryOfImage(const TExIconImage& image, uint32_t size) {
    const TPixelFormat format = image.PixelFormat();
    // Device-dependent and 15-bit images, and any format past 32-bit, cannot be described by a
    // directory entry.
    if (format == TPixelFormat::pfDevice || format == TPixelFormat::pf15bit ||
        static_cast<int>(format) > static_cast<int>(TPixelFormat::pf32bit))
        InvalidIconOrCursor();
    const int bits = image.BitCount();
    IconDirectoryEntry entry;
    entry.Width = EntrySide(image.Width());
    entry.Height = EntrySide(image.Height());
    entry.Colors = IconColorCountByte(bits);
    entry.Planes = 1;
    // A 4-bit bitmap thus gets bit count 0 plus the colour count byte from IconColorCountByte,
    // while a 4-bit PNG keeps 4.
    entry.BitCount = bits <= 4 && !image.IsPngImage() ? 0 : static_cast<uint16_t>(bits);
    entry.Size = size;
    return entry;
}

// The container of the images: the directory, then each image's data in order. With
// `hotspotsInDirectory` (a real .cur file) the hot spot at the start of each image's
// data moves into its entry.
std::vector<uint8_t> ContainerBytes(uint16_t type,
                                    const std::vector<std::shared_ptr<TExIconImage>>& images,
                                    bool hotspotsInDirectory) {
    // With hot spots in the directory, each image's first four bytes are left out of both its
    // stated size and its written data.
    const size_t skip = hotspotsInDirectory ? kHotspotSize : 0;
    std::vector<IconDirectoryEntry> entries;
    for (const std::shared_ptr<TExIconImage>& image : images) {
        // Called for its check alone: it throws for an image without data before any bytes are
        // built.
        image->ResourceData(); // refuses an image without data
        const ByteView data = image->DataView();
        uint16_t hotspotX = 0, hotspotY = 0;
        if (hotspotsInDirectory) {
            hotspotX = data.U16(0);
            hotspotY = data.U16(2);
        }
        IconDirectoryEntry entry = EntryOfImage(*image, static_cast<uint32_t>(data.Size() - skip));
        if (hotspotsInDirectory)
            entry.SetHotspot(hotspotX, hotspotY);
        entries.push_back(entry);
    }
    // The image data are appended right after the directory, in the same order as the entries.
    std::vector<uint8_t> out = EncodeIconDirectory(type, entries);
    for (const std::shared_ptr<TExIconImage>& image : images) {
        const std::vector<uint8_t>& data = image->ImageData().Bytes();
        out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(skip), data.end());
    }
    return out;
}

} // namespace

// ---- pixel formats and palettes ----

int PixelFormatBits(TPixelFormat format) {
    // Indexed by the format's place in TPixelFormat, so the table follows the order of the enum.
    static const int bits[] = {0, 1, 4, 8, 16, 16, 24, 32};
    return bits[static_cast<int>(format)];
}

int PixelFormatColors(TPixelFormat format) {
    // Only the palette formats have a colour count; the others give 0.
    static const int colors[] = {0, 2, 16, 256, 0, 0, 0, 0};
    return colors[static_cast<int>(format)];
}

TPixelFormat PixelFormatOfBitCount(int bitCount, uint32_t compression) {
    switch (bitCount) {
    case 1:
        return TPixelFormat::pf1bit;
    case 4:
        return TPixelFormat::pf4bit;
    case 8:
        return TPixelFormat::pf8bit;
    case 16:
        // 16-bit data with BI_RGB are 15-bit (5-5-5), and with BI_BITFIELDS they are 16-bit. Any
        // other compression falls through to the error.
        if (compression == BI_RGB)
            return TPixelFormat::pf15bit;
        if (compression == BI_BITFIELDS)
            return TPixelFormat::pf16bit;
        break;
    case 24:
        return TPixelFormat::pf24bit;
    case 32:
        return TPixelFormat::pf32bit;
    default:
        break;
    }
    throw EInvalidGraphic(_(kInvalidPixelFormat));
}

TPixelFormat PixelFormatOfHeader(const uint8_t* header, size_t size) {
    // The view is given InvalidIconOrCursor as its failure, so a buffer shorter than the fixed
    // header raises the invalid icon error.
    const ByteView info = ByteView(header, size, InvalidIconOrCursor).Sub(0, BitmapInfoHeaderSize);
    // Offsets 14 and 16 of a BITMAPINFOHEADER hold biBitCount and biCompression.
    return PixelFormatOfBitCount(info.U16(14), info.U32(16));
}

uint32_t ColorTableEntries(const ByteView& info) {
    const uint16_t bitCount = info.U16(14);
    if (bitCount > 8)
        return 0;
    // Offset 32 is biClrUsed. 0 there means the full table, so an 8-bit header with 0 gives 256
    // entries; depths above 8 have no table.
    const uint32_t used = info.U32(32);
    return used != 0 ? used : (1u << bitCount);
}

uint32_t ColorTableEntries(const uint8_t* header) {
    return ColorTableEntries(ByteView(header, BitmapInfoHeaderSize, InvalidIconOrCursor));
}

std::vector<uint8_t> BitmapLayerHeader(const ByteView& header, int32_t height,
                                       const ByteView& table) {
    const ByteView fixed = header.Sub(0, BitmapInfoHeaderSize);
    const uint16_t bitCount = fixed.U16(14);
    // The colour bitmap's header always carries the full 1 << bitCount table, zero-padded where
    // the source has fewer entries.
    const uint64_t fullTable = bitCount <= 8 ? uint64_t{1} << bitCount : 0;
    std::vector<uint8_t> info(BitmapInfoHeaderSize + 4 * fullTable, 0);
    std::copy(fixed.Data(), fixed.Data() + fixed.Size(), info.begin());
    // biSize is set to the fixed size, so fields of any longer header beyond it are dropped.
    StoreU32(info.data(), BitmapInfoHeaderSize);
    // The height is replaced. Handle passes half the stored height, because an icon's stored
    // height covers both the colour and the mask rows.
    StoreI32(info.data() + 8, height);
    // Only whole entries up to the full table are copied: a 6-byte table gives one entry, and the
    // rest stay zero.
    const ByteView used = table.Sub(0, 4 * std::min<uint64_t>(table.Size() / 4, fullTable));
    std::copy(used.Data(), used.Data() + used.Size(), info.begin() + BitmapInfoHeaderSize);
    return info;
}

const std::vector<TColor>& PlatformPalette(TPixelFormat format) {
    static const std::vector<TColor> palette2 = {RGB(0, 0, 0), RGB(255, 255, 255)};
    static const std::vector<TColor> palette16 = MakeSystemPalette16();
    static const std::vector<TColor> palette256 = MakePalette256();
    static const std::vector<TColor> none;
    switch (format) {
    case TPixelFormat::pf1bit:
        return palette2;
    case TPixelFormat::pf4bit:
        return palette16;
    case TPixelFormat::pf8bit:
        return palette256;
    default:
        return none;
    }
}

// ---- TExIconImage ----

TExIconImage::TExIconImage(bool isIcon, int width, int height, TPixelFormat pixelFormat)
    : FIsIcon(isIcon), FWidth(width), FHeight(height), FPixelFormat(pixelFormat) {}

void TExIconImage::SetSize(int width, int height) {
    FWidth = width;
    FHeight = height;
}

const MemoryStream& TExIconImage::ResourceData() const {
    if (!HasData())
        throw EInvalidGraphic(_(kInvalidIconOrCursor));
    return FImageData;
}

ByteView TExIconImage::DataView() const {
    return ByteView(FImageData.Memory(), FImageData.Bytes().size(), InvalidIconOrCursor);
}

void TExIconImage::DataChanged() {
    // Called after the data change, so that Palette and Handle rebuild from the new bytes on their
    // next call.
    FPalette.clear();
    FPaletteMade = false;
    FHandle.reset();
    FHandleTried = false;
}

const std::vector<TColor>& TExIconImage::Palette() {
    // Built once per data: FPaletteMade stays set until DataChanged, even when the palette came
    // out empty.
    if (FPaletteMade)
        return FPalette;
    FPaletteMade = true;
    const ByteView data = DataView();
    // Without a whole header at HeaderOffset, the platform palette of the format stands in.
    if (!data.Holds(HeaderOffset(), BitmapInfoHeaderSize)) {
        FPalette = PlatformPalette(FPixelFormat);
        return FPalette;
    }
    const ByteView info = data.From(HeaderOffset());
    // The table starts right after the header, whose size is its own first field.
    const uint64_t headerSize = info.U32(0);
    const uint64_t entries = ColorTableEntries(info);
    // A table cut short by the data's end gives the colours that are there.
    for (uint64_t i = 0; i < entries && info.Holds(headerSize + 4 * i, 4); ++i) {
        const uint8_t* quad = info.At(headerSize + 4 * i, 4);
        // Entries are stored blue, green, red, reserved, hence the reversed indices.
        FPalette.push_back(RGB(quad[2], quad[1], quad[0]));
    }
    return FPalette;
}

const platform::IconHandle* TExIconImage::Handle() {
    // A failed build is not retried: FHandleTried stays set and null is returned until
    // DataChanged.
    if (FHandleTried)
        return FHandle.get();
    FHandleTried = true;
    const ByteView data = DataView();
    if (!data.Holds(HeaderOffset(), BitmapInfoHeaderSize))
        return nullptr;
    const ByteView header = data.From(HeaderOffset());
    const uint32_t headerSize = header.U32(0);
    const int32_t width = header.I32(4);
    // The stored height counts colour and mask rows together, so a 32 x 32 icon stores 64.
    const int32_t height = header.I32(8) / 2;
    const uint16_t bitCount = header.U16(14);
    const uint32_t compression = header.U32(16);
    if (headerSize < BitmapInfoHeaderSize || headerSize > header.Size() || width <= 0 ||
        height <= 0)
        return nullptr;
    const uint64_t entries = ColorTableEntries(header);
    const uint64_t tableBytes =
        (compression == BI_BITFIELDS && headerSize == BitmapInfoHeaderSize) ? 12 : 4 * entries;
    const int64_t colorRow = platform::DibRowBytes(width, bitCount);
    const int64_t maskRow = platform::DibRowBytes(width, 1);
    // A negative row size gives no handle.
    if (colorRow < 0 || maskRow < 0)
        return nullptr;
    const uint64_t colorOffset = headerSize + tableBytes;
    const uint64_t colorSize = static_cast<uint64_t>(colorRow) * static_cast<uint64_t>(height);
    const uint64_t maskSize = static_cast<uint64_t>(maskRow) * static_cast<uint64_t>(height);
    // The colour rows and then the mask rows must both lie within the data; otherwise no handle is
    // made.
    if (!header.Holds(colorOffset, colorSize) || !header.Holds(colorOffset + colorSize, maskSize))
        return nullptr;
    const ByteView colorBits = header.Sub(colorOffset, colorSize);
    const ByteView maskBits = header.Sub(colorOffset + colorSize, maskSize);

    // The header for the colour bitmap alone; a table cut short by the data's end gives
    // the colours that are there.
    const ByteView table =
        header.Sub(headerSize, 4 * std::min(entries, (header.Size() - headerSize) / 4));
    // The header passed on keeps the halved height, so the colour bitmap covers the colour rows
    // only.
    const std::vector<uint8_t> info = BitmapLayerHeader(header, height, table);
    const std::unique_ptr<platform::Bitmap> screen = platform::Bitmap::CreateScreenBitmap(
        info.data(), info.size(), colorBits.Data(), colorBits.Size());
    if (!screen)
        return nullptr;
    // The mask stays at 1 bit per pixel, while the colour bits come from the screen bitmap at its
    // own depth.
    FHandle = platform::IconHandle::Create(width, height, 1, screen->BitsPerPixel(),
                                           maskBits.Data(), screen->Bits());
    return FHandle.get();
}

// ---- TExIconCursor ----

TExIconImage& TExIconCursor::Image(int index) const {
    if (index < 0 || index >= ImageCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return *FImages[static_cast<size_t>(index)];
}

void TExIconCursor::SetCurrentImage(int index) {
    // Called only to check the index: it throws before FCurrentImage changes.
    Image(index);
    FCurrentImage = index;
    Changed();
}

void TExIconCursor::Assign(const TExIconCursor& source) {
    if (&source == this)
        return;
    if (IsIcon() != source.IsIcon())
        throw EConvertError(Format("Cannot assign a %s to a %s", source.ClassName(), ClassName()));
    // The image pointers are shared, not copied, so both objects then hold the same images.
    FImages = source.FImages;
    FCurrentImage = source.FCurrentImage;
    Changed();
}

void TExIconCursor::Draw(platform::Surface& canvas, const platform::Rect& rect) {
    if (GetEmpty())
        return;
    const platform::IconHandle* handle = Image(FCurrentImage).Handle();
    if (handle != nullptr)
        platform::DrawIcon(canvas, rect.left, rect.top, *handle);
}

bool TExIconCursor::GetEmpty() const {
    // An object whose current image has no data counts as empty even when its list holds images.
    return FImages.empty() || !Image(FCurrentImage).HasData();
}

int TExIconCursor::GetWidth() const {
    return FImages.empty() ? 0 : Image(FCurrentImage).Width();
}

int TExIconCursor::GetHeight() const {
    return FImages.empty() ? 0 : Image(FCurrentImage).Height();
}

void TExIconCursor::SetWidth(int value) {
    if (value == GetWidth())
        return;
    ReplaceCurrentImage(value, GetHeight());
}

void TExIconCursor::SetHeight(int value) {
    if (value == GetHeight())
        return;
    ReplaceCurrentImage(GetWidth(), value);
}

void TExIconCursor::ReplaceCurrentImage(int width, int height) {
    // With no images, the new one is 4-bit for an icon or 1-bit for a cursor; otherwise it keeps
    // the current image's format. Either way the replacement holds no data.
    const TPixelFormat format = FImages.empty()
                                    ? (IsIcon() ? TPixelFormat::pf4bit : TPixelFormat::pf1bit)
                                    : Image(FCurrentImage).PixelFormat();
    auto image = std::make_shared<TExIconImage>(IsIcon(), width, height, format);
    if (FImages.empty()) {
        FImages.push_back(std::move(image));
        FCurrentImage = 0;
    } else {
        FImages[static_cast<size_t>(FCurrentImage)] = std::move(image);
    }
    Changed();
}

const std::vector<TColor>& TExIconCursor::GetPalette() {
    static const std::vector<TColor> none;
    return FImages.empty() ? none : Image(FCurrentImage).Palette();
}

// Placeholder images of size 0 in device format. LoadImages then sets their sizes, and
// ReadImageData fills in their data and format.
void TExIconCursor::MakeImages(int count) {
    FImages.clear();
    FCurrentImage = 0;
    for (int i = 0; i < count; ++i)
        FImages.push_back(std::make_shared<TExIconImage>(IsIcon(), 0, 0, TPixelFormat::pfDevice));
}

bool TExIconCursor::TakePngImage(TExIconImage& image) {
    // A PNG-compressed image (the form of 256-pixel images since 2007) is kept as its PNG
    // bytes: the picture's own size and depth, drawn at 32 bits per pixel, no
    // BITMAPINFOHEADER to patch.
    const std::vector<uint8_t>& bytes = image.ImageData().Bytes();
    const size_t offset = image.HeaderOffset();
    // The PNG signature is looked for at HeaderOffset, not at the start of the data.
    if (bytes.size() <= offset || !HasPngSignature(bytes.data() + offset, bytes.size() - offset))
        return false;
    uint32_t width = 0, height = 0;
    const int bits = ReadPngBitsPerPixel(bytes.data() + offset, bytes.size() - offset);
    // A zero side, a side above 65535 or an unreadable depth makes the whole icon invalid, not
    // just this image.
    if (!ReadPngSize(bytes.data() + offset, bytes.size() - offset, width, height) || width == 0 ||
        height == 0 || width > 0xFFFF || height > 0xFFFF || bits == 0)
        throw EInvalidGraphic(_(kInvalidIconOrCursor));
    // Sizes are kept as directory entries hold them: 0 stands for 256 and more.
    const auto entrySize = [](uint32_t side) { return side > 255 ? 0 : static_cast<int>(side); };
    image.SetSize(entrySize(width), entrySize(height));
    image.SetPixelFormat(TPixelFormat::pf32bit);
    image.SetPngBitCount(bits);
    return true;
}

void TExIconCursor::ReadImageData(Stream& stream, int64_t base, TExIconImage& image,
                                  uint32_t offset, uint32_t size,
                                  const std::vector<uint8_t>& prefix) {
    const uint64_t start = static_cast<uint64_t>(base) + offset;
    // The range from base + offset must lie within the stream. It is computed in 64 bits, so a
    // large offset cannot wrap.
    if (!RangeFits(start, size, static_cast<uint64_t>(stream.Size())))
        throw EInvalidGraphic(_(kInvalidIconOrCursor));
    MemoryStream& data = image.ImageData();
    data.Clear();
    // With hot spots from the directory, the image data always begin with the hot spot.
    if (!prefix.empty())
        data.WriteBuffer(prefix.data(), prefix.size());
    if (size > 0) {
        stream.SetPosition(static_cast<int64_t>(start));
        data.CopyFrom(stream, size);
    }
    data.SetPosition(0);
    // Any palette or handle from earlier data is dropped before the new data are inspected.
    image.DataChanged();
    const size_t headerOffset = image.HeaderOffset();
    if (TakePngImage(image))
        return;
    // The header must be there whole before its biSizeImage is cleared.
    const ByteView info = image.DataView().Sub(headerOffset, BitmapInfoHeaderSize);
    // biSizeImage (offset 20) is set to 0, a value an uncompressed bitmap allows.
    StoreU32(data.Memory() + headerOffset + 20, 0); // biSizeImage
    image.SetPixelFormat(PixelFormatOfHeader(info.Data(), info.Size()));
}

void TExIconCursor::FinishLoading() {
    // Loading always leaves the first image current.
    FCurrentImage = 0;
    Changed();
}

void TExIconCursor::LoadImages(Stream& stream, int64_t base, const IconDirectory& directory,
                               bool hotspotsInDirectory) {
    MakeImages(static_cast<int>(directory.Entries.size()));
    // Every image is sized from the directory before any data are read.
    for (size_t i = 0; i < directory.Entries.size(); ++i)
        Image(static_cast<int>(i)).SetSize(directory.Entries[i].Width, directory.Entries[i].Height);
    for (size_t i = 0; i < directory.Entries.size(); ++i) {
        const IconDirectoryEntry& entry = directory.Entries[i];
        // A real .cur file keeps the hot spot in the entry; the image data starts with it.
        std::vector<uint8_t> prefix;
        if (hotspotsInDirectory) {
            AppendU16(prefix, entry.HotspotX());
            AppendU16(prefix, entry.HotspotY());
        }
        ReadImageData(stream, base, Image(static_cast<int>(i)), entry.Offset, entry.Size, prefix);
    }
    FinishLoading();
}

void TExIconCursor::LoadFromStream(Stream& stream) {
    // Offsets in the directory count from where the directory starts, not from the start of the
    // stream.
    const int64_t base = stream.Position();
    const std::optional<IconDirectory> directory = ReadIconDirectory(stream);
    // An icon object refuses a cursor directory and the reverse, as well as a directory that
    // Complete() rejects.
    if (!directory || (directory->Type == IconFileType) != IsIcon() || !directory->Complete())
        InvalidIconOrCursor();
    // Stream loading passes false, so the directory's hot spots are not added in front of the
    // data.
    LoadImages(stream, base, *directory, false);
}

void TExIconCursor::SaveToStream(Stream& stream) {
    // Built in memory first, so a refused image writes nothing.
    const std::vector<uint8_t> bytes =
        ContainerBytes(IsIcon() ? IconFileType : CursorFileType, FImages, false);
    stream.WriteBuffer(bytes.data(), bytes.size());
}

void TExIconCursor::LoadFromFile(const std::string& fileName) {
    FileStream file(fileName, FileMode::OpenRead);
    LoadFromStream(file);
}

void TExIconCursor::SaveToFile(const std::string& fileName) {
    MemoryStream bytes;
    SaveToStream(bytes);
    WriteFileBytes(fileName, bytes.Bytes());
}

// ---- TExIcon, TExCursor ----

TExIcon::TExIcon() {
    // A new icon holds one 32 x 32 4-bit image without data; a new cursor likewise holds one 1-bit
    // image.
    FImages.push_back(std::make_shared<TExIconImage>(true, kPlatformIconSize, kPlatformIconSize,
                                                     TPixelFormat::pf4bit));
}

TExCursor::TExCursor() {
    FImages.push_back(std::make_shared<TExIconImage>(false, kPlatformCursorSize,
                                                     kPlatformCursorSize, TPixelFormat::pf1bit));
}

void TExCursor::LoadFromFile(const std::string& fileName) {
    FileStream file(fileName, FileMode::OpenRead);
    const std::optional<IconDirectory> directory = ReadIconDirectory(file);
    if (!directory || directory->Type != CursorFileType || !directory->Complete())
        throw EInvalidGraphic(_(kInvalidCursor));
    // A .cur file keeps hot spots in its directory, so they are moved to the front of each image's
    // data. The base is 0, the file's start.
    LoadImages(file, 0, *directory, true);
}

void TExCursor::SaveToFile(const std::string& fileName) {
    // The reverse of LoadFromFile: each image's leading hot spot goes back into its entry.
    WriteFileBytes(fileName, ContainerBytes(CursorFileType, FImages, true));
}

// ---- picture formats ----

const std::vector<TPictureFormat>& PictureFormats() {
    // Built once on first call. Each entry maps an extension to a factory that makes its class.
    static const std::vector<TPictureFormat> formats = {
        {"ICO", N_("图标"),
         []() -> std::unique_ptr<TExIconCursor> { return std::make_unique<TExIcon>(); }},
        {"CUR", N_("光标"),
         []() -> std::unique_ptr<TExIconCursor> { return std::make_unique<TExCursor>(); }}};
    return formats;
}

const TPictureFormat* FindPictureFormat(const std::string& extension) {
    // A leading dot is dropped and ASCII letters are upper-cased, so '.ico', 'ico' and 'ICO' all
    // find the icon format. An unknown extension gives null.
    std::string key = extension.empty() || extension[0] != '.' ? extension : extension.substr(1);
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    for (const TPictureFormat& format : PictureFormats())
        if (format.Extension == key)
            return &format;
    return nullptr;
}

} // namespace pictavo
