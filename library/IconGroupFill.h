#pragma once
// An icon group of a resource module filled straight from an icon in memory: every image's
// data block goes in as it was read (a PNG file as its author made it, a bitmap block as
// it is), its entry stating the picture's own size and depth. No file in between.

#include <string>

namespace pictavo {

class TIconGroupResourceDetails;
class TMultiIcon;

// The group's images become the icon's (a cursor's images go in as icon images: the same
// blocks without their hot spots). `source` names the icon in the error raised when no
// image numbers are left (EImageNumbersExhausted); the errors of the group propagate.
void FillIconGroupFromIcon(TIconGroupResourceDetails& group, const TMultiIcon& icon,
                           const std::string& source);

} // namespace pictavo
