#pragma once
// make-icon: one picture (PNG, SVG, or the images of an icon) as every icon a program
// ships: a Windows .ico, a macOS .icns, one .png, or the launcher icons of the hicolor
// theme. A source of exactly a size wins for that size (designers tune 16 and 32 by hand);
// every other size is made from the largest source with icons/' one scaler, or drawn
// from the SVG at that size. No size above the largest picture unless asked.
//
// The ICO holds its images largest first. Windows picks the image of a size by the size
// and depth it needs, whatever the order, while programs that take one image only (a
// preview, an older toolkit, a web page's favicon reader) take the first: the largest
// then gives them the most detail to scale down. Images below 256 pixels are 32-bit
// bitmaps with an AND mask (set where the picture is transparent), which every Windows
// loader reads; 256 and above are PNG, as Windows Vista and later read them.

#include <functional>
#include <string>
#include <vector>

namespace pictavo {

enum class MakeIconFormat { Ico, Icns, Png, Theme };

// What the output names: a folder (ending in '/', or an existing folder) is a theme;
// otherwise its extension, in any case. Raises Exception for any other extension.
MakeIconFormat MakeIconFormatOf(const std::string& output);
// The sizes written when none are asked for: ICO 16, 24, 32, 48, 64, 128, 256; ICNS 16,
// 32, 64, 128, 256, 512, 1024; PNG 256; the theme its standard sizes.
std::vector<int> DefaultMakeIconSizes(MakeIconFormat format);

// The sizes of "16,32,48"; raises Exception for anything else, a size below 1 or above
// 1024 included.
std::vector<int> ParseMakeIconSizes(const std::string& list);

struct TMakeIconRequest {
    // Files: a PNG, an SVG, an ICO or ICNS, or "FILE,N" (icon N, counted from 0, of a
    // module) or "FILE,-ID" (its icon group with resource ID ID).
    std::vector<std::string> Sources;
    std::string Output;
    std::vector<int> Sizes; // empty: DefaultMakeIconSizes
    std::string Name;       // the theme's icon name; empty: from the first source's name
    bool Upscale = false;
};

struct TMakeIconResult {
    std::vector<std::string> Written;  // the files written
    std::vector<int> SizesLeftOut;     // above the largest source, without Upscale
};

// Called with the steps done and the steps in all; returning false cancels (nothing is
// written then, and Exception "Cancelled" is raised).
using MakeIconProgress = std::function<bool(int done, int total)>;

// Reads every source, makes every size and writes the output, each file whole
// (temporary file and rename). Nothing is written when a source cannot be read or no
// size is left; the error (EInvalidGraphic, Exception, the file errors) names the file.
TMakeIconResult MakeIcon(const TMakeIconRequest& request,
                         const MakeIconProgress& progress = nullptr);

class TMultiIcon;
// The icon as a macOS icon file: its image of exactly each ICNS size where it has one,
// the other sizes up to its largest image scaled from that image. Raises as MakeIcon.
void SaveIconAsIcns(const TMultiIcon& icon, const std::string& fileName,
                    const MakeIconProgress& progress = nullptr);

} // namespace pictavo
