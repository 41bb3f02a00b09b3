"""The icons inside Windows files, for launchers and scripts.

Pictavo reads the icons of Windows programs and libraries (EXE, DLL, ICL; PE32,
PE32+ and 16-bit NE), icon and cursor files (ICO, CUR) and animated cursors (ANI).
This module is pure Python over the C library libpictavo; every call releases
the GIL, so threads use as many cores.

A launcher's job, the best 256-pixel icon of a game's program or None, then the
icon in the user's icon theme:

    import pictavo

    png = pictavo.best_png("drive_c/Games/Game/Game.exe", 256)
    if png is not None:
        sizes = pictavo.install_icon("drive_c/Games/Game/Game.exe", "game")

Every failure raises pictavo.Error or one of its subclasses, naming the file;
no other exception leaves the module.
"""

import ctypes
import json
import os

from . import _location

__all__ = [
    "Error", "UnreadableError", "NotFoundError", "PermissionDeniedError",
    "FormatError", "DamagedError", "LimitError", "ArgumentError", "NoMemoryError",
    "Image", "Icon", "File", "open", "best_png", "install_icon", "launchers",
]

_OK = 0
_NO_ICON = 1
_E_IO = -1
_E_FORMAT = -2
_E_DAMAGED = -3
_E_LIMIT = -4
_E_ARG = -5
_E_NOMEM = -6
_UPSCALE = 1
_DRY_RUN = 1
_REMOVE = 2


class Error(Exception):
    """A failure of Pictavo. `code` is the C library's code, `filename` the file."""

    code = None
    filename = None


class UnreadableError(Error, OSError):
    """The file is missing, cannot be read, or is a folder."""


class NotFoundError(UnreadableError, FileNotFoundError):
    """The file does not exist."""


class PermissionDeniedError(UnreadableError, PermissionError):
    """The file may not be read."""


class FormatError(Error):
    """The file is neither a module nor an icon or cursor file."""


class DamagedError(Error):
    """The file is a module or an icon file that cannot be read as one."""


class LimitError(Error):
    """The icon's pictures need more memory than the decode budget allows."""


class ArgumentError(Error, ValueError):
    """An argument the library cannot take: a wrong type, an icon that is not there."""


class NoMemoryError(Error, MemoryError):
    """The library ran out of memory."""


_ERRORS = {
    _E_FORMAT: FormatError,
    _E_DAMAGED: DamagedError,
    _E_LIMIT: LimitError,
    _E_ARG: ArgumentError,
    _E_NOMEM: NoMemoryError,
}


def _load_library():
    here = os.path.dirname(os.path.abspath(__file__))
    beside = os.path.normpath(os.path.join(here, _location.LIBRARY_DIR, _location.LIBRARY_NAME))
    # The library installed with this module first, then whatever the system loader finds.
    for candidate in (beside, _location.LIBRARY_NAME):
        try:
            return ctypes.CDLL(candidate, use_errno=True)
        except OSError:
            if candidate == _location.LIBRARY_NAME:
                raise
    return None


_lib = _load_library()
_Handle = ctypes.c_void_p
_Bytes = ctypes.POINTER(ctypes.c_ubyte)


class _ImageInfo(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("bit_count", ctypes.c_int), ("is_png", ctypes.c_int)]


def _declare(name, restype, *argtypes):
    function = getattr(_lib, name)
    function.restype = restype
    function.argtypes = argtypes
    return function


_version = _declare("pictavo_version", ctypes.c_char_p)
_last_error = _declare("pictavo_last_error", ctypes.c_char_p)
_strerror = _declare("pictavo_strerror", ctypes.c_char_p, ctypes.c_int)
_open = _declare("pictavo_open", ctypes.c_int, ctypes.c_char_p, ctypes.POINTER(_Handle))
_open_memory = _declare("pictavo_open_memory", ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t,
                        ctypes.POINTER(_Handle))
_close = _declare("pictavo_close", None, _Handle)
_icon_count = _declare("pictavo_icon_count", ctypes.c_int, _Handle)
_icon_id = _declare("pictavo_icon_id", ctypes.c_int, _Handle, ctypes.c_int,
                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_char_p))
_image_count = _declare("pictavo_image_count", ctypes.c_int, _Handle, ctypes.c_int)
_image_info = _declare("pictavo_image_info", ctypes.c_int, _Handle, ctypes.c_int, ctypes.c_int,
                       ctypes.POINTER(_ImageInfo))
_icon_png = _declare("pictavo_icon_png", ctypes.c_int, _Handle, ctypes.c_int, ctypes.c_int,
                     ctypes.c_uint, ctypes.POINTER(_Bytes), ctypes.POINTER(ctypes.c_size_t))
