#!/usr/bin/env python3
"""Draws Pellory's application icon (a calendar page) and writes every size the build uses.

Pure standard library: shapes are sampled 4x4 per pixel for smooth edges and written as RGBA
PNG; icon.ico and icon.icns wrap PNG images. Run from anywhere: python3 icons/make-icons.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

PAPER = (250, 250, 252)
HEADER = (37, 99, 235)     # blue band with the binding rings
RING = (30, 41, 59)
DOT = (148, 163, 184)
TODAY = (234, 88, 12)
SHADOW = (15, 23, 42)


def rounded_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(u, v):
    """The colour at a point of the unit square (0..1), or None for transparent."""
    if rounded_rect(u, v, 0.08, 0.12, 0.92, 0.94, 0.12):
        if v < 0.34:
            colour = HEADER
        else:
            colour = PAPER
            # 4 x 3 grid of days; one is today.
            for row in range(3):
                for col in range(4):
                    cx = 0.24 + col * 0.173
                    cy = 0.46 + row * 0.16
                    if circle(u, v, cx, cy, 0.052):
                        colour = TODAY if (row, col) == (1, 2) else DOT
        for cx in (0.32, 0.68):
            if rounded_rect(u, v, cx - 0.035, 0.05, cx + 0.035, 0.24, 0.035):
                colour = RING
        return colour
    for cx in (0.32, 0.68):
        if rounded_rect(u, v, cx - 0.035, 0.05, cx + 0.035, 0.24, 0.035):
            return RING
    if rounded_rect(u, v, 0.10, 0.15, 0.94, 0.97, 0.12):
        return SHADOW + (40,)
    return None


def maskable_at(u, v):
    """The icon within the central 80 % safe zone of a square filled edge to edge."""
    c = colour_at((u - 0.1) / 0.8, (v - 0.1) / 0.8)
    return c if c is not None and len(c) == 3 else HEADER


def render(size, samples=4, shape=None):
    shape = shape or colour_at
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r = g = b = a = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    c = shape((x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size)
                    if c is None:
                        continue
                    alpha = (c[3] if len(c) == 4 else 255) / 255.0
                    r += c[0] * alpha
                    g += c[1] * alpha
                    b += c[2] * alpha
                    a += alpha
            n = samples * samples
            if a > 0:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, shape=None):
    rows = render(size, 4 if size <= 256 else 2, shape)
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return out + body


def icns(images):
    body = b"".join(kind + struct.pack(">I", len(data) + 8) + data for kind, data in images)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def main():
    sizes = {size: png(size) for size in (16, 32, 48, 128, 256)}
    outputs = {
        "32x32.png": sizes[32],
        "128x128.png": sizes[128],
        "128x128@2x.png": sizes[256],
        "icon.ico": ico([(s, sizes[s]) for s in (16, 32, 48, 256)]),
        "icon.icns": icns([(b"ic07", sizes[128]), (b"ic08", sizes[256])]),
    }
    # The browser version's icons, served from the web build's public folder.
    web = {
        "favicon.ico": ico([(s, sizes[s]) for s in (16, 32, 48)]),
        "icons/favicon-32.png": sizes[32],
        "icons/favicon-48.png": sizes[48],
        "icons/apple-touch-icon.png": png(180),
        "icons/icon-192.png": png(192),
        "icons/icon-512.png": png(512),
        "icons/maskable-512.png": png(512, maskable_at),
    }
    public = os.path.join(HERE, "..", "web", "public")
    for folder, files in ((HERE, outputs), (public, web)):
        for name, data in files.items():
            path = os.path.join(folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            print(f"{os.path.relpath(path, os.path.join(HERE, '..'))}: {len(data)} bytes")


if __name__ == "__main__":
    main()
