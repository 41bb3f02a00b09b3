// Pictavo's own launcher folder: entries and icons written whole, a rerun that gives the
// same bytes and removes what has gone, a removal that keeps the user's files, and no
// write through a symbolic link.

#include "launchers/LauncherFolder.h"
#include "icons/MultiIcon.h"
#include "launchers/LauncherNames.h"
#include "library/PrivateTempFolder.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo {
namespace {

// A file that is missing or cannot be opened reads as an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The parent folder is not created, so callers write only into folders that an earlier Run made.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Uses lstat, so a symbolic link counts as present even if its target is missing, and the link is
// not followed.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Builds the same entry for a given name every time, so DesktopEntryText(Entry(name)) gives the
// exact bytes expected in the file.
TDesktopEntry Entry(const std::string& name) {
    TDesktopEntry entry;
    entry.Set("Type", "Application");
    entry.Set("Name", name);
    entry.Set("Exec", ExecLine({"wine", "C:\\" + name + ".exe"}));
    return entry;
}

// Each test gets its own private temporary folder, so Home() starts out absent and every run
// begins from an empty data folder.
class LauncherFolderTest : public testing::Test {
protected:
    void SetUp() override {
        icon.LoadFromFile(std::string(PICTAVO_FIXTURES) + "/icons/bitmaps.ico");
    }
    std::string Home() const { return work.Path() + "data"; }
    // Icons go into the hicolor theme as NxN/apps/<name>.png, one file for each size the icon
    // holds.
    std::string IconPath(int size, const std::string& name) const {
        return Home() + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
               "/apps/" + name + ".png";
    }
    // One run: writes the named entries, each with the icon of bitmaps.ico (16 to 32).
    std::vector<std::string> Run(const std::vector<std::string>& names) {
        // Every Run opens a new folder with the same folder name and the same prefix "/prefix", so
        // it counts as the same owner as earlier runs. Finish returns the paths of files an
        // earlier run wrote that this run did not.
        TLauncherFolder folder(Home(), "pictavo-wine-test", "/prefix");
        for (const std::string& name : names) {
            folder.WriteEntry(name, Entry(name));
            folder.WriteIcon(icon, name);
        }
        return folder.Finish();
    }
    TPrivateTempFolder work;
    TMultiIcon icon; // 16 to 32 pixels
};

TEST_F(LauncherFolderTest, RerunGivesTheSameBytesAndRemovesWhatHasGone) {
    Run({"one", "two"});
    const std::string entry = Home() + "/applications/pictavo-wine-test/one.desktop";
    const std::string first = ReadText(entry);
    const std::string firstIcon = ReadText(IconPath(32, "one"));
    EXPECT_EQ(first, DesktopEntryText(Entry("one")));
    EXPECT_FALSE(firstIcon.empty());
    // No 48x48 file: the sizes written stop at the largest image in bitmaps.ico, which is 32.
    EXPECT_FALSE(Exists(IconPath(48, "one"))); // never scaled up

    // With the same names, Finish removes nothing and the files keep identical bytes.
    EXPECT_TRUE(Run({"one", "two"}).empty());
    EXPECT_EQ(ReadText(entry), first);
    EXPECT_EQ(ReadText(IconPath(32, "one")), firstIcon);

    // "two" was uninstalled: its entry and every size of its icon go.
    const std::vector<std::string> removed = Run({"one"});
    // 5 = two.desktop plus its icons at 16, 22, 24 and 32.
    EXPECT_EQ(removed.size(), 5u); // the entry and 16, 22, 24, 32
    EXPECT_FALSE(Exists(Home() + "/applications/pictavo-wine-test/two.desktop"));
    EXPECT_FALSE(Exists(IconPath(16, "two")));
    EXPECT_TRUE(Exists(entry));
}

// RemoveAll takes only files whose bytes are still what was written. It also leaves files it never
// wrote, even when they sit in its own folders.
TEST_F(LauncherFolderTest, RemovalTakesExactlyWhatWasWrittenAndKeepsTheUsersFiles) {
    Run({"one", "two", "three"});
    const std::string folder = Home() + "/applications/pictavo-wine-test/";
    WriteText(folder + "mine.desktop", "[Desktop Entry]\nName=mine\n");  // the user's own
    WriteText(folder + "two.desktop", "[Desktop Entry]\nName=edited\n"); // changed by the user
    WriteText(IconPath(16, "three"), "the user's picture");
    WriteText(IconPath(16, "user"), "not Pictavo's");

    TLauncherFolder remover(Home(), "pictavo-wine-test", "/prefix");
    const std::vector<std::string> removed = remover.RemoveAll();
    // 13 = one's entry and 4 icons, two's 4 icons (its edited entry stays), and three's entry and
    // 3 icons (its edited 16x16 stays).
    EXPECT_EQ(removed.size(), 13u); // one (5 files), two's icon (4), three's entry and 3 sizes
    EXPECT_FALSE(Exists(folder + "one.desktop"));
    EXPECT_FALSE(Exists(folder + "three.desktop"));
    EXPECT_FALSE(Exists(IconPath(32, "two")));
    EXPECT_EQ(ReadText(folder + "mine.desktop"), "[Desktop Entry]\nName=mine\n");
    EXPECT_EQ(ReadText(folder + "two.desktop"), "[Desktop Entry]\nName=edited\n");
    EXPECT_EQ(ReadText(IconPath(16, "three")), "the user's picture");
    EXPECT_EQ(ReadText(IconPath(16, "user")), "not Pictavo's");
    // The list of written files is deleted as well, though it is not among the 13 paths returned.
    EXPECT_FALSE(Exists(folder + ".pictavo-written"));
}

// With nothing of the user's left in it, the owned folder itself is removed, while the shared
// applications folder stays.
TEST_F(LauncherFolderTest, FolderIsEmptiedAndGoneAfterRemoval) {
    Run({"one"});
    TLauncherFolder(Home(), "pictavo-wine-test", "/prefix").RemoveAll();
    EXPECT_FALSE(Exists(Home() + "/applications/pictavo-wine-test"));
    EXPECT_TRUE(Exists(Home() + "/applications"));
}

// A symbolic link stands where the owned folder should be, so writing must fail with EFCreateError
// rather than follow it into elsewhere.
TEST_F(LauncherFolderTest, NoWriteThroughASymbolicLinkBelowTheDataFolder) {
    const std::string elsewhere = work.Path() + "elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Home().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((Home() + "/applications").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), (Home() + "/applications/pictavo-wine-test").c_str()),
              0);
    TLauncherFolder folder(Home(), "pictavo-wine-test", "/prefix");
    EXPECT_THROW(folder.WriteEntry("one", Entry("one")), EFCreateError);
    EXPECT_FALSE(Exists(elsewhere + "/one.desktop"));

