/* libpictavo from C: every function over a table of files, the codes, the PNG sizes and
 * bytes. Compiled as C99, so the header is checked as a C header too. */
#define _POSIX_C_SOURCE 200809L
#include <pictavo/pictavo.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int failures = 0;

/* Failed checks do not stop the run: each one prints the file, the line, the condition's text and
   a printf-style message, then counts, so one run lists every failing check. The do/while (0)
   wrapper makes the macro one statement, so it can follow a bare if, as in check_case. */
#define CHECK(condition, ...)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            fprintf(stderr, "%s:%d: %s: ", __FILE__, __LINE__, #condition);                       \
            fprintf(stderr, __VA_ARGS__);                                                         \
            fprintf(stderr, "\n");                                                                \
            ++failures;                                                                           \
        }                                                                                         \
    } while (0)

/* Sizes the file by seeking to its end, then reads it in one call; *size gets the count fread
   returned. NULL comes back only when fopen fails, and *size is then left as the caller set it.
   The caller frees the buffer. */
static unsigned char *read_file(const char *path, size_t *size) {
    FILE *file = fopen(path, "rb");
    unsigned char *bytes = NULL;
    long length;
    if (!file)
        return NULL;
    fseek(file, 0, SEEK_END);
    length = ftell(file);
    fseek(file, 0, SEEK_SET);
    /* At least one byte is asked for, because malloc(0) may return NULL, which callers would take
       for a file that did not open; an empty file then gives a buffer with *size 0. */
    bytes = malloc(length > 0 ? (size_t)length : 1);
    *size = fread(bytes, 1, (size_t)length, file);
    fclose(file);
    return bytes;
}

/* Creates or truncates the file and writes the bytes as given, in binary mode. */
static void write_file(const char *path, const void *bytes, size_t size) {
    FILE *file = fopen(path, "wb");
    fwrite(bytes, 1, size, file);
    fclose(file);
}

/* Each byte is cast to unsigned before shifting, so p[0] << 24 cannot overflow a signed int. For
   example, bytes 00 00 01 00 give 256. */
