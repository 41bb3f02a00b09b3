/*
 * Turns free text into launcher names. NameSlug decodes the text into code points by way of
 * UTF-16. It keeps letters and digits in lower case and puts one '-' between runs, stopping at a
 * 48-byte limit. StableName joins KIND, the slug and ShortHash, and IsLauncherName checks a name
 * against the same letter test. Non-ASCII letters are told apart and lowered through a UTF-8 ctype
 * locale shared by every call; when that locale cannot be made, no non-ASCII character counts as a
 * letter.
 */
#include "launchers/LauncherNames.h"

#include "launchers/LauncherFolder.h"
#include "platform/CodePage.h"
#include "platform/Locale.h"
#include "util/Exceptions.h"
#include "util/JsonText.h"

#include <wctype.h>

namespace pictavo {

namespace {

// Counted in UTF-8 bytes of the result, dashes included.
constexpr size_t MaxSlugBytes = 48;

locale_t ClassificationLocale() {
    // Static local: made on the first call, then shared by every later call.
    static const locale_t locale = platform::NewUtf8CtypeLocale();
    return locale;
}

bool IsLetterOrDigit(char32_t c) {
    // ASCII is decided without the locale, so these characters classify the same everywhere.
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    const locale_t locale = ClassificationLocale();
    return locale != nullptr && ::iswalnum_l(static_cast<wint_t>(c), locale);
}

char32_t Lower(char32_t c) {
    // Other ASCII characters come back unchanged.
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 'a';
    const locale_t locale = ClassificationLocale();
    return c >= 0x80 && locale != nullptr
               ? static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), locale))
               : c;
}

// The code points of UTF-8 text (invalid bytes as U+FFFD).
std::u32string CodePoints(const std::string& text) {
    const std::u16string units = platform::Utf8ToUtf16(text);
    std::u32string points;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // A high surrogate followed by a low one becomes one code point, e.g. D83D DE00 gives
        // 0x1F600; a lone surrogate is kept as its own value.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            points.push_back(0x10000 + ((char32_t{unit} - 0xD800) << 10) +
                             (char32_t{units[i + 1]} - 0xDC00));
            ++i;
        } else {
            points.push_back(unit);
        }
    }
    return points;
}

// The UTF-16 units of a code point, and how many bytes it takes in UTF-8.
std::u16string Utf16Of(char32_t c) {
    if (c < 0x10000)
        return std::u16string(1, static_cast<char16_t>(c));
    // For 0x1F600: 0xF600 >> 10 = 0x3D gives D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
    c -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

size_t Utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

} // namespace

std::string NameSlug(const std::string& text) {
    std::u16string slug;
    size_t bytes = 0;
    bool dash = false;
    for (char32_t c : CodePoints(text)) {
        if (!IsLetterOrDigit(c)) {
            // Only a dash that follows kept text is remembered, and it is emitted just before the
            // next letter, so neither end gets one.
            dash = !slug.empty();
            continue;
        }
        const char32_t lower = Lower(c);
        const size_t length = Utf8Length(lower) + (dash ? 1 : 0);
        // Stopping rather than skipping cuts the slug at a whole character; "My Game!" gives
        // "my-game", 7 bytes.
        if (bytes + length > MaxSlugBytes)
            break;
        slug += (dash ? u"-" : u"") + Utf16Of(lower);
        bytes += length;
        dash = false;
    }
    return platform::Utf16ToUtf8(slug);
}

std::string ShortHash(const std::string& key) {
    // The low 32 bits of the 64-bit hash, zero-padded to eight digits.
    return Format("%08llx", static_cast<unsigned long long>(ContentHash(key) & 0xFFFFFFFFULL));
}

std::string StableName(const std::string& kind, const std::string& readable,
                       const std::string& key) {
    const std::string slug = NameSlug(readable);
    // E.g. kind "wine" with "My Game" gives "wine-my-game-" followed by the eight digits.
    return kind + "-" + (slug.empty() ? "" : slug + "-") + ShortHash(key);
}

bool IsLauncherName(const std::string& name) {
    // A leading '.' would make a hidden file or "." / ".."; invalid UTF-8 is refused before
    // decoding.
    if (name.empty() || name[0] == '.' || !IsValidUtf8(name))
        return false;
    for (char32_t c : CodePoints(name))
        if (!IsLetterOrDigit(c) && c != '-' && c != '_' && c != '.')
            return false;
    return true;
}

} // namespace pictavo
