#!/usr/bin/env python3
"""Draws the 32 x 32 full-colour toolbar strips of the user-interface library (white is transparent)
and their disabled forms. Run from the repository root: python3 res/tools/toolbar_bitmaps.py"""
import math
import struct
import zlib

S = 32
WHITE = (255, 255, 255)


class Icon:
    def __init__(self):
        self.p = [[WHITE] * S for _ in range(S)]

    def put(self, x, y, c):
        if 0 <= x < S and 0 <= y < S:
            self.p[y][x] = c

    def line(self, x0, y0, x1, y1, c, w=2.0):
        for y in range(S):
            for x in range(S):
                dx, dy = x1 - x0, y1 - y0
                L = dx * dx + dy * dy
                t = 0 if L == 0 else max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / L))
                if math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= w / 2:
                    self.put(x, y, c)

    def poly(self, pts, c):
        for y in range(S):
            for x in range(S):
                inside = False
                for i in range(len(pts)):
                    (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
                    if (ay > y + 0.5) != (by > y + 0.5) and x + 0.5 < ax + (y + 0.5 - ay) * (bx - ax) / (by - ay):
                        inside = not inside
                if inside:
                    self.put(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], c)

    def ring(self, cx, cy, r, c, w=2.0, a0=0, a1=360):
        for y in range(S):
            for x in range(S):
                d = math.hypot(x - cx, y - cy)
                a = math.degrees(math.atan2(cy - y, x - cx)) % 360
                if abs(d - r) <= w / 2 and (a0 <= a <= a1 if a0 <= a1 else (a >= a0 or a <= a1)):
                    self.put(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(S):
            for x in range(S):
                if math.hypot(x - cx, y - cy) <= r:
                    self.put(x, y, c)

    def arrow_head(self, x, y, dx, dy, c, size=6):
        n = math.hypot(dx, dy)
        dx, dy = dx / n, dy / n
        self.poly([(x + dx * size, y + dy * size), (x - dy * size * 0.7, y + dx * size * 0.7),
                   (x + dy * size * 0.7, y - dx * size * 0.7)], c)


NAVY, RED, GREEN, ORANGE, BROWN, BLUE, DARK, PURPLE = (
    (20, 40, 120), (200, 30, 30), (30, 150, 60), (240, 150, 20), (150, 100, 40), (40, 110, 220), (40, 40, 40),
    (130, 50, 160))


def folder():
    i = Icon()
    i.poly([(3, 9), (12, 9), (14, 12), (27, 12), (27, 26), (3, 26)], (220, 170, 50))
    i.poly([(7, 15), (30, 15), (26, 26), (3, 26)], (250, 210, 90))
    i.line(3, 26, 26, 26, BROWN, 1.5)
    return i


def undo(sign):
    i = Icon()
    cx = 16
    if sign > 0:
        i.ring(cx, 18, 8, NAVY, 3, 0, 180)
        i.arrow_head(8, 19, 0, 1, NAVY)
    else:
        i.ring(cx, 18, 8, NAVY, 3, 0, 180)
        i.arrow_head(24, 19, 0, 1, NAVY)
    return i


def rotate():
    i = Icon()
    i.ring(16, 16, 10, GREEN, 3, 40, 320)
    i.arrow_head(24, 10, -1, -1, GREEN, 7)
    i.disc(16, 16, 3, DARK)
    return i


def move():
    i = Icon()
    i.line(16, 5, 16, 27, BLUE, 2.5)
    i.line(5, 16, 27, 16, BLUE, 2.5)
    for (x, y, dx, dy) in [(16, 5, 0, -1), (16, 27, 0, 1), (5, 16, -1, 0), (27, 16, 1, 0)]:
        i.arrow_head(x, y, dx, dy, BLUE, 5)
    return i


def magnifier(extra):
    i = Icon()
    i.disc(13, 13, 8, (200, 230, 250))
    i.ring(13, 13, 8, DARK, 2.5)
    i.line(19, 19, 28, 28, BROWN, 4)
    if extra == "plus":
        i.line(9, 13, 17, 13, RED, 2)
        i.line(13, 9, 13, 17, RED, 2)
    else:
        i.rect(9, 9, 17, 17, RED)
        i.rect(11, 11, 15, 15, (200, 230, 250))
    return i


def render_mode():
    i = Icon()
    for r in range(11, 0, -1):
        g = int(60 + 160 * (11 - r) / 11)
        i.disc(15 - (11 - r) * 0.35, 15 - (11 - r) * 0.35, r, (g // 3, g // 2, g))
    i.poly([(24, 26), (30, 26), (27, 30)], DARK)
    return i


def free_line():
    i = Icon()
    pts = [(4 + t, 16 + 7 * math.sin(t / 4.0)) for t in range(0, 25)]
    for a, b in zip(pts, pts[1:]):
        i.line(a[0], a[1], b[0], b[1], RED, 2.5)
    i.disc(4, 16, 2.5, DARK)
    i.disc(28, 16 + 7 * math.sin(6), 2.5, DARK)
    return i


def pattern_arrow(to_right):
    i = Icon()
    i.poly([(15, 5), (29, 5), (29, 27), (15, 27)], (230, 230, 200))
    i.line(15, 5, 15, 27, BROWN, 1.5)
    i.line(29, 5, 29, 27, BROWN, 1.5)
    i.poly([(18, 9), (26, 11), (25, 23), (19, 21)], PURPLE)
    if to_right:
        i.line(2, 16, 12, 16, GREEN, 3)
        i.arrow_head(12, 16, 1, 0, GREEN)
    else:
        i.line(4, 16, 13, 16, ORANGE, 3)
        i.arrow_head(4, 16, -1, 0, ORANGE)
    return i


def ruler():
    i = Icon()
    i.poly([(3, 22), (23, 2), (29, 8), (9, 28)], ORANGE)
    for k in range(1, 8):
        x, y = 3 + k * 2.6, 22 - k * 2.6
        L = 4 if k % 2 == 0 else 2.5
        i.line(x, y, x + L * 0.7, y + L * 0.7, DARK, 1.2)
    return i


def two_points():
    i = Icon()
    i.line(6, 24, 26, 8, BLUE, 2)
    i.disc(6, 24, 3, RED)
    i.disc(26, 8, 3, RED)
    return i


def line_length(part):
    i = Icon()
    pts = [(4 + t, 22 - 12 * math.sin(t / 8.0)) for t in range(0, 25)]
    for n, (a, b) in enumerate(zip(pts, pts[1:])):
        c = GREEN if not part or 6 <= n <= 17 else (170, 170, 170)
        i.line(a[0], a[1], b[0], b[1], c, 2.5)
    i.line(4, 28, 28, 28, DARK, 1.5)
    i.line(4, 25, 4, 30, DARK, 1.5)
    i.line(28, 25, 28, 30, DARK, 1.5)
    return i


def area():
    i = Icon()
    pts = [(4, 24), (10, 6), (22, 4), (28, 16), (20, 28)]
    i.poly(pts, (120, 190, 120))
    for a, b in zip(pts, pts[1:] + pts[:1]):
        i.line(a[0], a[1], b[0], b[1], DARK, 1.5)
    return i


def angle():
    i = Icon()
    i.line(6, 26, 28, 26, NAVY, 2)
    i.line(6, 26, 22, 6, NAVY, 2)
    i.ring(6, 26, 10, RED, 2, 0, 52)
    for (x, y) in [(6, 26), (28, 26), (22, 6)]:
        i.disc(x, y, 2.5, RED)
    return i


def strip(icons):
    w = S * len(icons)
    rows = []
    for y in range(S):
        row = []
        for icon in icons:
            row.extend(icon.p[y])
        rows.append(row)
    return w, rows


def disabled(rows):
    out = []
    for row in rows:
        r2 = []
        for c in row:
            if c == WHITE:
                r2.append(c)
            else:
                g = int(0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2])
                g = 128 + g * 72 // 255  # a flat light grey, never white
                r2.append((g, g, g))
        out.append(r2)
    return out


def write_png(path, w, rows, transparent_white=False):
    """RGB rows; with transparent_white an RGBA image whose white pixels are transparent."""
    def pixel(c):
        return bytes(c) + (b"\x00" if c == WHITE else b"\xff") if transparent_white else bytes(c)

    raw = b"".join(b"\x00" + b"".join(pixel(c) for c in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, len(rows), 8, 6 if transparent_white else 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main = [folder(), undo(1), undo(-1), rotate(), move(), magnifier("plus"), magnifier("all"), render_mode(),
            free_line(), pattern_arrow(True), pattern_arrow(False), ruler()]
    measure = [two_points(), line_length(False), line_length(True), area(), angle()]
    for name, icons in (("main_toolbar", main), ("measure_toolbar", measure)):
        w, rows = strip(icons)
        write_png("res/lumvane/bitmaps/%s.png" % name, w, rows)
        write_png("res/lumvane/bitmaps/%s_disabled.png" % name, w, disabled(rows))
