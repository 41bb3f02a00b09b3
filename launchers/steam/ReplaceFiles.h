#pragma once
// Replacing many existing files, each whole, with two flushes of their file system in all
// instead of two per file: every new content is written to its temporary file, the file
// system is flushed (the new bytes are on the disk), the temporary files are renamed over
// the old ones, and the file system is flushed again. At every moment each name holds its
// old or its new content, never a part, and an old content is never traded for bytes not
// yet on the disk.

#include <cstdint>
#include <string>
#include <vector>

namespace pictavo::steam {

struct TFileText {
    std::string Path;
    std::string Text;
};

// Replaces the files; returns per file "" when it was written, else why not (the file is
// then as it was).
std::vector<std::string> ReplaceFilesTogether(const std::vector<TFileText>& files);

} // namespace pictavo::steam
