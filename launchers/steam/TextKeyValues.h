#pragma once
// Steam's text key-values (libraryfolders.vdf, appmanifest_*.acf, config.vdf):
//   "key" "value"   and   "key" { ... }
// Keys and values are quoted (with \" \\ \n \t escapes) or bare words; // starts a
// comment to the end of the line; a [$CONDITION] after a value is ignored.

#include "launchers/steam/KeyValues.h"

#include <string_view>

namespace pictavo::steam {

// The file's pairs as the children of an unnamed section. Raises EReadError naming the
// fault and its line when the text is damaged (an unclosed quote or section, a key
// without a value, a stray '}', sections nested too deep).
TKeyValue ParseTextKeyValues(std::string_view text);

// ParseTextKeyValues of a file; raises the file errors and the parse errors with the
// file's name.
TKeyValue ReadTextKeyValues(const std::string& fileName);

} // namespace pictavo::steam