    // Nor into the icon theme through a linked size folder.
    ASSERT_EQ(::unlink((Home() + "/applications/pictavo-wine-test").c_str()), 0);
    ASSERT_EQ(::mkdir((Home() + "/icons").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), (Home() + "/icons/hicolor").c_str()), 0);
    TLauncherFolder again(Home(), "pictavo-wine-test", "/prefix");
    EXPECT_THROW(again.WriteIcon(icon, "one"), EFCreateError);
    // 16x16 is the first size folder that WriteIcon would create below hicolor.
    EXPECT_FALSE(Exists(elsewhere + "/16x16"));
}

TEST_F(LauncherFolderTest, DryRunWritesNothingAndSaysWhatItWould) {
    // The last argument turns on the dry run: paths and sizes are reported as if written, but
    // nothing touches the disk.
    TLauncherFolder folder(Home(), "pictavo-wine-test", "/prefix", true);
    EXPECT_EQ(folder.WriteEntry("one", Entry("one")),
              Home() + "/applications/pictavo-wine-test/one.desktop");
    EXPECT_EQ(folder.WriteIcon(icon, "one"), (std::vector<int>{16, 22, 24, 32}));
    // 5 = the entry plus the four icon sizes that WriteIcon reported.
    EXPECT_EQ(folder.Written().size(), 5u);
    folder.Finish();
    // Not even the data folder is created, as Finish also writes nothing.
    EXPECT_FALSE(Exists(Home()));
}

