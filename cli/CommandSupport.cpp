/*
 * Helpers shared by the commands of pictavo-cli: strict parsing of index and --wait values and of
 * "file:N" icon sources, error text for unreadable files and failed program changes, escaping text
 * onto one line, and the callbacks used while waiting for a lock. WaitForLockSaying builds a
 * LockWait whose two callbacks share one State: OnWait records the lock file and the start time,
 * and WhileWaiting reads them to enforce the time limit, so OnWait must run before WhileWaiting.
 * Every message goes out through SayError or Failure, so it starts with the program's name.
 */
#include "cli/CommandSupport.h"

#include "peres/PEModule.h"
#include "util/Exceptions.h"
#include "util/FileErrorText.h"
#include "util/Messages.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <memory>
#include <cstdio>

namespace pictavo::cli {

// Accepts only decimal digits, with no sign, spaces or prefix. The 10-digit cap keeps the value
// inside long long, and the INT_MAX check rejects "2147483648". Leading zeros are fine: "007"
// gives 7.
std::optional<int> ParseIndex(const std::string& text) {
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

IconSourceText ParseIconSource(const std::string& text) {
    // The last colon is the split point, so a path that holds colons keeps them: "C:\app.exe:3"
    // gives {"C:\app.exe", 3}. In ":3" the colon is at position 0, and in "a.exe:x" the tail is
    // not an index; both give the whole text with no index.
    const size_t colon = text.find_last_of(':');
    if (colon != std::string::npos && colon > 0) {
        const std::optional<int> index = ParseIndex(text.substr(colon + 1));
        if (index)
            return {text.substr(0, colon), index};
    }
    return {text, std::nullopt};
}

int ProgramChangeFailure(const std::string& program, const std::exception& error) {
    std::string message = FileErrorText(program, error.what());
    // The hint is added only when the exception's dynamic type is ESignedImage.
    if (dynamic_cast<const ESignedImage*>(&error) != nullptr)
        message += "; --strip-signature writes it without the signature";
    return Failure(message);
}

const Command& CommandNamed(const char* name) {
    for (const Command& command : Commands())
        if (std::string(command.name) == name)
            return command;
    // Reaching this line means the name matches no entry of Commands().
    throw Exception(std::string("no command ") + name);
}

void SayWaitingForLock(const std::string& lockFile) {
    SayError(Format("waiting: another build or removal holds %s", lockFile.c_str()));
    // Flushing pushes the message out before the caller starts to block on the lock.
    std::fflush(stderr);
}

void SayWaitingForProgramLock(const std::string& lockFile) {
    SayError(Format(_("等待中：另一个写入者正占用 %s"), lockFile.c_str()));
    std::fflush(stderr);
}

LockWait WaitForLockSaying(std::optional<int> seconds, const std::function<void()>& beforeSaying) {
    struct State {
        std::string LockFile;
        std::chrono::steady_clock::time_point Since;
    };
    // The state is held by shared_ptr so both lambdas share it and it outlives this function.
    auto state = std::make_shared<State>();
    LockWait wait;
    wait.OnWait = [state, beforeSaying](const std::string& lockFile) {
        state->LockFile = lockFile;
        state->Since = std::chrono::steady_clock::now();
        if (beforeSaying)
            beforeSaying();
        SayWaitingForLock(lockFile);
    };
    // Without a limit no WhileWaiting is set at all.
    if (seconds)
        wait.WhileWaiting = [state, limit = *seconds] {
            // With --wait 30, the first WhileWaiting call at least 30 seconds after OnWait throws,
            // naming the lock file that OnWait recorded.
            if (std::chrono::steady_clock::now() - state->Since >= std::chrono::seconds(limit))
                throw Exception(Format("gave up waiting after %d seconds: another build or "
                                       "removal still holds %s",
                                       limit, state->LockFile.c_str()));
        };
    return wait;
}

std::string ParseWaitValue(const Arguments& args, size_t& i, std::optional<int>& seconds) {
    // The option was the last argument, so there is no value to read.
    if (i + 1 == args.size())
        return args[i] + " needs a value";
    // The pre-increment moves i onto the value, so the caller's loop skips it. "--wait -5" fails
    // here because ParseIndex takes no sign.
    seconds = ParseIndex(args[++i]);
    if (!seconds)
        return "--wait needs a number of seconds, not '" + args[i] + "'";
    return "";
}

std::string UnreadableFileError(const std::string& fileName) {
    // The file is opened only to learn why it cannot be read. O_NONBLOCK keeps a FIFO from hanging
    // the open. A folder opens read-only without error, so fstat is what reports EISDIR.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
        error = EISDIR;
    if (fd >= 0)
        ::close(fd);
    // An empty result means the file opened and is not a folder.
    return error == 0 ? "" : fileName + ": " + std::strerror(error);
}

std::string LineText(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is doubled so the escapes below can't be confused with text. For example a
        // tab, then byte 0x01, becomes "\t\x01". Bytes of 0x80 and above are kept as they are, so
        // UTF-8 text passes through unchanged.
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\t')
            line += "\\t";
        else if (c == '\r')
            line += "\\r";
        else if (byte < 0x20 || byte == 0x7F)
            line += Format("\\x%02x", byte);
        else
            line += c;
    }
    return line;
}

} // namespace pictavo::cli
