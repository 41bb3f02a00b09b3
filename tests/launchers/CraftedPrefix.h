#pragma once
// A small Wine prefix made on the disk for the launcher tests and benchmark: drive_c with
// its windows folders, dosdevices/c: and d:, system.reg and user.reg as Wine writes them,
// and helpers that put programs (copies of the PE fixtures) and shortcuts (made by
// CraftedLinks.h) into it.

#include "tests/launchers/CraftedLinks.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pictavo::crafted {

inline void MakeFolders(const std::string& path) {
    for (size_t end = 1; end <= path.size(); ++end)
        if (end == path.size() || path[end] == '/')
            ::mkdir(path.substr(0, end).c_str(), 0755);
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    MakeFolders(path.substr(0, path.rfind('/')));
    std::ofstream(path, std::ios::binary) << bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The registry files of a fresh 64-bit prefix of the user `user`, as Wine writes them
// (non-ASCII as \x escapes, REG_EXPAND_SZ as str(2) or hex(2) over lines).
inline std::string SystemReg() {
    return "WINE REGISTRY Version 2\n"
           ";; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
           "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1700000000\n"
           "#time=1da1f2b3c4d5e6f\n"
           "\"CommonFilesDir\"=\"C:\\\\Program Files\\\\Common Files\"\n"
           "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n"
           "\"ProgramFilesDir (x86)\"=\"C:\\\\Program Files (x86)\"\n\n"
           "[System\\\\CurrentControlSet\\\\Control\\\\Session Manager\\\\Environment] 1700000000\n"
           "\"ProgramData\"=\"C:\\\\ProgramData\"\n"
           "\"PUBLIC\"=\"C:\\\\users\\\\Public\"\n"
           "\"windir\"=str(2):\"C:\\\\windows\"\n"
           "\"GAMES\"=hex(2):25,00,50,00,72,00,6f,00,67,00,72,00,61,00,6d,00,46,00,69,00,\\\n"
           "  6c,00,65,00,73,00,25,00,5c,00,e8,00,00,00\n";
}

inline std::string UserReg(const std::string& user) {
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
           "[Environment] 1700000000\n"
           "\"TEMP\"=str(2):\"%USERPROFILE%\\\\AppData\\\\Local\\\\Temp\"\n"
           "\"TOOLS\"=str(2):\"%GAMES%\\\\\\x5de5\\x5177\"\n\n"
           "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] "
           "1700000000\n"
           "\"AppData\"=\"C:\\\\users\\\\" +
           user +
           "\\\\AppData\\\\Roaming\"\n"
           "\"Local AppData\"=\"C:\\\\users\\\\" +
           user + "\\\\AppData\\\\Local\"\n";
}

// A prefix at `path` for the user `user`, with d: pointing at `path`/../games-d.
inline void MakePrefix(const std::string& path, const std::string& user = "tester") {
    MakeFolders(path + "/drive_c/windows/system32");
    MakeFolders(path + "/drive_c/windows/syswow64");
    MakeFolders(path + "/drive_c/Program Files");
    MakeFolders(path + "/drive_c/users/Public/Desktop");
    MakeFolders(path + "/drive_c/users/" + user + "/Desktop");
    MakeFolders(path + "/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs");
    MakeFolders(path + "/drive_c/users/" + user +
                "/AppData/Roaming/Microsoft/Windows/Start Menu/Programs");
    MakeFolders(path + "/dosdevices");
    MakeFolders(path + "-d");
    ::symlink("../drive_c", (path + "/dosdevices/c:").c_str());
    ::symlink((path + "-d").c_str(), (path + "/dosdevices/d:").c_str());
    WriteBytes(path + "/system.reg", SystemReg());
    WriteBytes(path + "/user.reg", UserReg(user));
}

// The user's Start Menu programs folder of a prefix made by MakePrefix.
inline std::string StartMenu(const std::string& prefix, const std::string& user = "tester") {
    return prefix + "/drive_c/users/" + user +
           "/AppData/Roaming/Microsoft/Windows/Start Menu/Programs";
}

inline std::string PeFixture(const std::string& name) {
    return std::string(PICTAVO_FIXTURES) + "/pe/" + name;
}

} // namespace pictavo::crafted
