/*
 * Finds desktop entries that run a Steam game and edits single keys in them as text. LinesOf
 * splits the text into byte ranges, and EntryGroup finds the lines of the [Desktop Entry] group.
 * WithDesktopEntryKey then rebuilds the text by replacing or inserting one line between untouched
 * substrings. FindSteamEntries reads each candidate file whole and keeps, with its text, each one
 * whose Exec yields a nonzero appid.
 */
#include "launchers/steam/SteamDesktopEntries.h"

#include "icons/ExportNames.h"
#include "launchers/DesktopEntry.h"
#include "launchers/steam/SteamFolders.h"
#include "util/Stream.h"

#include <cstdio>
#include <exception>
#include <sys/stat.h>

namespace pictavo::steam {

namespace {

constexpr size_t MaxEntrySize = 1 << 20; // far above any desktop entry

struct Line {
    size_t Begin = 0;
    size_t End = 0;  // before its line ending
    size_t Next = 0; // after its line ending
};

// An empty text gives no lines. A final line without a newline still becomes a line, with Next
// equal to End. A CRLF line has End two before Next.
std::vector<Line> LinesOf(const std::string& text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t newline = text.find('\n', pos);
        Line line;
        line.Begin = pos;
        line.Next = newline == std::string::npos ? text.size() : newline + 1;
        line.End = newline == std::string::npos ? text.size() : newline;
        // A '\r' is dropped only right before the '\n' or at the very end of the text.
        if (line.End > line.Begin && text[line.End - 1] == '\r')
            --line.End;
        lines.push_back(line);
        pos = line.Next;
    }
    return lines;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The lines of the [Desktop Entry] group: [first, last) indexes after its header;
// false when the text has no such group.
bool EntryGroup(const std::vector<Line>& lines, const std::string& text, size_t& first,
                size_t& last) {
    // Only a line whose first byte is '[' counts as a header; trailing blanks after the header are
    // allowed. Once inside the group, any header ends it.
    bool inGroup = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string content = text.substr(lines[i].Begin, lines[i].End - lines[i].Begin);
        if (content.empty() || content[0] != '[')
            continue;
        if (inGroup) {
            last = i;
            return true;
        }
        if (Trimmed(content) == "[Desktop Entry]") {
            inGroup = true;
            first = i + 1;
        }
    }
    // A group that runs to the end of the text ends after the last line.
    last = lines.size();
    return inGroup;
}

// Whether the line sets the key; `value` gets what follows the '='.
bool IsKeyLine(const std::string& content, const std::string& key, std::string& value) {
    const size_t equals = content.find('=');
    // A line starting with '#' is a comment. The key is compared after trimming, so "Icon = x"
    // sets Icon to "x", while "Icon[de]=x" is a different key.
    if (equals == std::string::npos || content.empty() || content[0] == '#')
        return false;
    if (Trimmed(content.substr(0, equals)) != key)
        return false;
    value = Trimmed(content.substr(equals + 1));
    return true;
}

} // namespace

uint32_t SteamEntryAppId(const std::string& text) {
    const std::string exec = ParseDesktopEntry(text).Get("Exec");
    static const std::string scheme = "steam://rungameid/";
    const size_t at = exec.find(scheme);
    if (at == std::string::npos)
        return 0;
    const size_t begin = at + scheme.size();
    size_t end = begin;
    while (end < exec.size() && exec[end] >= '0' && exec[end] <= '9')
        ++end;
    return ParseAppId(exec.substr(begin, end - begin));
}

std::string WithDesktopEntryKey(const std::string& text, const std::string& key,
                                const std::string& value) {
    const std::vector<Line> lines = LinesOf(text);
    size_t first = 0;
    size_t last = 0;
    if (!EntryGroup(lines, text, first, last))
        return text;
    const std::string newContent = key + "=" + value;
    // insertAfter starts at the header line, so a group with no non-blank line gets the new key
    // right after its header.
    size_t insertAfter = first - 1; // the header
    for (size_t i = first; i < last; ++i) {
        const std::string content = text.substr(lines[i].Begin, lines[i].End - lines[i].Begin);
        std::string old;
        if (IsKeyLine(content, key, old))
            return text.substr(0, lines[i].Begin) + newContent + text.substr(lines[i].End);
        if (!Trimmed(content).empty())
            insertAfter = i;
    }
    const Line& after = lines[insertAfter];
    // Next lying more than one byte past End means the line ended in CRLF, so the new line takes
    // the same ending as its neighbour.
    const bool crlf = after.Next > after.End + 1;
    const std::string ending = crlf ? "\r\n" : "\n";
    // Example: "[Desktop Entry]\nName=A" with Icon=x gives "[Desktop Entry]\nName=A\nIcon=x",
    // which again ends without a newline.
    if (after.Next == after.End) // the last line of a file without a final newline
        return text.substr(0, after.End) + ending + newContent + text.substr(after.End);
    return text.substr(0, after.Next) + newContent + ending + text.substr(after.Next);
}

std::vector<TSteamEntryFile> FindSteamEntries(const std::vector<std::string>& folders) {
    std::vector<TSteamEntryFile> entries;
    for (const std::string& folder : folders)
        for (const std::string& name : FolderNames(folder)) {
            // The name must be longer than ".desktop" itself.
            if (name.size() <= 8 || name.compare(name.size() - 8, 8, ".desktop") != 0)
                continue;
            const std::string path = PathInFolder(folder, name);
            // stat follows links. Anything that is not a regular file, or is larger than
            // MaxEntrySize, is skipped before reading.
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
                static_cast<uint64_t>(info.st_size) > MaxEntrySize)
                continue;
            try {
                const std::vector<uint8_t> bytes = ReadFileBytes(path);
                std::string text(bytes.begin(), bytes.end());
                const uint32_t appId = SteamEntryAppId(text);
                if (appId != 0)
                    entries.push_back({path, appId, std::move(text)});
            } catch (const std::exception&) {
                // An entry that cannot be read is nobody's game to mend.
            }
        }
    return entries;
}

std::string UserDesktopFolder(const std::string& home) {
    std::string folder;
    // popen runs the command through the shell. If it cannot start, folder stays empty and the
    // HOME/Desktop fallback is used.
    if (FILE* pipe = ::popen("xdg-user-dir DESKTOP 2>/dev/null", "r")) {
        char buffer[4096];
        while (size_t length = std::fread(buffer, 1, sizeof buffer, pipe))
            folder.append(buffer, length);
        ::pclose(pipe);
    }
    // Trailing line endings of the output are stripped. An answer that is not an absolute path is
    // not used either.
    while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r'))
        folder.pop_back();
    // xdg-user-dir answers HOME itself for a desktop it does not know.
    if (folder.empty() || folder[0] != '/' || folder == home)
        return PathInFolder(home, "Desktop");
    return folder;
}

} // namespace pictavo::steam
