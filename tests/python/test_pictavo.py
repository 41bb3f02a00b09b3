"""The Python module pictavo over libpictavo: the table of files of the C test, the
exceptions, install_icon into a temporary folder, and threads.

Run by ctest with PYTHONPATH at the build tree's python folder and PICTAVO_FIXTURES at
tests/fixtures: python3 -m unittest discover -s tests/python."""

import os
import random
import shutil
import struct
import tempfile
import threading
import unittest
import zlib

import pictavo

FIXTURES = os.environ.get("PICTAVO_FIXTURES",
                          os.path.join(os.path.dirname(__file__), "..", "fixtures"))


def fixture(name):
    return os.path.join(FIXTURES, name)


def png_size(png):
    """The width and height a PNG file's header chunk gives."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n" and png[12:16] == b"IHDR"
    return struct.unpack(">II", png[16:24])


def stored_png_of_big_ico():
    """The 256-pixel PNG image of big.ico, as icons32.dll's icon 2 stores it."""
    data = open(fixture("pe/big.ico"), "rb").read()
    size, offset = struct.unpack("<II", data[6 + 16 + 8:6 + 16 + 16])
    return data[offset:offset + size]


def blank_png(width, height):
    """A 1-bit grey PNG, all black: a few kilobytes that decode to width x height x 4 bytes."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + bytes((width + 7) // 8) for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon_file_of_pngs(pngs):
    """An icon file whose images are the given PNG files."""
    offset = 6 + 16 * len(pngs)
    entries = b""
    for png in pngs:
        entries += struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    return struct.pack("<HHH", 0, 1, len(pngs)) + entries + b"".join(pngs)


class TableTest(unittest.TestCase):
    """Each kind of file a launcher meets, by path and by bytes."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="pictavo-python-")
        with open(os.path.join(cls.temp, "start.bat"), "w") as script:
            script.write("@echo off\r\nstart game.exe\r\n")
        program = open(fixture("pe/icons32.dll"), "rb").read()
        with open(os.path.join(cls.temp, "cut.dll"), "wb") as cut:
            cut.write(program[:len(program) // 5])
        with open(os.path.join(cls.temp, "garbage.bin"), "wb") as garbage:
            garbage.write(b"\x7f" + random.Random(7).randbytes(4095))
        os.mkdir(os.path.join(cls.temp, "folder"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temp)

    def in_temp(self, name):
        return os.path.join(self.temp, name)

    def test_program_with_png_image(self):
        path = fixture("pe/icons32.dll")
        with pictavo.open(path) as file:
            icons = file.icons
            self.assertEqual([icon.id for icon in icons], ["APPICON", 100, 101])
            images = icons[2].images
            self.assertEqual([(i.width, i.height, i.bit_count, i.is_png) for i in images],
                             [(32, 32, 32, False), (256, 256, 32, True)])
            self.assertEqual(icons[2].png(256), stored_png_of_big_ico())
            self.assertEqual(png_size(icons[2].png(48)), (48, 48))
            self.assertEqual(icons[2].png(512), stored_png_of_big_ico())
            self.assertEqual(png_size(icons[2].png(512, upscale=True)), (512, 512))
            ico = icons[2].ico()
            self.assertEqual(ico[:6], b"\0\0\1\0\2\0")
        self.assertEqual(pictavo.best_png(path, 256, index=2), stored_png_of_big_ico())
        self.assertEqual(png_size(pictavo.best_png(path, 32)), (32, 32))

    def test_files_without_icons_give_none(self):
        for path in (fixture("pe/noicons32.dll"), self.in_temp("start.bat"),
                     self.in_temp("garbage.bin")):
            with self.subTest(path=path):
                self.assertIsNone(pictavo.best_png(path))
        with pictavo.open(fixture("pe/noicons32.dll")) as file:
            self.assertEqual(file.icons, [])

    def test_ne_module_and_ico_file(self):
        with pictavo.open(fixture("ne/icons16.dll")) as file:
            self.assertEqual(len(file.icons), 3)
            self.assertEqual(png_size(file.icons[0].png(32)), (32, 32))
        with pictavo.open(fixture("pe/one.ico")) as file:
            (icon,) = file.icons
            self.assertEqual([(i.width, i.bit_count) for i in icon.images], [(32, 8), (16, 32)])
            # Never a small picture passed off as a large one.
            self.assertEqual(png_size(icon.png(48)), (32, 32))
            self.assertEqual(png_size(icon.png(48, upscale=True)), (48, 48))

    def test_stored_png_of_an_icon_file_passes_through(self):
        data = open(fixture("icons/png256.ico"), "rb").read()
        size, offset = struct.unpack("<II", data[6 + 8:6 + 16])
        stored = data[offset:offset + size]
        self.assertEqual(stored[:4], b"\x89PNG")
        for source in (fixture("icons/png256.ico"), data):
            with pictavo.open(source) as file:
                icon = file.icons[0]
                self.assertEqual(icon.png(256), stored)
                icon.ico()  # saving the icon leaves what it gives alone
                self.assertEqual(icon.png(256), stored)

    def test_images_are_listed_from_their_headers(self):
        png = blank_png(64, 48)
        at = png.index(b"IDAT") + 4
        damaged = png[:at] + bytes(len(png) - at - 12) + png[-12:]  # pixels gone, IEND kept
        with pictavo.open(icon_file_of_pngs([damaged])) as file:
            (icon,) = file.icons
            self.assertEqual([(i.width, i.height, i.is_png) for i in icon.images],
                             [(64, 48, True)])

    def test_bytes_open_as_the_file_does(self):
        for name in ("pe/icons32.dll", "ne/icons16.dll", "pe/one.ico"):
            with self.subTest(name=name):
                data = open(fixture(name), "rb").read()
                with pictavo.open(fixture(name)) as by_path, pictavo.open(data) as by_bytes:
                    self.assertEqual([i.id for i in by_path.icons], [i.id for i in by_bytes.icons])
                    self.assertEqual(by_path.icons[0].png(32), by_bytes.icons[0].png(32))

    def test_errors_name_the_file(self):
        cases = [
            (self.in_temp("cut.dll"), pictavo.DamagedError),
            (self.in_temp("missing.exe"), pictavo.NotFoundError),
            (self.in_temp("folder"), pictavo.UnreadableError),
        ]
        for path, kind in cases:
            with self.subTest(path=path):
                with self.assertRaises(kind) as caught:
                    pictavo.best_png(path)
                self.assertIn(path, str(caught.exception))
                self.assertIsInstance(caught.exception, pictavo.Error)

    def test_exception_kinds(self):
        self.assertTrue(issubclass(pictavo.NotFoundError, FileNotFoundError))
        self.assertTrue(issubclass(pictavo.PermissionDeniedError, PermissionError))
        self.assertTrue(issubclass(pictavo.UnreadableError, OSError))
        with self.assertRaises(FileNotFoundError):
            pictavo.open(self.in_temp("missing.exe"))
        with self.assertRaises(pictavo.FormatError):
            pictavo.open(self.in_temp("start.bat"))
        if os.geteuid() != 0:  # root reads every file
            locked = self.in_temp("locked.ico")
            shutil.copy(fixture("pe/one.ico"), locked)
            os.chmod(locked, 0)
            with self.assertRaises(PermissionError):
                pictavo.open(locked)

    def test_pictures_beyond_the_decode_budget(self):
        # Two pictures of 61 MB each in 4 KB: more than an icon may decode.
        data = icon_file_of_pngs([blank_png(4000, 4000), blank_png(4000, 4001)])
        with self.assertRaises(pictavo.LimitError):
            pictavo.open(data)

    def test_no_other_exception_for_bad_arguments(self):
        calls = [
            lambda: pictavo.open(None),
            lambda: pictavo.open(""),
            lambda: pictavo.open("a\0b"),
            lambda: pictavo.best_png(fixture("pe/one.ico"), size="big"),
            lambda: pictavo.best_png(fixture("pe/one.ico"), size=0),
            lambda: pictavo.best_png(fixture("pe/one.ico"), size=2**40),
            lambda: pictavo.best_png(fixture("pe/one.ico"), index=5),
            lambda: pictavo.install_icon(fixture("pe/one.ico"), "no/slash", data_home=self.temp),
        ]
        for call in calls:
            with self.assertRaises(pictavo.Error):
                call()
        file = pictavo.open(fixture("pe/one.ico"))
        icon = file.icons[0]
        file.close()
        with self.assertRaises(pictavo.Error):
            icon.png()

    def test_every_cut_of_a_program_is_an_answer(self):
        data = open(fixture("pe/icons32.dll"), "rb").read()
        for end in range(0, len(data), 997):
            try:
                with pictavo.open(data[:end]) as file:
                    for icon in file.icons:
                        icon.png(32)
            except pictavo.Error:
                pass


class InstallIconTest(unittest.TestCase):
    def test_icon_into_a_temporary_theme(self):
        with tempfile.TemporaryDirectory() as home:
            sizes = pictavo.install_icon(fixture("pe/icons32.dll"), "game", index=2,
                                         data_home=home)
            self.assertEqual(sizes, [16, 22, 24, 32, 48, 64, 96, 128, 256])
            for size in sizes:
                path = os.path.join(home, "icons", "hicolor", "%dx%d" % (size, size), "apps",
                                    "game.png")
                with open(path, "rb") as png:
                    self.assertEqual(png_size(png.read()), (size, size))
            big = os.path.join(home, "icons", "hicolor", "256x256", "apps", "game.png")
            self.assertEqual(open(big, "rb").read(), stored_png_of_big_ico())

    def test_no_icon_installs_nothing(self):
        with tempfile.TemporaryDirectory() as home:
            self.assertEqual(pictavo.install_icon(fixture("pe/noicons32.dll"), "none",
                                                  data_home=home), [])
            self.assertEqual(os.listdir(home), [])


class ThreadTest(unittest.TestCase):
    def test_two_threads_give_the_bytes_of_one(self):
        paths = [fixture(name) for name in
                 ("pe/icons32.dll", "pe/icons64.dll", "ne/icons16.dll", "pe/one.ico",
                  "pe/big.ico", "icons/png256.ico", "icons/bitmaps.ico")] * 4
        sizes = (16, 32, 48, 256)
        alone = {(p, s): pictavo.best_png(p, s) for p in paths for s in sizes}
        results = [{}, {}]

        def work(out):
            for p in paths:
                for s in sizes:
                    out[(p, s)] = pictavo.best_png(p, s)

        threads = [threading.Thread(target=work, args=(out,)) for out in results]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(results[0], alone)
        self.assertEqual(results[1], alone)

    def test_two_threads_on_one_file(self):
        with pictavo.open(fixture("pe/icons32.dll")) as file:
            icons = file.icons
            alone = [icon.png(s) for icon in icons for s in (16, 48, 256)]
            results = [None, None]

            def work(slot):
                results[slot] = [icon.png(s) for icon in icons for s in (16, 48, 256)]

            threads = [threading.Thread(target=work, args=(n,)) for n in (0, 1)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
        self.assertEqual(results, [alone, alone])


class LaunchersTest(unittest.TestCase):
    """A small Wine prefix with a shortcut whose icon is a program's."""

    def setUp(self):
        self.temp = tempfile.mkdtemp(prefix="pictavo-launchers-")
        self.prefix = os.path.join(self.temp, "prefix")
        self.home = os.path.join(self.temp, "data")
        os.makedirs(os.path.join(self.prefix, "drive_c", "Games"))
        os.makedirs(os.path.join(self.prefix, "drive_c", "users", "Public", "Desktop"))
        os.makedirs(os.path.join(self.prefix, "dosdevices"))
        os.symlink("../drive_c", os.path.join(self.prefix, "dosdevices", "c:"))
        shutil.copy(fixture("pe/icons32.dll"), os.path.join(self.prefix, "drive_c", "Games",
                                                            "game.exe"))
        with open(os.path.join(self.prefix, "drive_c", "users", "Public", "Desktop", "Game.url"),
                  "w") as shortcut:
            shortcut.write("[InternetShortcut]\r\nURL=https://example.org/\r\n"
                           "IconFile=C:\\Games\\game.exe\r\nIconIndex=2\r\n")

    def tearDown(self):
        shutil.rmtree(self.temp)

    def test_dry_run_writes_nothing_and_says_what_would_be(self):
        (record,) = pictavo.launchers(self.prefix, self.home, dry_run=True)
        self.assertEqual(set(record), {"shortcut", "name", "target", "icon", "desktop", "sizes",
                                       "status", "reason"})
        self.assertEqual((record["name"], record["status"]), ("Game", "ok"))
        self.assertFalse(os.path.exists(self.home))

    def test_same_lines_as_the_command_line(self):
        cli = os.environ.get("PICTAVO_CLI")
        if not cli:
            self.skipTest("PICTAVO_CLI names no pictavo-cli")
        import subprocess
        printed = subprocess.run([cli, "launchers", self.prefix, "-o", self.home, "--json",
                                  "--dry-run"], capture_output=True, check=True).stdout
        lines = [__import__("json").loads(line) for line in printed.decode().splitlines()]
        self.assertEqual(pictavo.launchers(self.prefix, self.home, dry_run=True), lines)

    def test_written_then_removed(self):
        (record,) = pictavo.launchers(self.prefix, self.home)
        self.assertTrue(os.path.isfile(record["desktop"]))
        self.assertEqual(record["sizes"], [16, 22, 24, 32, 48, 64, 96, 128, 256])
        removed = pictavo.launchers(self.prefix, self.home, remove=True)
        self.assertIn({"removed": record["desktop"]}, removed)
        self.assertFalse(os.path.exists(record["desktop"]))

    def test_no_prefix(self):
        with self.assertRaises(pictavo.NotFoundError):
            pictavo.launchers(os.path.join(self.temp, "missing"), self.home)
        with self.assertRaises(pictavo.FormatError):
            pictavo.launchers(self.temp, self.home)


class ModuleTest(unittest.TestCase):
    def test_version_and_documentation(self):
        self.assertRegex(pictavo.__version__, r"^\d+\.\d+")
        self.assertIn("best_png", pictavo.__doc__ + pictavo.best_png.__doc__)
        for name in pictavo.__all__:
            self.assertTrue(getattr(pictavo, name).__doc__, name)


if __name__ == "__main__":
    unittest.main()
