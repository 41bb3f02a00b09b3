// Codes, their names, and this thread's last error.

#include "capi/Guard.h"
#include "capi/include/pictavo/pictavo.h"
#include "library/IconFile.h"
#include "util/Exceptions.h"
#include "util/FileErrorText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace pictavo::capi {

namespace {

// Each thread has its own last error: no thread sees another's message.
thread_local std::string lastError;

} // namespace

int Fail(int code, std::string_view message) noexcept {
    try {
        lastError.assign(message);
    } catch (...) {
        lastError.clear();
    }
    return code;
}

void ClearLastError() noexcept {
    lastError.clear();
}

namespace {

// The message naming the subject; the message alone when there is no memory for more.
int FailAbout(int code, std::string_view subject, const char* message) noexcept {
    try {
        lastError = FileErrorText(std::string(subject), message);
    } catch (...) {
        Fail(code, message);
    }
    return code;
}

} // namespace

int FailWithCurrentException(std::string_view subject) noexcept {
    try {
        throw;
    } catch (const EFileUnreadable& failure) {
        const int error = failure.Error();
        FailAbout(PICTAVO_E_IO, subject, failure.what());
        errno = error; // the caller may ask why, as after a failed open()
        return PICTAVO_E_IO;
    } catch (const ENotIconFile& failure) {
        return FailAbout(PICTAVO_E_FORMAT, subject, failure.what());
    } catch (const EDecodeLimit& failure) {
        return FailAbout(PICTAVO_E_LIMIT, subject, failure.what());
    } catch (const std::bad_alloc&) {
        return FailAbout(PICTAVO_E_NOMEM, subject, "out of memory");
    } catch (const EOutOfResources& failure) {
        return FailAbout(PICTAVO_E_NOMEM, subject, failure.what());
    } catch (const std::exception& failure) {
        return FailAbout(PICTAVO_E_DAMAGED, subject, failure.what());
    } catch (...) {
        return FailAbout(PICTAVO_E_DAMAGED, subject, "unknown error");
    }
}

bool HandOut(const void* bytes, size_t size, unsigned char** data, size_t* len) {
    // malloc, so that a caller may release it with free() too; never 0 bytes.
    auto* copy = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
    if (!copy)
        return false;
    if (size > 0)
        std::memcpy(copy, bytes, size);
    *data = copy;
    *len = size;
    return true;
}

} // namespace pictavo::capi

using namespace pictavo::capi;

extern "C" const char* pictavo_version(void) {
    return PICTAVO_VERSION_TEXT;
}

extern "C" const char* pictavo_strerror(int code) {
    switch (code) {
    case PICTAVO_OK:
        return "success";
    case PICTAVO_NO_ICON:
        return "the file holds no icon";
    case PICTAVO_E_IO:
        return "the file cannot be read";
    case PICTAVO_E_FORMAT:
        return "not a module and not an icon or cursor file";
    case PICTAVO_E_DAMAGED:
        return "the file is damaged";
    case PICTAVO_E_LIMIT:
        return "the icon's pictures need more than the decode budget";
    case PICTAVO_E_ARG:
        return "invalid argument";
    case PICTAVO_E_NOMEM:
        return "out of memory";
    default:
        return "unknown error code";
    }
}

extern "C" const char* pictavo_last_error(void) {
    return lastError.c_str();
}

extern "C" void pictavo_free(void* p) {
    std::free(p);
}
