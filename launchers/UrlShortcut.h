#pragma once
// Internet shortcuts (.url): the [InternetShortcut] group of an INI file, with its URL,
// IconFile and IconIndex. The file may be ANSI, UTF-8 or UTF-16 with its byte-order mark.

#include <string>

namespace pictavo {

struct TUrlShortcut {
    std::string Url;
    std::string IconFile;
    int IconIndex = 0;
};

// Raises EShellLinkError when the file has no [InternetShortcut] group with a URL.
TUrlShortcut ParseUrlShortcut(const std::string& bytes);

} // namespace pictavo
