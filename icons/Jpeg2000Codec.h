#pragma once
// JPEG 2000 pictures inside macOS icons, decoded with OpenJPEG into 8-bit RGBA.

#include "icons/IconImageRgba.h"

#include <cstddef>
#include <cstdint>

namespace pictavo {

// True when the data begins with a JP2 signature box or a JPEG 2000 codestream.
bool HasJpeg2000Signature(const uint8_t* data, size_t size);

// Decodes a JP2 file or a codestream of grey, grey and alpha, RGB or RGBA samples.
// The picture's size is read from its header first: one with a side above maxSide, or
// any other kind of picture, raises EInvalidGraphic before anything is decoded, as do
// damaged data and the decoder's errors.
RgbaImage DecodeJpeg2000(const uint8_t* data, size_t size, int maxSide);

} // namespace pictavo
