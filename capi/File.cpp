// Opening a file and reading what its icons are.

#include "capi/FileHandle.h"
#include "capi/Guard.h"
#include "capi/include/pictavo/pictavo.h"

#include <cstdlib>
#include <new>

using namespace pictavo;
using namespace pictavo::capi;

// The lock is held for the whole call, use included, so loading and using the icons of one file go
// one thread at a time. loaded_ gets one empty slot per icon on the first call. at() throws
// std::out_of_range for a bad n, which Guarded reports as PICTAVO_E_DAMAGED, so callers check
// HasIcon first.
int pictavo_file::WithIcon(int n, const std::function<int(TMultiIcon&)>& use) const {
    const std::lock_guard<std::mutex> hold(using_);
    if (loaded_.empty())
        loaded_.resize(static_cast<size_t>(File->Count()));
    std::shared_ptr<TMultiIcon>& slot = loaded_.at(static_cast<size_t>(n));
    // If Load throws, the slot stays empty and a later call tries again. A loaded icon is kept
    // until the file is closed.
    if (!slot)
        slot = File->Load(n);
    return use(*slot);
}

bool pictavo_file::HasIcon(int n) const {
    return n >= 0 && n < File->Count();
}

namespace {

// All icon names are copied here, once, so pictavo_icon_id can hand out c_str pointers that stay
// valid until close without taking the lock. If IconName throws, the unique_ptr deletes the file
// and *out stays null.
int Opened(std::unique_ptr<pictavo_file> file, pictavo_file** out) {
    file->IconNames.resize(static_cast<size_t>(file->File->Count()));
    for (int n = 0; n < file->File->Count(); ++n)
        file->IconNames[static_cast<size_t>(n)] = file->File->IconName(n);
    *out = file.release();
    return PICTAVO_OK;
}

} // namespace

extern "C" int pictavo_open(const char* path, pictavo_file** out) {
    if (!out)
        return Fail(PICTAVO_E_ARG, "pictavo_open: no place for the result");
    *out = nullptr;
    if (!path || !*path)
        return Fail(PICTAVO_E_ARG, "pictavo_open: no path");
    return Guarded(path, [&] {
        auto file = std::make_unique<pictavo_file>();
        file->Name = path;
        file->File = TIconFile::Open(path);
        return Opened(std::move(file), out);
    });
}

extern "C" int pictavo_open_memory(const void* data, size_t size, pictavo_file** out) {
    if (!out)
        return Fail(PICTAVO_E_ARG, "pictavo_open_memory: no place for the result");
    *out = nullptr;
    // Null data is allowed only with size 0, which opens an empty byte vector.
    if (!data && size > 0)
        return Fail(PICTAVO_E_ARG, "pictavo_open_memory: no data");
    return Guarded("(memory)", [&] {
        const auto* bytes = static_cast<const uint8_t*>(data);
        auto file = std::make_unique<pictavo_file>();
        file->Name = "(memory)";
        file->FromMemory = true;
        // The bytes are copied, so the caller may free data as soon as this returns.
        file->File = TIconFile::FromBytes(std::vector<uint8_t>(bytes, bytes + size));
        return Opened(std::move(file), out);
    });
}

extern "C" void pictavo_close(pictavo_file* f) {
    // Deleting null does nothing, so pictavo_close(NULL) is harmless.
    delete f;
}

extern "C" int pictavo_icon_count(const pictavo_file* f) {
    // A null file gives PICTAVO_E_ARG (-5), which the caller tells apart from a count by its sign.
    if (!f)
        return Fail(PICTAVO_E_ARG, "pictavo_icon_count: no file");
    return f->File->Count();
}

extern "C" int pictavo_icon_id(const pictavo_file* f, int icon, int* id, const char** name) {
    if (!f || !f->HasIcon(icon))
        return Fail(PICTAVO_E_ARG, "pictavo_icon_id: no such icon");
    const std::string& text = f->IconNames[static_cast<size_t>(icon)];
    int number = icon;
    const char* textName = nullptr;
    // A name starting with '#' is numeric: "#101" gives id 101 and a NULL name. "APP" gives id -1
    // and the name "APP". An empty name gives the icon's index.
    if (!text.empty() && text[0] == '#') {
        number = std::atoi(text.c_str() + 1);
    } else if (!text.empty()) {
        number = -1;
        textName = text.c_str();
    }
    if (id)
        *id = number;
    if (name)
        *name = textName;
    // No Guarded wraps this function, so the last error is cleared here to match a successful
    // call.
    ClearLastError();
    return PICTAVO_OK;
}

extern "C" int pictavo_image_count(const pictavo_file* f, int icon) {
    if (!f || !f->HasIcon(icon))
        return Fail(PICTAVO_E_ARG, "pictavo_image_count: no such icon");
    return Guarded(f->Name, [&] {
        return f->WithIcon(icon, [](TMultiIcon& loaded) { return loaded.IconCount(); });
    });
}

extern "C" int pictavo_image_info(const pictavo_file* f, int icon, int image,
                                  struct pictavo_image_info* out) {
    if (!f || !f->HasIcon(icon) || !out)
        return Fail(PICTAVO_E_ARG, "pictavo_image_info: no such icon");
    return Guarded(f->Name, [&] {
        return f->WithIcon(icon, [&](TMultiIcon& loaded) {
            // The image index can only be checked after loading, inside the lock, because the
            // image count is known only then.
            if (image < 0 || image >= loaded.IconCount())
                return Fail(PICTAVO_E_ARG, "pictavo_image_info: no such image");
            const TMultiIconImage data = loaded.GetIconInfo(image); // the headers say it all
            *out = {data.Width, data.Height, data.BitsPerPixel, data.IsPng ? 1 : 0};
            return PICTAVO_OK;
        });
    });
}
