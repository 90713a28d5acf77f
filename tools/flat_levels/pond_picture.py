#!/usr/bin/env python3
"""Paints the picture of the Pond, a flat level made with the level editor's picture-first path:

    python3 tools/flat_levels/pond_picture.py /tmp/Pond.png
    spyglass edit --new-flat /tmp/Pond.png Pond --content content --script tools/flat_levels/pond.json

A meadow pond under a sky, with five things hidden in it; pond.json drags out each one's region
(in the picture's pixels, from its top-left corner) and saves. Flat colours, so the PNG stays
small; no library beyond Python's own."""
import math
import struct
import sys
import zlib

W, H = 1280, 720


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Canvas:
    def __init__(self):
        self.rows = [bytearray(W * 3) for _ in range(H)]

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            r = self.rows[y]
            r[3 * x:3 * x + 3] = bytes(c)

    def fill_row(self, y, c, x0=0, x1=W):
        x0, x1 = max(0, x0), min(W, x1)
        if x1 > x0:
            self.rows[y][3 * x0:3 * x1] = bytes(c) * (x1 - x0)

    def ellipse(self, cx, cy, rx, ry, c):
        for y in range(int(cy - ry), int(cy + ry) + 1):
            d = (y - cy) / ry
            if abs(d) > 1 or not 0 <= y < H:
                continue
            half = rx * math.sqrt(1 - d * d)
            self.fill_row(y, c, int(cx - half), int(cx + half) + 1)

    def rect(self, x, y, w, h, c):
        for yy in range(int(y), int(y + h)):
            if 0 <= yy < H:
                self.fill_row(yy, c, int(x), int(x + w))

    def polygon(self, points, c):
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            xs = []
            for i in range(len(points)):
                (x0, y0), (x1, y1) = points[i], points[(i + 1) % len(points)]
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                if 0 <= y < H:
                    self.fill_row(y, c, int(a), int(b) + 1)

    def png(self):
        raw = b"".join(b"\x00" + bytes(r) for r in self.rows)
        chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xffffffff)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def paint():
    c = Canvas()
    # Sky in bands, light towards the horizon; a meadow below it.
    for y in range(H):
        if y < 300:
            c.fill_row(y, mix((110, 170, 225), (200, 228, 245), (y // 12 * 12) / 300))
        else:
            c.fill_row(y, mix((120, 185, 90), (70, 140, 55), (y // 16 * 16 - 300) / 420))
    c.ellipse(1120, 90, 46, 46, (255, 236, 150))
    for cx, cy, s in [(220, 110, 1.0), (620, 70, 0.8), (900, 150, 0.6)]:
        for dx, dy, r in [(0, 0, 40), (38, 8, 32), (-36, 10, 30), (10, -20, 30)]:
            c.ellipse(cx + dx * s, cy + dy * s, r * s * 1.4, r * s, (250, 252, 255))
    # Far hills on the horizon.
    c.polygon([(0, 300), (0, 240), (180, 200), (360, 250), (520, 210), (700, 260), (900, 215), (1100, 255),
               (1280, 225), (1280, 300)], (95, 150, 85))
    # The pond, with a rim of mud and the sky in it.
    c.ellipse(640, 470, 420, 150, (110, 95, 60))
    c.ellipse(640, 470, 400, 136, (60, 120, 170))
    c.ellipse(640, 450, 330, 90, (80, 145, 190))
    for x, y in [(420, 430), (800, 500), (620, 520)]:
        c.rect(x, y, 90, 4, (150, 195, 225))
    # Reeds at the pond's ends.
    for i, x in enumerate(list(range(230, 330, 14)) + list(range(960, 1060, 14))):
        top = 340 + (i * 37) % 60
        c.rect(x, top, 5, 460 - top, (60, 110, 40))
        c.ellipse(x + 2, top, 6, 18, (110, 70, 35))
    # A path and a bench, and a tree on the left.
    c.polygon([(560, 720), (720, 720), (690, 620), (600, 620)], (190, 165, 110))
    c.rect(80, 250, 40, 250, (110, 75, 45))
    c.ellipse(100, 230, 110, 90, (60, 125, 55))
    c.ellipse(60, 280, 70, 55, (70, 140, 60))
    c.rect(1120, 560, 130, 16, (140, 95, 55))
    c.rect(1130, 576, 12, 40, (110, 75, 45))
    c.rect(1228, 576, 12, 40, (110, 75, 45))

    # The five things to find.
    # A duck on the water (its region: 470, 380, 120, 90).
    c.ellipse(530, 440, 50, 24, (250, 245, 235))
    c.ellipse(565, 410, 20, 18, (40, 120, 60))
    c.polygon([(582, 408), (600, 414), (582, 418)], (240, 160, 40))
    c.ellipse(568, 405, 3, 3, (10, 10, 10))
    # A frog on a lily pad (760, 430, 110, 70).
    c.ellipse(815, 475, 55, 20, (50, 130, 60))
    c.ellipse(815, 458, 30, 20, (110, 190, 70))
    c.ellipse(800, 442, 8, 8, (110, 190, 70))
    c.ellipse(830, 442, 8, 8, (110, 190, 70))
    c.ellipse(800, 442, 3, 3, (10, 10, 10))
    c.ellipse(830, 442, 3, 3, (10, 10, 10))
    # A red boot lost in the grass by the tree (130, 520, 80, 92).
    c.rect(140, 530, 36, 60, (190, 40, 35))
    c.polygon([(140, 588), (202, 588), (202, 606), (140, 606)], (160, 30, 30))
    c.rect(136, 526, 44, 10, (120, 25, 25))
    # A fish jumping out of the water (330, 470, 80, 70).
    c.ellipse(365, 500, 28, 14, (240, 150, 60))
    c.polygon([(338, 500), (324, 486), (324, 514)], (230, 120, 40))
    c.ellipse(384, 496, 3, 3, (10, 10, 10))
    # A butterfly over the meadow (1000, 320, 80, 70).
    c.ellipse(1025, 345, 20, 16, (200, 80, 200))
    c.ellipse(1055, 345, 20, 16, (200, 80, 200))
    c.ellipse(1027, 370, 14, 11, (150, 60, 170))
    c.ellipse(1053, 370, 14, 11, (150, 60, 170))
    c.rect(1038, 335, 4, 45, (40, 30, 30))
    return c


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "Pond.png", "wb") as f:
        f.write(paint().png())
