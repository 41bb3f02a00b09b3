#pragma once
// The icon of a shortcut's launcher, in this order: the shortcut's own icon location
// ("FILE,N": the N-th icon of FILE; "FILE,-ID": the icon with resource ID; FILE a module,
// an .ico or an .icl), else the target's first icon, else an .ico of the target's base
// name beside it, else the only .ico in the target's folder. A .bat or .cmd target has
// no icons of its own.

#include <string>

namespace pictavo {

class TMultiIcon;
class TWinePrefix;

// How the icon was found: "icon-location", "target", "beside", "folder", or "none".
struct TIconChoice {
    std::string How = "none";
    std::string Source; // the Unix path of the icon's file, "" for none
    int Index = 0;      // the icon of the file as the list of its icons counts, without Id
    std::string Id;     // the icon group's resource ID, from "FILE,-ID"
    std::string Reason; // why an icon location named was not used ("" when it was)
};

struct TIconRequest {
    std::string IconLocation;   // the shortcut's icon file (Windows path, may hold %NAME%)
    int IconIndex = 0;          // N, or -ID
    std::string Target;         // the target's Unix path, "" when it is missing or a URL
    std::string ShortcutFolder; // the Unix folder of the shortcut, for a relative icon path
};

// Chooses and loads the icon into `icon`; returns the choice (How "none" when every rule
// failed, and the icon is then empty). Reads of a module go no further than its icon.
// Never raises for a missing or damaged file: the next rule is tried.
TIconChoice ChooseShortcutIcon(const TWinePrefix& prefix, const TIconRequest& request,
                               TMultiIcon& icon);

} // namespace pictavo
