#include "launchers/UrlShortcut.h"

#include "launchers/ShellLink.h"
#include "platform/CaseFolding.h"
#include "platform/CodePage.h"

#include <cstdlib>
#include <sstream>

namespace pictavo {

namespace {

// The file's text as UTF-8: UTF-16 by its byte-order mark, UTF-8 (its mark dropped), else
// each byte as its Latin-1 character.
std::string FileText(const std::string& bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string wide;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return platform::Utf16ToUtf8(wide);
    }
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        return bytes.substr(3);
    return AnsiText(bytes);
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

TUrlShortcut ParseUrlShortcut(const std::string& bytes) {
    TUrlShortcut shortcut;
    std::istringstream lines(FileText(bytes));
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        line = Trimmed(line);
        if (!line.empty() && line[0] == '[') {
            inGroup = platform::SameText8(line, "[InternetShortcut]");
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGroup || equals == std::string::npos)
            continue;
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = Trimmed(line.substr(equals + 1));
        if (platform::SameText8(key, "URL"))
            shortcut.Url = value;
        else if (platform::SameText8(key, "IconFile"))
            shortcut.IconFile = value;
        else if (platform::SameText8(key, "IconIndex"))
            shortcut.IconIndex = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
    }
    if (shortcut.Url.empty())
        throw EShellLinkError("The Internet shortcut names no URL");
    return shortcut;
}

} // namespace pictavo
