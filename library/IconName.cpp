/*
 * Derives a lower-case theme icon name from a file name, turning any character that is not a
 * letter, digit, '.', '_' or '-' into '-'. When the file's base name is not ASCII, the version
 * resource's internal name and then its original filename are tried first, each with its program
 * extensions removed. The first of these that gives an ASCII, valid name wins. Otherwise the base
 * name's own form is used, or "icon" if that is not valid.
 */
#include "library/IconName.h"

#include "icons/ExportNames.h"
#include "peres/VersionInfo.h"
#include "platform/CaseFolding.h"
#include "platform/CodePage.h"
#include "search/CharTables.h"

#include <algorithm>
#include <array>

namespace pictavo {

namespace {

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsNameMark(char16_t c) {
    return c == u'.' || c == u'_' || c == u'-';
}

bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// A letter or digit of any script, by the C library's classification under UTF-8.
bool IsLetterOrDigit(char16_t c) {
    // A lone surrogate half never counts as a letter or digit.
    return !IsSurrogate(c) && Tables().Delimiter16[c] == 0;
}

// Version names carry the file's extension, sometimes two ("Taskmgr.exe.mui").
std::string WithoutProgramExtensions(std::string name) {
    static const std::array<const char*, 10> extensions = {".exe", ".dll", ".mui", ".ocx", ".cpl",
                                                           ".scr", ".com", ".sys", ".drv", ".icl"};
    // Repeats until a pass removes nothing, so "Taskmgr.exe.mui" loses ".mui" and then ".exe". The
    // size check keeps a bare ".exe" from becoming empty.
    for (bool cut = true; cut;) {
        cut = false;
        for (const char* extension : extensions) {
            const std::string ending(extension);
            if (name.size() > ending.size() &&
                platform::SameText8(name.substr(name.size() - ending.size()), ending)) {
                name.resize(name.size() - ending.size());
                cut = true;
            }
        }
    }
    return name;
}

// Lower case; every character that is not a letter, a digit, '.', '_' or '-' is a '-'.
std::string NameOfText(const std::string& text) {
    std::u16string name;
    for (char16_t c : platform::Utf8ToUtf16(text)) {
        // Name marks are kept as they are, before any lower-casing.
        if (IsNameMark(c))
            name.push_back(c);
        else if (IsLetterOrDigit(c))
            name.push_back(static_cast<char16_t>(Tables().Lower16[c]));
        else if (!(c >= 0xDC00 && c <= 0xDFFF))
            name.push_back(u'-'); // one dash for a pair of surrogates, as for one character
    }
    return platform::Utf16ToUtf8(name);
}

bool HasLetterOrDigit(const std::u16string& name) {
    return std::any_of(name.begin(), name.end(), IsLetterOrDigit);
}

} // namespace

std::string ThemeIconNameOf(const std::string& fileName, const std::string& internalName,
                            const std::string& originalFilename) {
    const std::string base = ExportBaseName(fileName);
    // An ASCII base name skips the version names entirely.
    if (!IsAscii(base)) {
        for (const std::string& own : {internalName, originalFilename}) {
            const std::string name = NameOfText(WithoutProgramExtensions(own));
            if (IsAscii(name) && IsThemeIconName(name))
                return name;
        }
    }
    const std::string name = NameOfText(base);
    // For example, "Foo Bar" becomes "foo-bar". A base made only of marks, such as "__", has no
    // letter or digit and gives "icon".
    return IsThemeIconName(name) ? name : "icon";
}

std::string ThemeIconName(const std::string& fileName) {
    TVersionInfo info;
    // Version info is read only when the base name needs a replacement; otherwise info keeps its
    // default values.
    if (!IsAscii(ExportBaseName(fileName)))
        ReadVersionInfo(fileName, info);
    return ThemeIconNameOf(fileName, info.InternalName, info.OriginalFileName);
}

bool IsThemeIconName(const std::string& name) {
    const std::u16string wide = platform::Utf8ToUtf16(name);
    // Invalid UTF-8 would come back as U+FFFD, another name.
    if (platform::Utf16ToUtf8(wide) != name || !HasLetterOrDigit(wide))
        return false;
    // A dash is allowed, so "foo-bar" passes, but a space fails.
    return std::all_of(wide.begin(), wide.end(),
                       [](char16_t c) { return IsNameMark(c) || IsLetterOrDigit(c); });
}

} // namespace pictavo
