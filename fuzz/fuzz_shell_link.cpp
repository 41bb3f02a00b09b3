// Reads fuzzed bytes as a Windows shortcut (.lnk) and as an Internet shortcut (.url):
// either the fields come back as valid UTF-8 or the file is reported damaged.

#include "launchers/ShellLink.h"
#include "launchers/UrlShortcut.h"
#include "util/JsonText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace pictavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const TShellLink link = ReadShellLink(data, size);
        for (const std::string* text :
             {&link.ItemPath, &link.LocalPath, &link.Description, &link.Arguments,
              &link.IconLocation, &link.EnvTarget, &link.EnvIcon, &link.FolderTarget})
            if (!IsValidUtf8(*text))
                std::abort();
        for (const std::string& candidate : TargetCandidates(link))
            if (candidate.empty())
                std::abort();
        IconPath(link);
    } catch (const EShellLinkError&) {
    }
    try {
        ParseUrlShortcut(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const EShellLinkError&) {
    }
    return 0;
}
