/*
 * Turns one or more source pictures (a PNG, an SVG, an ICO or ICNS file, or a module's icon given
 * as "FILE,N" or "FILE,-ID") into an ICO, ICNS or PNG file or into a hicolor theme folder.
 * MakeIcon takes the format from the output name, checks the sizes and sorts them largest first,
 * reads every source into Source records, and MakeSizes turns them into one Made picture per size
 * kept. The writer for the format then encodes those pictures and writes the result whole.
 * Progress counts one step per source, one per size made and one for the write, and a callback
 * returning false stops the work with "Cancelled". SaveIconAsIcns sends an icon already loaded
 * through the same MakeSizes and IcnsFile.
 */
#include "library/MakeIcon.h"

#include "icons/IcnsCodec.h"
#include "icons/IconImageRgba.h"
#include "icons/ImageScaler.h"
#include "icons/MultiIcon.h"
#include "icons/PngCodec.h"
#include "icons/PngRowReader.h"
#include "library/FileIcons.h"
#include "library/IconTheme.h"
#include "library/SvgPicture.h"
#include "util/AtomicFile.h"
#include "util/Bytes.h"
#include "util/Exceptions.h"
#include "util/FileErrorText.h"
#include "util/IconDirectory.h"
#include "util/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace pictavo {

namespace {

// PngSource refuses PNG pictures with a side above this.
constexpr int MaxSourceSide = 16384;
// ParseMakeIconSizes accepts sizes from 1 up to this.
constexpr int MaxOutputSide = 1024;
// A picture whose pixels take more than this is read a row at a time, never held whole.
constexpr uint64_t MaxHeldPixelBytes = uint64_t{64} << 20;
// An SVG is read whole into memory for drawing, so a larger file is refused by ReadWhole.
constexpr uint64_t MaxSvgFile = uint64_t{64} << 20;
// ICO images from this size on are PNG; below it 32-bit bitmaps with an AND mask.
constexpr int IcoPngSide = 256;

// One picture a size can be made from.
struct Source {
    // Width and Height stay 0 for an SVG source, so its Side() is 0; LargestSource and ExactSource
    // skip SVG sources anyway.
    int Width = 0;
    int Height = 0;
    // Empty for a streamed PNG, whose rows come from StreamedFile through SourceRows.
    RgbaImage Pixels;               // when held decoded
    // Kept so that a size with an exact source is written byte for byte through PngOf rather than
    // encoded again.
    std::vector<uint8_t> StoredPng; // a PNG picture as it was given, written as it is
    std::string StreamedFile;       // a large PNG read a row at a time when needed
    std::shared_ptr<TSvgPicture> Svg;
    // The file's bytes, kept because WriteTheme copies them unchanged as the theme's scalable
    // icon.
    std::vector<uint8_t> SvgBytes;
    int Side() const { return std::max(Width, Height); }
};

// One size made.
struct Made {
    RgbaImage Pixels;
    // Set only when the size came from an exact source that was a PNG; PngOf returns these bytes
    // when they are there.
    std::vector<uint8_t> StoredPng;
};
// The sizes made, largest first.
using Sizes = std::map<int, Made, std::greater<int>>;

// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The extension is only looked for after the last slash: "out.d/icon" gives "", and "Out/App.ICO"
// gives ".ico".
std::string LowerExtension(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = name.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The first `count` bytes of a file (fewer when it is shorter) and its size.
std::vector<uint8_t> ReadStart(const std::string& fileName, size_t count, uint64_t& size) {
    // With count 0 this only measures the file, which is how ReadWhole uses it.
    FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
        throw EFOpenError(Format("Cannot open file \"%s\". %s", fileName.c_str(),
                                 std::strerror(errno)));
    std::fseek(file, 0, SEEK_END);
    const long end = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // A failed ftell (-1) counts as an empty file.
    size = end > 0 ? static_cast<uint64_t>(end) : 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(count, size)));
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // fread may return fewer bytes than asked for, and the vector is cut to what was read.
    bytes.resize(got);
    return bytes;
}

std::vector<uint8_t> ReadWhole(const std::string& fileName, uint64_t limit) {
    uint64_t size = 0;
    // The file is measured first so that its size can be refused before anything is read.
    ReadStart(fileName, 0, size);
    if (size > limit)
        throw EInvalidGraphic("The file is too large");
    return ReadStart(fileName, static_cast<size_t>(size), size);
}

