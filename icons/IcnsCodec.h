#pragma once
// macOS icons (.icns): a header ("icns", the file's length) and elements, each a type,
// its length and its data, all big-endian. Read: the PNG and JPEG 2000 types, the ARGB
// types, and the old run-length RGB types with their 8-bit masks (is32/s8mk, il32/l8mk,
// ih32/h8mk, it32/t8mk). Written: PNG elements behind a table of contents.

#include "icons/MultiIcon.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pictavo {

// The largest ICNS file read: far beyond any real one (a full set of PNG sizes is a few MB).
constexpr uint64_t MaxIcnsFile = uint64_t{256} << 20;

struct IcnsElement {
    uint32_t Type = 0; // four characters, the first in the highest byte
    std::vector<uint8_t> Data;
};

// The type code of four characters ("ic08").
uint32_t IcnsType(const char* name);
std::string IcnsTypeName(uint32_t type);

// True when the data begins with the "icns" magic.
bool IsIcnsData(const uint8_t* data, size_t size);

// True when the stream's next bytes are the "icns" magic; the position stays.
bool IcnsStreamAhead(Stream& stream);

// The elements of a file in order. The header's length bounds them when it is inside the
// data. Raises EReadError ("Stream read error") when an element runs past the end or
// has a length below its own header, Exception("Invalid icon format") without the magic.
std::vector<IcnsElement> ReadIcnsElements(const uint8_t* data, size_t size);

// The images of a file, in the order of their elements, each as a 32-bit PNG image record
// holding a PNG file: a stored PNG as it is stored, any other kind decoded and encoded as
// PNG (so that every image is written out as it was read). A run-length RGB element takes its mask element's alpha (opaque without one).
// Types that hold no picture (the table of contents, 1-, 4- and 8-bit icons, dark-mode
// variants) are passed over. The pictures may take IconDecodeLimit in all. Raises
// EInvalidGraphic for damaged image data and the errors of ReadIcnsElements.
std::vector<TMultiIconImage> ReadIcnsImages(const uint8_t* data, size_t size);
// The same from a stream's position to its end (at most MaxIcnsFile).
std::vector<TMultiIconImage> ReadIcnsStream(Stream& stream);
// Whether ReadIcnsStream would find at least one image, judged from the elements'
// types and lengths without decoding a pixel (as IconStreamHasImages judges an ICO).
bool IcnsStreamHasImages(Stream& stream);

// The run-length coding of the RGB and ARGB types: a byte n below 0x80 is followed by
// n + 1 bytes as they are, a byte from 0x80 by one byte repeated n - 0x80 + 3 times.
std::vector<uint8_t> PackIcnsRle(const uint8_t* bytes, size_t count);
// Unpacks exactly `count` bytes into `out`; false when the data ends early or runs past
// `count`.
bool UnpackIcnsRle(const uint8_t* data, size_t size, uint8_t* out, size_t count);

// A whole file: the header, a table of contents ("TOC ") naming every element and its
// length, then the elements.
std::vector<uint8_t> WriteIcnsFile(const std::vector<IcnsElement>& elements);

// The PNG types whose picture is side x side pixels (icp4 for 16; ic11 and icp5 for 32;
// ...), the Retina (@2x) types included; empty for a side no type has.
std::vector<uint32_t> IcnsPngTypesOfSide(int side);

} // namespace pictavo