static unsigned read_be32(const unsigned char *p) {
    return (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | (unsigned)p[2] << 8 | p[3];
}

/* The width and height of a PNG file, from its header chunk; 0 when it is no PNG. */
static void png_size(const unsigned char *png, size_t len, unsigned *width, unsigned *height) {
    /* The IHDR chunk must come straight after the 8-byte signature: its length sits at 8, its type
       at 12, the width at 16 and the height at 20. This is why fewer than 24 bytes count as no
       PNG. */
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    *width = *height = 0;
    if (len < 24 || memcmp(png, signature, 8) != 0 || memcmp(png + 12, "IHDR", 4) != 0)
        return;
    *width = read_be32(png + 16);
    *height = read_be32(png + 20);
}

/* One row of main's table: a file and what each call must give for it. Fields that do not apply to
   a row are 0. */
struct file_case {
    const char *name;
    const char *path;    /* in the fixtures, or made in the temporary folder */
    int open_code;       /* of pictavo_open */
    /* Compared only when pictavo_open returned PICTAVO_E_IO. */
    int error_number;    /* errno after PICTAVO_E_IO */
    int icons;           /* pictavo_icon_count after a successful open */
    int icon;            /* the icon whose PNG is asked for */
    int png_code;        /* of pictavo_icon_png(icon, 32) */
    /* Compared only when png_code is PICTAVO_OK; it is checked against both the width and the
       height read from the PNG header. */
    unsigned png32_side; /* its side */
};

/* Starts as mkdtemp's template in main, and mkdtemp rewrites it in place with the created folder's
   name. */
static char temp[256];
/* Taken from the PICTAVO_FIXTURES environment variable when it is set, otherwise from the macro of
   that name. */
static char fixtures[1024];

/* Returns one static buffer, so each call overwrites the path from the call before. main therefore
   copies each path out with strcpy before building the next one. */
static const char *in_fixtures(const char *name) {
    static char path[2048];
    snprintf(path, sizeof path, "%s/%s", fixtures, name);
    return path;
}

/* Shares in_fixtures' rule: the returned buffer is reused, so keep a copy of any path that must
   outlive the next call. */
static const char *in_temp(const char *name) {
    static char path[2048];
    snprintf(path, sizeof path, "%s/%s", temp, name);
    return path;
}

/* The files of the table that are made here: a script, a cut program, garbage, a folder. */
static void make_files(void) {
    /* Written without its terminating NUL (sizeof script - 1), so the file holds just the text. */
    static const char script[] = "@echo off\r\nstart game.exe\r\n";
    unsigned char garbage[4096];
    size_t size = 0;
    /* A fixed seed makes the garbage the same on every run; each byte takes bits 16 to 23 of the
       generator's state. */
    unsigned state = 12345;
    size_t i;
    /* Only the first fifth of icons32.dll is written out, giving a cut program that the table
       expects to be refused with PICTAVO_E_DAMAGED. */
    unsigned char *program = read_file(in_fixtures("pe/icons32.dll"), &size);
    write_file(in_temp("start.bat"), script, sizeof script - 1);
    write_file(in_temp("cut.dll"), program, size / 5);
    free(program);
    for (i = 0; i < sizeof garbage; ++i) {
        state = state * 1103515245u + 12345u;
        garbage[i] = (unsigned char)(state >> 16);
    }
    garbage[0] = 0x7F; /* neither "MZ" nor an icon file's start */
    write_file(in_temp("garbage.bin"), garbage, sizeof garbage);
    /* Used in two places: as a path that opens with EISDIR, and in check_launchers as a folder
       that is no prefix. */
    mkdir(in_temp("folder"), 0755);
}

/* icons32.dll names icon 0 APPICON, reported as id -1 with that name, and numbers icon 2 as 101
   with a NULL name. Its three icons make index 3 out of range. */
static void check_icon_ids(pictavo_file *f) {
    int id = 0;
    const char *name = NULL;
    CHECK(pictavo_icon_id(f, 0, &id, &name) == PICTAVO_OK, "icon 0 id");
    CHECK(id == -1 && name && strcmp(name, "APPICON") == 0, "icon 0 is APPICON, not %d", id);
    CHECK(pictavo_icon_id(f, 2, &id, &name) == PICTAVO_OK, "icon 2 id");
    CHECK(id == 101 && name == NULL, "icon 2 is 101, not %d", id);
    CHECK(pictavo_icon_id(f, 3, &id, &name) == PICTAVO_E_ARG, "icon 3 is no icon");
}

/* icons32.dll's icon 2 holds a 256 x 256 PNG image (big.ico's): it comes byte for byte at
 * 256, scaled down at 48, never scaled up without PICTAVO_UPSCALE. */
static void check_png_image(pictavo_file *f) {
    size_t ico_size = 0, len = 0;
    unsigned char *ico = read_file(in_fixtures("pe/big.ico"), &ico_size);
    /* the second entry of the directory: its byte count at 8, its offset at 12 */
    const unsigned char *stored = ico + (ico[22 + 12] | ico[22 + 13] << 8 | ico[22 + 14] << 16);
    /* The directory entries start after a 6-byte header and are 16 bytes each, so the second entry
       begins at 22. Only the low three little-endian bytes of each 32-bit field are joined here. */
    const size_t stored_size = (size_t)(ico[22 + 8] | ico[22 + 9] << 8 | ico[22 + 10] << 16);
    unsigned char *png = NULL;
    unsigned width, height;
    struct pictavo_image_info info;

    /* Images are indexed from 0, so with two images index 1 is the PNG one and index 2 gives
       PICTAVO_E_ARG. */
    CHECK(pictavo_image_count(f, 2) == 2, "icon 2 holds 2 images");
    CHECK(pictavo_image_info(f, 2, 1, &info) == PICTAVO_OK, "image info");
    CHECK(info.width == 256 && info.height == 256 && info.is_png == 1 && info.bit_count == 32,
          "image 1 is a 256-px PNG: %d x %d, png %d", info.width, info.height, info.is_png);
    CHECK(pictavo_image_info(f, 2, 2, &info) == PICTAVO_E_ARG, "no image 2");

    /* Asked for at its stored size, the embedded PNG comes back unchanged, which the memcmp
       against the bytes cut from big.ico proves. */
    CHECK(pictavo_icon_png(f, 2, 256, 0, &png, &len) == PICTAVO_OK, "png 256");
    CHECK(len == stored_size && memcmp(png, stored, len) == 0, "the stored PNG, byte for byte");
    pictavo_free(png);
    CHECK(pictavo_icon_png(f, 2, 48, 0, &png, &len) == PICTAVO_OK, "png 48");
    png_size(png, len, &width, &height);
    CHECK(width == 48 && height == 48, "48 x 48, not %u x %u", width, height);
    pictavo_free(png);
    /* Without the flag, 512 is more than the stored 256, and the answer is the stored PNG itself,
       not a scaled copy. */
    CHECK(pictavo_icon_png(f, 2, 512, 0, &png, &len) == PICTAVO_OK, "png 512");
    CHECK(len == stored_size && memcmp(png, stored, len) == 0, "not scaled up: the stored PNG");
    pictavo_free(png);
    CHECK(pictavo_icon_png(f, 2, 512, PICTAVO_UPSCALE, &png, &len) == PICTAVO_OK, "upscale");
    png_size(png, len, &width, &height);
    CHECK(width == 512 && height == 512, "scaled up to 512, not %u", width);
    pictavo_free(png);
    /* Size 0 and icon index 7 are both argument errors. */
    CHECK(pictavo_icon_png(f, 2, 0, 0, &png, &len) == PICTAVO_E_ARG, "size 0");
    CHECK(pictavo_icon_png(f, 7, 32, 0, &png, &len) == PICTAVO_E_ARG, "no icon 7");
    free(ico);
}

/* Exports icon 0 as an icon file and checks its header: the reserved word is 0, the type is 1, and
   the count's low byte matches the icon's image count. It then installs the icon into a hicolor
   theme under temp and checks the smallest size is 16, and that a slash in the name is refused. */
static void check_ico_and_theme(pictavo_file *f, const char *label) {
    unsigned char *ico = NULL;
    size_t len = 0;
    int sizes[12];
    char path[2048];
    int code = pictavo_icon_ico(f, 0, &ico, &len);
    struct stat info;
    CHECK(code == PICTAVO_OK, "%s: ico %d", label, code);
    if (code == PICTAVO_OK) {
        CHECK(len > 6 && ico[0] == 0 && ico[1] == 0 && ico[2] == 1 &&
                  ico[4] == pictavo_image_count(f, 0),
              "%s: an icon file of the icon's images", label);
        pictavo_free(ico);
    }
    /* sizes receives the sizes written, up to 12 of them; the files land in
       temp/icons/hicolor/NxN/apps/capi-test.png. */
    code = pictavo_install_icon(f, 0, "capi-test", temp, sizes, 12);
    CHECK(code == PICTAVO_OK, "%s: install %d %s", label, code, pictavo_last_error());
    CHECK(sizes[0] == 16, "%s: 16 first, not %d", label, sizes[0]);
    snprintf(path, sizeof path, "%s/icons/hicolor/16x16/apps/capi-test.png", temp);
    CHECK(stat(path, &info) == 0, "%s: %s written", label, path);
    CHECK(pictavo_install_icon(f, 0, "not/a name", temp, sizes, 12) == PICTAVO_E_ARG,
          "%s: a name with a slash", label);
}

/* Runs one table row: open from the path and from memory, then the icon count, the 32-pixel PNG,
   and for some rows extra checks. */
static void check_case(const struct file_case *c) {
    pictavo_file *f = NULL;
    unsigned char *png = NULL;
    size_t len = 0, size = 0;
    unsigned width, height;
    unsigned char *bytes;
    int code = pictavo_open(c->path, &f);
    /* errno is saved straight after pictavo_open, because pictavo_last_error, read_file and the
       memory open that follow may change it. */
    int error_number = errno;

    CHECK(code == c->open_code, "%s: open gives %d (%s), not %d", c->name, code,
          pictavo_last_error(), c->open_code);
    /* For a negative code, the output handle must stay NULL and the error text must contain the
       path. */
    if (code < 0) {
        CHECK(f == NULL, "%s: no file on failure", c->name);
        CHECK(strstr(pictavo_last_error(), c->path) != NULL, "%s: the message names the file: %s",
              c->name, pictavo_last_error());
        if (code == PICTAVO_E_IO)
            CHECK(error_number == c->error_number, "%s: errno %d", c->name, error_number);
    }
    /* The same bytes in memory give the same answer. */
    bytes = c->open_code == PICTAVO_E_IO ? NULL : read_file(c->path, &size);
    if (bytes) {
        pictavo_file *m = NULL;
        int memory_code = pictavo_open_memory(bytes, size, &m);
        CHECK(memory_code == c->open_code, "%s: open_memory gives %d", c->name, memory_code);
        /* m stays NULL when the memory open fails; pictavo_close(NULL) is accepted, as check_names
           checks. */
        if (m)
            CHECK(pictavo_icon_count(m) == c->icons, "%s: memory count", c->name);
        pictavo_close(m);
        free(bytes);
    }
    /* Everything below needs an open file. */
    if (code != PICTAVO_OK)
        return;
    CHECK(pictavo_icon_count(f) == c->icons, "%s: %d icons, not %d", c->name,
          pictavo_icon_count(f), c->icons);
    code = pictavo_icon_png(f, c->icon, 32, 0, &png, &len);
    CHECK(code == c->png_code, "%s: png gives %d (%s)", c->name, code, pictavo_last_error());
    if (code == PICTAVO_OK) {
        png_size(png, len, &width, &height);
        CHECK(width == c->png32_side && height == c->png32_side, "%s: %u x %u, not %u", c->name,
              width, height, c->png32_side);
        pictavo_free(png);
    } else {
        /* A failed call must leave the outputs empty; for example, the program without icons gives
           PICTAVO_NO_ICON with png NULL and len 0. */
        CHECK(png == NULL && len == 0, "%s: no bytes", c->name);
    }
    /* The extra checks are tied to this exact row name, so renaming the row in main would skip
       them without a failure. */
    if (strcmp(c->name, "program with a PNG image") == 0) {
        check_icon_ids(f);
        check_png_image(f);
    }
    if (c->icons > 0)
        check_ico_and_theme(f, c->name);
    pictavo_close(f);
}

/* An empty prefix has no shortcuts: no lines. Only a prefix is taken. */
static void check_launchers(void) {
    char *json = NULL;
    char prefix[2048], data[2048];
    /* Copied into local arrays because in_temp's buffer is overwritten by the next call. */
    snprintf(prefix, sizeof prefix, "%s", in_temp("prefix"));
    snprintf(data, sizeof data, "%s", in_temp("data"));
    /* With its drive_c subfolder this folder is taken as a prefix; "folder" from make_files has
       none and gives PICTAVO_E_FORMAT below. */
    mkdir(prefix, 0755);
    mkdir(in_temp("prefix/drive_c"), 0755);
    CHECK(pictavo_launchers(prefix, data, PICTAVO_DRY_RUN, &json) == PICTAVO_OK, "empty prefix: %s",
          pictavo_last_error());
    /* With no shortcuts, the result is an empty string, not NULL. */
    CHECK(json && strcmp(json, "") == 0, "no shortcuts, no lines");
    pictavo_free(json);
    CHECK(pictavo_launchers(in_temp("folder"), data, 0, &json) == PICTAVO_E_FORMAT, "no prefix");
    CHECK(json == NULL, "nothing on failure");
    CHECK(pictavo_launchers(in_temp("missing"), data, 0, &json) == PICTAVO_E_IO, "missing");
    /* 4u is not a flag the call knows. */
    CHECK(pictavo_launchers(prefix, data, 4u, &json) == PICTAVO_E_ARG, "unknown flag");
}

/* Compares each pair of codes once, j < i, so the 8 codes make 28 comparisons. No two codes may
   share a name. */
static void check_names(void) {
    static const int codes[] = {PICTAVO_OK,        PICTAVO_NO_ICON, PICTAVO_E_IO,
                                PICTAVO_E_FORMAT,  PICTAVO_E_DAMAGED, PICTAVO_E_LIMIT,
                                PICTAVO_E_ARG,     PICTAVO_E_NOMEM};
    size_t i, j;
    for (i = 0; i < sizeof codes / sizeof codes[0]; ++i)
        for (j = 0; j < i; ++j)
            CHECK(strcmp(pictavo_strerror(codes[i]), pictavo_strerror(codes[j])) != 0,
                  "codes %d and %d have one name", codes[i], codes[j]);
    CHECK(strcmp(pictavo_version(), "") != 0, "a version");
    CHECK(pictavo_open(NULL, NULL) == PICTAVO_E_ARG, "null arguments");
    CHECK(pictavo_icon_count(NULL) == PICTAVO_E_ARG, "null file");
    /* Nothing is checked here: freeing and closing NULL pass as long as the process does not
       crash. */
    pictavo_free(NULL);
    pictavo_close(NULL);
}

int main(void) {
    const char *given = getenv("PICTAVO_FIXTURES");
    snprintf(fixtures, sizeof fixtures, "%s", given ? given : PICTAVO_FIXTURES);
    /* mkdtemp replaces the XXXXXX. If it fails, main exits with 2, which is kept apart from the 1
       that means failed checks. */
    snprintf(temp, sizeof temp, "/tmp/pictavo-capi-XXXXXX");
    if (!mkdtemp(temp))
        return 2;
    make_files();
    {
        /* Each path gets its own buffer because in_fixtures and in_temp reuse theirs. strcpy
           returns its destination, so it can sit inside the initializer. */
        char program[2048], noicon[2048], ne[2048], ico[2048], bat[2048], cut[2048],
            garbage[2048], missing[2048], folder[2048];
        /* Each row's fields, in order: name, path, open code, errno, icon count, icon asked for,
           PNG code, PNG side. */
        const struct file_case cases[] = {
            {"program with a PNG image", strcpy(program, in_fixtures("pe/icons32.dll")),
             PICTAVO_OK, 0, 3, 2, PICTAVO_OK, 32},
            {"program without icons", strcpy(noicon, in_fixtures("pe/noicons32.dll")), PICTAVO_OK,
             0, 0, 0, PICTAVO_NO_ICON, 0},
            {".bat file", strcpy(bat, in_temp("start.bat")), PICTAVO_E_FORMAT, 0, 0, 0, 0, 0},
            {"NE module", strcpy(ne, in_fixtures("ne/icons16.dll")), PICTAVO_OK, 0, 3, 0,
             PICTAVO_OK, 32},
            /* one.ico holds 32 and 16 pixels: asked for 48 it stays 32 */
            {"ICO file", strcpy(ico, in_fixtures("pe/one.ico")), PICTAVO_OK, 0, 1, 0, PICTAVO_OK,
             32},
            {"cut program", strcpy(cut, in_temp("cut.dll")), PICTAVO_E_DAMAGED, 0, 0, 0, 0, 0},
            {"garbage", strcpy(garbage, in_temp("garbage.bin")), PICTAVO_E_FORMAT, 0, 0, 0, 0, 0},
            {"missing path", strcpy(missing, in_temp("missing.exe")), PICTAVO_E_IO, ENOENT, 0, 0,
             0, 0},
            {"folder", strcpy(folder, in_temp("folder")), PICTAVO_E_IO, EISDIR, 0, 0, 0, 0},
        };
        size_t i;
        for (i = 0; i < sizeof cases / sizeof cases[0]; ++i)
            check_case(&cases[i]);
    }
    {
        /* An icon smaller than the size comes at its own size. */
        pictavo_file *f = NULL;
        unsigned char *png = NULL;
        size_t len = 0;
        unsigned width, height;
        CHECK(pictavo_open(in_fixtures("pe/one.ico"), &f) == PICTAVO_OK, "one.ico");
        CHECK(pictavo_icon_png(f, 0, 48, 0, &png, &len) == PICTAVO_OK, "png 48 of one.ico");
        png_size(png, len, &width, &height);
        /* one.ico holds 32- and 16-pixel images, so asked for 48 it stays at 32; it is not scaled
           up. */
        CHECK(width == 32 && height == 32, "32 x 32 kept, not %u", width);
        pictavo_free(png);
        pictavo_close(f);
    }
    check_names();
    check_launchers();
    {
        char command[600];
        /* temp is at most 256 bytes, so the command fits in 600. A failed removal counts as one
           more failure. */
        snprintf(command, sizeof command, "rm -rf '%s'", temp);
        if (system(command) != 0)
            ++failures;
    }
    if (failures)
        fprintf(stderr, "%d checks failed\n", failures);
    /* The exit code is 0 only when no check failed. */
    return failures ? 1 : 0;
}
