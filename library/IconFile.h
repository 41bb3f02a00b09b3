#pragma once
// One file's icons, opened once, as `pictavo-cli icons` lists them: the icon groups of a
// module (PE32, PE32+, NE), the frames of an animated cursor, else the file itself as one
// icon (ICO, CUR, and whatever else TMultiIcon reads). A module is read through the
// module reader's pages: only its headers, resource directory and the images of the icons
// loaded are read, however large the file is.
//
// Opening tells the failures apart by kind, so that a front end can answer them by kind:
// the file cannot be read, it is no file of icons at all, or it is one but damaged.

#include "util/Exceptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pictavo {

class TMultiIcon;
class TModuleIcons;
struct TAnimatedCursor;

// The file cannot be opened or read (missing, no permission, a folder, not a regular
// file). Error() is the errno of the failure.
class EFileUnreadable : public EFOpenError {
public:
    EFileUnreadable(const std::string& message, int error) : EFOpenError(message), error_(error) {}
    int Error() const { return error_; }

private:
    int error_;
};

// The file is neither a module nor an icon or cursor file (a script, a text, a picture of
// another kind); the message is the icon reader's.
class ENotIconFile : public Exception {
    using Exception::Exception;
};

// The file is a module or an icon or cursor file that cannot be read as one (cut short,
// overwritten); the message is the reader's.
class EDamagedFile : public Exception {
    using Exception::Exception;
};

class TIconFile {
public:
    // Raises EFileUnreadable, ENotIconFile, EDamagedFile, and EDecodeLimit when the one
    // icon of an icon file or the frames of an animated cursor need more than their budget.
    static std::unique_ptr<TIconFile> Open(const std::string& fileName);
    // The same over the bytes of a file.
    static std::unique_ptr<TIconFile> FromBytes(std::vector<uint8_t> bytes);
    ~TIconFile();
    TIconFile(const TIconFile&) = delete;
    TIconFile& operator=(const TIconFile&) = delete;

    bool IsModule() const { return FModule != nullptr; }
    // The animated cursor whose frames are the icons; nullptr for other files.
    const TAnimatedCursor* Animation() const { return FAnimation.get(); }
    // The icons: a module's icon groups (0 for a module without any), an animated
    // cursor's frames, 1 for an icon file.
    int Count() const;
    // A module's name of icon n ("#101" for a number, else its text); "" for other files.
    std::string IconName(int n) const;
    // The damaged resource entries the module's reader left out.
    std::vector<std::string> DamagedResources() const;
    // Icon n: a module's loaded now, an icon file's or an animated cursor's frame the one
    // read when the file was opened (never a copy: a copy would re-encode its PNG images).
    // Raises the reader's errors (EDecodeLimit beyond the file's decode budget) and
    // Exception for a number outside [0, Count()). Not for two threads at once.
    std::shared_ptr<TMultiIcon> Load(int n);

private:
    TIconFile();

    std::unique_ptr<TModuleIcons> FModule;
    std::unique_ptr<TAnimatedCursor> FAnimation;
    std::shared_ptr<TMultiIcon> FIcon; // the one icon of an icon file
};

} // namespace pictavo
