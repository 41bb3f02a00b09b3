#!/usr/bin/env python3
"""Writes the seeds of fuzz_icns_reader: an ICNS file with a run-length RGB image and its
8-bit mask (is32/s8mk) and an ARGB image (ic04). The other seed, png16-32.icns, is
`pictavo-cli make-icon PICTURE -o png16-32.icns --sizes 16,32` of any picture."""
import os
import struct


def element(kind, data):
    return kind + struct.pack(">I", len(data) + 8) + data


def literals(data):
    out = bytearray()
    for i in range(0, len(data), 128):
        chunk = data[i:i + 128]
        out.append(len(chunk) - 1)
        out += chunk
    return bytes(out)


side = 16
pixels = side * side
red = bytes((i * 3) % 256 for i in range(pixels))
green = bytes([100]) * pixels
blue = bytes((i // 16 * 9) % 256 for i in range(pixels))
alpha = bytes((i % 16) * 17 for i in range(pixels))
body = (element(b"is32", literals(red + green + blue)) + element(b"s8mk", alpha) +
        element(b"ic04", b"ARGB" + literals(alpha) + literals(red) + literals(green) +
                literals(blue)))
folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_icns_reader")
with open(os.path.join(folder, "rle-argb.icns"), "wb") as out:
    out.write(b"icns" + struct.pack(">I", len(body) + 8) + body)
