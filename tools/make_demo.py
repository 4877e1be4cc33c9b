#!/usr/bin/env python3
"""Writes the demo collection in data/demo: small pieces of art made for this project."""
import os
import struct
import sys

ESC = b"\x1b["


def sauce(title, author, group, rows, size):
    def field(text, n):
        return text.encode("cp437")[:n].ljust(n, b" ")
    rec = b"SAUCE00" + field(title, 35) + field(author, 20) + field(group, 20)
    rec += b"20261222" + struct.pack("<I", size) + bytes([1, 1])
    rec += struct.pack("<HHHH", 80, rows, 0, 0) + bytes([0, 0]) + b"IBM VGA".ljust(22, b"\0")
    assert len(rec) == 128
    return b"\x1a" + rec


def colour(fg, bg=0, bright=False):
    ansi = [0, 4, 2, 6, 1, 5, 3, 7]
    parts = ["0"]
    if bright:
        parts.append("1")
    parts.append(str(30 + ansi[fg]))
    parts.append(str(40 + ansi[bg]))
    return ESC + ";".join(parts).encode() + b"m"


LETTERS = {
    "V": ["X   X", "X   X", "X   X", " X X ", "  X  "],
    "E": ["XXXXX", "X    ", "XXXX ", "X    ", "XXXXX"],
    "K": ["X   X", "X  X ", "XXX  ", "X  X ", "X   X"],
    "I": ["XXXXX", "  X  ", "  X  ", "  X  ", "XXXXX"],
    "W": ["X   X", "X   X", "X X X", "XX XX", "X   X"],
}


def tower():
    out = bytearray()
    out += colour(7) + ESC + b"2J"
    word = "VEKVIEW"
    for r in range(5):
        line = bytearray(b"  ")
        for i, ch in enumerate(word):
            c = [9, 11, 13, 10, 14, 12, 15][i]
            line += colour(c % 8, 0, c >= 8)
            line += bytes(0xDB if p == "X" else 0x20 for p in LETTERS[ch][r]) * 1
            line += b"\x20\x20"
        out += line + b"\r\n"
    out += colour(7) + b"\r\n"
    out += colour(3, 0, True) + "  A tower of colour for trying the smooth scroll: PgDn, PgUp, Home, End.".encode("cp437") + b"\r\n"
    out += colour(7) + b"\r\n"
    shades = [0xB0, 0xB1, 0xB2, 0xDB]
    for r in range(110):
        fg = (r // 7) % 8
        bg = (r // 7 + 3) % 8
        line = bytearray(colour(fg, bg, (r // 3) % 2 == 1))
        width = 20 + int(18 * abs(((r % 40) - 20) / 20.0))
        pad = (80 - width * 2) // 2
        line += colour(7) + b" " * pad + colour(fg, bg, (r // 3) % 2 == 1)
        for x in range(width):
            line += bytes([shades[(x + r) % 4]])
        for x in range(width):
            line += bytes([shades[(width - x + r) % 4]])
        line += colour(7)
        out += line + b"\r\n"
    out += colour(6, 0, True) + b"  \xc4\xc4\xc4\xcd\xcd\xf0 the bottom \xf0\xcd\xcd\xc4\xc4\xc4" + colour(7) + b"\r\n"
    body = bytes(out)
    return body + sauce("Colour tower", "vekview", "vekview demo", 118, len(body))


def small():
    out = bytearray(colour(7))
    out += colour(1, 0) + b"\xc9" + b"\xcd" * 40 + b"\xbb\r\n"
    for text in ["", "  A short piece: it fits on one screen.", "  Press Escape to go back.", ""]:
        out += b"\xba" + colour(7, 1, True) + text.encode("cp437").ljust(40) + colour(1, 0) + b"\xba\r\n"
    out += b"\xc8" + b"\xcd" * 40 + b"\xbc\r\n" + colour(7)
    body = bytes(out)
    return body + sauce("Short and sweet", "vekview", "vekview demo", 6, len(body))


def nfo():
    lines = [
        "\xda" + "\xc4" * 60 + "\xbf",
        "\xb3" + "  vekview demo collection".ljust(60) + "\xb3",
        "\xb3" + "  All pieces here were made for this project.".ljust(60) + "\xb3",
        "\xc0" + "\xc4" * 60 + "\xd9",
    ]
    return "\r\n".join(lines).encode("latin-1") + b"\r\n"


def diz():
    return b"vekview demo pack\r\n\xfe tall art \xfe short art \xfe nfo\r\n"


def asc():
    rows = []
    for r in range(12):
        rows.append(("  " + "/\\" * (r + 1)).ljust(40) + ("\\/" * (12 - r)))
    return ("\r\n".join(rows) + "\r\n").encode("ascii")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "data/demo"
    os.makedirs(os.path.join(out_dir, "MORE"), exist_ok=True)
    files = {
        "TOWER.ANS": tower(),
        "SHORT.ANS": small(),
        "DEMO.NFO": nfo(),
        "FILE_ID.DIZ": diz(),
        "MORE/ZIGZAG.ASC": asc(),
    }
    for name, data in files.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
