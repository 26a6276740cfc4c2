#pragma once
// Texts read back from a frame by PIL: the ink of a drawn text, cut out of the frame, is told apart
// from a list of candidate strings, each drawn by PIL in the same font file and scaled to the ink's
// height; the candidate whose ink overlaps best wins.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "PatViewFrame.h"
#include "testsupport/PythonRun.h"

namespace view2dtest {

struct InkCrop {
    int w = 0, h = 0;
    std::string bits;  // row by row, '1' for ink
    int x0 = 0, y0 = 0;  // its top left pixel in the frame
};

// The ink in the box x0..x1, y0..y1 of the frame, cut to its bounding box; empty (w 0) without ink.
inline InkCrop CropInk(const Frame& f, int x0, int y0, int x1, int y1, const std::function<bool(int x, int y)>& ink) {
    InkCrop c;
    int bx0 = f.w, bx1 = -1, by0 = f.h, by1 = -1;
    for (int y = std::max(0, y0); y <= std::min(f.h - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(f.w - 1, x1); ++x)
            if (ink(x, y)) bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y), by1 = std::max(by1, y);
    if (bx1 < 0) return c;
    c.w = bx1 - bx0 + 1;
    c.h = by1 - by0 + 1;
    c.x0 = bx0;
    c.y0 = by0;
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) c.bits += ink(x, y) ? '1' : '0';
    return c;
}

struct PilReading {
    std::string best;
    double score = 0;
};

