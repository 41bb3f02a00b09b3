#!/usr/bin/env python3
"""Writes the seed files of fuzz_appinfo (appinfo.vdf of versions 27, 28 and 29) and
fuzz_shortcuts (shortcuts.vdf with and without icon fields) into fuzz/corpus/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def kv(fields, table=None):
    """Binary key-values of (type, key, value) fields; value is a list for a section."""
    out = b""
    for kind, key, value in fields:
        out += bytes([kind])
        if table is None:
            out += key.encode() + b"\0"
        else:
            if key not in table:
                table.append(key)
            out += struct.pack("<I", table.index(key))
        if kind == 0:
            out += kv(value, table) + b"\x08"
        elif kind == 1:
            out += value.encode() + b"\0"
        elif kind == 2:
            out += struct.pack("<i", value)
    return out


def app(appid, name, icon, oslist):
    common = [(1, "name", name), (1, "clienticon", icon), (1, "oslist", oslist)]
    return [(0, "appinfo", [(2, "appid", appid), (0, "common", common)])]


def appinfo(version):
    table = [] if version >= 29 else None
    out = struct.pack("<II", 0x07564400 + version, 1)
    if version >= 29:
        out += struct.pack("<q", 0)
    for appid, name in ((440, "Team Fortress 2"), (620, "Portal 2")):
        body = kv(app(appid, name, "0a1b2c3d", "windows,linux"), table) + b"\x08"
        record = struct.pack("<IIQ", 2, 1700000000, 0) + b"\xab" * 20 + struct.pack("<I", 7)
        if version >= 28:
            record += b"\xcd" * 20
        record += body
        out += struct.pack("<II", appid, len(record)) + record
    out += struct.pack("<I", 0)
    if version >= 29:
        offset = len(out)
        out = out[:8] + struct.pack("<q", offset) + out[16:]
        out += struct.pack("<I", len(table)) + b"".join(k.encode() + b"\0" for k in table)
    return out


def shortcuts(with_icons):
    entries = []
    for i, name in enumerate(("Game One", "Game Two")):
        fields = [(2, "appid", -12345 - i), (1, "AppName", name),
                  (1, "Exe", '"/games/%d/game.exe"' % i), (1, "StartDir", '"/games/"')]
        if with_icons:
            fields.append((1, "icon", "/games/%d/game.ico" % i))
        fields += [(1, "LaunchOptions", ""), (2, "IsHidden", 0), (0, "tags", [(1, "0", "fav")])]
        entries.append((0, str(i), fields))
    return kv([(0, "shortcuts", entries)]) + b"\x08"


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


for v in (27, 28, 29):
    write("fuzz_appinfo", "appinfo-v%d.vdf" % v, appinfo(v))
write("fuzz_shortcuts", "shortcuts-icons.vdf", shortcuts(True))
write("fuzz_shortcuts", "shortcuts-no-icons.vdf", shortcuts(False))
