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


# ---- the drawing, 2D, pane and texture toolbars ----

def bezier(p0, p1, p2, p3, n=24):
    out = []
    for k in range(n + 1):
        t = k / n
        a, b, c, d = (1 - t) ** 3, 3 * t * (1 - t) ** 2, 3 * t * t * (1 - t), t ** 3
        out.append((a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]))
    return out


def polyline(i, pts, c, w=2.5):
    for a, b in zip(pts, pts[1:]):
        i.line(a[0], a[1], b[0], b[1], c, w)


def square(i, x, y, r, c):
    i.rect(x - r, y - r, x + r, y + r, c)


CURVE = bezier((3, 24), (10, 2), (20, 30), (29, 8))


def line_tool():
    i = Icon()
    i.line(5, 26, 27, 6, DARK, 2.5)
    square(i, 5, 26, 2.5, RED)
    square(i, 27, 6, 2.5, RED)
    return i


def curve_tool():
    i = Icon()
    polyline(i, CURVE, DARK)
    for (x, y) in [(3, 24), (13, 14), (21, 17), (29, 8)]:
        square(i, x, y, 2, RED)
    return i


def ctrl_point(mark):
    i = Icon()
    polyline(i, CURVE, (110, 110, 110), 2)
    square(i, 16, 16, 3, RED)
    if mark == "insert":
        i.line(22, 26, 30, 26, GREEN, 2.5)
        i.line(26, 22, 26, 30, GREEN, 2.5)
    else:
        i.line(22, 22, 30, 30, RED, 2.5)
        i.line(30, 22, 22, 30, RED, 2.5)
    return i


def break_curve():
    i = Icon()
    polyline(i, CURVE[:10], DARK)
    polyline(i, CURVE[14:], BLUE)
    square(i, CURVE[10][0], CURVE[10][1], 2, RED)
    square(i, CURVE[14][0], CURVE[14][1], 2, RED)
    return i


def merge_curves():
    i = Icon()
    polyline(i, CURVE[:13], DARK)
    polyline(i, CURVE[12:], BLUE)
    i.disc(CURVE[12][0], CURVE[12][1], 3, GREEN)
    return i


def point_tool():
    i = Icon()
    i.line(16, 6, 16, 26, DARK, 1.5)
    i.line(6, 16, 26, 16, DARK, 1.5)
    i.disc(16, 16, 4.5, RED)
    return i


def grain_line():
    i = Icon()
    i.line(16, 6, 16, 26, BLUE, 2.5)
    i.arrow_head(16, 4, 0, -1, BLUE, 6)
    i.arrow_head(16, 28, 0, 1, BLUE, 6)
    return i


def notch_tool():
    i = Icon()
    i.rect(3, 10, 29, 26, (230, 230, 200))
    i.line(3, 10, 29, 10, BROWN, 2)
    i.poly([(12, 10), (20, 10), (16, 17)], RED)
    return i


def mirror_tool():
    i = Icon()
    for y in range(3, 30, 5):
        i.line(16, y, 16, y + 2.5, DARK, 1.5)
    i.poly([(13, 6), (13, 26), (3, 20)], BLUE)
    i.poly([(19, 6), (19, 26), (29, 20)], (150, 190, 240))
    return i


def circle_tool():
    i = Icon()
    i.ring(16, 16, 11, DARK, 2.5)
    i.disc(16, 16, 2, RED)
    return i


def rectangle_tool():
    i = Icon()
    for (a, b) in [((5, 8), (27, 8)), ((27, 8), (27, 24)), ((27, 24), (5, 24)), ((5, 24), (5, 8))]:
        i.line(a[0], a[1], b[0], b[1], DARK, 2.5)
    square(i, 5, 8, 2, RED)
    square(i, 27, 24, 2, RED)
    return i


def text_tool():
    i = Icon()
    i.line(7, 27, 16, 4, NAVY, 3.5)
    i.line(16, 4, 25, 27, NAVY, 3.5)
    i.line(10.5, 18, 21.5, 18, NAVY, 3)
    return i


def piece(i, x0, y0, x1, y1, c=(200, 170, 220)):
    i.rect(x0, y0, x1, y1, c)
    for (a, b) in [((x0, y0), (x1, y0)), ((x1, y0), (x1, y1)), ((x1, y1), (x0, y1)), ((x0, y1), (x0, y0))]:
        i.line(a[0], a[1], b[0], b[1], PURPLE, 1.2)


def align(horizontal):
    i = Icon()
    if horizontal:
        piece(i, 4, 8, 13, 24)
        piece(i, 18, 13, 28, 24)
        i.line(2, 25.5, 30, 25.5, RED, 2)
    else:
        piece(i, 8, 4, 24, 13)
        piece(i, 8, 18, 19, 28)
        i.line(6.5, 2, 6.5, 30, RED, 2)
    return i


def seam_allowance():
    i = Icon()
    i.rect(4, 4, 28, 28, (250, 220, 150))
    i.rect(9, 9, 23, 23, (200, 170, 220))
    for (a, b) in [((4, 4), (28, 4)), ((28, 4), (28, 28)), ((28, 28), (4, 28)), ((4, 28), (4, 4))]:
        i.line(a[0], a[1], b[0], b[1], ORANGE, 1.5)
    for (a, b) in [((9, 9), (23, 9)), ((23, 9), (23, 23)), ((23, 23), (9, 23)), ((9, 23), (9, 9))]:
        i.line(a[0], a[1], b[0], b[1], PURPLE, 1.5)
    return i


