// Cursor themes, checked by libXcursor itself: every role loads by each of its names with
// its steps, delays, sizes and hotspots.

#include "cursors/CursorTheme.h"
#include "cursors/CursorRoles.h"
#include "cursors/CursorScheme.h"
#include "cursors/XcursorImages.h"
#include "util/AtomicFile.h"
#include "util/Exceptions.h"
#include "util/Stream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "AniBuilder.h"
#include "XcursorTestSupport.h"
#include "tests/CommitStops.h"

namespace fs = std::filesystem;

namespace pictavo {
namespace {

using namespace xcursortest;

const std::string Pack = std::string(PICTAVO_FIXTURES) + "/cursors/pack";

uint32_t Pixel(const XcursorImage* image, int x, int y) {
    return image->pixels[static_cast<size_t>(y) * image->width + x];
}

const TCursorRole& RoleNamed(const char* name) {
    for (const TCursorRole& role : CursorRoles())
        if (std::string(role.RegistryName) == name)
            return role;
    throw Exception(name);
}

std::vector<std::string> NamesOf(const TCursorRole& role) {
    std::vector<std::string> names = {role.ThemeName};
    names.insert(names.end(), role.Aliases.begin(), role.Aliases.end());
    return names;
}

struct Expected {
    const char* role;
    std::vector<uint32_t> delays; // of each step
    std::vector<uint32_t> colors; // opaque ARGB of pixel (1, 1) at each step; none to skip
};

// What the pack's .inf makes, by make_cursors.py.
std::vector<Expected> PackCursors() {
    const uint32_t red = 0xFFFF0000, green = 0xFF00A000, blue = 0xFF0000FF;
    return {
        {"Arrow", {0}, {0xFF1E1E1E}},
        {"AppStarting", {150, 150}, {red, green}},
        {"Wait", {100, 200, 50, 1000, 500}, {red, green, blue, green, red}},
        {"IBeam", {0}, {}}, // pixel art: see below
        {"No", {0}, {0xFFC80000}},
        {"Hand", {0}, {0xFF007800}},
    };
}

TEST(CursorTheme, EveryRoleLoadsThroughLibXcursorByEachName) {
    const std::string theme = "PackFromInf";
    const std::string folder = WriteCursorTheme(ReadCursorScheme(Pack + "/install.inf"),
                                                {ThemeRoot(), theme, DefaultThemeSizes(), {}});
    EXPECT_EQ(folder, ThemeRoot() + "/" + theme);
    const std::string index = [&] {
        auto b = ReadFileBytes(folder + "/index.theme");
        return std::string(b.begin(), b.end());
    }();
    EXPECT_NE(index.find("[Icon Theme]\nName=PackFromInf\n"), std::string::npos);
    EXPECT_NE(index.find("Pictavo Test"), std::string::npos);
    // English by default, Chinese for zh_CN.
    EXPECT_NE(index.find("\nComment=Converted from the Windows cursor scheme Pictavo Test\n"
                         "Comment[zh_CN]=由 Windows 光标方案 Pictavo Test 转换\n"),
              std::string::npos)
        << index;

    for (const Expected& e : PackCursors()) {
        const TCursorRole& role = RoleNamed(e.role);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/cursors/" + role.ThemeName)));
        for (const std::string& name : NamesOf(role)) {
            for (int size : {24, 32, 48, 64}) {
                SCOPED_TRACE(name + " at " + std::to_string(size));
                const Loaded images = Load(name, theme, size);
                ASSERT_TRUE(images);
                ASSERT_EQ(images->nimage, static_cast<int>(e.delays.size()));
                for (int i = 0; i < images->nimage; ++i) {
                    const XcursorImage* image = images->images[i];
                    EXPECT_EQ(static_cast<int>(image->size), size);
                    EXPECT_EQ(static_cast<int>(image->width), size);
                    EXPECT_EQ(image->delay, e.delays[static_cast<size_t>(i)]);
                    if (!e.colors.empty()) {
                        // Each step keeps its colour; the windowed-sinc scaler may ring a few
                        // levels beside the arrow's white hotspot pixel.
                        const uint32_t got = Pixel(image, 1, 1);
                        const uint32_t want = e.colors[static_cast<size_t>(i)];
                        for (int shift : {24, 16, 8, 0})
                            EXPECT_NEAR(int(got >> shift & 0xFF), int(want >> shift & 0xFF), 10)
                                << i << std::hex << " " << got;
                    }
                }
            }
        }
    }
    EXPECT_FALSE(Load("help", theme, 32)); // the pack has no help cursor
}

TEST(CursorTheme, HotspotsScaleWithTheImage) {
    const std::string theme = "Hotspots";
    WriteCursorTheme(ReadCursorScheme(Pack + "/install.inf"),
                     {ThemeRoot(), theme, {24, 32, 48, 64}, {}});
    const struct {
        const char* name;
        int size;
        unsigned x, y;
    } cases[] = {
        {"default", 32, 3, 2},  // the source's own 32 x 32 image
        {"left_ptr", 48, 4, 3}, // the source's own 48 x 48 image
        {"default", 24, 2, 1},  // 32 -> 24
        {"default", 64, 5, 4},  // 48 -> 96 -> 64
        {"text", 32, 14, 16},   // 16 -> 32
        {"not-allowed", 64, 30, 30}, {"hand2", 24, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.size));
        const Loaded images = Load(c.name, theme, c.size);
        ASSERT_TRUE(images);
        EXPECT_EQ(images->images[0]->xhot, c.x);
        EXPECT_EQ(images->images[0]->yhot, c.y);
    }
}

// The 16-pixel checkerboard of the text cursor doubles without smoothing.
TEST(CursorTheme, PixelArtGrowsByWholeFactorsWithoutSmoothing) {
    const std::string theme = "PixelArt";
    WriteCursorTheme(ReadCursorScheme(Pack + "/install.inf"), {ThemeRoot(), theme, {16, 32}, {}});
    const Loaded small = Load("xterm", theme, 16);
    const Loaded doubled = Load("xterm", theme, 32);
    ASSERT_TRUE(small && doubled);
    ASSERT_EQ(doubled->images[0]->width, 32u);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(Pixel(doubled->images[0], x, y), Pixel(small->images[0], x / 2, y / 2))
                << x << "," << y;
}

TEST(CursorTheme, ScaleCursorImageSizes) {
    RgbaImage image;
    image.Width = 20;
    image.Height = 10;
    image.Pixels.assign(20 * 10 * 4, 200);
    for (const auto& [size, width, height] : std::vector<std::tuple<int, int, int>>{
             {20, 20, 10}, {10, 10, 5}, {48, 48, 24}, {40, 40, 20}}) {
        const RgbaImage scaled = ScaleCursorImage(image, size);
        EXPECT_EQ(scaled.Width, width);
        EXPECT_EQ(scaled.Height, height);
    }
}

// A cursor that cannot be read fails the theme, named, and leaves nothing behind; an
// earlier theme of the name stays whole.
TEST(CursorTheme, FailedRoleLeavesNoHalfTheme) {
    const std::string dir = ThemeRoot() + "/failing";
    fs::create_directories(dir);
    const std::string packCopy = dir + "/pack";
    fs::copy(Pack, packCopy);
    TCursorScheme scheme = ReadCursorScheme(packCopy + "/install.inf");
    WriteCursorTheme(scheme, {dir, "Theme", {32}, {}});
    const auto before = fs::file_size(dir + "/Theme/cursors/wait");

    WriteFileBytes(packCopy + "/Busy.ani", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'C', 'O', 'N'});
    try {
        WriteCursorTheme(scheme, {dir, "Theme", {24, 32}, {}});
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("Wait"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("Busy.ani"), std::string::npos) << error.what();
    }
    EXPECT_EQ(fs::file_size(dir + "/Theme/cursors/wait"), before);
    EXPECT_THROW(WriteCursorTheme(scheme, {dir, "Fresh", {32}, {}}), Exception);
    EXPECT_FALSE(fs::exists(dir + "/Fresh"));
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        ++entries;
        EXPECT_EQ(entry.path().filename().string().rfind(".pictavo", 0), std::string::npos);
    }
    EXPECT_EQ(entries, 2); // pack and Theme
}

