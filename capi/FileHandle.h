#pragma once
// What pictavo_open gives: the file's icons (library/IconFile) and the icons loaded so
// far. Every use of a file's icons goes one thread at a time, through WithIcon: saving an
// icon writes into its image records, and loading fills the file's reader. Different
// files are used by any number of threads at once.

#include "icons/MultiIcon.h"
#include "library/IconFile.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pictavo_file {
    std::string Name; // the path, for messages; "(memory)" for bytes
    bool FromMemory = false;
    std::unique_ptr<pictavo::TIconFile> File;
    std::vector<std::string> IconNames; // a module's text names, kept for pictavo_icon_id

    // Runs `use` on icon n, loaded on first use, and returns its code; raises the load's
    // errors.
    int WithIcon(int n, const std::function<int(pictavo::TMultiIcon&)>& use) const;
    // Whether n names an icon of the file.
    bool HasIcon(int n) const;

private:
    mutable std::mutex using_;
    mutable std::vector<std::shared_ptr<pictavo::TMultiIcon>> loaded_;
};
