#pragma once
// Valve's key-value trees as Steam stores them, in text (libraryfolders.vdf, *.acf,
// config.vdf) and in binary (appinfo.vdf, shortcuts.vdf): named values and named
// sections of them. Keys compare without regard to ASCII case, as Steam's own do
// ("appID" and "appid", "AppName" and "appname").

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::steam {

// The type bytes of binary key-values.
enum class TKeyValueType : uint8_t {
    Section = 0x00,
    String = 0x01,
    Int32 = 0x02,
    Float32 = 0x03,
    Pointer = 0x04,
    WideString = 0x05,
    Color = 0x06,
    UInt64 = 0x07,
    End = 0x08,
    Int64 = 0x0A,
    EndAlternate = 0x0B,
};

struct TKeyValue {
    std::string Key;
    // A string's text; a number's decimal text (an Int32 as signed, as Steam writes it).
    std::string Value;
    std::vector<TKeyValue> Children; // of a section
    TKeyValueType Type = TKeyValueType::String;
    // Where a binary string's text lies in the bytes read: [ValueOffset, ValueEnd),
    // its NUL at ValueEnd; for a section, End is the offset of its end byte.
    size_t ValueOffset = 0;
    size_t ValueEnd = 0;
    size_t End = 0;

    bool IsSection() const { return Type == TKeyValueType::Section; }
    // The first child of that key, or nullptr.
    const TKeyValue* Find(std::string_view key) const;
    // The first child section of that key, or nullptr.
    const TKeyValue* FindSection(std::string_view key) const;
    // The text of the first child value of that key; "" when there is none.
    std::string Text(std::string_view key) const;
    // The first section of that key at any depth below this one (depth first), or nullptr.
    const TKeyValue* FindSectionBelow(std::string_view key) const;
};

// Equality of two keys once A-Z are folded to a-z.
bool SameKey(std::string_view a, std::string_view b);

// Sections are nested no deeper than this; a deeper file is damaged (and would
// otherwise take the reader's stack).
constexpr int MaxKeyValueDepth = 64;

} // namespace pictavo::steam
