#pragma once
// The border between the core's exceptions and the C interface's codes: every function
// runs its body through Guarded, which turns any exception into a code and this thread's
// last error message. Nothing else of the library keeps state between calls.

#include <functional>
#include <string>

namespace pictavo::capi {

// Runs body and returns its code; any exception becomes its code, with the message
// (naming `subject`, a file or folder) kept as this thread's last error.
int Guarded(const std::string& subject, const std::function<int()>& body);

// Keeps the message as this thread's last error and returns `code`.
int Fail(int code, const std::string& message);

// Forgets this thread's last error: a call that succeeds leaves none behind.
void ClearLastError();

// Bytes handed to the caller, released with pictavo_free; false when there is no memory.
bool HandOut(const void* bytes, size_t size, unsigned char** data, size_t* len);

} // namespace pictavo::capi
