/*
 * Keeps icon and cursor group resources and the image resources they list consistent inside a
 * resource module. A group's data is a 6-byte header (reserved word, kind 1 or 2, entry count)
 * followed by 14-byte entries, each ending in the 16-bit number of an image resource of the
 * matching image type. ReplaceFromFile loads a TExIcon or TExCursor, collects each image's
 * resource-format bytes and passes them to ReplaceImages. ReplaceImages checks the new numbers,
 * drops the old images through PrepareForRemoval, then appends one image resource per entry.
 * Removing an image takes its entries out of every group naming it, and a group left with no
 * entries goes too unless it is clearing itself; ReadPicture and WritePicture move one image
 * between its resource bytes and a graphic.
 */
#include "peres/IconGroupResources.h"

#include "peres/BitmapResources.h"
#include "util/Bytes.h"
#include "util/Exceptions.h"
#include "util/IconDirectory.h"
#include "util/Messages.h"

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_set>

namespace pictavo {

namespace {

const char* const kInvalidIconOrCursor = N_("无效的图标或光标");

[[noreturn]] void InvalidIconOrCursor() {
    throw EInvalidGraphic(_(kInvalidIconOrCursor));
}

// Header: reserved word, kind, count. An entry is 12 bytes of sizes, planes, bit count and data
// size, then the 2-byte image id at offset 12, for both icon and cursor layouts.
constexpr size_t kGroupHeaderSize = 6;
constexpr size_t kGroupEntrySize = 14;
// Size and depth of the image FillDefault creates; they must match what WriteDefaultIconImage
// writes, because the group entry states them.
constexpr int kDefaultSize = 32;
constexpr TPixelFormat kDefaultFormat = TPixelFormat::pf4bit;

// The number a name gives an image, or -1 when it is no number a group entry can hold.
// Never raises: a digit text too long for a number simply names some other resource.
int32_t ImageNumberOfName(const std::string& name) {
    // An empty or non-digit name gives -1, which never equals a 16-bit entry id.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    // Leading zeros are skipped, so "007" gives 7; a name of only zeros gives 0.
    const size_t first = name.find_first_not_of('0');
    if (first == std::string::npos)
        return 0;
    // More than five significant digits cannot be 65535 or less, so they are refused before the
    // loop could overflow. Five digits such as "70000" are summed and then refused by the range
    // test below.
    if (name.size() - first > 5)
        return -1;
    int32_t value = 0;
    for (size_t i = first; i < name.size(); ++i)
        value = value * 10 + (name[i] - '0');
    return value <= 0xFFFF ? value : -1;
}

std::string TypeText(int32_t number) {
    return std::to_string(number);
}

constexpr int64_t kHighestImageId = std::numeric_limits<uint16_t>::max();

// The 16-bit image id an entry stores for an image name.
uint16_t ImageIdOfName(const std::string& name) {
    const int32_t id = NumericName(name);
    // Checked before FillDefault creates anything: a highest number of 65535 gives 65536 here and
    // raises, leaving the module unchanged.
    if (id < 1 || id > kHighestImageId)
        throw EImageNumbersExhausted(
            Format("No free image number for a group entry (%s)", name.c_str()));
    return static_cast<uint16_t>(id);
}

// The first of these resources in the owner's list. Usually there is one; the same
// number recurs for other languages or with leading zeros, and then one walk of the list
// decides.
TResourceDetails* FirstInList(const TResourceModule& owner,
                              const std::vector<TResourceDetails*>& resources) {
    // With zero or one candidate no walk is needed.
    if (resources.size() <= 1)
        return resources.empty() ? nullptr : resources.front();
    // The set answers membership in constant time; the walk returns whichever candidate comes
    // first in the owner's order.
    const std::unordered_set<const TResourceDetails*> wanted(resources.begin(), resources.end());
    for (int i = 0; i < owner.Count(); ++i)
        if (wanted.count(owner.Item(i)) != 0)
            return owner.Item(i);
    return nullptr;
}

// Resets the group's Clearing flag on every path out of PrepareForRemoval.
class ClearingScope {
public:
    // The flag is set on entry and cleared by the destructor, so an exception thrown during
    // removal cannot leave it set.
    explicit ClearingScope(bool& flag) : FFlag(flag) { FFlag = true; }
    ~ClearingScope() { FFlag = false; }
    ClearingScope(const ClearingScope&) = delete;
    ClearingScope& operator=(const ClearingScope&) = delete;

private:
    bool& FFlag;
};

// Registers the icon, cursor and bitmap resource classes in their fixed order at
// start-up and withdraws them at shut-down.
class ResourceClassRegistrar {
public:
    // Adds the classes in the order Classes lists them; the destructor withdraws them in reverse.
    ResourceClassRegistrar() {
        for (const TResourceDetailsClass& cls : Classes())
            AddDetailsClass(cls);
    }
    ~ResourceClassRegistrar() {
        const std::vector<TResourceDetailsClass> classes = Classes();
        for (auto it = classes.rbegin(); it != classes.rend(); ++it)
            RemoveDetailsClass(*it);
    }
    ResourceClassRegistrar(const ResourceClassRegistrar&) = delete;
    ResourceClassRegistrar& operator=(const ResourceClassRegistrar&) = delete;

private:
    static std::vector<TResourceDetailsClass> Classes() {
        return {DetailsClassOf<TBitmapResourceDetails>("TBitmapResourceDetails"),
                DetailsClassOf<TDIBResourceDetails>("TDIBResourceDetails"),
                DetailsClassOf<TIconGroupResourceDetails>("TIconGroupResourceDetails"),
                DetailsClassOf<TCursorGroupResourceDetails>("TCursorGroupResourceDetails"),
                DetailsClassOf<TIconResourceDetails>("TIconResourceDetails"),
                DetailsClassOf<TCursorResourceDetails>("TCursorResourceDetails")};
    }
};

// A static object, so registration happens during static initialisation and withdrawal at program
// exit.
const ResourceClassRegistrar registrar;

} // namespace

// ---- default image ----

void WriteDefaultIconImage(MemoryStream& out, bool cursor, int width, int height,
                           TPixelFormat format) {
    const int bits = PixelFormatBits(format);
    const int colors = PixelFormatColors(format);
    // A cursor's data starts with its hot spot, here 16, 16, ahead of the header.
    if (cursor) {
        out.WriteU16(16);
        out.WriteU16(16);
    }
    out.WriteU32(BitmapInfoHeaderSize);
    out.WriteI32(width);
    // The stated height covers the XOR bitmap and the AND mask together, so it is twice the image
    // height.
    out.WriteI32(height * 2);
    out.WriteU16(1);
    out.WriteU16(static_cast<uint16_t>(bits));
    // Only 16-bit images use bit fields; the three 5-6-5 masks then take the place of a colour
    // table.
    out.WriteU32(format == TPixelFormat::pf16bit ? BI_BITFIELDS : BI_RGB);
    out.WriteU32(0); // image size
    out.WriteU32(0); // resolutions
    out.WriteU32(0);
    // For formats without a palette this is 0, and PlatformPalette gives an empty table, so no
    // entries follow.
    out.WriteU32(static_cast<uint32_t>(colors)); // colours used, important
    out.WriteU32(static_cast<uint32_t>(colors));
    if (format == TPixelFormat::pf16bit) {
        out.WriteU32(0xF800);
        out.WriteU32(0x07E0);
        out.WriteU32(0x001F);
    } else {
        for (TColor color : PlatformPalette(format)) {
            out.WriteU8(GetBValue(color));
            out.WriteU8(GetGValue(color));
            out.WriteU8(GetRValue(color));
            out.WriteU8(0);
        }
    }
    // The XOR bitmap is all zero. For the 32 x 32, 4-bit default: 40 header bytes + 64 palette
    // bytes + 16 x 32 = 512 pixel bytes + 128 mask bytes = 744, plus 4 for a cursor.
    out.WriteZeros(static_cast<size_t>(platform::DibRowBytes(width, bits) * height));
    // One bit per pixel, all set: 32 x 32 / 8 = 128 bytes of 0xFF.
    const std::vector<uint8_t> mask(static_cast<size_t>(width) * static_cast<size_t>(height) / 8,
                                    0xFF);
    out.WriteBuffer(mask.data(), mask.size());
}

// ---- TGraphicsResourceDetails ----

void TGraphicsResourceDetails::WritePicture(const TPicture& picture) {
    // An icon graphic takes precedence over a bitmap. For a bitmap the file is built before Data
    // is cleared, so a failing SaveBitmapFile leaves the old data in place.
    if (picture.IconGraphic) {
        Data().Clear();
        picture.IconGraphic->SaveToStream(Data());
    } else if (picture.Bitmap) {
        const std::vector<uint8_t> file = SaveBitmapFile(*picture.Bitmap);
        Data().Clear();
        Data().WriteBuffer(file.data(), file.size());
    } else {
        throw EInvalidGraphic("No picture to write");
    }
    Data().SetPosition(0);
}

// ---- TIconCursorGroupResourceDetails ----

std::string TIconCursorGroupResourceDetails::ImageType() const {
    // The image type is the group type minus 11, following the PE resource type numbers: group 14
    // gives 3, group 12 gives 1.
    return TypeText(NumericName(Type()) - 11);
}

int TIconCursorGroupResourceDetails::EntryCount() const {
    const std::vector<uint8_t>& bytes = Data().Bytes();
    // The count the header claims; it may be more than the bytes actually hold.
    return bytes.size() < kGroupHeaderSize ? 0 : LoadU16(bytes.data() + 4);
}

int TIconCursorGroupResourceDetails::StoredEntries() const {
    const size_t size = Data().Bytes().size();
    if (size < kGroupHeaderSize)
        return 0;
    // Only whole entries that fit are counted, and never more than the header claims. For example,
    // 39 bytes with a claimed count of 3 hold (39 - 6) / 14 = 2 entries.
    const size_t present = (size - kGroupHeaderSize) / kGroupEntrySize;
    return static_cast<int>(std::min<size_t>(present, static_cast<size_t>(EntryCount())));
}

// No bounds check; callers keep index below StoredEntries.
uint16_t TIconCursorGroupResourceDetails::EntryImageId(int index) const {
    const uint8_t* entry =
        Data().Bytes().data() + kGroupHeaderSize + kGroupEntrySize * static_cast<size_t>(index);
    return LoadU16(entry + 12);
}

// Restarts the data; entries are then appended by WriteEntryHead followed by an id.
void TIconCursorGroupResourceDetails::WriteHeader(uint16_t count) {
    Data().Clear();
    Data().WriteU16(0);
    Data().WriteU16(IsIconGroup() ? 1 : 2);
    Data().WriteU16(count);
}

void TIconCursorGroupResourceDetails::WriteEntryHead(int width, int height, int bitCount,
                                                     uint32_t size) {
    // An icon entry keeps each side in a byte and adds a colour count; a cursor entry
    // keeps the sides in 16 bits.
    if (IsIconGroup()) {
        // A side of 256 becomes 0 through the byte cast.
        Data().WriteU8(static_cast<uint8_t>(width));
        Data().WriteU8(static_cast<uint8_t>(height));
        Data().WriteU8(IconColorCountByte(bitCount));
        Data().WriteU8(0);
    } else {
        Data().WriteU16(static_cast<uint16_t>(width));
        Data().WriteU16(static_cast<uint16_t>(height));
    }
    Data().WriteU16(1);
    Data().WriteU16(static_cast<uint16_t>(bitCount));
    Data().WriteU32(size);
}

TIconCursorResourceDetails* TIconCursorGroupResourceDetails::ImageOfEntry(int index) const {
    // Null without an owner, for an index outside the stored entries, or when no image resource
    // has the entry's number.
    if (Owner() == nullptr || index < 0 || index >= StoredEntries())
        return nullptr;
    std::vector<TResourceDetails*> images = Owner()->ResourcesNamed(ImageType(), EntryImageId(index));
    // A resource of the image type that is no image (its data did not read) is skipped.
    std::erase_if(images, [](TResourceDetails* resource) {
        return dynamic_cast<TIconCursorResourceDetails*>(resource) == nullptr;
    });
    return static_cast<TIconCursorResourceDetails*>(FirstInList(*Owner(), images));
}

// One id per stored entry, in entry order, with duplicates kept.
std::vector<uint16_t> TIconCursorGroupResourceDetails::NamedNumbers() const {
    std::vector<uint16_t> ids;
    for (int i = 0; i < StoredEntries(); ++i)
        ids.push_back(EntryImageId(i));
    return ids;
}

void TIconCursorGroupResourceDetails::NoteEntriesChanged() {
    // Called after every rewrite of the entries, so the owner's answers about which numbers groups
    // name stay current.
    if (Owner() != nullptr)
        Owner()->NoteNamedNumbersChanged(*this);
}

bool TIconCursorGroupResourceDetails::HoldsImage(const TIconCursorResourceDetails& image) const {
    if (Type() != image.GroupType())
        return false;
    // A non-numeric name gives -1 and matches no entry.
    const int32_t number = ImageNumberOfName(image.Name());
    for (int i = 0; i < StoredEntries(); ++i)
        if (number == EntryImageId(i))
            return true;
    return false;
}

void TIconCursorGroupResourceDetails::RemoveEntryAt(int index) {
    // Precondition: index is below StoredEntries, so at least one entry exists.
    const int stored = StoredEntries();
    std::vector<uint8_t> bytes = Data().Bytes();
    const size_t at = kGroupHeaderSize + kGroupEntrySize * static_cast<size_t>(index);
    bytes.erase(bytes.begin() + static_cast<ptrdiff_t>(at),
                bytes.begin() + static_cast<ptrdiff_t>(at + kGroupEntrySize));
    // The count follows the entries really there, also when the header claimed more.
    bytes.resize(kGroupHeaderSize + kGroupEntrySize * static_cast<size_t>(stored - 1));
    // A header that claimed 5 entries while 3 were stored ends with 2 entries and a count of 2.
    StoreU16(bytes.data() + 4, static_cast<uint16_t>(stored - 1));
    Data().Clear();
    Data().WriteBuffer(bytes.data(), bytes.size());
    Data().SetPosition(0);
    NoteEntriesChanged();
}

// Removes only the first entry naming the image. It returns true only when the group removed
// itself from the owner, so the caller must not touch the group afterwards. A group that is
// clearing is left empty instead of being removed.
bool TIconCursorGroupResourceDetails::RemoveImageEntry(const TIconCursorResourceDetails& image) {
    if (Type() != image.GroupType())
        return false;
    const int32_t number = ImageNumberOfName(image.Name());
    for (int i = 0; i < StoredEntries(); ++i) {
        if (number != EntryImageId(i))
            continue;
        RemoveEntryAt(i);
        if (StoredEntries() == 0 && !FClearing && Owner() != nullptr) {
            Owner()->RemoveAt(Owner()->IndexOf(this)); // destroys this group: return at once
            return true;
        }
        return false;
    }
    return false;
}

bool TIconCursorGroupResourceDetails::NamedByAnotherGroup(
    const TIconCursorResourceDetails& image) const {
    // Returns false for an image of the other kind or with a non-numeric name; the owner must be
    // set.
    const int32_t number = ImageNumberOfName(image.Name());
    if (image.GroupType() != Type() || number < 0)
        return false;
    for (const TResourceDetails* group :
         Owner()->ResourcesNaming(Type(), static_cast<uint16_t>(number)))
        if (group != this)
            return true;
    return false;
}

void TIconCursorGroupResourceDetails::PrepareForRemoval() {
    if (Owner() == nullptr)
        return;
    ClearingScope clearing(FClearing);
    TResourceModule& owner = *Owner();
    // Only this group's entries go. An image still listed by another group stays; an
    // entry whose image is missing simply goes.
    const std::vector<TIconCursorResourceDetails*> images = ImagesOfEntries();
    // The entries are gone and FClearing is set before any image is removed. An image's own
    // PrepareForRemoval therefore finds nothing to edit here, and it does not remove this group
    // for being empty.
    WriteHeader(0);
    Data().SetPosition(0);
    NoteEntriesChanged();
    for (TIconCursorResourceDetails* image : images)
        if (!NamedByAnotherGroup(*image))
            owner.RemoveAt(owner.IndexOf(image));
}

// Returns the larger of the highest numeric image name, ignoring `leaving`, and the highest number
// another group names. For example, if images 1 and 2 leave, image 4 stays and another group names
// 5, the result is 5.
int64_t TIconCursorGroupResourceDetails::HighestImageNumber(
    const std::vector<const TResourceDetails*>& leaving) const {
    // A number another group names, even for an image that is missing, is taken: a new
    // image under it would become part of that group too.
    return std::max(Owner()->HighestNumericName(ImageType(), leaving),
                    Owner()->HighestNamedNumber(Type(), this));
}

std::vector<TIconCursorResourceDetails*> TIconCursorGroupResourceDetails::ImagesOfEntries() const {
    std::vector<TIconCursorResourceDetails*> images;
    // Each number is looked up once, so an image appears only once in the result; entries with no
    // image are skipped.
    std::set<uint16_t> seen; // a crafted group may name one image in every entry
    for (int i = 0; i < StoredEntries(); ++i) {
        if (!seen.insert(EntryImageId(i)).second)
            continue;
        if (TIconCursorResourceDetails* image = ImageOfEntry(i))
            images.push_back(image);
    }
    return images;
}

// These are exactly the images PrepareForRemoval will delete, so their numbers may be reused.
std::vector<const TResourceDetails*> TIconCursorGroupResourceDetails::ImagesLeavingWithUs() const {
    std::vector<const TResourceDetails*> leaving;
    for (const TIconCursorResourceDetails* image : ImagesOfEntries())
        if (!NamedByAnotherGroup(*image))
            leaving.push_back(image);
    return leaving;
}

void TIconCursorGroupResourceDetails::FillDefault() {
    // Without an owner no image can be created, so the group is left with zero entries.
    if (Owner() == nullptr) {
        WriteHeader(0);
        Data().SetPosition(0);
        return;
    }
    const std::string name = std::to_string(HighestImageNumber({}) + 1);
    const uint16_t id = ImageIdOfName(name); // checked before anything is added
    TIconCursorResourceDetails* image =
        IsIconGroup() ? static_cast<TIconCursorResourceDetails*>(
                            CreateEmpty<TIconResourceDetails>(*Owner(), Language(), name))
                      : CreateEmpty<TCursorResourceDetails>(*Owner(), Language(), name);
    WriteHeader(1);
    // The entry's size is taken from the data the newly created image already holds.
    WriteEntryHead(kDefaultSize, kDefaultSize, PixelFormatBits(kDefaultFormat),
                   static_cast<uint32_t>(image->Data().Size()));
    Data().WriteU16(id);
    Data().SetPosition(0);
    NoteEntriesChanged();
}

void TIconCursorGroupResourceDetails::ReplaceFromFile(const std::string& fileName) {
    if (Owner() == nullptr)
        throw Exception("The group is not part of a resource module");
    std::unique_ptr<TExIconCursor> graphic;
    if (IsIconGroup())
        graphic = std::make_unique<TExIcon>();
    else
        graphic = std::make_unique<TExCursor>();
    // If the file fails to load, the group is still emptied before the error propagates.
    try {
        graphic->LoadFromFile(fileName);
    } catch (...) {
        // A file that cannot be taken leaves the group without images.
        PrepareForRemoval();
        throw;
    }
    // The entries point into the graphic's image bytes; the graphic stays alive until
    // ReplaceImages has copied them. ResourceData raises for an image without data before anything
    // changes.
    std::vector<TGroupImage> images;
    for (int i = 0; i < graphic->ImageCount(); ++i) {
        const TExIconImage& image = graphic->Image(i);
        const std::vector<uint8_t>& bytes = image.ResourceData().Bytes();
        images.push_back({image.Width(), image.Height(), image.BitCount(), bytes.data(), bytes.size()});
    }
    ReplaceImages(images, "\"" + fileName + "\"");
}

void TIconCursorGroupResourceDetails::ReplaceImages(const std::vector<TGroupImage>& images,
                                                    const std::string& source) {
    if (Owner() == nullptr)
        throw Exception("The group is not part of a resource module");
    // Every new image number is checked before anything changes: the new images are
    // numbered on from the highest number that stays.
    const auto count = static_cast<int64_t>(images.size());
    // Numbers are computed as if the leaving images were already gone, so their numbers can be
    // reused. For example, if the first number is 65534 and there are 3 images, the last would be
    // 65536 and the call raises.
    const int64_t first = HighestImageNumber(ImagesLeavingWithUs()) + 1;
    const int64_t last = first + count - 1;
    if (count > 0 && last > kHighestImageId)
        throw EImageNumbersExhausted(
            Format("No free image numbers for the %lld images of %s: they would need "
                   "numbers %lld to %lld, above %lld",
                   static_cast<long long>(count), source.c_str(), static_cast<long long>(first),
                   static_cast<long long>(last), static_cast<long long>(kHighestImageId)));
    // Runs only after the check, so a refused replacement leaves the group and its images
    // untouched.
    PrepareForRemoval();

    TResourceModule& owner = *Owner();
    const std::string imageType = ImageType();
    // The index learns the entries however the loop ends.
    struct EntriesNote {
        TIconCursorGroupResourceDetails& Group;
        ~EntriesNote() { Group.NoteEntriesChanged(); }
    } note{*this};
    WriteHeader(static_cast<uint16_t>(count));
    for (size_t i = 0; i < images.size(); ++i) {
        const TGroupImage& image = images[i];
        WriteEntryHead(image.Width, image.Height, image.BitCount, static_cast<uint32_t>(image.Size));
        const int64_t number = first + static_cast<int64_t>(i);
        const std::string name = std::to_string(number);
        if (IsIconGroup())
            owner.Append(CreateWithData<TIconResourceDetails>(&owner, Language(), name, imageType,
                                                              image.Size, image.Data));
        else
            owner.Append(CreateWithData<TCursorResourceDetails>(&owner, Language(), name, imageType,
                                                                image.Size, image.Data));
        // The id follows the entry head, completing the 14-byte entry.
        Data().WriteU16(static_cast<uint16_t>(number));
    }
    Data().SetPosition(0);
}

// ---- TIconCursorResourceDetails ----

std::string TIconCursorResourceDetails::GroupType() const {
    // The inverse of ImageType: image type 3 gives 14, and 1 gives 12.
    return TypeText(NumericName(Type()) + 11);
}

ByteView TIconCursorResourceDetails::Header() const {
    const std::vector<uint8_t>& bytes = Data().Bytes();
    // The bounded view raises InvalidIconOrCursor when the data is too short for a 40-byte header
    // after the offset.
    return ByteView(bytes.data(), bytes.size(), InvalidIconOrCursor)
        .Sub(HeaderOffset(), BitmapInfoHeaderSize);
}

int TIconCursorResourceDetails::ImageHeight() {
    // biHeight counts the XOR bitmap and the mask together, so a stated 64 gives 32.
    return Header().I32(8) / 2;
}

int TIconCursorResourceDetails::ImageWidth() {
    return Header().I32(4);
}

TPixelFormat TIconCursorResourceDetails::ImagePixelFormat() {
    const ByteView header = Header();
    return PixelFormatOfHeader(header.Data(), header.Size());
}

void TIconCursorResourceDetails::FillDefault() {
    Data().Clear();
    // A cursor image also receives the hot-spot prefix.
    WriteDefaultIconImage(Data(), !IsIconImage(), kDefaultSize, kDefaultSize, kDefaultFormat);
    Data().SetPosition(0);
}

void TIconCursorResourceDetails::PrepareForRemoval() {
    if (Owner() == nullptr)
        return;
    // Every group that lists the image loses that entry: an entry left behind would name
    // an image that is gone. A group clearing itself has taken its entry out already.
    const int32_t number = ImageNumberOfName(Name());
    // A name that is not a number cannot appear in any group entry.
    if (number < 0)
        return;
    for (TResourceDetails* listing :
         Owner()->ResourcesNaming(GroupType(), static_cast<uint16_t>(number))) {
        auto* group = dynamic_cast<TIconCursorGroupResourceDetails*>(listing);
        if (group == nullptr || group->Clearing())
            continue;
        // RemoveImageEntry takes one entry per call, so a group naming the image twice needs two
        // passes. After a true result the group no longer exists and must not be queried again.
        while (group->HoldsImage(*this))
            if (group->RemoveImageEntry(*this))
                break; // the group went with its last entry
    }
}

void TIconCursorResourceDetails::ReadPicture(TPicture& picture) {
    const std::vector<uint8_t>& bytes = Data().Bytes();
    // An empty image leaves the picture unchanged.
    if (bytes.empty())
        return;
    const ByteView header = Header();
    // A one-image container around the data; its entry takes the header's sizes cut to a byte.
    IconDirectoryEntry entry;
    // Byte casts as in a file directory: a width of 256 becomes 0. Colors becomes 16 for a 4-bit
    // header whose biClrUsed is 0.
    entry.Width = static_cast<uint8_t>(header.I32(4));
    entry.Height = static_cast<uint8_t>(header.I32(8) / 2);
    entry.Colors = static_cast<uint8_t>(ColorTableEntries(header));
    entry.Planes = header.U16(12);
    entry.BitCount = header.U16(14);
    // The entry size covers the whole data, including a cursor's hot-spot prefix.
    entry.Size = static_cast<uint32_t>(bytes.size());
    std::vector<uint8_t> file =
        EncodeIconDirectory(IsIconImage() ? IconFileType : CursorFileType, {entry});
    file.insert(file.end(), bytes.begin(), bytes.end());
    MemoryStream container(std::move(file));

    std::unique_ptr<TExIconCursor> graphic;
    if (IsIconImage())
        graphic = std::make_unique<TExIcon>();
    else
        graphic = std::make_unique<TExCursor>();
    // Reading starts at the directory at position 0, which is where the entry's offsets count
    // from. The picture is cleared only after a successful load, so a damaged or PNG image leaves
    // the old picture in place.
    graphic->LoadFromStream(container);
    picture.Clear();
    picture.IconGraphic = std::move(graphic);
}

void TIconCursorResourceDetails::WritePicture(const TPicture& picture) {
    // Only the graphic's current image is stored; ResourceData raises for an empty image before
    // Data is cleared.
    if (!picture.IconGraphic)
        InvalidIconOrCursor();
    const TExIconCursor& graphic = *picture.IconGraphic;
    const std::vector<uint8_t>& bytes =
        graphic.Image(graphic.CurrentImage()).ResourceData().Bytes();
    const std::vector<uint8_t> copy = bytes; // the graphic may share the image with us
    Data().Clear();
    Data().WriteBuffer(copy.data(), copy.size());
    Data().SetPosition(0);
}

} // namespace pictavo