// For each crop, the candidate that PIL's rendering in fontFile matches best and its score; empty
// when PIL failed. A candidate is scaled to the crop's height and scored as a whole (the smaller share
// of either ink lying within a pixel of the other's) and glyph by glyph (each column run of ink against
// the candidate's run of the same rank, the worst of them): a font's glyphs drawn small by the program
// and large by PIL stand a pixel or two apart after a few advances, which the whole-string overlay
// counts against the right candidate. The better of the two counts. Ink that shares no row with the
// crop's largest stroke (a neighbouring label's edge) is left out first.
inline std::vector<PilReading> ReadWithPil(const std::vector<InkCrop>& crops, const std::vector<std::string>& candidates,
                                           const std::string& fontFile, const std::filesystem::path& dir) {
    auto quoted = [](const std::string& t) {
        std::string q = "'";
        for (char c : t) {
            if (c == '\\' || c == '\'') q += '\\';
            q += c;
        }
        return q + "'";
    };
    std::ostringstream s;
    s << "# -*- coding: utf-8 -*-\n"
         "from PIL import Image, ImageDraw, ImageFilter, ImageFont\n"
         "font = ImageFont.truetype(" << quoted(fontFile) << ", 160)\n"
         "def ink(text):\n"
         "    im = Image.new('L', (200 * len(text) + 40, 260), 0)\n"
         "    ImageDraw.Draw(im).text((20, 20), text, fill=255, font=font)\n"
         "    return im.crop(im.getbbox())\n"
         "cands = [";
    for (const std::string& c : candidates) s << quoted(c) << ",";
    s << "]\nshapes = {c: ink(c) for c in cands}\n"
         "def pixels(im):\n"
         "    return list(im.getdata())\n"
         "# Ink of each within a pixel of the other's, the smaller share: strokes three pixels wide\n"
         "# would lose most of their overlap to a one-pixel shift.\n"
         "def overlap(a, b):\n"
         "    A, B = pixels(a), pixels(b)\n"
         "    DA, DB = pixels(a.filter(ImageFilter.MaxFilter(3))), pixels(b.filter(ImageFilter.MaxFilter(3)))\n"
         "    na, nb = sum(1 for p in A if p), sum(1 for p in B if p)\n"
         "    if not na or not nb:\n"
         "        return 0\n"
         "    return min(sum(1 for p, q in zip(A, DB) if p and q) / na, sum(1 for p, q in zip(B, DA) if p and q) / nb)\n"
         "def padded(im, w, h):\n"
         "    out = Image.new('L', (w, h), 0)\n"
         "    out.paste(im, (0, 0))\n"
         "    return out\n"
         "# The column runs of ink: the glyphs, where they do not touch.\n"
         "def runs(im):\n"
         "    w, h = im.size\n"
         "    px = im.load()\n"
         "    out, start = [], None\n"
         "    for x in range(w + 1):\n"
         "        on = x < w and any(px[x, y] for y in range(h))\n"
         "        if on and start is None:\n"
         "            start = x\n"
         "        elif not on and start is not None:\n"
         "            out.append((start, x))\n"
         "            start = None\n"
         "    return out\n"
         "# The crop without the ink that shares no row with its largest stroke.\n"
         "def label(w, h, mask):\n"
         "    on = [[mask[y * w + x] == '1' for x in range(w)] for y in range(h)]\n"
         "    seen = [[False] * w for _ in range(h)]\n"
         "    parts = []\n"
         "    for y0 in range(h):\n"
         "        for x0 in range(w):\n"
         "            if not on[y0][x0] or seen[y0][x0]:\n"
         "                continue\n"
         "            seen[y0][x0] = True\n"
         "            stack, part = [(x0, y0)], []\n"
         "            while stack:\n"
         "                x, y = stack.pop()\n"
         "                part.append((x, y))\n"
         "                for nx in (x - 1, x, x + 1):\n"
         "                    for ny in (y - 1, y, y + 1):\n"
         "                        if 0 <= nx < w and 0 <= ny < h and on[ny][nx] and not seen[ny][nx]:\n"
         "                            seen[ny][nx] = True\n"
         "                            stack.append((nx, ny))\n"
         "            parts.append(part)\n"
         "    big = max(parts, key=len)\n"
         "    top, bottom = min(y for _, y in big), max(y for _, y in big)\n"
         "    kept = [p for p in parts if min(y for _, y in p) <= bottom and max(y for _, y in p) >= top]\n"
         "    im = Image.new('L', (w, h), 0)\n"
         "    for p in kept:\n"
         "        for x, y in p:\n"
         "            im.putpixel((x, y), 255)\n"
         "    return im.crop(im.getbbox())\n"
         "def score(a, c):\n"
         "    w, h = a.size\n"
         "    g = shapes[c]\n"
         "    gw = max(1, round(g.width * h / g.height))\n"
         "    g = g.resize((gw, h), Image.LANCZOS).point(lambda p: 255 if p >= 128 else 0)\n"
         "    whole = overlap(padded(a, max(w, gw), h), padded(g, max(w, gw), h))\n"
         "    ra, rg = runs(a), runs(g)\n"
         "    if len(ra) != len(rg):\n"
         "        return whole\n"
         "    each = min(overlap(padded(a.crop((a0, 0, a1, h)), max(a1 - a0, g1 - g0), h),\n"
         "                       padded(g.crop((g0, 0, g1, h)), max(a1 - a0, g1 - g0), h))\n"
         "               for (a0, a1), (g0, g1) in zip(ra, rg))\n"
         "    return max(whole, each)\n"
         "crops = [\n";
    for (const InkCrop& c : crops) s << "(" << c.w << "," << c.h << ",'" << c.bits << "'),\n";
    s << "]\nfor w, h, m in crops:\n"
         "    a = label(w, h, m)\n"
         "    best = max(range(len(cands)), key=lambda i: score(a, cands[i]))\n"
         "    print(best, round(score(a, cands[best]), 3))\n";
    std::vector<PilReading> out;
    const auto printed = corvane::testing::RunPython(s.str(), (dir / "pil_text.py").string());
    if (!printed) return out;
    std::istringstream in(*printed);
    size_t index = 0;
    double score = 0;
    while (in >> index >> score)
        if (index < candidates.size()) out.push_back({candidates[index], score});
    if (out.size() != crops.size()) out.clear();
    return out;
}

}  // namespace view2dtest