def deformation():
    i = Icon()
    for x in range(4, 29):
        t = (x - 4) / 24
        c = (int(40 + 200 * t), int(90 + 120 * (1 - abs(2 * t - 1))), int(230 - 200 * t))
        i.line(x, 6, x, 26, c, 1.2)
    i.ring(16, 16, 13, DARK, 1.5)
    return i


def hide_part():
    i = Icon()
    i.disc(16, 16, 12, (240, 225, 140))
    i.ring(16, 16, 12, DARK, 1.5)
    i.poly([(16, 2), (30, 2), (30, 30), (16, 30)], WHITE)
    for y in range(2, 31, 5):
        i.line(16, y, 16, y + 2.5, RED, 2)
    return i


def checker(i, x0, y0, x1, y1, step=4):
    for y in range(int(y0), int(y1)):
        for x in range(int(x0), int(x1)):
            i.put(x, y, (230, 140, 60) if ((x - x0) // step + (y - y0) // step) % 2 else (250, 235, 190))


def texture_dialog():
    i = Icon()
    checker(i, 3, 5, 29, 27)
    i.line(3, 5, 29, 5, BROWN, 1.5)
    i.line(3, 27, 29, 27, BROWN, 1.5)
    return i


def texture_edit():
    i = Icon()
    checker(i, 3, 3, 21, 21)
    i.line(14, 28, 28, 14, BLUE, 4)
    i.poly([(11, 31), (14, 25), (17, 28)], DARK)
    return i


def texture_tool(kind):
    i = Icon()
    checker(i, 3, 3, 19, 19)
    if kind == "zoom":
        i.ring(21, 21, 6, DARK, 2.5)
        i.line(25, 25, 30, 30, BROWN, 3)
    elif kind == "move":
        i.line(23, 14, 23, 30, BLUE, 2)
        i.line(15, 22, 31, 22, BLUE, 2)
        i.arrow_head(23, 13, 0, -1, BLUE, 4)
        i.arrow_head(32, 22, 1, 0, BLUE, 4)
    else:
        i.ring(22, 22, 7, GREEN, 2.5, 30, 330)
        i.arrow_head(28, 18, -0.5, -1, GREEN, 5)
    return i


def sheet(i):
    i.rect(2, 4, 30, 28, (235, 245, 255))
    i.line(2, 4, 30, 4, NAVY, 1.5)
    i.line(2, 28, 30, 28, NAVY, 1.5)


def layout_calc():
    i = Icon()
    sheet(i)
    piece(i, 4, 7, 13, 17)
    piece(i, 15, 7, 28, 14)
    piece(i, 15, 16, 22, 25)
    i.disc(7, 23, 3.5, ORANGE)
    return i


def seam_chart():
    i = Icon()
    i.rect(3, 3, 15, 18, (250, 250, 250))
    i.rect(17, 3, 29, 18, (250, 250, 250))
    for x0 in (3, 17):
        for (a, b) in [((x0, 3), (x0 + 12, 3)), ((x0 + 12, 3), (x0 + 12, 18)), ((x0 + 12, 18), (x0, 18)), ((x0, 18), (x0, 3))]:
            i.line(a[0], a[1], b[0], b[1], (110, 110, 110), 1)
    piece(i, 6, 6, 24, 14)
    i.rect(8, 21, 24, 29, DARK)
    i.rect(10, 23, 22, 25, (200, 200, 200))
    return i


def seam_relations():
    i = Icon()
    piece(i, 3, 4, 12, 14)
    piece(i, 20, 4, 29, 14)
    piece(i, 11, 19, 21, 29)
    i.line(12, 9, 20, 9, RED, 2)
    i.line(8, 14, 12, 21, RED, 2)
    i.line(24, 14, 20, 21, RED, 2)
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
    drawing = [line_tool(), curve_tool(), ctrl_point("insert"), ctrl_point("delete"), break_curve(), merge_curves(),
               free_line(), point_tool(), grain_line(), notch_tool(), mirror_tool(), ruler()]
    pattern = [circle_tool(), rectangle_tool(), text_tool(), align(True), align(False), seam_allowance(),
               pattern_arrow(True)]
    pane3d = [render_mode(), deformation(), hide_part(), texture_dialog(), texture_edit()]
    texture = [texture_tool("zoom"), texture_tool("move"), texture_tool("rotate")]
    layout = [layout_calc(), seam_chart(), seam_relations(), pattern_arrow(False)]
    for name, icons in (("main_toolbar", main), ("measure_toolbar", measure), ("drawing_toolbar", drawing),
                        ("pattern_toolbar", pattern), ("pane3d_toolbar", pane3d), ("texture_toolbar", texture),
                        ("layout_toolbar", layout)):
        w, rows = strip(icons)
        write_png("res/lumvane/bitmaps/%s.png" % name, w, rows)
        write_png("res/lumvane/bitmaps/%s_disabled.png" % name, w, disabled(rows))
