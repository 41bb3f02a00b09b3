/*
 * Replaces files in batches of FilesAtOnce. For each batch, every new text goes to its own
 * TAtomicFile, the folders holding them are flushed, each file is committed without a flush of its
 * own, and the folders are flushed again. Errors are gathered by file index in one vector sized to
 * the input. A file whose write failed is left out of the commit and keeps its own error.
 */
#include "launchers/steam/ReplaceFiles.h"

#include "platform/Paths.h"
#include "util/AtomicFile.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace pictavo::steam {

namespace {

// Files open at once: well below the descriptors a process may hold.
constexpr size_t FilesAtOnce = 128;

// FlushFileSystems; "" when it worked, else why not.
std::string FlushFolders(const std::vector<std::string>& folders) {
    // Turns a thrown flush into text, so ReplaceSome can give it to every file of the batch.
    try {
        FlushFileSystems(folders);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

void ReplaceSome(const std::vector<TFileText>& files, size_t begin, size_t end,
                 std::vector<std::string>& errors) {
    // Slot i - begin holds file i's writer; a nullptr marks a file whose write failed, which is
    // then never committed.
    std::vector<std::unique_ptr<TAtomicFile>> written(end - begin);
    std::vector<std::string> folders;
    for (size_t i = begin; i < end; ++i) {
        try {
            auto file = std::make_unique<TAtomicFile>(files[i].Path);
            file->Output().WriteBuffer(files[i].Text.data(), files[i].Text.size());
            written[i - begin] = std::move(file);
            // Each folder is flushed once, however many of the batch's files it holds.
            const std::string folder = platform::FolderOf(files[i].Path);
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
        } catch (const std::exception& error) {
            errors[i] = error.what();
        }
    }
    // The new bytes on the disk before any name is given to them.
    if (const std::string failure = FlushFolders(folders); !failure.empty()) {
        // A failed first flush renames nothing in the batch: every written file takes the failure
        // as its error.
        for (size_t i = begin; i < end; ++i)
            if (written[i - begin] != nullptr)
                errors[i] = failure; // the temporary file goes with its writer
        return;
    }
    for (size_t i = begin; i < end; ++i) {
        if (written[i - begin] == nullptr)
            continue;
        try {
            written[i - begin]->CommitUnflushed();
        } catch (const std::exception& error) {
            errors[i] = error.what();
        }
    }
    // A failed second flush is reported only for files that had no error yet.
    if (const std::string failure = FlushFolders(folders); !failure.empty())
        for (size_t i = begin; i < end; ++i)
            if (errors[i].empty())
                errors[i] = failure;
}

} // namespace

std::vector<std::string> ReplaceFilesTogether(const std::vector<TFileText>& files) {
    std::vector<std::string> errors(files.size());
    // Example: 300 files make the batches [0,128), [128,256) and [256,300), so at most 128 writers
    // are open at once.
    for (size_t begin = 0; begin < files.size(); begin += FilesAtOnce)
        ReplaceSome(files, begin, std::min(files.size(), begin + FilesAtOnce), errors);
    return errors;
}

} // namespace pictavo::steam
