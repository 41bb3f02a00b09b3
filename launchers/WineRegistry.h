#pragma once
// The string values of a Wine prefix's registry files (system.reg, user.reg): the text
// format Wine keeps them in, "[Key\\Path] time" lines and "Name"="value" lines, with
// REG_SZ ("..."), REG_EXPAND_SZ (str(2):"..." or hex(2):...) values. Key and value names
// compare without case.

#include <map>
#include <string>

namespace pictavo {

// Lower-case key path ("software\\microsoft\\windows\\currentversion", one backslash
// between parts) -> lower-case value name -> value ("" for the default value's name).
using TRegistryValues = std::map<std::string, std::map<std::string, std::string>>;

// The string values of the text; lines it cannot read are skipped.
TRegistryValues ParseWineRegistry(const std::string& text);

// The file's string values; empty when it cannot be read.
TRegistryValues ReadWineRegistry(const std::string& fileName);

// The value, "" when the key or the value is missing. `key` and `name` in any case.
std::string RegistryValue(const TRegistryValues& values, const std::string& key,
                          const std::string& name);

} // namespace pictavo
