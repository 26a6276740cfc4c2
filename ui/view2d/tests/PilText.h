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

// For each crop, the candidate that PIL's rendering in fontFile matches best and its score (the
// smaller share of either ink lying within a pixel of the other's); empty when PIL failed.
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
         "def score(mask, w, h, c):\n"
         "    g = shapes[c]\n"
         "    gw = max(1, round(g.width * h / g.height))\n"
         "    g = g.resize((gw, h), Image.LANCZOS).point(lambda p: 255 if p >= 128 else 0)\n"
         "    W = max(w, gw)\n"
         "    a = Image.new('L', (W, h), 0)\n"
         "    a.putdata([255 if x < w and mask[y * w + x] == '1' else 0 for y in range(h) for x in range(W)])\n"
         "    b = Image.new('L', (W, h), 0)\n"
         "    b.paste(g, (0, 0))\n"
         "    A, B = pixels(a), pixels(b)\n"
         "    DA, DB = pixels(a.filter(ImageFilter.MaxFilter(3))), pixels(b.filter(ImageFilter.MaxFilter(3)))\n"
         "    na, nb = sum(1 for p in A if p), sum(1 for p in B if p)\n"
         "    if not na or not nb:\n"
         "        return 0\n"
         "    return min(sum(1 for p, q in zip(A, DB) if p and q) / na, sum(1 for p, q in zip(B, DA) if p and q) / nb)\n"
         "crops = [\n";
    for (const InkCrop& c : crops) s << "(" << c.w << "," << c.h << ",'" << c.bits << "'),\n";
    s << "]\nfor w, h, m in crops:\n"
         "    best = max(range(len(cands)), key=lambda i: score(m, w, h, cands[i]))\n"
         "    print(best, round(score(m, w, h, cands[best]), 3))\n";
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
