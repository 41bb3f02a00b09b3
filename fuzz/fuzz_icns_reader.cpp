// Reads fuzzed bytes as a macOS icon file: its elements, its images (PNG, JPEG 2000, ARGB,
// run-length RGB with masks) and the folder scan's probe. The elements read must write back
// and read again the same, and the run-length coding must give back what it packed.

#include "icons/IcnsCodec.h"
#include "icons/IconImageRgba.h"
#include "util/Exceptions.h"
#include "util/Stream.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace pictavo;

namespace {

void CheckRle(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> packed = PackIcnsRle(data, size);
    std::vector<uint8_t> unpacked(size);
    if (!UnpackIcnsRle(packed.data(), packed.size(), unpacked.data(), unpacked.size()) ||
        !std::equal(unpacked.begin(), unpacked.end(), data))
        std::abort();
    std::vector<uint8_t> out(1024);
    UnpackIcnsRle(data, size, out.data(), out.size()); // any bytes, never past `out`
}

void CheckElements(const uint8_t* data, size_t size) {
    std::vector<IcnsElement> elements;
    try {
        elements = ReadIcnsElements(data, size);
    } catch (const Exception&) {
        return;
    }
    const std::vector<uint8_t> written = WriteIcnsFile(elements);
    const std::vector<IcnsElement> again = ReadIcnsElements(written.data(), written.size());
    if (again.size() != elements.size() + 1) // the table of contents comes first
        std::abort();
    for (size_t i = 0; i < elements.size(); ++i)
        if (again[i + 1].Type != elements[i].Type || again[i + 1].Data != elements[i].Data)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckRle(data, std::min<size_t>(size, 4096));
    CheckElements(data, size);
    ByteViewStream probe(data, size);
    IconStreamHasImages(probe);
    try {
        for (const TMultiIconImage& image : ReadIcnsImages(data, size)) {
            const RgbaImage pixels = IconImageToRgba(image);
            if (pixels.Pixels.size() != static_cast<size_t>(pixels.Width) * pixels.Height * 4)
                std::abort();
        }
    } catch (const Exception&) {
    }
    return 0;
}
