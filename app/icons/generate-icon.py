#!/usr/bin/env python3
"""Draws the timer's icon: a stopwatch whose red sector is the time still left.

Writes io.github.defencetimer.DefenceTimer.png beside this script (or to the path
given as the first argument): 128 x 128, RGBA, 8 bits per channel, transparent
background.  Uses only the Python standard library, so the output is the same on
every machine; run it again after changing the drawing below.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 128
SAMPLES = 4  # per axis: 16 samples a pixel, for smooth edges

# Palette (straight RGB).
BODY = (0x24, 0x36, 0x52)    # dark blue case, crown and hand
FACE = (0xF8, 0xF5, 0xEE)    # warm white dial
SECTOR = (0xE5, 0x4B, 0x3C)  # red: the time still left
TICK = (0x6B, 0x76, 0x86)    # grey minute marks
HUB = (0xE5, 0x4B, 0x3C)

CX, CY = 64.0, 71.0  # centre of the dial
R_CASE = 53.0
R_FACE = 44.0
R_SECTOR = 37.0
LEFT_DEG = 120.0     # the sector runs clockwise from 12 o'clock through this angle


def circle(cx, cy, r):
    r2 = r * r
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r2


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        qx = max(x0 + r - x, 0.0, x - (x1 - r))
        qy = max(y0 + r - y, 0.0, y - (y1 - r))
        return qx * qx + qy * qy <= r * r and x0 <= x <= x1 and y0 <= y <= y1
    return inside


def capsule(ax, ay, bx, by, r):
    """A thick line from a to b with round ends."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = ((x - ax) * dx + (y - ay) * dy) / length2
        t = min(1.0, max(0.0, t))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= r * r
    return inside


def rotated(shape, cx, cy, deg):
    """shape turned clockwise by deg about (cx, cy) (screen coordinates, y down)."""
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        return shape(cx + dx * c + dy * s, cy - dx * s + dy * c)
    return inside


def sector(cx, cy, r, sweep_deg):
    """A pie slice from 12 o'clock clockwise through sweep_deg."""
    r2 = r * r

    def inside(x, y):
        dx, dy = x - cx, y - cy
        if dx * dx + dy * dy > r2:
            return False
        ang = math.degrees(math.atan2(dx, -dy)) % 360.0  # 0 at 12, growing clockwise
        return ang <= sweep_deg
    return inside


def at_angle(deg, radius):
    a = math.radians(deg)
    return CX + radius * math.sin(a), CY - radius * math.cos(a)


def layers():
    """Shapes from back to front, each with its colour and opacity."""
    out = []
    # Crown on top and a side button at 45 degrees, drawn behind the case.
    out.append((rounded_rect(52, 6, 76, 15, 3.5), BODY, 1.0))
    out.append((rounded_rect(58, 12, 70, 22, 1.5), BODY, 1.0))
    button = rounded_rect(CX - 6, CY - R_CASE - 7, CX + 6, CY - R_CASE + 6, 3)
    out.append((rotated(button, CX, CY, 45), BODY, 1.0))
    # Case and dial.
    out.append((circle(CX, CY, R_CASE), BODY, 1.0))
    out.append((circle(CX, CY, R_FACE), FACE, 1.0))
    # Time left.
    out.append((sector(CX, CY, R_SECTOR, LEFT_DEG), SECTOR, 1.0))
    # Marks at every five minutes, longer at the quarters.
    for i in range(12):
        deg = i * 30
        inner = R_FACE - (9.5 if i % 3 == 0 else 6.5)
        ax, ay = at_angle(deg, inner)
        bx, by = at_angle(deg, R_FACE - 3.5)
        width = 2.2 if i % 3 == 0 else 1.4
        colour = BODY if i % 3 == 0 else TICK
        out.append((capsule(ax, ay, bx, by, width), colour, 1.0))
    # The hand, pointing at the end of the time left, and its hub.
    hx, hy = at_angle(LEFT_DEG, R_SECTOR - 1)
    out.append((capsule(CX, CY, hx, hy, 3.2), BODY, 1.0))
    out.append((circle(CX, CY, 7.0), BODY, 1.0))
    out.append((circle(CX, CY, 3.2), HUB, 1.0))
    return out


def render():
    # Premultiplied RGBA in floats, one list per channel.
    n = SIZE * SIZE
    acc_r, acc_g, acc_b, acc_a = [0.0] * n, [0.0] * n, [0.0] * n, [0.0] * n
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    per_pixel = SAMPLES * SAMPLES
    for shape, (r, g, b), opacity in layers():
        for py in range(SIZE):
            for px in range(SIZE):
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        if shape(px + ox, py + oy):
                            hits += 1
                if not hits:
                    continue
                cov = opacity * hits / per_pixel
                k = py * SIZE + px
                keep = 1.0 - cov
                acc_r[k] = r / 255.0 * cov + acc_r[k] * keep
                acc_g[k] = g / 255.0 * cov + acc_g[k] * keep
                acc_b[k] = b / 255.0 * cov + acc_b[k] * keep
                acc_a[k] = cov + acc_a[k] * keep
    pixels = bytearray()
    for py in range(SIZE):
        pixels.append(0)  # filter type: none
        for px in range(SIZE):
            k = py * SIZE + px
            a = acc_a[k]
            if a <= 0.0:
                pixels += b"\0\0\0\0"
                continue
            pixels += bytes(min(255, round(c / a * 255)) for c in (acc_r[k], acc_g[k], acc_b[k]))
            pixels.append(min(255, round(a * 255)))
    return bytes(pixels)


def png(raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    # Width, height, bit depth 8, colour type 6 (RGBA), compression, filter, no interlace.
    ihdr = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "io.github.defencetimer.DefenceTimer.png")
    with open(target, "wb") as f:
        f.write(png(render()))
    print(target)


if __name__ == "__main__":
    main()
