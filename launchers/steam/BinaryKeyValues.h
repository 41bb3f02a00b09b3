#pragma once
// Steam's binary key-values (shortcuts.vdf, the apps of appinfo.vdf): a sequence of
// fields, each a type byte, a key and a value, up to an end byte (0x08):
//   0x00 section (its fields follow, to its own end byte), 0x01 string (NUL-terminated
//   UTF-8), 0x02 int32, 0x03 float32, 0x04 pointer, 0x06 colour (4 bytes each),
//   0x05 wide string (UTF-16, to a NUL character), 0x07 uint64, 0x0A int64 (8 bytes);
//   0x0B ends a section as 0x08 does.
// A key is a NUL-terminated string, or, where a key table is given (appinfo.vdf v29), a
// u32 index into that table.

#include "launchers/steam/KeyValues.h"

#include <string_view>
#include <vector>

namespace pictavo::steam {

// The fields of bytes [begin, size) as the children of an unnamed section; `stop`
// receives the offset after the top level's end byte (size when the bytes end first,
// which the top level allows). Offsets in the result count from bytes[0]. Raises
// EReadError for an unknown type byte, a key index outside the table, a string or
// section cut off by the end of the bytes, or sections nested too deep.
TKeyValue ParseBinaryKeyValues(const uint8_t* bytes, size_t size, size_t begin = 0,
                               const std::vector<std::string_view>* keyTable = nullptr,
                               size_t* stop = nullptr);

} // namespace pictavo::steam