// `start` is the file's first bytes, enough for ReadPngSize to read the width and height from the
// header without decoding.
Source PngSource(const std::string& fileName, const std::vector<uint8_t>& start) {
    uint32_t width = 0;
    uint32_t height = 0;
    if (!ReadPngSize(start.data(), start.size(), width, height))
        throw EInvalidGraphic("The PNG picture is cut short");
    if (width == 0 || height == 0 || width > MaxSourceSide || height > MaxSourceSide)
        throw EInvalidGraphic(Format("The PNG picture is %u x %u pixels; make-icon takes 1 to "
                                     "%d pixels a side",
                                     width, height, MaxSourceSide));
    Source source;
    source.Width = static_cast<int>(width);
    source.Height = static_cast<int>(height);
    // Four bytes a pixel: 4096 x 4096 is exactly 64 MiB and is held; 4097 x 4096 is streamed.
    if (uint64_t{width} * height * 4 > MaxHeldPixelBytes) {
        // The reader is built here only so that a broken header fails now, while the file is read;
        // it is then dropped and SourceRows opens the file again.
        PngRowReader check(fileName); // the header is checked now, the rows when made
        source.StreamedFile = fileName;
        return source;
    }
    // The limit is on the file's bytes: four times the pixel limit, 256 MiB.
    const std::vector<uint8_t> bytes = ReadWhole(fileName, MaxHeldPixelBytes * 4);
    TPngImage png;
    png.LoadFromBytes(bytes.data(), bytes.size());
    source.Pixels = RgbaImage{png.Width(), png.Height(), png.Pixels()};
    source.StoredPng = png.StoredBytes();
    return source;
}

// The images of an icon, the deepest first among those of one size.
std::vector<Source> IconSources(const TMultiIcon& icon) {
    std::vector<std::pair<int, Source>> found;
    for (int i = 0; i < icon.IconCount(); ++i) {
        const TMultiIconImage image = icon.GetIconData(i);
        // A PNG entry needs a non-empty picture and a bitmap entry needs both its colour and mask
        // bitmaps; any other entry is skipped.
        const bool hasPixels = image.IsPng ? image.Png && !image.Png->Empty()
                                           : image.ColorBitmap && image.MaskBitmap;
        if (!hasPixels)
            continue;
        Source source;
        source.Pixels = IconImageToRgba(image);
        source.Width = source.Pixels.Width;
        source.Height = source.Pixels.Height;
        if (image.IsPng)
            source.StoredPng = ImageAsPng(image);
        // PNG entries rank as 32 bits, like the deepest bitmaps.
        found.emplace_back(image.IsPng ? 32 : image.BitsPerPixel, std::move(source));
    }
    // A stable sort by depth keeps file order among equal depths, so ExactSource, which takes the
    // first match, finds the deepest image of a size.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Source> sources;
    for (auto& entry : found)
        sources.push_back(std::move(entry.second));
    if (sources.empty())
        throw EInvalidGraphic("The icon holds no image");
    return sources;
}

