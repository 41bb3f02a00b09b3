// The icon-library builder and icon removal. Every library written is read back with
// our own module code: its groups and images are numbered as described, each group's
// icon loads and equals its source icon image by image, and the checksum is valid.

#include "library/IconLibraryBuilder.h"
#include "icons/ModuleIcons.h"
#include "icons/MultiIcon.h"
#include "library/PrivateTempFolder.h"
#include "peres/IconGroupResources.h"
#include "peres/PEResourceModule.h"
#include "util/AtomicFile.h"
#include "util/Bytes.h"
#include "util/Exceptions.h"

#include "LibraryTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace pictavo {
namespace {

// PICTAVO_FIXTURES names the fixture folder; library fixtures sit in its library subfolder.
std::string LibraryFixture(const std::string& name) {
    return std::string(PICTAVO_FIXTURES) + "/library/" + name;
}

// The source icon as the builder takes it: from the module, else the whole file; the
// classic build leaves out the images 255 pixels high or more.
std::unique_ptr<TMultiIcon> SourceIcon(const TIconSource& source, bool classic = false) {
    auto loaded = std::make_unique<TMultiIcon>();
    TMultiIcon& icon = *loaded;
    // Any exception from the module load falls back to reading the file as a plain icon or cursor,
    // which is how the .ico and .cur fixtures load.
    try {
        icon.LoadFromModule(source.FileName, source.IconIndex);
    } catch (const std::exception&) {
        icon.LoadFromFile(source.FileName);
    }
    // Deleting from the last index down keeps the indices still to visit valid.
    for (int i = icon.IconCount() - 1; i >= 0; --i)
        if (classic && icon.GetIconHeight(i) >= 255)
            icon.DeleteIcon(i);
    return loaded;
}

// Images must match in count, size, depth and PNG flag. PNG images are compared by decoded pixels;
// bitmaps by palette, colour bits and mask bits, while the header's first 40 bytes are not
// compared beyond the fields checked here.
void ExpectSameImages(const TMultiIcon& actual, const TMultiIcon& expected,
                      const std::string& what) {
    ASSERT_EQ(actual.IconCount(), expected.IconCount()) << what;
    for (int i = 0; i < expected.IconCount(); ++i) {
        const TMultiIconImage a = actual.GetIconData(i), e = expected.GetIconData(i);
        EXPECT_EQ(a.Width, e.Width) << what << " image " << i;
        EXPECT_EQ(a.Height, e.Height) << what << " image " << i;
        EXPECT_EQ(a.BitsPerPixel, e.BitsPerPixel) << what << " image " << i;
        ASSERT_EQ(a.IsPng, e.IsPng) << what << " image " << i;
        if (e.IsPng) {
            EXPECT_EQ(a.Png->Pixels(), e.Png->Pixels()) << what << " PNG pixels of image " << i;
            continue;
        }
        // These sizes are asserted first so that the std::equal calls below read the same length
        // from both images.
        ASSERT_EQ(a.HeaderSize, e.HeaderSize) << what << " image " << i;
        ASSERT_EQ(a.ColorBitsSize, e.ColorBitsSize) << what << " image " << i;
        ASSERT_EQ(a.MaskBitsSize, e.MaskBitsSize) << what << " image " << i;
        // The colour table follows the 40-byte header.
        EXPECT_TRUE(
            std::equal(a.Header.get() + 40, a.Header.get() + a.HeaderSize, e.Header.get() + 40))
            << what << " palette of image " << i;
        EXPECT_TRUE(std::equal(a.ColorBits, a.ColorBits + a.ColorBitsSize, e.ColorBits))
            << what << " colour bits of image " << i;
        EXPECT_TRUE(std::equal(a.MaskBits, a.MaskBits + a.MaskBitsSize, e.MaskBits))
            << what << " mask bits of image " << i;
    }
}

void ExpectValidChecksum(const std::string& fileName) {
    const std::vector<uint8_t> bytes = ReadFileBytes(fileName);
    // At least the 64-byte DOS header, whose last four bytes at offset 60 give the PE header's
    // offset.
    ASSERT_GE(bytes.size(), 64u);
    // The PE signature (4 bytes) and file header (20) lead to the optional header, whose checksum
    // sits at offset 64; a PE header at 0x80 puts it at 128 + 24 + 64 = 216.
    const size_t checksumOffset = LoadU32(bytes.data() + 60) + 24 + 64;
    ASSERT_LT(checksumOffset + 4, bytes.size());
    EXPECT_EQ(LoadU32(bytes.data() + checksumOffset),
              ImageChecksum(bytes.data(), bytes.size(), checksumOffset));
}

// The library's icons, in icon order, are the given sources' icons; the checksum is valid.
void ExpectLibraryHolds(const std::string& library, const std::vector<TIconSource>& sources) {
    // Icon k of the library must equal source k, so order is checked as well as content.
    ExpectValidChecksum(library);
    ASSERT_EQ(GetModuleIconCount(library), static_cast<int>(sources.size()));
    for (size_t k = 0; k < sources.size(); ++k) {
        TMultiIcon icon;
        icon.LoadFromModule(library, static_cast<int>(k));
        ExpectSameImages(icon, *SourceIcon(sources[k]),
                         sources[k].FileName + ":" + std::to_string(sources[k].IconIndex));
    }
}

// The defaulted == lets EXPECT_EQ compare vectors of ids, and the operator<< below lets it print
// them on a mismatch.
struct ResourceId {
    std::string Type;
    std::string Name;
    int32_t Language;
    bool operator==(const ResourceId&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ResourceId& id) {
    return os << id.Type << "/" << id.Name << "/" << id.Language;
}

// Ids of one resource type, in the order the module lists them.
std::vector<ResourceId> ResourcesOf(const std::string& library, const std::string& type) {
    TPEResourceModule module;
    module.ReadFromFile(library);
    std::vector<ResourceId> ids;
    for (int i = 0; i < module.Count(); ++i)
        if (module.Item(i)->Type() == type)
            ids.push_back(
                {module.Item(i)->Type(), module.Item(i)->Name(), module.Item(i)->Language()});
    return ids;
}

// Expected ids first to last as decimal names; Numbered("14", 1, 3) gives 14/1/0, 14/2/0 and
// 14/3/0.
std::vector<ResourceId> Numbered(const std::string& type, int first, int last,
                                 int32_t language = 0) {
    std::vector<ResourceId> ids;
    for (int n = first; n <= last; ++n)
        ids.push_back({type, std::to_string(n), language});
    return ids;
}

// Counted by SourceIcon without the classic filter, so this is the image count a full build must
// store.
int ImagesIn(const std::vector<TIconSource>& sources) {
    int total = 0;
    for (const TIconSource& source : sources)
        total += SourceIcon(source)->IconCount();
    return total;
}

// a is taken by value, so the caller's vectors are left as they were.
std::vector<TIconSource> Join(std::vector<TIconSource> a, const std::vector<TIconSource>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class IconLibraryBuilder : public testing::Test {
protected:
    TPrivateTempFolder folder;
    // folder is declared first, so it exists before library is built from its path, which already
    // ends in a slash.
    std::string library = folder.Path() + "lib.icl";
    std::vector<TIconSource> threeIcons = EveryIconOf(PeFixture("icons32.dll"), 3);
    std::vector<TIconSource> twoIcons = EveryIconOf(LibraryFixture("two.dll"), 2);
};

TEST_F(IconLibraryBuilder, NewLibraryFromTwoFilesNumbersGroupsAndImagesWithoutGaps) {
    // Both group-creation modes must give the same library; the unlink makes each pass start with
    // no file.
    for (TGroupCreation creation : {TGroupCreation::BeforeLoad, TGroupCreation::AfterSave}) {
        ::unlink(library.c_str());
        const std::vector<TIconSource> sources = Join(threeIcons, twoIcons);
        // The build returns the number of icons added, here 3 + 2.
        EXPECT_EQ(BuildIconLibrary({library, sources, false, creation, {}, {}, false, {}, {}}), 5);
        EXPECT_EQ(ResourcesOf(library, "14"), Numbered("14", 1, 5));
        EXPECT_EQ(ResourcesOf(library, "16"), (std::vector<ResourceId>{{"16", "1", 0x0405}}));
        // Image numbers run from 1 to the total of all five icons, with no gaps.
        EXPECT_EQ(ResourcesOf(library, "3"), Numbered("3", 1, ImagesIn(sources)));
        ExpectLibraryHolds(library, sources);
        EXPECT_FALSE(Exists(folder.Path() + "lib.~icl")); // nothing to back up
    }
}

TEST_F(IconLibraryBuilder, UpdatingAppendsAfterTheExistingGroupsAndKeepsTheBackup) {
    const std::vector<TIconSource> first = Join(threeIcons, {twoIcons[0]});
    BuildLibraryFromList(library, first, false);
    const std::vector<uint8_t> before = ReadFileBytes(library);
    const int imagesBefore = ImagesIn(first);

    // The update adds groups 5 and 6 after the four existing ones, and image numbers go on from
    // imagesBefore + 1.
    EXPECT_EQ(BuildLibraryFromView(library, twoIcons, false), 2);
    EXPECT_EQ(ResourcesOf(library, "14"), Numbered("14", 1, 6));
    EXPECT_EQ(ResourcesOf(library, "3"), Numbered("3", 1, imagesBefore + ImagesIn(twoIcons)));
    ExpectLibraryHolds(library, Join(first, twoIcons));
    // The backup holds the library exactly as it was before this build.
    EXPECT_EQ(ReadFileBytes(folder.Path() + "lib.~icl"), before);
}

TEST_F(IconLibraryBuilder, RebuildStartsFromTheTemplateAndKeepsTheOldLibraryAsBackup) {
    BuildLibraryFromList(library, threeIcons, false);
    const std::vector<uint8_t> before = ReadFileBytes(library);
    // Rebuilding drops the three old groups, so the two new ones are numbered 1 and 2.
    EXPECT_EQ(BuildLibraryFromList(library, twoIcons, true), 2);
    EXPECT_EQ(ResourcesOf(library, "14"), Numbered("14", 1, 2));
    ExpectLibraryHolds(library, twoIcons);
    EXPECT_EQ(ReadFileBytes(folder.Path() + "lib.~icl"), before);
}

TEST_F(IconLibraryBuilder, FailedRebuildLeavesTheOldLibraryInPlace) {
    BuildLibraryFromList(library, threeIcons, false);
    const std::vector<uint8_t> before = ReadFileBytes(library);
    const std::string notAnIcon = folder.Path() + "notes.txt";
    MemoryStream(std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}).SaveToFile(notAnIcon);
    for (bool rebuild : {true, false}) {
        // The second source is not an icon, so the build throws; in both modes the library stays
        // byte for byte as it was and no backup is left behind.
        EXPECT_THROW(BuildLibraryFromList(library, {twoIcons[0], {notAnIcon, 0}}, rebuild),
                     std::exception);
        EXPECT_EQ(ReadFileBytes(library), before);
        EXPECT_FALSE(Exists(folder.Path() + "lib.~icl"));
    }
}

TEST_F(IconLibraryBuilder, TargetThatIsNotAModuleIsRefusedUnchanged) {
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'P', 'E'};
    MemoryStream(text).SaveToFile(library);
    try {
        BuildLibraryFromList(library, twoIcons, false);
        FAIL() << "no error";
    } catch (const EPEException& error) {
        // The file keeps its text afterwards, as checked below.
        EXPECT_STREQ(error.what(), "Invalid DOS signature");
    }
    EXPECT_EQ(ReadFileBytes(library), text);
}

// Every image goes in: 256-pixel bitmaps, PNG images first, between and last, PNG-only
// icons, a cursor. Once a PNG image made the whole group empty and the build said success.
TEST_F(IconLibraryBuilder, EveryImageGoesInPngAndTallOnesToo) {
    const std::vector<TIconSource> sources = {
        {IconFixture("large256.ico"), 0},        {IconFixture("png256.ico"), 0},
        {IconFixture("mixed-png-between.ico"), 0}, {IconFixture("mixed-png-first.ico"), 0},
        {IconFixture("mixed-png-last.ico"), 0},  {IconFixture("png-only.ico"), 0},
        {IconFixture("cursor.cur"), 0},          {IconFixture("bitmaps.ico"), 0}};
    for (TGroupCreation creation : {TGroupCreation::BeforeLoad, TGroupCreation::AfterSave}) {
        ::unlink(library.c_str());
        // Each source becomes one icon, so the count returned equals the number of sources.
        EXPECT_EQ(BuildIconLibrary({library, sources, false, creation, {}, {}, false, {}, {}}),
                  static_cast<int>(sources.size()));
        EXPECT_EQ(ResourcesOf(library, "3"), Numbered("3", 1, ImagesIn(sources)));
        ExpectLibraryHolds(library, sources);
    }
}

// The classic build leaves out images 256 pixels high and an icon left with none, and
// says so; the other icons keep their numbers without a gap.
TEST_F(IconLibraryBuilder, ClassicLeavesOutTallImagesAndIconsLeftEmpty) {
    const std::vector<TIconSource> sources = {{IconFixture("large256.ico"), 0},
                                              {IconFixture("png256.ico"), 0}};
    for (TGroupCreation creation : {TGroupCreation::BeforeLoad, TGroupCreation::AfterSave}) {
        ::unlink(library.c_str());
        std::vector<std::string> skipped;
        TIconLibraryBuild build;
        build.FileName = library;
        build.Sources = sources;
        build.GroupCreation = creation;
        build.Classic = true;
        build.OnSkip = [&skipped](const std::string& message) { skipped.push_back(message); };
        // large256.ico loses every image and is left out with one OnSkip message; only
        // png256.ico's icon is added, and it becomes group 1.
        EXPECT_EQ(BuildIconLibrary(build), 1);
        ASSERT_EQ(skipped.size(), 1u);
        EXPECT_NE(skipped[0].find("large256.ico: icon 0 is left out"), std::string::npos);
        EXPECT_EQ(ResourcesOf(library, "14"), Numbered("14", 1, 1));
        EXPECT_EQ(ResourcesOf(library, "3"), Numbered("3", 1, 1)); // the 16 x 16 image only
        TMultiIcon icon;
        icon.LoadFromModule(library, 0);
        // Compared against the classic-filtered source, since the tall images are gone.
        ExpectSameImages(icon, *SourceIcon(sources[1], true), "png256.ico");
        ExpectValidChecksum(library);
    }
}

// A library whose images are numbered up to 65534: the next icon's images would need
// numbers a group entry cannot hold. Once the group said 2 images, held 1 entry, and the
// build reported success.
TEST_F(IconLibraryBuilder, NoImageNumbersLeftEndsTheBuildWithTheLibraryUnchanged) {
    BuildLibraryFromList(library, {{PeFixture("one.ico"), 0}}, false);
    {
        TPEResourceModule module;
        module.ReadFromFile(library);
        for (int i = 0; i < module.Count(); ++i)
            if (auto* group = dynamic_cast<TIconGroupResourceDetails*>(module.Item(i))) {
                // Its images become 65534 - n + 1 ... 65534.
                std::vector<uint8_t> bytes = group->Data().Bytes();
                // With n entries the ids become 65534 - n + 1 to 65534; for n = 1 the one image is
                // numbered 65534.
                const int n = group->EntryCount();
                for (int e = 0; e < n; ++e) {
                    const uint16_t id = static_cast<uint16_t>(65534 - n + 1 + e);
                    group->ImageOfEntry(e)->Rename(std::to_string(id));
                    // A group's data is a 6-byte header followed by 14-byte entries, each holding
                    // its image id at offset 12, so the id is rewritten there as well as in the
                    // image resource's name.
                    StoreU16(&bytes[6 + 14 * e + 12], id);
                }
                MemoryStream edited(bytes);
                group->ReplaceData(edited);
            }
        module.WriteToFile(library);
    }
    const std::vector<uint8_t> before = ReadFileBytes(library);
    // app.ico has two images, so it needs two more numbers after 65534.
    ASSERT_EQ(SourceIcon({PeFixture("app.ico"), 0})->IconCount(), 2);
    for (TGroupCreation creation : {TGroupCreation::BeforeLoad, TGroupCreation::AfterSave}) {
        EXPECT_THROW(BuildIconLibrary({library, {{PeFixture("app.ico"), 0}}, false, creation, {}, {}, false, {}, {}}),
                     EImageNumbersExhausted);
        // The error names the source icon, not the build's scratch file.
        try {
            BuildIconLibrary({library, {{PeFixture("app.ico"), 0}}, false, creation, {}, {}, false, {}, {}});
        } catch (const EImageNumbersExhausted& error) {
            const std::string message = error.what();
            // rfind from position 0 can match only at the start, so this checks that the message
            // begins with the source name and icon index.
            EXPECT_EQ(message.rfind(PeFixture("app.ico") + ": icon 0 ", 0), 0u) << message;
            EXPECT_EQ(message.find("temp.ico"), std::string::npos) << message;
        }
    }
    // After four failed builds the library is still unchanged.
    EXPECT_EQ(ReadFileBytes(library), before);
}

TEST_F(IconLibraryBuilder, NoSourcesWritesTheTemplateAlone) {
    // With no sources the count is 0 and the library holds only the template's one type-16
    // resource.
    EXPECT_EQ(BuildLibraryFromView(library, {}, false), 0);
    TPEResourceModule module;
    module.ReadFromFile(library);
    ASSERT_EQ(module.Count(), 1);
    EXPECT_EQ(module.Item(0)->Type(), "16");
    EXPECT_EQ(ReadFileBytes(library).size(), 17920u);
    ExpectValidChecksum(library);
}

// The icons go from memory into the library: nothing is written to the temporary
// folder, and a link planted there at a fixed name is never followed.
TEST_F(IconLibraryBuilder, BuildWritesNothingToTheTemporaryFolder) {
    const std::string tmp = folder.Path() + "tmp/";
    ASSERT_EQ(::mkdir(tmp.c_str(), 0755), 0);
    const std::string victim = folder.Path() + "victim.txt";
    const std::vector<uint8_t> victimBytes = {'k', 'e', 'e', 'p'};
    MemoryStream(victimBytes).SaveToFile(victim);
    // The link at temp.ico points at victim.txt, so any write through it would change the victim's
    // bytes.
    ASSERT_EQ(::symlink(victim.c_str(), (tmp + "temp.ico").c_str()), 0);
    {
        // The override lasts only for this block.
        TempFolderOverride override(tmp);
        BuildLibraryFromList(library, twoIcons, false);
    }
    EXPECT_EQ(ReadFileBytes(victim), victimBytes);
    // The build created nothing there; the planted link is the only entry.
    EXPECT_EQ(FolderEntries(tmp), std::vector<std::string>{"temp.ico"}); // only the planted link
    ExpectLibraryHolds(library, twoIcons);
    ::unlink((tmp + "temp.ico").c_str());
    ::rmdir(tmp.c_str());
    ::unlink(victim.c_str());

    // A temporary folder where nothing can be made (even by root) does not matter.
    const std::string second = folder.Path() + "second.icl";
    TempFolderOverride unusable("/proc/");
    EXPECT_EQ(BuildLibraryFromList(second, twoIcons, false), 2);
    ExpectLibraryHolds(second, twoIcons);
}

TEST(PrivateTempFolder, IsOwnerOnlyAndRemovedWithItsFiles) {
    std::string path;
    {
        TPrivateTempFolder folder;
        path = folder.Path();
        // The folder must be a directory that only its owner can read, write or enter.
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // A file is left inside so the test shows that removal takes the contents too.
        MemoryStream(std::vector<uint8_t>{1, 2, 3}).SaveToFile(path + "temp.ico");
    }
    EXPECT_FALSE(Exists(path));
}

TEST_F(IconLibraryBuilder, RemovingIconTwoOfFourRemovesGroupThreeAndItsImages) {
    const std::vector<TIconSource> sources = Join(threeIcons, {twoIcons[0]});
    BuildLibraryFromList(library, sources, false);
    const std::vector<uint8_t> before = ReadFileBytes(library);
    TPEResourceModule original;
    original.ReadFromFile(library);
    std::vector<std::string> imagesOfGroup3;
    for (int i = 0; i < original.Count(); ++i)
        if (original.Item(i)->Type() == "14" && original.Item(i)->Name() == "3") {
            auto& group = dynamic_cast<TIconGroupResourceDetails&>(*original.Item(i));
            for (int e = 0; e < group.EntryCount(); ++e)
                imagesOfGroup3.push_back(group.ImageOfEntry(e)->Name());
        }
    ASSERT_FALSE(imagesOfGroup3.empty());

    // Index 2 counts from zero, so group 3 goes; the others keep names 1, 2 and 4 rather than
    // being renumbered.
    EXPECT_TRUE(RemoveIconGroupFromLibrary(library, 2));
    EXPECT_EQ(ResourcesOf(library, "14"),
              (std::vector<ResourceId>{{"14", "1", 0}, {"14", "2", 0}, {"14", "4", 0}}));
    for (const ResourceId& image : ResourcesOf(library, "3"))
        EXPECT_EQ(std::count(imagesOfGroup3.begin(), imagesOfGroup3.end(), image.Name), 0) << image;
    // Remaining plus removed images equal the total, so no other group lost an image.
    EXPECT_EQ(static_cast<int>(ResourcesOf(library, "3").size() + imagesOfGroup3.size()),
              ImagesIn(sources));
    ExpectLibraryHolds(library, {sources[0], sources[1], sources[3]});
    EXPECT_EQ(ReadFileBytes(folder.Path() + "lib.~icl"), before);

    const std::vector<uint8_t> after = ReadFileBytes(library);
    // Index 3 is past the three icons left, so removal refuses and the file is untouched.
    EXPECT_FALSE(RemoveIconGroupFromLibrary(library, 3)); // only three icons left
    EXPECT_EQ(ReadFileBytes(library), after);
}

} // namespace
} // namespace pictavo
