// The commands that write into Windows programs and 64-bit libraries, run as a user
// runs them: set-icon, version --set, and build --update / remove on a PE32+ library.

#include "icons/ModuleIcons.h"
#include "library/LibraryLock.h"
#include "library/PrivateTempFolder.h"
#include "peres/PEResourceModule.h"
#include "tests/CliRunner.h"
#include "tests/library/LibraryTestFiles.h"
#include "tests/library/ProgramChecks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace pictavo {
namespace {

using testsupport::CliRun;

// Joins the folder named by PICTAVO_FIXTURES with a relative name. The result points at the shared
// fixture itself, so tests that write go through Copy instead.
std::string Fixture(const std::string& name) {
    return std::string(PICTAVO_FIXTURES) + "/" + name;
}

class ProgramCommands : public testing::Test {
protected:
    // Copies a fixture's bytes into this test's private folder under a new name, so each command
    // writes into a copy. work.Path() is joined with no separator added.
    std::string Copy(const std::string& fixture, const std::string& name) {
        const std::string target = work.Path() + name;
        WriteFileBytes(target, ReadFileBytes(Fixture(fixture)));
        return target;
    }
    CliRun Run(const std::vector<std::string>& args) { return testsupport::RunCli(args); }

    // The fixture is built afresh for each test, so every test gets its own folder and its own
    // backups.
    TPrivateTempFolder work;
};

// The backup name puts "~" in front of the extension (game.exe becomes game.~exe), and it must
// hold the untouched original. ExpectTheRestKept then checks the rewritten program against those
// same original bytes.
TEST_F(ProgramCommands, SetIconReplacesTheFirstGroupAndKeepsABackup) {
    const std::string program = Copy("program/prog64s.exe", "game.exe");
    const std::vector<uint8_t> original = ReadFileBytes(program);
    const CliRun run = Run({"set-icon", program, Fixture("pe/big.ico")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, program + ": icon group 1 replaced (images: 2); the previous file is " +
                           work.Path() + "game.~exe\n");
    EXPECT_EQ(ReadFileBytes(work.Path() + "game.~exe"), original);
    test::ExpectTheRestKept(original, ReadFileBytes(program));

    // An icon of a module, by number; a group by number.
    EXPECT_EQ(Run({"set-icon", program, Fixture("pe/icons32.dll") + ":1", "-i", "1"}).Status, 0);
    // After the second run, which takes an icon from a module by number into group 1, the program
    // still counts two icons.
    EXPECT_EQ(GetModuleIconCount(program), 2);
}

// A signed program is refused with status 1 and a hint naming --strip-signature, and its bytes are
// left as they were. With that flag the same command succeeds.
TEST_F(ProgramCommands, SetIconRefusals) {
    const std::string program = Copy("program/signed64.exe", "signed.exe");
    const std::vector<uint8_t> original = ReadFileBytes(program);
    CliRun run = Run({"set-icon", program, Fixture("pe/big.ico")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("--strip-signature"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFileBytes(program), original);
    EXPECT_EQ(Run({"set-icon", program, Fixture("pe/big.ico"), "--strip-signature"}).Status, 0);

    // Status 2 marks bad arguments: a missing icon, --id given together with -i, or an -i that is
    // not a number. A target that is an .ico rather than a program is a failure of the run, status
    // 1.
    EXPECT_EQ(Run({"set-icon", program}).Status, 2);
    EXPECT_EQ(Run({"set-icon", program, Fixture("pe/big.ico"), "--id", "1", "-i", "0"}).Status, 2);
    EXPECT_EQ(Run({"set-icon", program, Fixture("pe/big.ico"), "-i", "x"}).Status, 2);
    EXPECT_EQ(Run({"set-icon", Fixture("pe/big.ico"), Fixture("pe/big.ico")}).Status, 1);
}

// --set splits at the first "=", so "Comments=a=b" stores the value "a=b". The bad cases are --set
// followed only by the program, a pair with no "=", a five-part version, and --set combined with
// --json.
TEST_F(ProgramCommands, VersionSetTakesPairsAndNumbers) {
    const std::string program = Copy("program/prog32.exe", "tool.exe");
    CliRun run = Run({"version", "--set", "ProductName=Tool", "--set", "Comments=a=b",
                      "--file-version", "3.1.4.1", program});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, program + ": version information changed (string tables: 2); the "
                                 "previous file is " + work.Path() + "tool.~exe\n");
    run = Run({"version", program});
    EXPECT_NE(run.Out.find("ProductName: Tool\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Comments: a=b\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("VersionText: 3.1.4.1\n"), std::string::npos) << run.Out;

    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"version", "--set", program},
          {"version", "--set", "NoEquals", program},
          {"version", "--file-version", "1.2.3.4.5", program},
          {"version", "--set", "A=B", "--json", program}})
        EXPECT_EQ(Run(bad).Status, 2) << bad.back();
}

// A 64-bit library is updated and shrunk as a 32-bit one is, and stays 64-bit.
TEST_F(ProgramCommands, BuildUpdateAndRemoveOnAPe32PlusLibrary) {
    // Adding one.ico brings the 64-bit library to 3 icons, and removing index 0 brings it to 2.
    // The file is then read again to confirm it is still PE32+.
    const std::string library = Copy("pe/icons64.dll", "lib64.dll");
    const std::vector<uint8_t> original = ReadFileBytes(library);
    CliRun run = Run({"build", library, "--update", Fixture("pe/one.ico")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(GetModuleIconCount(library), 3);
    test::ExpectTheRestKept(original, ReadFileBytes(library));
    run = Run({"remove", library, "0"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(GetModuleIconCount(library), 2);
    TPEResourceModule module;
    module.ReadFromFile(library);
    EXPECT_TRUE(module.IsPe32Plus());
}

// A library another tool made, whose last section holds no file bytes (as a .bss does,
// PointerToRawData 0): build --update and remove keep every header but the resources'
// and their totals, as set-icon does, PE32 and PE32+.
TEST_F(ProgramCommands, BuildUpdateAndRemoveKeepASectionWithoutFileBytesAsItWas) {
    for (const char* fixture : {"program/prog32.exe", "program/prog64s.exe"}) {
        SCOPED_TRACE(fixture);
        std::vector<uint8_t> bytes = ReadFileBytes(Fixture(fixture));
        // Offset 60 holds the PE header's position. Adding 24 skips the 4-byte signature and the
        // 20-byte file header, and header+20 holds the optional header's size. For instance, a
        // header at 128 with a 240-byte optional header puts the section table at 392.
        const size_t header = LoadU32(&bytes[60]);
        const size_t sections = header + 24 + LoadU16(&bytes[header + 20]);
        // header+6 holds the section count, and each section entry is 40 bytes. With 5 sections
        // and the table at 392, the last entry starts at 392 + 160 = 552.
        const size_t last = sections + 40 * (LoadU16(&bytes[header + 6]) - 1u);
        StoreU32(&bytes[last + 16], 0); // SizeOfRawData
        StoreU32(&bytes[last + 20], 0); // PointerToRawData
        const std::string library = work.Path() + "other-tool.dll";
        WriteFileBytes(library, bytes);
        CliRun run = Run({"build", library, "--update", Fixture("pe/one.ico")});
        // ASSERT stops the pass here, because the later checks need a file the build wrote. The
        // remove step is compared with the updated bytes, not the first ones.
        ASSERT_EQ(run.Status, 0) << run.Err;
        const std::vector<uint8_t> updated = ReadFileBytes(library);
        test::ExpectTheRestKept(bytes, updated);
        run = Run({"remove", library, "0"});
        ASSERT_EQ(run.Status, 0) << run.Err;
        test::ExpectTheRestKept(updated, ReadFileBytes(library));
    }
}

// Errors name what is at fault, in the user's words.
TEST_F(ProgramCommands, ErrorsNameWhatIsAtFault) {
    const std::string program = Copy("program/prog64s.exe", "game.exe");
    // 300 ASCII bytes, which is over the 255-byte limit the expected message states.
    const std::string longName(300, 'n');
    struct ErrorCase {
        std::vector<std::string> Args;
        int Status;
        std::string Says;
    };
    // /etc/passwd is readable but is not an icon, and noicons32.dll is a module with none.
    // "caf\xe9" holds a byte that cannot stand in UTF-8. Bad file contents give status 1, bad
    // arguments status 2.
    const std::vector<ErrorCase> cases = {
        {{"set-icon", program, "/etc/passwd"}, 1, "The icon file \"/etc/passwd\" holds no icon"},
        {{"set-icon", program, Fixture("pe/noicons32.dll")}, 1,
         "The icon file \"" + Fixture("pe/noicons32.dll") + "\" holds no icon"},
        {{"cursor-theme", Fixture("cursors/pack"), "-o", work.Path(), "--name", longName}, 2,
         "The theme name is too long: 300 bytes, at most 255"},
        {{"cursor-theme", Fixture("cursors/pack"), "-o", work.Path(), "--name", "caf\xe9"}, 2,
         "The theme name is not UTF-8 text"},
    };
    for (const ErrorCase& c : cases) {
        // The last argument is cut to 20 characters, so the 300-byte name does not flood the
        // trace.
        SCOPED_TRACE(c.Args[0] + " " + c.Args.back().substr(0, 20));
        const CliRun run = Run(c.Args);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
        // The message must name the user's input, not a low-level stream error.
        EXPECT_EQ(run.Err.find("Stream read error"), std::string::npos) << run.Err;
    }
    // None of the failed set-icon runs may leave a backup behind.
    EXPECT_FALSE(std::filesystem::exists(work.Path() + "game.~exe"));
}

// set-icon waiting for a program's lock says that another writer holds it: no build or
// removal is at work on a program.
TEST_F(ProgramCommands, SetIconWaitingForTheLockSaysAnotherWriterHoldsIt) {
    const std::string program = Copy("program/prog64s.exe", "game.exe");
    // Holding this lock on the program makes the command wait. popen lets the test read its output
    // while it waits, timeout bounds the wait, and 2>&1 brings the waiting note into the pipe.
    auto other = std::make_unique<TLibraryLock>(program);
    const std::string command = "env LANG=C.UTF-8 timeout 60 " +
                                testsupport::ShellQuoted(std::string(PICTAVO_BIN_DIR) +
                                                         "/pictavo-cli") +
                                " set-icon " + testsupport::ShellQuoted(program) + " " +
                                testsupport::ShellQuoted(Fixture("pe/big.ico")) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    // The first line comes while the lock is held.
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    other.reset();
    const std::string rest = testsupport::ReadWholeFile(pipe);
    // pclose gives 0 only if the command finished successfully after the lock was freed; a timeout
    // would end it with a non-zero status.
    EXPECT_EQ(::pclose(pipe), 0) << line << rest;
    // The lock file is the program's path with ".lock" added.
    EXPECT_EQ(std::string(line), "pictavo-cli: waiting: another writer holds " + program + ".lock\n");
}

} // namespace
} // namespace pictavo