// The first Run records "/prefix" as the owner of pictavo-wine-test, so the same folder name for
// another prefix throws. A folder name without the pictavo- start, or with "..", throws too, and
// so do entry and icon names that IsLauncherName would refuse.
TEST_F(LauncherFolderTest, TwoOwnersNeverShareAFolderAndNamesAreChecked) {
    Run({"one"});
    EXPECT_THROW(TLauncherFolder(Home(), "pictavo-wine-test", "/other prefix"), Exception);
    EXPECT_THROW(TLauncherFolder(Home(), "wine-test", "/prefix"), Exception);
    EXPECT_THROW(TLauncherFolder(Home(), "pictavo-../x", "/prefix"), Exception);
    TLauncherFolder folder(Home(), "pictavo-wine-test", "/prefix");
    EXPECT_THROW(folder.WriteEntry("../escape", Entry("x")), Exception);
    EXPECT_THROW(folder.WriteIcon(icon, "a b"), Exception);
}

TEST_F(LauncherFolderTest, ADamagedShortcutKeepsItsEarlierLauncher) {
    Run({"one", "two"});
    TLauncherFolder folder(Home(), "pictavo-wine-test", "/prefix");
    folder.WriteEntry("one", Entry("one"));
    // Keeps two's launcher from the earlier run, so Finish does not remove it even though this run
    // wrote nothing for it.
    folder.KeepEarlier("two", "two");
    // 4 = one's icon sizes 16, 22, 24 and 32, which this run did not write again.
    EXPECT_EQ(folder.Finish().size(), 4u); // only one's icon, which this run left out
    EXPECT_TRUE(Exists(Home() + "/applications/pictavo-wine-test/two.desktop"));
    EXPECT_TRUE(Exists(IconPath(32, "two")));
}

TEST(LauncherNames, ReadableStableAndDistinct) {
    // A slug is lower-cased (Ä becomes ä), keeps non-ASCII letters, turns each run of other
    // characters into one dash and trims dashes from the ends, so "---" gives "".
    EXPECT_EQ(NameSlug("My Game (x64)"), "my-game-x64");
    EXPECT_EQ(NameSlug("游戏 2"), "游戏-2");
    EXPECT_EQ(NameSlug("Ärger!"), "ärger");
    EXPECT_EQ(NameSlug("---"), "");
    // 100 letters are cut to 48 bytes.
    EXPECT_EQ(NameSlug(std::string(100, 'a')).size(), 48u);
    // 30 letters plus seven 3-byte characters is 51 bytes; the cut falls at 30 + 6 × 3 = 48, so no
    // character is split.
    EXPECT_EQ(NameSlug(std::string(30, 'a') + "游游游游游游游"),
              std::string(30, 'a') + "游游游游游游");

    // StableName(kind, name, key) gives the same result for the same inputs and begins with kind,
    // the slug and a dash, so a different key gives a different name.
    const std::string a = StableName("wine", "游戏", "/p\nC:\\a.lnk");
    EXPECT_EQ(a, StableName("wine", "游戏", "/p\nC:\\a.lnk"));
    EXPECT_EQ(a.rfind("wine-游戏-", 0), 0u);
    EXPECT_NE(StableName("wine", "遊戲", "/p\nC:\\b.lnk"), a);
    // "My Game" and "my game!" share the slug my-game, yet different keys keep their names apart.
    EXPECT_NE(StableName("wine", "My Game", "/p\n1"), StableName("wine", "my game!", "/p\n2"));
    // With an empty slug, the name is just the kind and the short hash of the key.
    EXPECT_EQ(StableName("wine", "!!!", "k"), "wine-" + ShortHash("k"));
    // Letters (non-ASCII too), digits, '.', '-' and '_' are allowed. The empty name, a leading
    // dot, "..", '/', a space, a newline, a broken byte and ';' are all refused.
    for (const std::string& good : {a, std::string("pictavo-wine-x1"), std::string("a.b_c")})
        EXPECT_TRUE(IsLauncherName(good)) << good;
    for (const std::string bad : {"", ".x", "a/b", "a b", "a\n", "a\xff", "..", "a;b"})
        EXPECT_FALSE(IsLauncherName(bad)) << bad;
}

} // namespace
} // namespace pictavo