// "FILE,N" or "FILE,-ID" for a name that is no file itself.
bool SplitIconReference(const std::string& name, std::string& file, std::string& which) {
    // A file whose real name holds a comma is read as that file, never split.
    if (FileExists(name))
        return false;
    const size_t comma = name.find_last_of(',');
    if (comma == std::string::npos || comma + 1 >= name.size())
        return false;
    which = name.substr(comma + 1);
    // `which` must be digits, or '-' followed by digits: "app.exe,3" gives 3 and "lib.dll,-101"
    // gives "-101", while "a,-" and "a,x" are not references.
    const size_t digits = which[0] == '-' ? 1 : 0;
    if (which.size() <= digits || which.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    file = name.substr(0, comma);
    return true;
}

std::vector<Source> ReadSources(const std::string& name) {
    std::string file;
    std::string which;
    if (SplitIconReference(name, file, which)) {
        TMultiIcon icon;
        // The digits after '-' are passed as the resource id, without the minus.
        if (which[0] == '-')
            LoadFileIconById(icon, file, which.substr(1));
        else
            LoadFileIcon(icon, file, std::stoi(which));
        return IconSources(icon);
    }
    uint64_t size = 0;
    // The first 64 bytes are enough for both the PNG signature and the size in its header.
    const std::vector<uint8_t> start = ReadStart(name, 64, size);
    if (size == 0)
        throw EInvalidGraphic("The file is empty");
    if (HasPngSignature(start.data(), start.size()))
        return {PngSource(name, start)};
    // An SVG is recognised from the first 4096 bytes and the name.
    const std::vector<uint8_t> head = ReadStart(name, 4096, size);
    if (LooksLikeSvg(head, name)) {
        Source source;
        source.SvgBytes = ReadWhole(name, MaxSvgFile);
        source.Svg = std::make_shared<TSvgPicture>(source.SvgBytes);
        return {source};
    }
    // Anything else must be a file holding icons; its first icon is read.
    if (IconCountOfFile(name) == 0)
        throw EInvalidGraphic("This is not a picture make-icon reads (PNG, SVG, an ICO or ICNS "
                              "file, or a module's icon as FILE,N)");
    TMultiIcon icon;
    LoadFileIcon(icon, name, 0);
    return IconSources(icon);
}

// The sizes are checked as given, before duplicates are removed.
void CheckSizes(MakeIconFormat format, const std::vector<int>& sizes) {
    if (sizes.empty())
        throw Exception("No size asked for");
    for (int size : sizes) {
        if (format == MakeIconFormat::Ico && size > IcoPngSide)
            throw Exception(Format("An ICO image is at most 256 pixels, not %d", size));
        if (format == MakeIconFormat::Icns && IcnsPngTypesOfSide(size).empty())
            throw Exception(Format("ICNS has no image of %d pixels (it has 16, 32, 64, 128, "
                                   "256, 512 and 1024)",
                                   size));
    }
    if (format == MakeIconFormat::Png && sizes.size() != 1)
        throw Exception("A PNG file holds one size: give --sizes N");
}

// The rows of a source, wherever its pixels are.
class SourceRows {
public:
    // Only a streamed source opens a reader; a held one serves its rows straight from Pixels.
    explicit SourceRows(const Source& source) : source_(source) {
        if (!source.StreamedFile.empty()) {
            reader_ = std::make_unique<PngRowReader>(source.StreamedFile);
            row_.resize(static_cast<size_t>(source.Width) * 4);
        }
    }
    // For a streamed source `y` is not used: each call reads the next row of the file, so rows
    // must be asked for once each, from the top down. The Source must outlive this object, which
    // keeps a reference to it.
    const uint8_t* Row(int y) {
        if (!reader_)
            return source_.Pixels.Pixels.data() + static_cast<size_t>(y) * source_.Width * 4;
        reader_->ReadRow(row_.data());
        return row_.data();
    }

private:
    const Source& source_;
    std::unique_ptr<PngRowReader> reader_;
    std::vector<uint8_t> row_;
};

// The source scaled to fit side x side keeping its shape, centred on a transparent square.
RgbaImage SquareOf(const Source& source, int side) {
    // The longer side becomes `side` and the other keeps the proportion: 300 x 200 at 48 gives 48
    // x 32, placed 8 rows down. The max with 1 keeps a very thin picture at least one pixel wide.
    int width = std::max(1, static_cast<int>(std::lround(double(source.Width) * side / source.Side())));
    int height = std::max(1, static_cast<int>(std::lround(double(source.Height) * side / source.Side())));
    width = std::min(width, side);
    height = std::min(height, side);
    // All zero, so the margins around a picture that is not square are transparent.
    RgbaImage out{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4, 0)};
    const int left = (side - width) / 2;
    const int top = (side - height) / 2;
    SourceRows rows(source);
    const size_t stride = static_cast<size_t>(side) * 4;
    // Reached only when the longer side already equals `side`; the rows are copied without
    // scaling.
    if (width == source.Width && height == source.Height) {
        for (int y = 0; y < height; ++y)
            std::memcpy(&out.Pixels[(top + y) * stride + left * 4], rows.Row(y),
                        static_cast<size_t>(width) * 4);
        return out;
    }
    ImageScaler scaler(source.Width, source.Height, [&rows](int y) { return rows.Row(y); },
                       width, height);
    for (int y = 0; y < height; ++y)
        scaler.Row(y, &out.Pixels[(top + y) * stride + left * 4]);
    return out;
}

// The first match is also the deepest one, in the order IconSources sorts, with the sources in the
// order they were given.
const Source* ExactSource(const std::vector<Source>& sources, int size) {
    for (const Source& source : sources)
        if (!source.Svg && source.Width == size && source.Height == size)
            return &source;
    return nullptr;
}

// Ranked by the longer side, the first of equals kept; null when every source is an SVG.
const Source* LargestSource(const std::vector<Source>& sources) {
    const Source* largest = nullptr;
    for (const Source& source : sources)
        if (!source.Svg && (!largest || source.Side() > largest->Side()))
            largest = &source;
    return largest;
}

