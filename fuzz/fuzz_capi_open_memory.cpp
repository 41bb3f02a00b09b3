// Feeds fuzzed bytes to libpictavo as a launcher would: opens them, lists every icon and
// its images, and asks each icon for a PNG at a few sizes and for its ICO file. Every
// call must answer with a code; the PNGs must be PNG files.

#include <pictavo/pictavo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Enough icons to reach every code path without letting one input run for long.
constexpr int MaxIcons = 8;

void CheckBytes(int code, unsigned char* data, size_t len, bool png) {
    if (code == PICTAVO_OK) {
        if (!data || len == 0 || (png && (len < 8 || std::memcmp(data, "\x89PNG", 4) != 0)))
            std::abort();
    } else if (data || len) {
        std::abort();
    }
    pictavo_free(data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pictavo_file* file = nullptr;
    const int code = pictavo_open_memory(data, size, &file);
    if (code != PICTAVO_OK) {
        if (file || code >= 0 || pictavo_last_error()[0] == '\0')
            std::abort();
        return 0;
    }
    const int count = pictavo_icon_count(file);
    for (int icon = 0; icon < count && icon < MaxIcons; ++icon) {
        int id = 0;
        const char* name = nullptr;
        pictavo_icon_id(file, icon, &id, &name);
        const int images = pictavo_image_count(file, icon);
        for (int image = 0; image < images; ++image) {
            struct pictavo_image_info info;
            pictavo_image_info(file, icon, image, &info);
        }
        for (const int side : {16, 48, 256}) {
            unsigned char* png = nullptr;
            size_t len = 0;
            CheckBytes(pictavo_icon_png(file, icon, side, side == 48 ? PICTAVO_UPSCALE : 0, &png,
                                        &len),
                       png, len, true);
        }
        unsigned char* ico = nullptr;
        size_t len = 0;
        CheckBytes(pictavo_icon_ico(file, icon, &ico, &len), ico, len, false);
    }
    pictavo_close(file);
    return 0;
}
