#!/usr/bin/python3
"""Pixel agreement of vekview's --export with Debian's ansilove -S, per file.

    scripts/compare-ansilove.py BINARY FILE... [-- EXTRA VEKVIEW OPTIONS]

A file's agreement is the number of pixels equal in both pictures over the pixels of the
larger one, so a picture of the wrong size counts against it (the pictures are laid
over each other at their top-left corners). Needs Debian's ansilove and python3-pil;
both are tools for measuring, not dependencies of the program.
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image


def agreement(a_path, b_path):
    a = Image.open(a_path).convert("RGB")
    b = Image.open(b_path).convert("RGB")
    width = min(a.width, b.width)
    height = min(a.height, b.height)
    larger = max(a.width * a.height, b.width * b.height)
    if larger == 0:
        return 0.0
    pa = a.load()
    pb = b.load()
    equal = 0
    for y in range(height):
        for x in range(width):
            if pa[x, y] == pb[x, y]:
                equal += 1
    return equal / larger, a.size, b.size


def main():
    args = sys.argv[1:]
    extra = []
    if "--" in args:
        extra = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    binary, files = args[0], args[1:]
    total = 0.0
    counted = 0
    with tempfile.TemporaryDirectory() as work:
        for path in files:
            ours = os.path.join(work, "ours.png")
            theirs = os.path.join(work, "theirs.png")
            for f in (ours, theirs):
                if os.path.exists(f):
                    os.remove(f)
            subprocess.run([binary, "--export=" + ours] + extra + [path],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                subprocess.run(["ansilove", "-S", "-o", theirs, path], timeout=20,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            except subprocess.TimeoutExpired:
                print(f"{'ansilove timed out':>10}  {path}")
                continue
            if not os.path.exists(ours) or not os.path.exists(theirs):
                print(f"{'no picture':>10}  {path}")
                continue
            share, ours_size, theirs_size = agreement(ours, theirs)
            total += share
            counted += 1
            print(f"{share * 100:9.1f}%  {ours_size[0]}x{ours_size[1]} vs "
                  f"{theirs_size[0]}x{theirs_size[1]}  {path}")
    if counted:
        print(f"mean {total / counted * 100:.1f}% over {counted} files")


if __name__ == "__main__":
    main()
