#!/usr/bin/env python3
"""Builds the program's icon from its pixel art (MAINICON.txt).

    make_icon.py [--source MAINICON.txt] [--out DIR]   writes the files into DIR
    make_icon.py --check [--source ...] [--out DIR]    exits 1 unless DIR holds what the art gives

Outputs:
  MAINICON.ico            one 32x32 image, 4 bits per pixel with the standard 16-colour palette
                          and a 1-bit transparency mask (40 + 64 + 512 + 128 = 744 bytes of image)
  vuzurivov-N.png         N = 16, 32, 48, 64, 128, 256: RGBA, scaled with nearest neighbour,
                          for the desktop's hicolor theme

Standard library only. PNGs are compared by their pixels (the compressed bytes depend on the
zlib version); the .ico is compared byte for byte.
"""
import argparse
import os
import struct
import sys
import zlib

# The standard 16-colour palette, in index order, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
LETTERS = "KMGONPTSDRLYBFAW"  # index -> character of the art
TRANSPARENT = "."
SIZE = 32
PNG_SIZES = (16, 32, 48, 64, 128, 256)


def read_art(path):
    """The grid as a list of SIZE rows of SIZE palette indices, None for transparent."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if len(line) != SIZE:
                sys.exit(f"{path}:{number}: {len(line)} characters, not {SIZE}")
            row = []
            for c in line:
                if c == TRANSPARENT:
                    row.append(None)
                elif c in LETTERS:
                    row.append(LETTERS.index(c))
                else:
                    sys.exit(f"{path}:{number}: unknown colour {c!r}")
            rows.append(row)
    if len(rows) != SIZE:
        sys.exit(f"{path}: {len(rows)} rows, not {SIZE}")
    return rows


def ico_bytes(art):
    xor = bytearray()
    mask = bytearray()
    for row in reversed(art):  # bottom-up, as in every device-independent bitmap
        for x in range(0, SIZE, 2):
            hi, lo = (0 if p is None else p for p in row[x:x + 2])
            xor.append(hi << 4 | lo)
        bits = 0
        for p in row:
            bits = bits << 1 | (p is None)
        mask += bits.to_bytes(SIZE // 8, "big")  # 4 bytes: already a multiple of 4
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, len(xor) + len(mask),
                         0, 0, 0, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    assert len(image) == 744, len(image)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def rgba_rows(art, size):
    rows = []
    for y in range(size):
        source = art[(2 * y + 1) * SIZE // (2 * size)]  # nearest: the pixel under the centre
        row = bytearray()
        for x in range(size):
            p = source[(2 * x + 1) * SIZE // (2 * size)]
            row += bytes((0, 0, 0, 0)) if p is None else bytes(PALETTE[p] + (255,))
        rows.append(bytes(row))
    return rows


def png_raw(rows):
    return b"".join(b"\0" + row for row in rows)  # filter type 0 on every line


def png_bytes(rows):
    size = len(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(png_raw(rows), 9))
            + chunk(b"IEND", b""))


def png_pixels(data):
    """(width, height, raw scanlines) of a PNG this script wrote (RGBA, filter 0)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    at, idat, ihdr = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    return ihdr, zlib.decompress(idat)


def outputs(art):
    files = {"MAINICON.ico": ico_bytes(art)}
    for size in PNG_SIZES:
        files[f"vuzurivov-{size}.png"] = png_bytes(rgba_rows(art, size))
    return files


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=os.path.join(here, "MAINICON.txt"))
    parser.add_argument("--out", default=here)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    art = read_art(args.source)
    stale = []
    for name, data in outputs(art).items():
        path = os.path.join(args.out, name)
        if args.check:
            try:
                with open(path, "rb") as f:
                    have = f.read()
            except OSError:
                have = b""
            same = have == data if name.endswith(".ico") else png_pixels(have) == png_pixels(data)
            if not same:
                stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("not what MAINICON.txt gives (run make_icon.py): " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