_icon_ico = _declare("pictavo_icon_ico", ctypes.c_int, _Handle, ctypes.c_int,
                     ctypes.POINTER(_Bytes), ctypes.POINTER(ctypes.c_size_t))
_install_icon = _declare("pictavo_install_icon", ctypes.c_int, _Handle, ctypes.c_int,
                         ctypes.c_char_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int),
                         ctypes.c_int)
_free = _declare("pictavo_free", None, ctypes.c_void_p)
_launchers = _declare("pictavo_launchers", ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p,
                      ctypes.c_uint, ctypes.POINTER(ctypes.c_void_p))

__version__ = _version().decode()


def _text(raw):
    return raw.decode("utf-8", "replace") if raw else ""


def _raise(code, filename=None, error_number=0):
    """Raises the exception of a negative code with this thread's last message."""
    message = _text(_last_error()) or _text(_strerror(code))
    if code == _E_IO:
        kinds = {2: NotFoundError, 13: PermissionDeniedError}
        kind = kinds.get(error_number, UnreadableError)
        error = kind(error_number or None, message, filename)
    else:
        error = _ERRORS.get(code, Error)(message)
    error.code = code
    error.filename = filename
    raise error


def _check(code, filename=None):
    if code < 0:
        _raise(code, filename, ctypes.get_errno())
    return code


def _path_argument(path):
    try:
        return os.fsencode(path)
    except TypeError:
        raise ArgumentError("a path must be a str, bytes or os.PathLike, not %s"
                            % type(path).__name__) from None


def _int_argument(value, name):
    if isinstance(value, bool) or not isinstance(value, int):
        raise ArgumentError("%s must be an int, not %s" % (name, type(value).__name__))
    if not -2**31 <= value < 2**31:
        raise ArgumentError("%s is out of range: %d" % (name, value))
    return value


def _taken_bytes(data, length):
    try:
        return ctypes.string_at(data, length.value)
    finally:
        _free(data)


class Image:
    """One image of an icon: `width`, `height`, `bit_count` and `is_png`."""

    __slots__ = ("width", "height", "bit_count", "is_png")

    def __init__(self, width, height, bit_count, is_png):
        self.width = width
        self.height = height
        self.bit_count = bit_count
        self.is_png = is_png

    def __repr__(self):
        return "Image(width=%d, height=%d, bit_count=%d, is_png=%r)" % (
            self.width, self.height, self.bit_count, self.is_png)


class Icon:
    """One icon of a file: `index` (its position), `id` (a module's resource ID, an
    int, or its text name, a str; the index for other files) and `images`."""

    def __init__(self, file, index, icon_id):
        self._file = file
        self.index = index
        self.id = icon_id

    def __repr__(self):
        return "Icon(index=%d, id=%r)" % (self.index, self.id)

    @property
    def images(self):
        """The icon's images, a list of Image; raises Error when they cannot be read."""
        handle = self._file._handle_or_raise()
        count = _check(_image_count(handle, self.index), self._file.name)
        images = []
        for n in range(count):
            info = _ImageInfo()
            _check(_image_info(handle, self.index, n, ctypes.byref(info)), self._file.name)
            images.append(Image(info.width, info.height, info.bit_count, bool(info.is_png)))
        return images

    def png(self, size=256, upscale=False):
        """A square PNG of size x size pixels from the image that best fits that size,
        as bytes. An image of exactly that size stored as PNG comes byte for byte; an
        icon smaller than size comes at its own size unless upscale is true."""
        size = _int_argument(size, "size")
        handle = self._file._handle_or_raise()
        data = _Bytes()
        length = ctypes.c_size_t()
        code = _icon_png(handle, self.index, size, _UPSCALE if upscale else 0,
                         ctypes.byref(data), ctypes.byref(length))
        if code == _NO_ICON:
            raise DamagedError(_text(_last_error()) or "the icon holds no image")
        _check(code, self._file.name)
        return _taken_bytes(data, length)

    def ico(self):
        """The whole icon as the bytes of an .ico file (a .cur file for a cursor)."""
        handle = self._file._handle_or_raise()
        data = _Bytes()
        length = ctypes.c_size_t()
        code = _icon_ico(handle, self.index, ctypes.byref(data), ctypes.byref(length))
        if code == _NO_ICON:
            raise DamagedError(_text(_last_error()) or "the icon holds no image")
        _check(code, self._file.name)
        return _taken_bytes(data, length)


