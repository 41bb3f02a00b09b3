// Texts of Windows files.

#include "cursors/WindowsText.h"

#include "platform/CodePage.h"

namespace pictavo {

std::string EightBitTextAsUtf8(const std::string& text) {
    // Invalid sequences do not survive the round trip: they turn into U+FFFD.
    if (platform::Utf16ToUtf8(platform::Utf8ToUtf16(text)) == text)
        return text;
    std::u16string wide;
    for (char c : text)
        wide += static_cast<char16_t>(static_cast<uint8_t>(c));
    return platform::Utf16ToUtf8(wide);
}

namespace {

enum class TUtf16Order { None, Little, Big };

// UTF-16 without a byte-order mark: an 8-bit text holds no zero bytes, while the mostly
// ASCII text of an .inf in UTF-16 has one in most pairs, the second byte in little-endian
// order, the first in big-endian.
TUtf16Order Utf16OrderByZeros(const std::vector<uint8_t>& bytes) {
    const size_t pairs = bytes.size() / 2;
    size_t zeroFirst = 0, zeroSecond = 0;
    for (size_t i = 0; i < pairs; ++i) {
        zeroFirst += bytes[2 * i] == 0 ? 1 : 0;
        zeroSecond += bytes[2 * i + 1] == 0 ? 1 : 0;
    }
    if (pairs > 0 && zeroSecond * 2 > pairs && zeroFirst * 2 <= pairs)
        return TUtf16Order::Little;
    if (pairs > 0 && zeroFirst * 2 > pairs && zeroSecond * 2 <= pairs)
        return TUtf16Order::Big;
    return TUtf16Order::None;
}

std::string Utf16FileText(const std::vector<uint8_t>& bytes, size_t start, TUtf16Order order) {
    std::u16string wide;
    for (size_t i = start; i + 1 < bytes.size(); i += 2)
        wide += order == TUtf16Order::Little
                    ? static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8))
                    : static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
    return platform::Utf16ToUtf8(wide);
}

} // namespace

std::string FileTextAsUtf8(const std::vector<uint8_t>& bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return Utf16FileText(bytes, 2, TUtf16Order::Little);
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return Utf16FileText(bytes, 2, TUtf16Order::Big);
    if (const TUtf16Order order = Utf16OrderByZeros(bytes); order != TUtf16Order::None)
        return Utf16FileText(bytes, 0, order);
    size_t start = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        start = 3;
    return EightBitTextAsUtf8(
        std::string(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end()));
}

} // namespace pictavo