const Source* SvgSource(const std::vector<Source>& sources) {
    for (const Source& source : sources)
        if (source.Svg)
            return &source;
    return nullptr;
}

// Pictures without stored bytes are encoded from their RGBA rows.
std::vector<uint8_t> PngOf(const Made& made) {
    if (!made.StoredPng.empty())
        return made.StoredPng;
    const RgbaImage& image = made.Pixels;
    const size_t stride = static_cast<size_t>(image.Width) * 4;
    return EncodePngRows(image.Width, image.Height, [&](int y, uint8_t* row) {
        std::memcpy(row, image.Pixels.data() + static_cast<size_t>(y) * stride, stride);
    });
}

// A 32-bit bitmap block: header, BGRA rows bottom up, then the AND mask, set where the
// picture is fully transparent.
std::vector<uint8_t> BitmapBlock(const RgbaImage& image) {
    // The picture is taken as square: its width is used for both sides.
    const int side = image.Width;
    const size_t maskRow = static_cast<size_t>(RowSize(side, 1));
    std::vector<uint8_t> block(40 + static_cast<size_t>(side) * side * 4 + maskRow * side, 0);
    StoreU32(&block[0], 40);
    StoreI32(&block[4], side);
    // The header height is twice the side, as ICO bitmaps count the colour rows and the mask rows
    // together.
    StoreI32(&block[8], side * 2);
    StoreU16(&block[12], 1);
    StoreU16(&block[14], 32);
    uint8_t* colour = &block[40];
    uint8_t* mask = colour + static_cast<size_t>(side) * side * 4;
    for (int y = 0; y < side; ++y) {
        // Bitmap rows are stored bottom up, so block row 0 comes from the picture's last row.
        const uint8_t* from = &image.Pixels[static_cast<size_t>(side - 1 - y) * side * 4];
        uint8_t* to = colour + static_cast<size_t>(y) * side * 4;
        for (int x = 0; x < side; ++x) {
            // RGBA becomes BGRA; alpha stays in place.
            to[x * 4 + 0] = from[x * 4 + 2];
            to[x * 4 + 1] = from[x * 4 + 1];
            to[x * 4 + 2] = from[x * 4 + 0];
            to[x * 4 + 3] = from[x * 4 + 3];
            // Mask bits go most significant first: x = 10 sets 0x20 in byte 1 of the row.
            if (from[x * 4 + 3] == 0)
                mask[static_cast<size_t>(y) * maskRow + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return block;
}

// The ICO file, largest image first (see MakeIcon.h). `allPng` stores every image as PNG.
std::vector<uint8_t> IcoFile(const Sizes& made, bool allPng) {
    std::vector<IconDirectoryEntry> entries;
    std::vector<std::vector<uint8_t>> blocks;
    for (const auto& [side, image] : made) {
        // Images of 256 or more are always PNG; WriteTheme asks for PNG throughout.
        const bool png = allPng || side >= IcoPngSide;
        blocks.push_back(png ? PngOf(image) : BitmapBlock(image.Pixels));
        IconDirectoryEntry entry;
        entry.Width = IconSideByte(side);
        entry.Height = IconSideByte(side);
        entry.Planes = 1;
        entry.BitCount = 32;
        entry.Size = static_cast<uint32_t>(blocks.back().size());
        entries.push_back(entry);
    }
    // The directory comes first, then the blocks in the order of its entries.
    std::vector<uint8_t> out = EncodeIconDirectory(IconFileType, entries);
    for (const std::vector<uint8_t>& block : blocks)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

std::vector<uint8_t> IcnsFile(const Sizes& made) {
    std::vector<IcnsElement> elements;
    // Reverse order of the map, so the ICNS elements run from the smallest size up.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        const std::vector<uint8_t> png = PngOf(it->second);
        // The same PNG is stored once for every element type the side has.
        for (uint32_t type : IcnsPngTypesOfSide(it->first))
            elements.push_back({type, png});
    }
    return WriteIcnsFile(elements);
}

std::vector<std::string> WriteTheme(const TMakeIconRequest& request,
                                    const Sizes& made,
                                    const Source* svg) {
    // With no name given, the name comes from the first source, and from its file part when it is
    // a "FILE,N" reference.
    std::string name = request.Name;
    if (name.empty()) {
        std::string first = request.Sources.front();
        std::string file, which;
        if (SplitIconReference(first, file, which))
            first = file;
        name = ThemeIconName(first);
    }
    if (!IsThemeIconName(name))
        throw Exception("Invalid icon name \"" + name + "\"");
    // The sizes made are packed into an ICO in memory and loaded back as a TMultiIcon, so that
    // SaveIconToTheme picks and writes the files; as every image is PNG, each counts as 32 bits
    // deep there.
    MemoryStream ico(IcoFile(made, true));
    TMultiIcon icon;
    icon.LoadFromStream(&ico);
    std::vector<std::string> written = SaveIconToTheme(icon, request.Output, name);
    // An SVG source is also copied as it stands as the theme's scalable icon, after the PNG sizes
    // are written.
    if (svg) {
        const std::string folder = request.Output + "/hicolor/scalable/apps";
        MakeFolders(folder);
        const std::string path = folder + "/" + name + ".svg";
        WriteFileAtomically(path, svg->SvgBytes);
        written.push_back(path);
    }
    return written;
}

// Every size that is kept from the sources: the exact source of a size, else drawn from
// the SVG, else scaled from one square of the largest source, read once (a large PNG is
// read a row at a time only then). The sizes above the largest source go to `leftOut`
// unless upscaling; `counted` learns how many, `step` is called after each size made.
Sizes MakeSizes(const std::vector<Source>& sources, const std::vector<int>& sizes, bool upscale,
                std::vector<int>& leftOut, const std::function<void(int)>& counted,
                const std::function<void()>& step) {
    const Source* largest = LargestSource(sources);
    const Source* svg = SvgSource(sources);
    std::vector<int> kept;
    for (int size : sizes) {
        // With an SVG or with upscaling every size is kept; else only sizes up to the largest
        // source's longer side are kept.
        if (svg || upscale || (largest && size <= largest->Side()))
            kept.push_back(size);
        else
            leftOut.push_back(size);
    }
    // The message shows 0 when no source is a raster picture.
    if (kept.empty())
        throw Exception(Format("No size to write: the largest picture is %d pixels; ask for "
                               "smaller sizes, or give --upscale",
                               largest ? largest->Side() : 0));
    // Called once, so the caller can take the left-out sizes off its progress total before any
    // size is counted.
    counted(static_cast<int>(leftOut.size()));
    // The master is the largest kept size with no exact source, and only when there is no SVG to
    // draw from.
    int masterSide = 0;
    for (int size : kept)
        if (!ExactSource(sources, size) && !svg)
            masterSide = std::max(masterSide, size);
    RgbaImage master;
    // The largest source is read only here, a streamed PNG one row at a time, into one master
    // square; every other size without an exact source is scaled from it. Example: a 300 x 200 PNG
    // and sizes 256, 48 and 32 give a 256 master holding a centred 256 x 171 picture, and 48 and
    // 32 are scaled from that.
    if (masterSide > 0)
        master = SquareOf(*largest, masterSide);
    Sizes made;
    for (int size : kept) {
        Made image;
        // An exact source wins even over an SVG.
        if (const Source* exact = ExactSource(sources, size)) {
            image.Pixels = exact->Pixels;
            image.StoredPng = exact->StoredPng;
        } else if (svg) {
            image.Pixels = svg->Svg->Render(size);
        } else if (size == master.Width) {
            image.Pixels = master;
        } else {
            // Every size here is smaller than the master, which is the largest such size.
            image.Pixels = ScaleImage({master.Width, master.Height, master.Pixels.data()}, size, size);
        }
        made[size] = std::move(image);
        step();
    }
    return made;
}

// `done` is raised before the callback, so it receives 1 to `total`.
void Step(const MakeIconProgress& progress, int& done, int total) {
    ++done;
    if (progress && !progress(done, total))
        throw Exception("Cancelled");
}

} // namespace

MakeIconFormat MakeIconFormatOf(const std::string& output) {
    if (output.empty())
        throw Exception("No output named");
    // A trailing slash names a theme folder even when it does not exist yet.
    if (output.back() == '/' || IsFolder(output))
        return MakeIconFormat::Theme;
    const std::string extension = LowerExtension(output);
    if (extension == ".ico")
        return MakeIconFormat::Ico;
    if (extension == ".icns")
        return MakeIconFormat::Icns;
    if (extension == ".png")
        return MakeIconFormat::Png;
    // The extension is compared in lower case, so ".ICO" also gives Ico.
    throw Exception("The output must end in .ico, .icns or .png, or name a folder (DIR/)");
}

std::vector<int> DefaultMakeIconSizes(MakeIconFormat format) {
    switch (format) {
    case MakeIconFormat::Ico:
        return {16, 24, 32, 48, 64, 128, 256};
    case MakeIconFormat::Icns:
        return {16, 32, 64, 128, 256, 512, 1024};
    case MakeIconFormat::Png:
        return {256};
    case MakeIconFormat::Theme:
        break;
    }
    // The theme takes the hicolor sizes.
    return HicolorSizes();
}

std::vector<int> ParseMakeIconSizes(const std::string& list) {
    std::vector<int> sizes;
    size_t start = 0;
    // The `<=` lets the text after the last comma be read; an empty list or a trailing comma gives
    // an empty item, which is refused.
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        // At most four digits, so stoi cannot overflow; "0016" is read as 16.
        if (item.empty() || item.size() > 4 || item.find_first_not_of("0123456789") != std::string::npos)
            throw Exception("Invalid size list \"" + list + "\": give sizes like 16,32,48");
        const int size = std::stoi(item);
        if (size < 1 || size > MaxOutputSide)
            throw Exception(Format("Invalid size %d: sizes are 1 to %d", size, MaxOutputSide));
        sizes.push_back(size);
        start = comma + 1;
    }
    return sizes;
}

TMakeIconResult MakeIcon(const TMakeIconRequest& request, const MakeIconProgress& progress) {
    if (request.Sources.empty())
        throw Exception("No source picture given");
    const MakeIconFormat format = MakeIconFormatOf(request.Output);
    std::vector<int> sizes = request.Sizes.empty() ? DefaultMakeIconSizes(format) : request.Sizes;
    CheckSizes(format, sizes);
    std::sort(sizes.begin(), sizes.end(), std::greater<int>());
    // After the sort, equal sizes lie together, so unique drops repeats: "32,16,32" gives 32, 16.
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());

    int done = 0;
    // One step per source, one per size and one for the write. With one source and seven sizes of
    // which two are left out, the total is 9 and becomes 7 once MakeSizes reports them.
    int total = static_cast<int>(request.Sources.size() + sizes.size()) + 1;
    std::vector<Source> sources;
    for (const std::string& name : request.Sources) {
        try {
            for (Source& source : ReadSources(name))
                sources.push_back(std::move(source));
        } catch (const std::exception& failure) {
            // Any failure while reading is raised again with the source's name in its text.
            throw Exception(FileErrorText(name, failure.what()));
        }
        Step(progress, done, total);
    }

    TMakeIconResult result;
    const Sizes made = MakeSizes(sources, sizes, request.Upscale, result.SizesLeftOut,
                                 [&](int leftOut) { total -= leftOut; },
                                 [&] { Step(progress, done, total); });
    const Source* svg = SvgSource(sources);

    switch (format) {
    case MakeIconFormat::Ico:
        WriteFileAtomically(request.Output, IcoFile(made, false));
        result.Written.push_back(request.Output);
        break;
    case MakeIconFormat::Icns:
        WriteFileAtomically(request.Output, IcnsFile(made));
        result.Written.push_back(request.Output);
        break;
    case MakeIconFormat::Png:
        // A PNG output has exactly one size, so the first entry is the only one.
        WriteFileAtomically(request.Output, PngOf(made.begin()->second));
        result.Written.push_back(request.Output);
        break;
    case MakeIconFormat::Theme:
        result.Written = WriteTheme(request, made, svg);
        break;
    }
    Step(progress, done, total);
    return result;
}

void SaveIconAsIcns(const TMultiIcon& icon, const std::string& fileName,
                    const MakeIconProgress& progress) {
    // Raises when the icon holds no image with pixels.
    const std::vector<Source> sources = IconSources(icon);
    std::vector<int> sizes = DefaultMakeIconSizes(MakeIconFormat::Icns);
    std::sort(sizes.begin(), sizes.end(), std::greater<int>());
    std::vector<int> leftOut;
    int done = 0;
    int total = static_cast<int>(sizes.size()) + 1;
    // No upscaling: ICNS sizes above the icon's largest image are left out without notice, and an
    // icon smaller than 16 pixels raises from MakeSizes.
    const Sizes made = MakeSizes(sources, sizes, false, leftOut,
                                 [&](int count) { total -= count; },
                                 [&] { Step(progress, done, total); });
    WriteFileAtomically(fileName, IcnsFile(made));
    Step(progress, done, total);
}

} // namespace pictavo
