#pragma once
// What pictavo_open gives: the file's icons (library/IconFile) and the icons loaded so
// far. Loading goes one thread at a time; a loaded icon is never changed again, so any
// number of threads read it at once.

#include "icons/MultiIcon.h"
#include "library/IconFile.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pictavo_file {
    std::string Name; // the path, for messages; "(memory)" for bytes
    bool FromMemory = false;
    std::unique_ptr<pictavo::TIconFile> File;
    std::vector<std::string> IconNames; // a module's text names, kept for pictavo_icon_id

    // Icon n, loaded on first use; raises the load's errors.
    std::shared_ptr<const pictavo::TMultiIcon> Icon(int n) const;
    // Whether n names an icon of the file.
    bool HasIcon(int n) const;

private:
    mutable std::mutex loading_;
    mutable std::vector<std::shared_ptr<const pictavo::TMultiIcon>> loaded_;
};
