#pragma once
// A new empty folder under the temporary folder, removed with its contents at the end.

#include <filesystem>
#include <stdlib.h>
#include <string>

namespace pictavo::steamfiles {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pictavo-steam-XXXXXX").string();
        FPath = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(FPath); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

} // namespace pictavo::steamfiles
