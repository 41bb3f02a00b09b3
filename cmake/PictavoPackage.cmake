# The Debian package (make deb): the three programs, the desktop files, icons, the
# thumbnailer with its MIME package and the man pages, installed under /usr. The MIME,
# icon and desktop caches are refreshed by the file triggers of shared-mime-info,
# hicolor-icon-theme and desktop-file-utils, which watch those folders.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pictavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Vantrel)
set(CPACK_PACKAGE_CONTACT "Vantrel <pictavo@vantrel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find, view and extract the icons inside Windows files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Pictavo lists the files of a folder that hold icons (Windows programs and\n\
libraries of 16, 32 and 64 bits, icon libraries, ICO and CUR files), shows\n\
their icons and images, saves them as ICO, PNG and BMP files and collects\n\
them into icon libraries. The package holds the window (pictavo), the\n\
command line (pictavo-cli) and the thumbnailer file managers use.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vantrel.example/pictavo")
# Qt's own Chinese dialogs, and a font for the Chinese texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
# One package per component: pictavo (everything without a component of its own), the
# C library, its header, .pc file and manual for building against it, and the Python
# module over the library.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified libpictavo libpictavo-dev python3-pictavo)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME pictavo)
set(CPACK_DEBIAN_LIBPICTAVO_PACKAGE_NAME libpictavo1)
set(CPACK_DEBIAN_LIBPICTAVO_PACKAGE_SECTION libs)
# Programs built against the library depend on its package; ldconfig runs by trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_LIBPICTAVO_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/deb-libpictavo1/triggers)
set(CPACK_COMPONENT_LIBPICTAVO_DESCRIPTION
    "Pictavo's core as a C library\n\
libpictavo reads the icons of Windows programs, icon libraries, icon and\n\
cursor files for launchers and scripts, without a process per file.")
set(CPACK_DEBIAN_LIBPICTAVO-DEV_PACKAGE_NAME libpictavo-dev)
set(CPACK_DEBIAN_LIBPICTAVO-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBPICTAVO-DEV_PACKAGE_DEPENDS "libpictavo1 (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_LIBPICTAVO-DEV_DESCRIPTION
    "Pictavo's C library: development files\n\
The header pictavo/pictavo.h, the pkg-config file pictavo.pc and the\n\
manual pictavo(3) for programs that use libpictavo.")
set(CPACK_DEBIAN_PYTHON3-PICTAVO_PACKAGE_NAME python3-pictavo)
set(CPACK_DEBIAN_PYTHON3-PICTAVO_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON3-PICTAVO_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON3-PICTAVO_PACKAGE_DEPENDS "python3, libpictavo1 (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_PYTHON3-PICTAVO_DESCRIPTION
    "Pictavo's C library for Python\n\
The module pictavo, pure Python over libpictavo: the best icon of a\n\
program as PNG bytes, or the icon in the user's icon theme.")
include(CPack)
