#pragma once
// Folders a benchmark writes into. Header-only: each benchmark is one program.

#include <dirent.h>
#include <string>
#include <unistd.h>

namespace pictavo::bench {

// The files in a folder, removed, then the folder; the number of files removed, -1 when
// there is no such folder.
inline int RemoveFolder(const std::string& path) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr)
        return -1;
    int removed = 0;
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.' && ::unlinkat(::dirfd(folder), entry->d_name, 0) == 0)
            ++removed;
    ::closedir(folder);
    ::rmdir(path.c_str());
    return removed;
}

} // namespace pictavo::bench
