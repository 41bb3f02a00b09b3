// The ANI reader over tidy, untidy and hostile files.

#include "cursors/AnimatedCursor.h"
#include "cursors/CursorThumbnail.h"
#include "AniBuilder.h"
#include "util/Exceptions.h"

#include "../CraftedFiles.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace pictavo {
namespace {

using namespace anitest;

// One readable file and its expected steps: frames and jiffies hold one entry per step, in step
// order.
struct ReadCase {
    const char* name;
    Bytes file;
    std::vector<int> frames;       // of each step
    std::vector<uint32_t> jiffies; // of each step
};

// Builds a "seq " chunk (the id ends in a space) whose payload is the step's frame indexes as
// words.
Bytes SeqChunk(const std::vector<uint32_t>& frames) {
    return Chunk("seq ", Words(frames));
}
Bytes RateChunk(const std::vector<uint32_t>& jiffies) {
    return Chunk("rate", Words(jiffies));
}

std::vector<ReadCase> ReadCases() {
    // Frames() gives three frames; FramesKeepTheirImagesAndHotspots checks that it reads back as
    // three.
    const std::vector<Bytes> f = Frames();
    // Built with pad=false, this 3-byte chunk puts the next chunk at an odd offset.
    const Bytes odd = Chunk("junk", {1, 2, 3}, /*pad=*/false);
    // Header's arguments, judged by the cases: frame count, step count, default jiffies, then
    // flags. For example, "zero delays take the default" uses Header(2, 2, 8) with rates {0, 3},
    // and the 0 is replaced by 8, which gives {8, 3}.
    return {
        {"tidy", Riff({Header(3, 3, 5), FrameList(f)}), {0, 1, 2}, {5, 5, 5}},
        {"frames before the header", Riff({FrameList(f), Header(3, 3, 7)}), {0, 1, 2}, {7, 7, 7}},
        {"reused frames with rates",
         Riff({Header(3, 5, 10, 3), RateChunk({1, 2, 3, 4, 5}), SeqChunk({2, 0, 2, 1, 2}),
               FrameList(f)}),
         {2, 0, 2, 1, 2},
         {1, 2, 3, 4, 5}},
        {"sequence after the frames, no rate",
         Riff({FrameList(f), SeqChunk({1, 1, 0}), Header(3, 3, 4, 3)}),
         {1, 1, 0},
         {4, 4, 4}},
        {"rate without sequence",
         Riff({Header(2, 2, 9), RateChunk({20, 40}), FrameList({f[0], f[1]})}),
         {0, 1},
         {20, 40}},
        {"no step count: the sequence's length",
         Riff({Header(3, 0, 6, 3), SeqChunk({0, 2}), FrameList(f)}),
         {0, 2},
         {6, 6}},
        {"zero delays take the default",
         Riff({Header(2, 2, 8), RateChunk({0, 3}), FrameList({f[0], f[1]})}),
         {0, 1},
         {8, 3}},
        {"odd-sized chunk with pad byte",
         Riff({Chunk("junk", {1, 2, 3}), Header(1, 1, 2), FrameList({f[0]})}),
         {0},
         {2}},
        {"odd-sized chunk whose pad byte was left out",
         Riff({odd, Header(1, 1, 2), FrameList({f[0]})}),
         {0},
         {2}},
        {"RIFF size past the end", Riff({Header(1, 1, 2), FrameList({f[0]})}, 5000), {0}, {2}},
        {"RIFF size zero", Riff({Header(1, 1, 2), FrameList({f[0]})}, -1000000), {0}, {2}},
        {"cut inside a trailing unknown chunk",
         [&] {
             // The file ends in a 100-byte chunk of sevens; cutting 60 bytes leaves that chunk
             // short, yet the header and frames before it still read.
             Bytes file = Riff({Header(1, 1, 2), FrameList({f[0]}), Chunk("junk", Bytes(100, 7))});
             file.resize(file.size() - 60);
             return file;
         }(),
         {0},
         {2}},
        {"header flags that do not say icon",
         Riff({Header(1, 1, 2, 0), FrameList({f[0]})}),
         {0},
         {2}},
        {"frames of an .ico file",
         Riff({Header(1, 1, 2), FrameList({crafted::IconFileOfPngs({crafted::BlankPng(16, 16)})})}),
         {0},
         {2}},
    };
}

// Checks each case step by step, then checks that every frame holds an icon.
TEST(AnimatedCursorRead, TakesTidyAndUntidyFiles) {
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        const TAnimatedCursor cursor = ReadAnimatedCursor(c.file.data(), c.file.size());
        ASSERT_EQ(cursor.Steps.size(), c.frames.size());
        for (size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(cursor.Steps[i].Frame, c.frames[i]) << "step " << i;
            EXPECT_EQ(cursor.Steps[i].Jiffies, c.jiffies[i]) << "step " << i;
        }
        for (const auto& frame : cursor.Frames)
            EXPECT_GT(frame->IconCount(), 0);
        // The counting scan and the full read must agree on the frame count for every readable
        // case.
        EXPECT_EQ(AnimatedCursorFrameCount(c.file.data(), c.file.size()), cursor.Frames.size());
    }
}

