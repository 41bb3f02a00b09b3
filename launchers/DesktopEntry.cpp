/*
 * Writes and reads back freedesktop desktop entries. Values are escaped by DesktopEntryValue and
 * Exec arguments are quoted by ExecArgument. TDesktopEntry keeps the keys in the order they were
 * set, DesktopEntryText turns it into the file's bytes, and ParseDesktopEntry reverses that.
 * DisplayText cleans text before it is set as Name or Comment. An Exec line built by ExecLine is
 * escaped a second time by DesktopEntryValue when the entry is written.
 */
#include "launchers/DesktopEntry.h"

#include "platform/CodePage.h"
#include "util/Exceptions.h"
#include "util/JsonText.h"

#include <sstream>

namespace pictavo {

namespace {

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Characters that need no quoting in an Exec argument: none of them is reserved by the
// Exec rules or special to a shell.
bool IsPlainExecCharacter(char c) {
    // Any character not listed here, including a space, a quote or a byte of a multi-byte UTF-8
    // character, makes ExecArgument quote the whole argument.
    switch (c) {
    case '-':
    case '_':
    case '.':
    case '/':
    case ':':
    case ',':
    case '+':
    case '@':
    case '=':
        return true;
    default:
        return IsAsciiLetterOrDigit(c);
    }
}

// Only C0 controls and DEL count; bytes from 0x80 up pass, so the bytes of multi-byte UTF-8
// characters are never taken for controls.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

std::string DesktopEntryValue(const std::string& value) {
    if (!IsValidUtf8(value))
        throw Exception("A desktop entry value is not valid UTF-8");
    std::string out;
    // The value is escaped byte by byte. Inner spaces stay as they are, and only a space at index
    // 0 becomes \s, since ParseDesktopEntry skips spaces after '='. For example, " a<TAB>b" is
    // written as \sa\tb.
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == ' ' && i == 0)
            out += "\\s"; // a leading space would be taken for the space around '='
        else if (IsControl(static_cast<unsigned char>(c)))
            throw Exception("A desktop entry value holds a control character");
        else
            out.push_back(c);
    }
    return out;
}

std::string ExecArgument(const std::string& argument) {
    // An empty argument is never plain, so it comes out as two double quotes rather than vanishing
    // from the Exec line.
    bool plain = !argument.empty();
    for (char c : argument)
        plain = plain && IsPlainExecCharacter(c);
    std::string out = plain ? "" : "\"";
    // A % is doubled in both forms. For example, 50% stays unquoted as 50%%, while a$b becomes
    // "a\$b" with quotes.
    for (char c : argument) {
        if (c == '%')
            out += "%%";
        else if (!plain && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += std::string("\\") + c;
        else
            out.push_back(c);
    }
    return plain ? out : out + "\"";
}

// Arguments are joined by single spaces with none before the first; an empty list gives "".
std::string ExecLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments)
        line += (line.empty() ? "" : " ") + ExecArgument(argument);
    return line;
}

// A repeated key keeps the position of its first Set and the value of its last, so the file never
// gets two lines for one key.
void TDesktopEntry::Set(const std::string& key, const std::string& value) {
    for (auto& [name, old] : Keys)
        if (name == key) {
            old = value;
            return;
        }
    Keys.emplace_back(key, value);
}

// A missing key and a key set to "" both give "", so callers cannot tell them apart.
std::string TDesktopEntry::Get(const std::string& key) const {
    for (const auto& [name, value] : Keys)
        if (name == key)
            return value;
    return "";
}

// '[' is refused, so a localized key such as Name[de] cannot be written.
bool IsDesktopEntryKey(const std::string& key) {
    if (key.empty())
        return false;
    for (char c : key)
        if (!IsAsciiLetterOrDigit(c) && c != '-')
            return false;
    return true;
}

// The first bad key or value raises before any text is returned, so no partly built file is ever
// given out.
std::string DesktopEntryText(const TDesktopEntry& entry) {
    std::string text = "[Desktop Entry]\n";
    for (const auto& [key, value] : entry.Keys) {
        if (!IsDesktopEntryKey(key))
            throw Exception(Format("Not a desktop entry key: %s", key.c_str()));
        text += key + "=" + DesktopEntryValue(value) + "\n";
    }
    return text;
}

namespace {

std::string UnescapedValue(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        const char next = value[++i];
        switch (next) {
        case 's':
            out.push_back(' ');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'r':
            out.push_back('\r');
            break;
        default:
            out.push_back(next);
        }
    }
    return out;
}

} // namespace

TDesktopEntry ParseDesktopEntry(const std::string& text) {
    TDesktopEntry entry;
    bool inGroup = false;
    std::istringstream lines(text);
    std::string line;
    // Reading keeps only lines with '=' inside a [Desktop Entry] group; any other group header
    // switches reading off until that header comes again.
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGroup || equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        // Spaces before '=' are trimmed from the key and spaces after it from the value, as with
        // "Name = x".
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        size_t valueStart = equals + 1;
        while (valueStart < line.size() && line[valueStart] == ' ')
            ++valueStart;
        entry.Set(key, UnescapedValue(line.substr(valueStart)));
    }
    return entry;
}

std::string DisplayText(const std::string& text) {
    // The round trip through UTF-16 is what turns invalid UTF-8 into valid text. Control bytes
    // then become spaces, so they are trimmed like spaces. For example, "<TAB>Game<LF>" gives
    // "Game", and text of spaces only gives "".
    std::string out = platform::Utf16ToUtf8(platform::Utf8ToUtf16(text));
    for (char& c : out)
        if (IsControl(static_cast<unsigned char>(c)))
            c = ' ';
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

} // namespace pictavo
