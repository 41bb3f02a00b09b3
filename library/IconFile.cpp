#include "library/IconFile.h"

#include "cursors/AnimatedCursor.h"
#include "icons/ModuleIcons.h"
#include "icons/MultiIcon.h"
#include "library/FileIcons.h"
#include "peres/FilePages.h"
#include "peres/ModuleReader.h"
#include "platform/RegularFile.h"
#include "util/Bytes.h"
#include "util/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo {

namespace {

constexpr size_t DosHeaderSize = 64;
constexpr size_t NewHeaderOffsetField = 0x3C;

// Whether a file that begins with "MZ" but that the module reader refused was meant to be
// a Windows module: its DOS header or new header is cut off, or the new header's signature
// is there ("PE\0\0" or "NE"). A DOS program names no such header and holds no icons.
bool LooksLikeWindowsModule(const std::vector<uint8_t>& first, uint64_t size) {
    if (first.size() < DosHeaderSize)
        return true;
    const uint64_t offset = LoadU32(first.data() + NewHeaderOffsetField);
    if (offset + 4 > size)
        return true;
    if (offset + 4 > first.size())
        return true; // beyond the first page: a DOS stub is never that long
    const uint8_t* signature = first.data() + offset;
    return (signature[0] == 'P' && signature[1] == 'E' && signature[2] == 0 && signature[3] == 0) ||
           (signature[0] == 'N' && signature[1] == 'E');
}

// The one icon of a file that is no module, read from `stream`. A file that begins as a
// module or as an icon file was meant to be one, and its failure is damage; any other is
// no icon file at all.
std::shared_ptr<TMultiIcon> ReadIconFile(Stream& stream, const std::vector<uint8_t>& first,
                                         bool meantAsModule) {
    auto icon = std::make_shared<TMultiIcon>();
    try {
        icon->LoadFromStream(&stream);
    } catch (const EDecodeLimit&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& failure) {
        if (meantAsModule)
            throw EDamagedFile("Invalid module: its headers or resource directory are cut off "
                               "or damaged");
        if (IsIconFileStart(first))
            throw EDamagedFile(failure.what());
        throw ENotIconFile(failure.what());
    }
    return icon;
}

// An animated cursor read whole; a failure of a file that begins as one is damage.
std::unique_ptr<TAnimatedCursor> ReadAnimation(const std::vector<uint8_t>& bytes) {
    try {
        return std::make_unique<TAnimatedCursor>(ReadAnimatedCursor(bytes.data(), bytes.size()));
    } catch (const EDecodeLimit&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& failure) {
        throw EDamagedFile(failure.what());
    }
}

// The icons of a module. One cut short and without icons lost them in the cut: it is
// damaged, not a program without icons.
std::unique_ptr<TModuleIcons> ModuleIcons(std::unique_ptr<ModuleReader> module) {
    const bool cutShort = module->IsCutShort();
    auto icons = std::make_unique<TModuleIcons>(std::move(module));
    if (icons->Count() == 0 && cutShort)
        throw EDamagedFile("Invalid module: the file is cut short, its sections run past its end");
    return icons;
}

[[noreturn]] void ThrowUnreadable(const std::string& fileName, int error) {
    throw EFileUnreadable(Format("Cannot open file \"%s\". %s", fileName.c_str(),
                                 platform::OpenErrorText(error).c_str()),
                          error);
}

// The bytes at `offset` up to `count`, fewer at the end of the file.
std::vector<uint8_t> ReadAt(int fd, const std::string& fileName, uint64_t offset, size_t count) {
    std::vector<uint8_t> bytes(count);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, bytes.data() + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ThrowUnreadable(fileName, errno);
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace

TIconFile::TIconFile() = default;
TIconFile::~TIconFile() = default;

std::unique_ptr<TIconFile> TIconFile::Open(const std::string& fileName) {
    const int fd = platform::OpenRegularFile(fileName, O_RDONLY);
    if (fd < 0)
        ThrowUnreadable(fileName, errno);
    FileStream file(fd, fileName); // closes the descriptor on every path
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        ThrowUnreadable(fileName, errno);
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    const std::vector<uint8_t> first = ReadAt(fd, fileName, 0, FilePages::PageSize);
    std::unique_ptr<TIconFile> result(new TIconFile);
    if (IsAnimatedCursorData(first.data(), first.size())) {
        if (size > MaxAnimatedCursorFile)
            throw EDamagedFile("The animated cursor file is too large");
        result->FAnimation = ReadAnimation(ReadAt(fd, fileName, 0, static_cast<size_t>(size)));
        return result;
    }
    if (IsModuleStart(first)) {
        const int moduleFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (moduleFd < 0)
            ThrowUnreadable(fileName, errno);
        if (auto module = ModuleReader::FromOpenFile(moduleFd, size, first)) {
            result->FModule = ModuleIcons(std::move(module));
            return result;
        }
    }
    result->FIcon = ReadIconFile(file, first, IsModuleStart(first) && LooksLikeWindowsModule(first, size));
    return result;
}

std::unique_ptr<TIconFile> TIconFile::FromBytes(std::vector<uint8_t> bytes) {
    std::unique_ptr<TIconFile> result(new TIconFile);
    if (IsAnimatedCursorData(bytes.data(), bytes.size())) {
        result->FAnimation = ReadAnimation(bytes);
        return result;
    }
    const std::vector<uint8_t> first(
        bytes.begin(), bytes.begin() + static_cast<long>(std::min<size_t>(bytes.size(),
                                                                          FilePages::PageSize)));
    if (IsModuleStart(first)) {
        if (auto module = ModuleReader::FromMemory(bytes)) {
            result->FModule = ModuleIcons(std::move(module));
            return result;
        }
    }
    ByteViewStream stream(bytes.data(), bytes.size());
    result->FIcon =
        ReadIconFile(stream, first, IsModuleStart(first) && LooksLikeWindowsModule(first, bytes.size()));
    return result;
}

int TIconFile::Count() const {
    if (FModule)
        return FModule->Count();
    if (FAnimation)
        return static_cast<int>(FAnimation->Frames.size());
    return 1;
}

std::string TIconFile::IconName(int n) const {
    return FModule && n >= 0 && n < FModule->Count() ? FModule->GroupName(n) : "";
}

std::vector<std::string> TIconFile::DamagedResources() const {
    return FModule ? FModule->DamagedResources() : std::vector<std::string>{};
}

std::shared_ptr<TMultiIcon> TIconFile::Load(int n) {
    if (FModule) {
        auto icon = std::make_shared<TMultiIcon>();
        FModule->Load(*icon, n);
        return icon;
    }
    if (n < 0 || n >= Count())
        throw Exception(Format("No icon %d (the file holds %d)", n, Count()));
    return FAnimation ? FAnimation->Frames[static_cast<size_t>(n)] : FIcon;
}

} // namespace pictavo