// The hotspot and width values are those Frames() built the three frames with.
TEST(AnimatedCursorRead, FramesKeepTheirImagesAndHotspots) {
    const Bytes file = Riff({Header(3, 3, 5), FrameList(Frames())});
    const TAnimatedCursor cursor = ReadAnimatedCursor(file.data(), file.size());
    ASSERT_EQ(cursor.Frames.size(), 3u);
    EXPECT_TRUE(cursor.Frames[0]->IsCursor());
    EXPECT_EQ(cursor.Frames[0]->GetIconData(0).HotspotX, 10u);
    EXPECT_EQ(cursor.Frames[1]->GetIconWidth(0), 16);
    EXPECT_EQ(cursor.Frames[1]->GetIconData(0).HotspotY, 8u);
    EXPECT_EQ(cursor.Frames[2]->GetIconData(0).HotspotX, 15u);
}

TEST(AnimatedCursorRead, FixturePackFiles) {
    const TAnimatedCursor busy =
        LoadAnimatedCursor(std::string(PICTAVO_FIXTURES) + "/cursors/pack/Busy.ani");
    EXPECT_EQ(busy.Title, "Busy");
    EXPECT_EQ(busy.Author, "Pictavo tests");
    ASSERT_EQ(busy.Steps.size(), 5u);
    EXPECT_EQ(busy.Steps[3].Frame, 1);
    EXPECT_EQ(busy.Steps[3].DelayMs(), 1000u);
    EXPECT_EQ(busy.Steps[0].DelayMs(), 100u);
    EXPECT_EQ(busy.Steps[2].DelayMs(), 50u);
    // The animation length is the sum of the five step delays: 100 + 200 + 50 + 1000 + 500 = 1850
    // ms.
    EXPECT_EQ(AnimationLengthMs(busy), 100u + 200 + 50 + 1000 + 500);

    const TAnimatedCursor working = LoadAnimatedCursor(std::string(PICTAVO_FIXTURES) +
                                                       "/cursors/pack/Working in Background.ani");
    EXPECT_EQ(working.Title, "Arbeit im Hintergrund \xC3\xA4"); // Latin-1 read as such
    EXPECT_EQ(working.Author, "");
    ASSERT_EQ(working.Steps.size(), 2u);
    EXPECT_EQ(working.Steps[1].DelayMs(), 150u);
}

