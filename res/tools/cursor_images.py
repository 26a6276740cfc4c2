#!/usr/bin/env python3
"""Draws the 32 x 32 tool cursors of the 3D model view and the 2D pattern view (white is transparent), each with a white
outline so it shows on dark and light backgrounds. Run from the repository root:
python3 res/tools/cursor_images.py"""
from toolbar_bitmaps import Icon, S, WHITE, NAVY, RED, GREEN, ORANGE, BLUE, DARK, PURPLE, write_png
from toolbar_bitmaps import move as pan, rotate  # 320 and 109: the toolbar's own navigation images

BLACK = (0, 0, 0)
HALO = (254, 254, 254)  # near white: opaque, unlike the transparent background


def halo(icon):
    """Surrounds every drawn pixel with an opaque light border."""
    drawn = [(x, y) for y in range(S) for x in range(S) if icon.p[y][x] != WHITE]
    for x, y in drawn:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                nx, ny = x + dx, y + dy
                if 0 <= nx < S and 0 <= ny < S and icon.p[ny][nx] == WHITE:
                    icon.p[ny][nx] = HALO
    return icon


def cross(i, x, y, r=5, c=BLACK):
    i.line(x - r, y, x + r, y, c, 1.2)
    i.line(x, y - r, x, y + r, c, 1.2)


def pencil():  # 107: lines, curves, grain lines and pencil lines on the surface
    i = Icon()
    i.poly([(3, 3), (9, 6), (27, 24), (24, 27), (6, 9)], ORANGE)
    i.poly([(3, 3), (9, 6), (6, 9)], DARK)
    i.line(24, 27, 27, 24, RED, 2.5)
    return i


def ctrl_point(sign):  # 102 insert, 105 delete a control point
    i = Icon()
    cross(i, 6, 6)
    i.line(10, 24, 28, 14, NAVY, 1.5)
    i.disc(19, 19, 3.5, NAVY)
    i.line(22, 4, 30, 4, RED if sign < 0 else GREEN, 2)
    if sign > 0:
        i.line(26, 0, 26, 8, GREEN, 2)
    return i


def break_line():  # 106
    i = Icon()
    cross(i, 6, 6)
    i.line(8, 26, 17, 18, NAVY, 1.5)
    i.line(20, 16, 29, 8, NAVY, 1.5)
    i.line(15, 13, 22, 21, RED, 1.5)
    return i


def merge():  # 225
    i = Icon()
    cross(i, 6, 6)
    i.line(8, 26, 18, 18, NAVY, 1.5)
    i.line(18, 18, 29, 22, BLUE, 1.5)
    i.disc(18, 18, 2.5, GREEN)
    return i


def zoom():  # 112
    i = Icon()
    i.ring(12, 12, 8, DARK, 2)
    i.line(18, 18, 28, 28, DARK, 3.5)
    i.line(8, 12, 16, 12, RED, 1.5)
    i.line(12, 8, 12, 16, RED, 1.5)
    return i


def texture_rotate():  # 108
    i = Icon()
    i.rect(8, 8, 24, 24, (200, 160, 220))
    i.ring(16, 16, 12, PURPLE, 2, 20, 300)
    i.arrow_head(26, 10, -1, -1, PURPLE, 5)
    return i


def texture_pick():  # 115: a chosen texture waits for its piece
    i = Icon()
    i.poly([(4, 14), (14, 4), (24, 14), (14, 24)], (200, 160, 220))
    i.line(4, 14, 14, 24, PURPLE, 1.5)
    i.disc(26, 24, 3, PURPLE)
    cross(i, 4, 4, 3)
    return i


def plane():  # 255: the points of a cutting plane
    i = Icon()
    cross(i, 6, 6)
    i.poly([(10, 28), (16, 12), (30, 12), (24, 28)], (180, 210, 240))
    i.line(10, 28, 16, 12, BLUE, 1.2)
    i.line(24, 28, 30, 12, BLUE, 1.2)
    return i


def side():  # 110: the side of the plane to hide
    i = Icon()
    cross(i, 6, 6)
    i.line(20, 6, 20, 30, BLUE, 1.5)
    i.rect(22, 10, 30, 26, (180, 180, 180))
    i.arrow_head(12, 18, -1, 0, RED, 5)
    return i


def texture_copy():  # 298: copies one piece's texture to another
    i = Icon()
    cross(i, 4, 4, 3)
    i.rect(6, 10, 18, 22, (200, 160, 220))
    i.rect(14, 16, 28, 30, (240, 200, 120))
    i.line(14, 16, 28, 16, PURPLE, 1.2)
    i.line(14, 16, 14, 30, PURPLE, 1.2)
    i.arrow_head(22, 12, 1, 0, GREEN, 4)
    return i


def sewing_line():  # 299: boundary lines become sewn boundaries
    i = Icon()
    cross(i, 6, 6)
    i.line(8, 28, 28, 12, NAVY, 1.5)
    for k in range(4):
        x = 11 + k * 5
        y = 25 - k * 4
        i.line(x - 2, y - 3, x + 2, y + 3, RED, 1.2)
    return i


def dart():  # 314: the dart tools
    i = Icon()
    cross(i, 6, 6)
    i.line(8, 28, 30, 28, NAVY, 1.5)
    i.line(14, 28, 19, 12, BLUE, 1.5)
    i.line(24, 28, 19, 12, BLUE, 1.5)
    return i


def align_points():  # 575: align by two points
    i = Icon()
    cross(i, 6, 6)
    i.line(8, 26, 28, 26, NAVY, 1.5)
    i.disc(12, 26, 2.5, RED)
    i.disc(24, 18, 2.5, GREEN)
    i.arrow_head(24, 24, 0, 1, GREEN, 4)
    return i


def button_hole():  # 576: rows of button holes
    i = Icon()
    cross(i, 6, 6)
    for y in (14, 22, 30):
        i.line(14, y - 2, 28, y - 2, DARK, 2)
        i.line(14, y - 5, 14, y + 1, RED, 1.5)
        i.line(28, y - 5, 28, y + 1, RED, 1.5)
    return i


if __name__ == "__main__":
    cursors = {"insert_ctrlpt": ctrl_point(1), "delete_ctrlpt": ctrl_point(-1), "break": break_line(),
               "draw": pencil(), "texture_rotate": texture_rotate(), "rotate": rotate(), "cut_side": side(),
               "zoom": zoom(), "texture_pick": texture_pick(), "merge": merge(), "cut_plane": plane(),
               "texture_copy": texture_copy(), "pan": pan(), "sewing_line": sewing_line(), "dart": dart(),
               "align_points": align_points(), "button_hole": button_hole()}
    for name, icon in cursors.items():
        write_png("res/lumvane/cursors/%s.png" % name, S, halo(icon).p, transparent_white=True)