// The window shows each cursor as it is written and may stop part way: what the hook
// raises ends the writing as it is, with nothing of the theme left.
TEST(CursorTheme, ReportsEachCursorAndStopsWhereItsHookRaises) {
    struct Stop {};
    const std::string dir = ThemeRoot() + "/stopping";
    const TCursorScheme scheme = ReadCursorScheme(Pack + "/install.inf");
    TCursorThemeRequest request{dir, "Theme", {32}, {}};
    std::vector<std::pair<size_t, size_t>> calls;
    request.OnCursor = [&](size_t done, size_t total, const std::string& file) {
        EXPECT_TRUE(fs::exists(file)) << file;
        calls.emplace_back(done, total);
        if (done == 2)
            throw Stop();
    };
    EXPECT_THROW(WriteCursorTheme(scheme, request), Stop);
    const std::vector<std::pair<size_t, size_t>> expected = {{0, 6}, {1, 6}, {2, 6}};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST(CursorTheme, ReplacesAnEarlierThemeButNothingElse) {
    const std::string dir = ThemeRoot() + "/replacing";
    const TCursorScheme scheme = ReadCursorScheme(Pack + "/install.inf");
    WriteCursorTheme(scheme, {dir, "Theme", {32}, {}});
    WriteCursorTheme(scheme, {dir, "Theme", {32, 64}, {}});
    const Loaded images(XcursorFilenameLoadAllImages((dir + "/Theme/cursors/default").c_str()));
    ASSERT_TRUE(images);
    EXPECT_EQ(images->nimage, 3); // 32, 48 (the source's) and 64

    fs::create_directories(dir + "/Photos");
    WriteFileBytes(dir + "/Photos/cat.jpg", {1, 2, 3});
    EXPECT_THROW(WriteCursorTheme(scheme, {dir, "Photos", {32}, {}}), Exception);
    EXPECT_TRUE(fs::exists(dir + "/Photos/cat.jpg"));
    for (const char* bad : {"", ".", "..", "a/b"})
        EXPECT_THROW(WriteCursorTheme(scheme, {dir, bad, {32}, {}}), Exception) << bad;

    // A theme of an earlier Pictavo, from before themes carried their mark.
    fs::remove(dir + "/Theme/.pictavo-cursor-theme");
    EXPECT_TRUE(IsCursorThemeFolder(dir + "/Theme"));
    WriteCursorTheme(scheme, {dir, "Theme", {32}, {}});
    EXPECT_TRUE(fs::exists(dir + "/Theme/.pictavo-cursor-theme"));
}

// Many installed icon themes have a cursors/ folder of their own: such a theme is no
// theme of ours and none of its files goes; a link at the name is not followed, and the
// theme it points to stays as it is. The message names the folder or the link.
TEST(CursorTheme, NeverReplacesAnIconThemeNorFollowsALink) {
    const std::string dir = ThemeRoot() + "/icon-theme";
    const TCursorScheme scheme = ReadCursorScheme(Pack + "/install.inf");
    fs::create_directories(dir + "/Icons/cursors");
    fs::create_directories(dir + "/Icons/48x48/apps");
    WriteFileBytes(dir + "/Icons/index.theme", {'[', 'I', ']'});
    WriteFileBytes(dir + "/Icons/cursors/left_ptr", {1});
    WriteFileBytes(dir + "/Icons/48x48/apps/a.png", {2});
    WriteCursorTheme(scheme, {dir, "Ours", {32}, {}});
    fs::create_directory_symlink("Ours", dir + "/Linked");
    for (const char* name : {"Icons", "Linked"}) {
        try {
            WriteCursorTheme(scheme, {dir, name, {24}, {}});
            ADD_FAILURE() << name << ": no error";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(dir + "/" + name), std::string::npos)
                << error.what();
        }
    }
    EXPECT_TRUE(fs::exists(dir + "/Icons/index.theme"));
    EXPECT_TRUE(fs::exists(dir + "/Icons/cursors/left_ptr"));
    EXPECT_TRUE(fs::exists(dir + "/Icons/48x48/apps/a.png"));
    EXPECT_TRUE(fs::is_symlink(dir + "/Linked"));
    const Loaded images(XcursorFilenameLoadAllImages((dir + "/Ours/cursors/default").c_str()));
    ASSERT_TRUE(images);
    EXPECT_EQ(images->nimage, 2); // 32 and the source's 48: not the 24 asked for through the link
}