// A jiffy is 1/60 second: 60 give exactly 1000 ms and 3 give 50, while 1 gives 16.7, which comes
// out as 17.
TEST(AnimatedCursorRead, OneJiffyIsSeventeenMilliseconds) {
    EXPECT_EQ((TAniStep{0, 1}).DelayMs(), 17u);
    EXPECT_EQ((TAniStep{0, 60}).DelayMs(), 1000u);
    EXPECT_EQ((TAniStep{0, 3}).DelayMs(), 50u);
}

// A file the reader must throw on, with a piece of the text the error has to contain.
struct RefuseCase {
    const char* name;
    Bytes file;
    const char* message; // a part of the error's text
    // Whether the scan's count, which decodes nothing, sees the fault too.
    bool counted0 = true;
};

std::vector<RefuseCase> RefuseCases() {
    const std::vector<Bytes> f = Frames();
    // Removing the last 200 bytes of a two-frame file cuts frame 1's data. Only decoding notices
    // this, so the counting scan still counts it (counted0 is false).
    Bytes cutFrame = Riff({Header(2, 2, 2), FrameList({f[0], f[1]})});
    cutFrame.resize(cutFrame.size() - 200);
    return {
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'A', 'C', 'O', 'N'},
         "Not an animated cursor"},
        {"empty", Bytes{}, "Not an animated cursor"},
        {"no header", Riff({FrameList(f)}), "no header"},
        {"short header", Riff({Chunk("anih", Words({36, 1, 1})), FrameList(f)}), "too short"},
        {"no frames", Riff({Header(1, 1, 1)}), "no frames"},
        {"empty frame list", Riff({Header(1, 1, 1), FrameList({})}), "no frames"},
        {"a step names a missing frame",
         Riff({Header(2, 2, 1, 3), SeqChunk({0, 5}), FrameList({f[0], f[1]})}), "names frame 5"},
        {"more steps than frames, no sequence",
         Riff({Header(2, 4, 1), FrameList({f[0], f[1]})}), "counts 4 steps"},
        {"more steps than any animation has",
         Riff({Header(2, 4000000000u, 1), FrameList({f[0], f[1]})}), "4000000000"},
        {"sequence shorter than the steps",
         Riff({Header(2, 1000, 1, 3), SeqChunk({0, 1}), FrameList({f[0], f[1]})}),
         "sequence chunk holds 2 steps"},
        {"rate shorter than the steps",
         Riff({Header(2, 2, 1), RateChunk({1}), FrameList({f[0], f[1]})}),
         "rate chunk holds 1 steps"},
        {"a frame that is no icon", Riff({Header(1, 1, 1), FrameList({Bytes(40, 0x55)})}),
         "Frame 0"},
        {"a frame cut short", cutFrame, "Frame 1", false},
    };
}

