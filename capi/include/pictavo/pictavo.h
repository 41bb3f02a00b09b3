/* libpictavo: the icons of Windows files (EXE, DLL, ICL, ICO, CUR, ANI; PE32, PE32+, NE)
 * for launchers and scripts. A flat C interface: every function returns a code, results
 * are allocated by the library and released with pictavo_free, and no input makes it
 * crash, abort or write to the standard streams. Every function may be called from
 * several threads at once: on different files, and for reading on the same file.
 * See pictavo(3). */
#ifndef PICTAVO_PICTAVO_H
#define PICTAVO_PICTAVO_H

#include <stddef.h>

#if defined(PICTAVO_BUILDING_LIBRARY)
#define PICTAVO_API __attribute__((visibility("default")))
#else
#define PICTAVO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Return codes. */
#define PICTAVO_OK 0
#define PICTAVO_NO_ICON 1      /* the file was read and holds no icon */
#define PICTAVO_E_IO (-1)      /* missing, unreadable, or a folder (errno tells why) */
#define PICTAVO_E_FORMAT (-2)  /* not a module and not an icon or cursor file */
#define PICTAVO_E_DAMAGED (-3) /* a module or icon file that cannot be read as one */
#define PICTAVO_E_LIMIT (-4)   /* its pictures need more than the decode budget */
#define PICTAVO_E_ARG (-5)     /* a null pointer, an index or size out of range */
#define PICTAVO_E_NOMEM (-6)   /* out of memory */

/* Flags of pictavo_icon_png. */
#define PICTAVO_UPSCALE 1u /* scale an icon smaller than the size up to it */

/* Flags of pictavo_launchers. */
#define PICTAVO_DRY_RUN 1u /* say what would be done, change nothing */
#define PICTAVO_REMOVE 2u  /* remove the launchers written earlier */

typedef struct pictavo_file pictavo_file;
/* A struct tag, not a typedef: the name is also the function that fills it. */
struct pictavo_image_info {
    int width, height, bit_count, is_png;
};

PICTAVO_API const char *pictavo_version(void);
PICTAVO_API const char *pictavo_strerror(int code);
/* This thread's last error message, naming the file; "" when there was none. */
PICTAVO_API const char *pictavo_last_error(void);

PICTAVO_API int pictavo_open(const char *path, pictavo_file **out);
PICTAVO_API int pictavo_open_memory(const void *data, size_t size, pictavo_file **out);
PICTAVO_API void pictavo_close(pictavo_file *f);
/* Icon groups of a module, frames of an animated cursor, 1 for an icon file; negative
 * (PICTAVO_E_ARG) for a null file. */
PICTAVO_API int pictavo_icon_count(const pictavo_file *f);
/* A module's resource ID of the icon group: a number in *id (name NULL), or a text name
 * in *name (id -1), valid until pictavo_close. Other files: *id is the icon's index. */
PICTAVO_API int pictavo_icon_id(const pictavo_file *f, int icon, int *id, const char **name);
/* The images of an icon (>= 0), or a negative code. */
PICTAVO_API int pictavo_image_count(const pictavo_file *f, int icon);
#if defined(__cplusplus) && defined(__GNUC__)
/* In C++ the function hides the struct's name on purpose: say struct pictavo_image_info. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
PICTAVO_API int pictavo_image_info(const pictavo_file *f, int icon, int image,
                                   struct pictavo_image_info *out);
#if defined(__cplusplus) && defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
/* A square PNG of size x size from the best image for that size; never scaled up unless
 * PICTAVO_UPSCALE (an icon smaller than size comes at its own size). */
PICTAVO_API int pictavo_icon_png(const pictavo_file *f, int icon, int size, unsigned flags,
                                 unsigned char **data, size_t *len);
/* The whole icon as an .ico (or .cur) file. */
PICTAVO_API int pictavo_icon_ico(const pictavo_file *f, int icon, unsigned char **data,
                                 size_t *len);
/* The icon as launcher icons of the hicolor theme in DATA_HOME/icons (NULL: the user's,
 * $XDG_DATA_HOME or ~/.local/share) under name (NULL: from the file's name). sizes
 * receives the sizes written, smallest first, then 0 where there is room. */
PICTAVO_API int pictavo_install_icon(const pictavo_file *f, int icon, const char *name,
                                     const char *data_home, int *sizes, int max_sizes);
/* Desktop launchers of a Wine prefix's programs, as `pictavo-cli launchers --json`;
 * json receives its JSON Lines text. */
PICTAVO_API int pictavo_launchers(const char *prefix, const char *data_home, unsigned flags,
                                  char **json);
PICTAVO_API void pictavo_free(void *p);

#ifdef __cplusplus
}
#endif

#endif
