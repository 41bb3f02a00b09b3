/*
 * Turns the text of a Wine registry file into a two-level map from lower-cased key paths to
 * lower-cased value names to string values. ParseWineRegistry walks the text line by line. A
 * bracketed line sets the current key through KeyName. A name=value line inside a key is decoded
 * with QuotedText for quoted names and strings, or with HexExpandText for hex(2) data, which may
 * run over continued lines. ReadWineRegistry loads a whole file for the parser, and RegistryValue
 * looks values up after lower-casing its arguments as the parser did.
 */
#include "launchers/WineRegistry.h"

#include "platform/CaseFolding.h"
#include "platform/CodePage.h"

#include <fstream>
#include <sstream>

namespace pictavo {

namespace {

// Gives 0 to 15 for a hex digit in either case and -1 for any other character; callers skip or
// stop on the -1.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A quoted string starting at text[pos] == '"': its escapes undone (\\ \" \n \t \r \0,
// \xHHHH for a UTF-16 unit); `pos` moves past the closing quote. False when unclosed.
bool QuotedText(const std::string& text, size_t& pos, std::string& out) {
    // Escapes yield UTF-16 units while plain text stays UTF-8, so text gathers in `run` and is
    // converted into `wide` before each \x unit is appended, which keeps the characters in order.
    std::u16string wide;
    std::string run; // UTF-8 bytes since the last escape
    auto flush = [&]() {
        wide += platform::Utf8ToUtf16(run);
        run.clear();
    };
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            flush();
            out = platform::Utf16ToUtf8(wide);
            return true;
        }
        // A backslash that is the last character has nothing to escape and is kept as written.
        if (c != '\\' || pos + 1 == text.size()) {
            run.push_back(c);
            continue;
        }
        const char next = text[++pos];
        if (next == 'x') {
            unsigned value = 0;
            int digits = 0;
            // At most four hex digits are taken, so "\x4142z" gives the unit 0x4142 followed by
            // "z"; with no digits the unit is 0.
            while (digits < 4 && pos + 1 < text.size() && HexDigit(text[pos + 1]) >= 0) {
                value = value * 16 + static_cast<unsigned>(HexDigit(text[++pos]));
                ++digits;
            }
            flush();
            wide.push_back(static_cast<char16_t>(value));
            continue;
        }
        run.push_back(next == 'n'   ? '\n'
                      : next == 't' ? '\t'
                      : next == 'r' ? '\r'
                      : next == '0' ? '\0'
                                    : next);
    }
    // Reaching the end of the line without a closing quote leaves `out` unchanged.
    return false;
}

// hex(2):41,00,42,00,00,00 -> "AB" (UTF-16 little-endian, up to its NUL).
std::string HexExpandText(const std::string& bytes) {
    std::u16string wide;
    // `low` holds the first byte of a pending little-endian pair, or -1 when none is pending; 41
    // followed by 00 gives the unit 0x0041.
    int low = -1;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const int high = HexDigit(bytes[pos]);
        const int second = pos + 1 < bytes.size() ? HexDigit(bytes[pos + 1]) : -1;
        // Commas and any other non-hex characters are skipped one at a time, so the bytes may be
        // separated freely.
        if (high < 0 || second < 0) {
            ++pos;
            continue;
        }
        const int value = high * 16 + second;
        pos += 2;
        // A last byte with no partner never forms a unit and is dropped.
        if (low < 0) {
            low = value;
        } else {
            const char16_t unit = static_cast<char16_t>(low | (value << 8));
            // The first NUL unit ends the text, and any bytes after it are ignored.
            if (unit == 0)
                break;
            wide.push_back(unit);
            low = -1;
        }
    }
    return platform::Utf16ToUtf8(wide);
}

// "[Software\\Wine] 1234" -> "software\\wine" (the file doubles each backslash).
std::string KeyName(const std::string& line) {
    // The last ']' bounds the key, so the timestamp after it is dropped; a line with no ']' uses
    // the rest of the line.
    size_t close = line.rfind(']');
    if (close == std::string::npos)
        close = line.size();
    std::string key;
    for (size_t i = 1; i < close; ++i) {
        // A doubled backslash becomes one, while a single backslash is kept.
        if (line[i] == '\\' && i + 1 < close && line[i + 1] == '\\')
            ++i;
        key.push_back(line[i]);
    }
    return platform::LowerCase8(key);
}

} // namespace

TRegistryValues ParseWineRegistry(const std::string& text) {
    TRegistryValues values;
    std::string key;
    // `inKey` stays false after a '[' line with no ']', so values below a key line it cannot read
    // are skipped until the next key.
    bool inKey = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Strips the CR of CRLF files, so no line ends in '\r'.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line[0] == '[') {
            key = KeyName(line);
            inKey = line.find(']') != std::string::npos;
            continue;
        }
        // Only lines that start with a quoted name or with '@' are values; '@' is the default
        // value and is stored under the name "".
        if (!inKey || (line[0] != '"' && line[0] != '@'))
            continue;
        std::string name;
        size_t pos = 0;
        if (line[0] == '@')
            pos = 1;
        else if (!QuotedText(line, pos, name))
            continue;
        // The '=' must follow the name directly, so a line with a space before it is skipped.
        if (pos >= line.size() || line[pos] != '=')
            continue;
        ++pos;
        std::string value;
        // str(2): marks an expandable string, but it is read the same way as a plain quoted
        // string.
        if (line.compare(pos, 7, "str(2):") == 0)
            pos += 7;
        if (pos < line.size() && line[pos] == '"') {
            if (!QuotedText(line, pos, value))
                continue;
        } else if (line.compare(pos, 7, "hex(2):") == 0) {
            std::string bytes = line.substr(pos + 7);
            std::string more;
            // A long value goes on over lines ending in a backslash.
            while (!bytes.empty() && bytes.back() == '\\' && std::getline(lines, more)) {
                bytes.pop_back();
                bytes += more;
            }
            value = HexExpandText(bytes);
        } else {
            continue; // numbers and binary values name no folder
        }
        // A later duplicate of a name in the same key overwrites the earlier one; names are
        // lower-cased to match RegistryValue's lookups.
        values[key][platform::LowerCase8(name)] = value;
    }
    return values;
}

TRegistryValues ReadWineRegistry(const std::string& fileName) {
    // The file is opened in binary mode so the parser sees every byte; a file that cannot be
    // opened gives an empty map rather than an error.
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return {};
    std::stringstream text;
    text << in.rdbuf();
    return ParseWineRegistry(text.str());
}

std::string RegistryValue(const TRegistryValues& values, const std::string& key,
                          const std::string& name) {
    // Both names are lower-cased because the parser stored them that way; the key must use single
    // backslashes, as KeyName produces.
    const auto found = values.find(platform::LowerCase8(key));
    if (found == values.end())
        return "";
    const auto value = found->second.find(platform::LowerCase8(name));
    return value == found->second.end() ? "" : value->second;
}

} // namespace pictavo
