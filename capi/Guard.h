#pragma once
// The border between the core's exceptions and the C interface's codes: every function
// runs its body through Guarded, which turns any exception into a code and this thread's
// last error message. Nothing else of the library keeps state between calls.

#include <cstddef>
#include <string_view>

namespace pictavo::capi {

// Forgets this thread's last error: a call that succeeds leaves none behind.
void ClearLastError() noexcept;

// The exception being handled as its code, with its message (naming `subject`, a file or
// folder) kept as this thread's last error. Call it only inside a catch block.
int FailWithCurrentException(std::string_view subject) noexcept;

// Runs body and returns its code; any exception becomes its code and this thread's last
// error. Nothing is built before the try: no exception can leave through the C interface.
template <class Body>
int Guarded(std::string_view subject, Body&& body) noexcept {
    try {
        ClearLastError();
        return body();
    } catch (...) {
        return FailWithCurrentException(subject);
    }
}

// Keeps the message as this thread's last error and returns `code`.
int Fail(int code, std::string_view message) noexcept;

// Bytes handed to the caller, released with pictavo_free; false when there is no memory.
bool HandOut(const void* bytes, size_t size, unsigned char** data, size_t* len);

} // namespace pictavo::capi