// For each case, the counting scan gives 0 when counted0 is set, and the full read must throw an
// Exception whose text contains the case's message.
TEST(AnimatedCursorRead, RefusesWhatCannotBeRight) {
    for (const RefuseCase& c : RefuseCases()) {
        SCOPED_TRACE(c.name);
        if (c.counted0) {
            EXPECT_EQ(AnimatedCursorFrameCount(c.file.data(), c.file.size()), 0u);
        }
        try {
            ReadAnimatedCursor(c.file.data(), c.file.size());
            // Reached only when the read returned instead of throwing.
            ADD_FAILURE() << "read without error";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// Frames that name huge pictures in few bytes end in the file's decode budget before
// they are decoded, not in gigabytes of memory.
TEST(AnimatedCursorRead, FramesStayWithinTheDecodeBudget) {
    // Each frame decodes to 4096 × 4096 × 4 bytes, which is 64 MB, so eight of them come to 512
    // MB; the PNG itself stays small.
    const Bytes big = crafted::IconFileOfPngs({crafted::BlankPng(4096, 4096)});
    const Bytes file = Riff({Header(8, 8, 1), FrameList(std::vector<Bytes>(8, big))});
    EXPECT_THROW(ReadAnimatedCursor(file.data(), file.size()), EInvalidGraphic);
}

// A file whose frames decode to far more than the whole file's budget (10 000 frames of
// 256 x 256 pixels, 2.5 GB) is refused before one frame is decoded, with the sizes; one
// frame of it still reads alone, as a thumbnail or one icon taken from the file.
TEST(AnimatedCursorRead, ManyLargeFramesAreRefusedWholeButReadOneByOne) {
    const Bytes frame = crafted::IconFileOfPngs({crafted::BlankPng(256, 256)});
    // 10000 × 256 × 256 × 4 bytes is 2 621 440 000, which is 2500 MB of 1 048 576 bytes each,
    // against a 64 MB budget. The error has to name both sizes.
    const Bytes file = Riff({Header(10000, 0, 1), FrameList(std::vector<Bytes>(10000, frame))});
    try {
        ReadAnimatedCursor(file.data(), file.size());
        ADD_FAILURE() << "read without error";
    } catch (const EInvalidGraphic& error) {
        EXPECT_NE(std::string(error.what()).find("2500 MB"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("64 MB"), std::string::npos) << error.what();
    }
    // Written to disk because TAnimatedCursorFrames, the thumbnail and the one-by-one read all
    // take a file name.
    const std::string fileName = testing::TempDir() + "/many-frames.ani";
    WriteFileBytes(fileName, file);
    // Frames are decoded one at a time on request, so the last one reads without the others.
    TAnimatedCursorFrames frames(fileName);
    EXPECT_EQ(frames.Count(), 10000u);
    EXPECT_EQ(frames.Frame(9999)->GetIconWidth(0), 256);
    EXPECT_FALSE(FileThumbnailPng(fileName, 48).empty());
    // Frame by frame, the budget ends it all the same.
    const auto readAll = [&frames] {
        for (size_t i = 0; i < frames.Count(); ++i)
            frames.Frame(i);
    };
    EXPECT_THROW(readAll(), EInvalidGraphic);
    std::remove(fileName.c_str());
}

// Step lists are bounded before anything else is read: a hundred thousand steps of two
// frames are refused, saying the limit.
TEST(AnimatedCursorRead, TooManyStepsAreRefusedSayingTheLimit) {
    const std::vector<uint32_t> sequence(100000, 1);
    const Bytes file = Riff({Header(2, 100000, 1, 3), SeqChunk(sequence),
                             FrameList({Frames()[0], Frames()[1]})});
    try {
        ReadAnimatedCursor(file.data(), file.size());
        ADD_FAILURE() << "read without error";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("100000"), std::string::npos) << error.what();
        // The trailing space keeps "10000 " from matching inside "100000", so the check proves the
        // limit itself is named.
        EXPECT_NE(std::string(error.what()).find("10000 "), std::string::npos) << error.what();
    }
    // The counting scan refuses such a file too, with 0.
    EXPECT_EQ(AnimatedCursorFrameCount(file.data(), file.size()), 0u);
}

// A static .cur comes back as one frame and one step with a 0 ms delay; this cursor holds two
// images.
TEST(AnimatedCursorRead, StaticCursorAsOneStep) {
    const TAnimatedCursor cursor =
        LoadCursorAnimation(std::string(PICTAVO_FIXTURES) + "/cursors/pack/Normal Select.cur");
    ASSERT_EQ(cursor.Frames.size(), 1u);
    ASSERT_EQ(cursor.Steps.size(), 1u);
    EXPECT_EQ(cursor.Steps[0].DelayMs(), 0u);
    EXPECT_EQ(cursor.Frames[0]->IconCount(), 2);
    EXPECT_TRUE(IsAnimatedCursorFile(std::string(PICTAVO_FIXTURES) + "/cursors/pack/Busy.ani"));
    EXPECT_FALSE(
        IsAnimatedCursorFile(std::string(PICTAVO_FIXTURES) + "/cursors/pack/Normal Select.cur"));
}

} // namespace
} // namespace pictavo
