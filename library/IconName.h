#pragma once
// The name a program's icon takes in an icon theme (a desktop entry's Icon=NAME), and the
// names a theme accepts. Icon names are file names: GTK finds UTF-8 names, so letters and
// digits of any script are kept; a program whose file name is not ASCII is named after
// its own version resource, which usually holds a plain name ("Taskmgr").

#include <string>

namespace pictavo {

// The rule over names already read: when the file's base name (ExportBaseName) is ASCII,
// that name; else the version resource's InternalName, then its OriginalFilename (each
// without its extensions such as ".exe" or ".exe.mui"), the first that gives an ASCII
// name; else the file's base name. The name chosen is in lower case, with every
// character other than a letter, a digit, '.', '_' or '-' replaced by '-'. A name
// without a letter or digit (dashes or dots alone) is never offered: "icon" then.
std::string ThemeIconNameOf(const std::string& fileName, const std::string& internalName,
                            const std::string& originalFilename);

// The same for a file on the disk, its version resource read when its name is not ASCII.
std::string ThemeIconName(const std::string& fileName);

// Whether a name may be given as an icon name: valid UTF-8 of letters and digits (any
// script), '.', '_' and '-' only, with at least one letter or digit (so it is one file
// name of its own).
bool IsThemeIconName(const std::string& name);

} // namespace pictavo
