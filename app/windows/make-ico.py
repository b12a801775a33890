#!/usr/bin/env python3
"""Makes wParvolen.ico, the icon of the Windows executable, from the drawing
of ../resources/make-icon.py at 16, 24, 32, 48, 64 and 256 pixels (PNG
entries, which Windows reads since Vista). Usage: make-ico.py OUTPUT.ico"""
import os
import struct
import subprocess
import sys
import tempfile

sizes = [16, 24, 32, 48, 64, 256]
draw = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "make-icon.py")
images = []
with tempfile.TemporaryDirectory() as tmp:
    for size in sizes:
        png = os.path.join(tmp, f"{size}.png")
        subprocess.run([sys.executable, draw, png, str(size)], check=True, stdout=subprocess.DEVNULL)
        with open(png, "rb") as f:
            images.append(f.read())

header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries = b""
for size, data in zip(sizes, images):
    side = 0 if size >= 256 else size
    entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(sys.argv[1], "wb") as out:
    out.write(header + entries + b"".join(images))