class File:
    """An opened file's icons; use it in a with statement, or call close()."""

    def __init__(self, handle, name):
        self._handle = handle
        self.name = name

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()
        return False

    def __del__(self):
        self.close()

    def close(self):
        """Releases the file; its icons can no longer be read."""
        handle, self._handle = getattr(self, "_handle", None), None
        if handle:
            _close(handle)

    def _handle_or_raise(self):
        if not self._handle:
            raise ArgumentError("the file %s is closed" % self.name)
        return self._handle

    @property
    def icons(self):
        """The icons, a list of Icon: a module's icon groups in the order Windows
        numbers them, an animated cursor's frames, the one icon of an ICO or CUR file."""
        handle = self._handle_or_raise()
        count = _check(_icon_count(handle), self.name)
        icons = []
        for index in range(count):
            number = ctypes.c_int()
            text = ctypes.c_char_p()
            _check(_icon_id(handle, index, ctypes.byref(number), ctypes.byref(text)), self.name)
            icon_id = _text(text.value) if text.value is not None else number.value
            icons.append(Icon(self, index, icon_id))
        return icons


def open(path_or_bytes):
    """Opens a file by its path (str, bytes or os.PathLike), or the bytes of a file
    (bytes, bytearray or memoryview), and gives a File."""
    handle = _Handle()
    if isinstance(path_or_bytes, (bytes, bytearray, memoryview)):
        data = bytes(path_or_bytes)
        name = "(memory)"
        code = _open_memory(data, len(data), ctypes.byref(handle))
    else:
        path = _path_argument(path_or_bytes)
        name = os.fsdecode(path)
        if not path or b"\0" in path:
            raise ArgumentError("not a path: %r" % name)
        code = _open(path, ctypes.byref(handle))
    _check(code, name)
    return File(handle.value, name)


def best_png(path, size=256, index=0, upscale=False):
    """The PNG of icon `index` of the file at size x size (see Icon.png), or None when
    the file holds no icon: a program without icons, or a file of a kind that has none
    (a .bat file, a script, a text). A missing or damaged file raises Error."""
    size = _int_argument(size, "size")
    index = _int_argument(index, "index")
    try:
        file = open(path)
    except FormatError:
        return None
    with file:
        handle = file._handle_or_raise()
        count = _check(_icon_count(handle), file.name)
        if count == 0:
            return None
        if not 0 <= index < count:
            raise ArgumentError("%s: no icon %d (the file holds %d)" % (file.name, index, count))
        data = _Bytes()
        length = ctypes.c_size_t()
        code = _icon_png(handle, index, size, _UPSCALE if upscale else 0, ctypes.byref(data),
                         ctypes.byref(length))
        if code == _NO_ICON:
            return None
        _check(code, file.name)
        return _taken_bytes(data, length)


def install_icon(path, name, index=0, data_home=None):
    """Writes icon `index` of the file as launcher icons of the hicolor theme in
    DATA_HOME/icons (default: the user's own, $XDG_DATA_HOME or ~/.local/share) under
    `name` (None: from the file's name), as `pictavo-cli extract --theme` does. Returns
    the sizes written, smallest first; [] when the file holds no icon of 16 pixels or
    more."""
    index = _int_argument(index, "index")
    encoded_name = None if name is None else _path_argument(name)
    encoded_home = None if data_home is None else _path_argument(data_home)
    with open(path) as file:
        sizes = (ctypes.c_int * 16)()
        code = _install_icon(file._handle_or_raise(), index, encoded_name, encoded_home,
                             sizes, len(sizes))
        if code == _NO_ICON:
            return []
        _check(code, file.name)
        return [size for size in sizes if size > 0]


def launchers(prefix=None, data_home=None, dry_run=False, remove=False):
    """Desktop launchers of a Wine prefix's programs (default: $WINEPREFIX or ~/.wine)
    in DATA_HOME (default: the user's), as `pictavo-cli launchers --json` writes them;
    a list of dicts with the same keys."""
    encoded_prefix = None if prefix is None else _path_argument(prefix)
    encoded_home = None if data_home is None else _path_argument(data_home)
    flags = (_DRY_RUN if dry_run else 0) | (_REMOVE if remove else 0)
    text = ctypes.c_void_p()
    code = _launchers(encoded_prefix, encoded_home, flags, ctypes.byref(text))
    _check(code, os.fsdecode(encoded_prefix) if encoded_prefix else None)
    try:
        raw = ctypes.string_at(text.value)
    finally:
        _free(text)
    try:
        return [json.loads(line) for line in raw.decode("utf-8", "replace").splitlines() if line]
    except ValueError as error:
        raise Error("the launchers' lines are no JSON: %s" % error) from None
