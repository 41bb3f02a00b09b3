// The header as C++ takes it: it compiles, links, and its declarations are the library's.
#include <pictavo/pictavo.h>

#include <cstdio>
#include <cstring>

int main() {
    pictavo_file* file = nullptr;
    if (pictavo_open_memory("", 0, &file) != PICTAVO_E_FORMAT || file != nullptr) {
        std::fprintf(stderr, "empty bytes: %s\n", pictavo_last_error());
        return 1;
    }
    struct pictavo_image_info info {};
    if (pictavo_image_info(nullptr, 0, 0, &info) != PICTAVO_E_ARG)
        return 1;
    return std::strlen(pictavo_version()) > 0 ? 0 : 1;
}