int WorkFolders(const std::string& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        count += entry.path().filename().string().rfind(".pictavo-theme-", 0) == 0 ? 1 : 0;
    return count;
}

struct StoppedThemeCase {
    const char* Step;
    bool Alive;
};

// A theme writer stopped before its theme is put in place, or after it took the earlier
// theme's place, leaves its work folder in DIR; the next writer there removes it when
// its writer was killed, never while it lives. The theme's name holds a whole theme.
TEST(CursorTheme, KilledWritersWorkFolderGoesWithTheNextRun) {
    const TCursorScheme scheme = ReadCursorScheme(Pack + "/install.inf");
    for (const StoppedThemeCase& c :
         {StoppedThemeCase{"theme-placing", false}, StoppedThemeCase{"theme-placing", true},
          StoppedThemeCase{"theme-exchanged", false}, StoppedThemeCase{"theme-exchanged", true}}) {
        SCOPED_TRACE(std::string(c.Step) + (c.Alive ? " alive" : " killed"));
        const std::string dir =
            ThemeRoot() + "/stopped-" + c.Step + (c.Alive ? "-alive" : "-killed");
        WriteCursorTheme(scheme, {dir, "Theme", {32}, {}});
        const pid_t child = test::RunStoppingAt(c.Step, c.Alive, [&] {
            WriteCursorTheme(scheme, {dir, "Theme", {32, 64}, {}});
        });
        ASSERT_GT(child, 0);
        EXPECT_EQ(WorkFolders(dir), 1);
        WriteCursorTheme(scheme, {dir, "Other", {32}, {}});
        EXPECT_EQ(WorkFolders(dir), c.Alive ? 1 : 0);
        EXPECT_TRUE(IsCursorThemeFolder(dir + "/Theme"));
        const Loaded images(XcursorFilenameLoadAllImages((dir + "/Theme/cursors/default").c_str()));
        EXPECT_TRUE(images);
        if (c.Alive)
            test::StopChild(child);
    }
}

