#pragma once
// Desktop entries (freedesktop Desktop Entry files) as launchers are written: values
// escaped by the rules for string values, Exec arguments quoted by the rules for Exec.

#include <string>
#include <utility>
#include <vector>

namespace pictavo {

// A value of type string or localestring as it is written after "Key=": backslash,
// newline, tab and carriage return escaped (\\ \n \t \r), a leading space as \s.
// Raises Exception for text that is not valid UTF-8 or holds another control character,
// which no desktop could read back.
std::string DesktopEntryValue(const std::string& value);

// One argument of an Exec line: as it is when it holds only ASCII letters, digits and
// - _ . / : , + @ =; otherwise in double quotes, with ", `, $ and \ escaped by a
// backslash. Every % is doubled (a lone % starts a field code). "" for an empty argument.
std::string ExecArgument(const std::string& argument);

// The arguments as one Exec value, each quoted by ExecArgument, separated by spaces.
// DesktopEntryValue escapes it again when the entry is written (so a backslash in a
// quoted argument is four in the file, as the rules require).
std::string ExecLine(const std::vector<std::string>& arguments);

// The [Desktop Entry] group of one entry: its keys in the order they are written, with
// their values unescaped.
struct TDesktopEntry {
    std::vector<std::pair<std::string, std::string>> Keys;

    // Sets the key (replacing an earlier value, keeping its place).
    void Set(const std::string& key, const std::string& value);
    // The value of the key, "" when it is not set.
    std::string Get(const std::string& key) const;
};

// Whether the key may be written: A-Z a-z 0-9 and '-', not empty.
bool IsDesktopEntryKey(const std::string& key);

// The whole file: "[Desktop Entry]" and one "Key=value" line per key, values escaped by
// DesktopEntryValue; no time stamps, so the same entry is always the same bytes. Raises
// Exception for a key IsDesktopEntryKey refuses or a value DesktopEntryValue refuses.
std::string DesktopEntryText(const TDesktopEntry& entry);

// The keys of a [Desktop Entry] group in a file's text, values unescaped (\s \n \t \r \\);
// other groups, comments and blank lines are skipped. For reading back what was written.
TDesktopEntry ParseDesktopEntry(const std::string& text);

// Text a desktop can show as Name or Comment: valid UTF-8 (each invalid byte becomes
// U+FFFD), control characters turned into spaces, spaces at both ends trimmed.
std::string DisplayText(const std::string& text);

} // namespace pictavo
