#!/usr/bin/env python3
"""Draws the four textures in assets/materials/ (block, seam, slab, track).

The game tints each texture by multiplying its colour and keeping its alpha, so every
texture is grey: near white where the tint should show as it is, darker only for relief.
Shapes are signed distance fields rendered with one pixel of anti-aliasing; only the
standard library is used, and the output is byte-for-byte reproducible.

Usage: tools/make_textures.py [output folder, default assets/materials]
"""

import math
import os
import struct
import sys
import zlib

# Light comes from the upper left (y grows downward).
LIGHT = (-0.55, -0.835)


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smoothstep(e0, e1, v):
    t = clamp((v - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def rounded_box(px, py, cx, cy, hw, hh, r):
    """Signed distance (pixels, negative inside) from a point to a rounded rectangle."""
    qx = abs(px - cx) - (hw - r)
    qy = abs(py - cy) - (hh - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def normal(sdf, px, py):
    """Outward unit normal of a distance field, by central differences."""
    e = 0.5
    gx = sdf(px + e, py) - sdf(px - e, py)
    gy = sdf(px, py + e) - sdf(px, py - e)
    n = math.hypot(gx, gy) or 1.0
    return gx / n, gy / n


def coverage(d):
    """Share of a pixel inside a shape whose edge is d pixels from the pixel centre."""
    return clamp(0.5 - d)


def write_png(path, width, height, pixels):
    """Writes 8-bit RGBA; pixels is a row-major list of (grey, alpha) pairs in 0..1."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            g, a = pixels[y * width + x]
            gv = int(round(clamp(g) * 255))
            av = int(round(clamp(a) * 255))
            if av == 0:
                gv = 255  # fully transparent texels stay white so filtering never darkens edges
            raw += bytes((gv, gv, gv, av))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def bevelled(sdf, px, py, base, width, strength):
    """Grey level of a raised face: a bevel lit from the upper left within `width` of its edge."""
    depth = -sdf(px, py)
    nx, ny = normal(sdf, px, py)
    slope = 1.0 - smoothstep(0.0, width, depth)
    lit = nx * LIGHT[0] + ny * LIGHT[1]
    # A faint line right at the edge keeps the outline readable on pale tints.
    rim = 0.10 * math.exp(-max(depth, 0.0) / 1.1)
    return base + strength * lit * slope - rim


def block(size=128):
    """A unit block face: a rounded square with a soft bevel and a gentle gloss."""
    c = size / 2
    half = size / 2  # edge to edge: the face covers the block's whole square
    radius = 0.15 * size  # matches the rounding of the edge box drawn beneath the face

    def sdf(x, y):
        return rounded_box(x, y, c, c, half, half, radius)

    pixels = []
    for j in range(size):
        for i in range(size):
            x, y = i + 0.5, j + 0.5
            d = sdf(x, y)
            u, v = x / size, y / size
            g = bevelled(sdf, x, y, 0.93, 0.085 * size, 0.2)
            g += 0.05 * math.exp(-((u - 0.32) ** 2 + (v - 0.26) ** 2) / 0.06)
            g -= 0.035 * smoothstep(0.45, 1.0, v)
            pixels.append((g, coverage(d)))
    return size, size, pixels


def seam(size=128):
    """The round seam token: a soft dome with a bevelled rim and a highlight at the upper left."""
    c = size / 2
    radius = size / 2 - 0.5

    def sdf(x, y):
        return math.hypot(x - c, y - c) - radius

    pixels = []
    for j in range(size):
        for i in range(size):
            x, y = i + 0.5, j + 0.5
            d = sdf(x, y)
            dx, dy = (x - c) / radius, (y - c) / radius
            g = bevelled(sdf, x, y, 0.94, 0.1 * size, 0.22)
            g -= 0.05 * smoothstep(0.0, 1.0, (dx * -LIGHT[0] + dy * -LIGHT[1] + 1) / 2)
            g += 0.06 * math.exp(-((dx + 0.38) ** 2 + (dy + 0.45) ** 2) / 0.05)
            # A shallow groove inside the rim makes it read as a token, not a dot.
            ring = math.hypot(dx, dy)
            g -= 0.05 * math.exp(-((ring - 0.78) / 0.035) ** 2)
            pixels.append((g, coverage(d)))
    return size, size, pixels


def slab(width=128, height=64, margin=14):
    """A raised panel drawn as a nine-patch: every bit of relief lies within `margin` of an
    edge, and the middle is one flat grey, so the patch stretches to any size cleanly."""
    radius = 10.0
    pixels = []
    for j in range(height):
        for i in range(width):
            # Fold every pixel into its nearest corner so the middle strips stay constant.
            x = min(i + 0.5, width - (i + 0.5))
            y = min(j + 0.5, height - (j + 0.5))
            x = min(x, margin)
            y = min(y, margin)
            left = i + 0.5 < width / 2
            top = j + 0.5 < height / 2

            def sdf(px, py):
                return rounded_box(px, py, margin + 50, margin + 50, margin + 49.5, margin + 49.5, radius)

            d = sdf(x, y)
            depth = -d
            nx, ny = normal(sdf, x, y)
            nx = -abs(nx) if left else abs(nx)
            ny = -abs(ny) if top else abs(ny)
            slope = 1.0 - smoothstep(0.0, 6.0, depth)
            lit = nx * LIGHT[0] + ny * LIGHT[1]
            rim = 0.16 * math.exp(-max(depth, 0.0) / 1.0)
            g = 0.96 + 0.16 * lit * slope - rim
            pixels.append((g, coverage(d)))
    return width, height, pixels


def track(width=128, height=128):
    """One segment of track seen from above: two rails over two sleepers. The rails run
    through both side edges unchanged and the sleepers sit a quarter in from each edge, so
    segments laid side by side join into one evenly spaced track."""
    outline = 0.04 * height
    rails = ((0.25 * height, 0.37 * height), (0.63 * height, 0.75 * height))
    sleeper_half_w, sleeper_half_h = 0.075 * width, 0.4 * height
    pixels = []
    for j in range(height):
        for i in range(width):
            x, y = i + 0.5, j + 0.5
            g, a = 1.0, 0.0
            for sx in (0.25 * width, 0.75 * width):
                sd = rounded_box(x, y, sx, height / 2, sleeper_half_w, sleeper_half_h, 0.03 * height)
                sa = coverage(sd)
                if sa > 0:
                    edge = smoothstep(outline - 0.5, outline + 0.5, -sd)
                    face = 0.8 - 0.08 * (y / height)
                    g, a = face * edge + 0.45 * (1 - edge), sa
            for top, bottom in rails:
                rd = max(top - y, y - bottom)  # endless along x, so the segment tiles
                ra = coverage(rd)
                if ra > 0:
                    t = (y - top) / (bottom - top)
                    edge = smoothstep(outline - 0.5, outline + 0.5, -rd)
                    rg = (1.0 - 0.22 * t) * edge + 0.38 * (1 - edge)
                    total = ra + a * (1 - ra)
                    g = (rg * ra + g * a * (1 - ra)) / total
                    a = total
            pixels.append((g, a))
    return width, height, pixels


TEXTURES = {"block.png": block, "seam.png": seam, "slab.png": slab, "track.png": track}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets", "materials")
    os.makedirs(out, exist_ok=True)
    for name, make in TEXTURES.items():
        w, h, pixels = make()
        write_png(os.path.join(out, name), w, h, pixels)
        print(f"{name}: {w}x{h}")


if __name__ == "__main__":
    main()