// The images of a cursor file are bounded before one is made: a thousand steps at 512
// pixels would be a file of a gigabyte. Steps that show one frame share its pixels.
TEST(CursorTheme, XcursorImagesAreBoundedAndStepsShareTheirFramesPixels) {
    using namespace anitest;
    const Bytes file = Riff({Header(2, 1000, 1, 3), Chunk("seq ", Words(std::vector<uint32_t>(1000, 0))),
                             FrameList({Frames()[0], Frames()[1]})});
    const TAnimatedCursor cursor = ReadAnimatedCursor(file.data(), file.size());
    try {
        XcursorImagesOf(cursor, {512});
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("1000"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("128 MB"), std::string::npos) << error.what();
    }
    const std::vector<TXcursorImage> images = XcursorImagesOf(cursor, {32});
    ASSERT_EQ(images.size(), 1000u);
    EXPECT_EQ(images[0].Pixels.get(), images[999].Pixels.get());
}

// Names that cannot be a folder's say why: too long for a file name, or not UTF-8.
TEST(CursorTheme, NamesThatCannotBeAFolderSayWhy) {
    const TCursorScheme scheme = ReadCursorScheme(Pack + "/install.inf");
    const std::string dir = ThemeRoot() + "/names";
    struct NameCase {
        std::string Name;
        const char* Says;
    };
    for (const NameCase& c : {NameCase{std::string(300, 'a'), "太长"},
                              NameCase{"caf\xe9", "UTF-8"}, NameCase{"a/b", "/"}}) {
        SCOPED_TRACE(c.Says);
        EXPECT_NE(ThemeNameError(c.Name).find(c.Says), std::string::npos) << ThemeNameError(c.Name);
        try {
            WriteCursorTheme(scheme, {dir, c.Name, {32}, {}});
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.Says), std::string::npos) << error.what();
        }
    }
    EXPECT_TRUE(ThemeNameError(std::string(255, 'a')).empty());
    EXPECT_TRUE(ThemeNameError("Café").empty());
}

TEST(CursorTheme, WhereAndUnderWhichNameTheWindowSavesIt) {
    EXPECT_EQ(ThemeNameOfSource(Pack), "pack");
    EXPECT_EQ(ThemeNameOfSource(Pack + "/"), "pack");
    EXPECT_EQ(ThemeNameOfSource(Pack + "/install.inf"), "pack");
    EXPECT_EQ(ThemeNameOfSource("/"), "Cursors");
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string kept = data != nullptr ? data : "";
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(UserCursorThemesFolder(), "/data/icons");
    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(UserCursorThemesFolder(), std::string(std::getenv("HOME")) + "/.local/share/icons");
    if (data != nullptr)
        ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace pictavo
