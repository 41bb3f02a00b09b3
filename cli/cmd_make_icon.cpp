// pictavo-cli make-icon: one picture as every icon a program ships (ICO, ICNS, PNG, the
// hicolor theme).

#include "cli/Command.h"
#include "cli/CommandSupport.h"
#include "cli/Progress.h"
#include "library/MakeIcon.h"
#include "util/Exceptions.h"

#include <cstdio>
#include <exception>

namespace pictavo::cli {

extern const char MakeIconHelp[] =
    "Usage: pictavo-cli make-icon SOURCE... -o OUT [--sizes LIST] [--name NAME] [--upscale]\n"
    "Makes the icons of a program from one picture. SOURCE is a PNG (1 to 16384 pixels a\n"
    "side, any PNG type), an SVG (drawn with librsvg; one that names files, addresses or\n"
    "external entities is refused), an ICO or ICNS file, or FILE,N (icon N of a module,\n"
    "from 0) or FILE,-ID (its icon with resource ID ID). Of several sources, one of\n"
    "exactly a size wins for that size; the others are made from the largest, scaled\n"
    "with a windowed-sinc filter. A picture that is not square is centred on a\n"
    "transparent square.\n"
    "OUT decides what is written:\n"
    "  X.ico    sizes 16,24,32,48,64,128,256: 256 as PNG, the others as 32-bit bitmaps\n"
    "           with an AND mask; the largest image comes first\n"
    "  X.icns   sizes 16,32,64,128,256,512,1024 as PNG, the Retina (@2x) types\n"
    "           included, with a table of contents\n"
    "  X.png    one size (--sizes N; default 256)\n"
    "  DIR/     the hicolor theme as extract --theme writes it (DIR/hicolor/SxS/apps/\n"
    "           NAME.png), and DIR/hicolor/scalable/apps/NAME.svg for an SVG source\n"
    "  --sizes LIST  the sizes to write, comma-separated (1 to 1024)\n"
    "  --name NAME   the theme's icon name (default: from the first source's name)\n"
    "  --upscale     also make sizes above the largest source; without it they are\n"
    "                left out and named on standard error\n"
    "Each file is written whole (temporary file, then rename). Prints each file written.\n"
    "Exit status 0; 1 when a source cannot be read or nothing can be written (nothing\n"
    "is written then); 2 on bad usage.\n";

namespace {

// Returns an empty string when the request is usable, else the usage message. Every non-option
// argument is a source, kept in order. After the loop it requires a source and an output and
// checks that MakeIconFormatOf accepts the output. That way an unusable OUT is a usage error
// before any source is read.
std::string ParseArguments(const Arguments& args, TMakeIconRequest& request) {
    bool operands = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool option = !operands && arg.size() > 1 && arg[0] == '-';
        if (option && arg == "--") {
            operands = true;
        } else if (option && arg == "--upscale") {
            request.Upscale = true;
        } else if (option && (arg == "-o" || arg == "--name" || arg == "--sizes")) {
            // An empty value is accepted here, and the value is whatever argument follows, even
            // one starting with '-'. A repeated option replaces the earlier value.
            if (i + 1 == args.size())
                return arg + " needs a value";
            const std::string& value = args[++i];
            if (arg == "-o") {
                request.Output = value;
            } else if (arg == "--name") {
                request.Name = value;
            } else {
                // A list that ParseMakeIconSizes rejects becomes a usage error carrying its
                // exception text.
                try {
                    request.Sizes = ParseMakeIconSizes(value);
                } catch (const std::exception& error) {
                    return error.what();
                }
            }
        } else if (option) {
            return "unknown option " + arg;
        } else {
            request.Sources.push_back(arg);
        }
    }
    if (request.Sources.empty())
        return "expected SOURCE";
    if (request.Output.empty())
        return "-o OUT is needed";
    try {
        MakeIconFormatOf(request.Output);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// Joins sizes with ", ": {512, 1024} gives "512, 1024", and an empty list gives an empty string.
std::string SizeList(const std::vector<int>& sizes) {
    std::string text;
    for (int size : sizes)
        text += (text.empty() ? "" : ", ") + std::to_string(size);
    return text;
}

} // namespace

// Any exception from MakeIcon ends the command with exit status 1 and prints no file names.
// Success always returns ExitOk, even when sizes were left out.
int RunMakeIcon(const Arguments& args) {
    TMakeIconRequest request;
    const std::string usage = ParseArguments(args, request);
    if (!usage.empty())
        return UsageError(CommandNamed("make-icon"), usage);
    TMakeIconResult result;
    try {
        Progress progress;
        // Each step report is shown as one progress line: done 3 of total 7 shows "make-icon: 3 of
        // 7 steps". The callback returns true on every call.
        result = MakeIcon(request, [&progress](int done, int total) {
            progress.Show(Format("make-icon: %d of %d steps", done, total));
            return true;
        });
        // Progress is cleared before the note and the file list are written.
        progress.Clear();
    } catch (const std::exception& error) {
        return Failure(error.what());
    }
    // Left-out sizes are only a note on standard error and do not change the exit status.
    if (!result.SizesLeftOut.empty())
        SayError("note: sizes above the largest source left out (--upscale makes them): " +
                 SizeList(result.SizesLeftOut));
    for (const std::string& file : result.Written)
        std::printf("%s\n", LineText(file).c_str());
    return ExitOk;
}

} // namespace pictavo::cli
