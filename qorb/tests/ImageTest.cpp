// Pixel buffer helpers, blenders, scalers and the image codecs. Files written by the codecs are read by
// an outside reader (PIL), files written by PIL are read by the codecs, and damaged files fail clearly
// without taking memory the file does not justify.
#include "qorb/Image.h"
#include "qorb/ImageIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "qorb/Stream.h"
#include "qorb/Texture.h"
#include "testsupport/TestHome.h"
#include "qorb/tests/StreamProbes.h"

using qorb::CiColor;
using qorb::CImagePixel;
using qorb::CmemStream;
using qorb::CStreamFile;

namespace {

CiColor Rgba(unsigned r, unsigned g, unsigned b, unsigned a) { return CiColor((unsigned char)r, (unsigned char)g, (unsigned char)b, (unsigned char)a); }

unsigned R(const CiColor& c) { return c[2]; }
unsigned G(const CiColor& c) { return c[1]; }
unsigned A(const CiColor& c) { return c[3]; }

// An odd-sized image with every channel varying, so row padding, channel order and row order show.
CImagePixel TestImage(unsigned w = 37, unsigned h = 19, bool alpha = true) {
    CImagePixel img;
    img.SetSize(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            img(x, y) = Rgba((x * 7 + y * 3) % 256, (x * y * 5) % 256, (255 - x * 11 % 256), alpha ? (x + y * 13) % 256 : 255);
    return img;
}

// Smooth gradients, which lossy coding keeps close.
CImagePixel SmoothImage(unsigned w = 37, unsigned h = 19) {
    CImagePixel img;
    img.SetSize(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) img(x, y) = Rgba(x * 255 / w, y * 255 / h, 128 + (x - y) * 2, 255);
    return img;
}

// Largest channel difference; alpha only when asked.
int MaxDiff(const CImagePixel& a, const CImagePixel& b, bool withAlpha) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return 1000;
    int worst = 0;
    for (unsigned y = 0; y < a.GetHeight(); ++y)
        for (unsigned x = 0; x < a.GetWidth(); ++x)
            for (int c = 0; c < (withAlpha ? 4 : 3); ++c) worst = std::max(worst, std::abs(int(a(x, y)[c]) - int(b(x, y)[c])));
    return worst;
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

const char* kPython = "/usr/bin/python3";

bool HavePil() {
    static int have = -1;
    if (have < 0) have = std::system((std::string(kPython) + " -c 'import PIL' 2>/dev/null").c_str()) == 0;
    return have == 1;
}

void RunPython(const std::filesystem::path& dir, const std::string& script, const std::string& args) {
    std::filesystem::path py = dir / "script.py";
    WriteFile(py, script);
    std::string cmd = std::string(kPython) + " " + py.string() + " " + args;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// PIL's decode of a file, as an image.
CImagePixel DecodeWithPil(const std::filesystem::path& dir, const std::filesystem::path& file) {
    std::filesystem::path raw = dir / "decoded.raw";
    RunPython(dir,
              "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]); im.load()\nim = im.convert('RGBA')\n"
              "open(sys.argv[2], 'wb').write(b'%d %d\\n' % im.size + im.tobytes())\n",
              file.string() + " " + raw.string());
    std::string bytes = ReadFile(raw);
    unsigned w = 0, h = 0;
    int used = 0;
    std::sscanf(bytes.c_str(), "%u %u\n%n", &w, &h, &used);
    CImagePixel img;
    img.SetSize(w, h);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + used;
    if (bytes.size() < std::size_t(used) + std::size_t(w) * h * 4) return CImagePixel();
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x, p += 4) img(x, y) = Rgba(p[0], p[1], p[2], p[3]);
    return img;
}

using CodecFactory = std::function<std::unique_ptr<qorb::CImageIO>(CImagePixel&)>;

bool WriteImage(const CodecFactory& make, CImagePixel& img, const std::filesystem::path& file) {
    CStreamFile f;
    if (!f.open(file.string().c_str(), CStreamFile::modeWrite)) return false;
    bool ok = make(img)->Write(f);
    return f.close() && ok;
}

bool ReadImage(const CodecFactory& make, CImagePixel& img, const std::filesystem::path& file, std::string* why = nullptr) {
    CStreamFile f;
    if (!f.open(file.string().c_str(), CStreamFile::modeRead)) return false;
    auto codec = make(img);
    bool ok = codec->Read(f);
    if (why) *why = codec->GetError();
    return ok;
}

CodecFactory Bmp(int bits = 24, bool topDown = false, bool fileHeader = true) {
    return [=](CImagePixel& i) { return std::make_unique<qorb::BMPImage>(i, bits, topDown, fileHeader); };
}
CodecFactory Jpg(int q = 75, int comps = 3) {
    return [=](CImagePixel& i) { return std::make_unique<qorb::JPGImage>(i, q, comps); };
}
CodecFactory Png(bool alpha = true) {
    return [=](CImagePixel& i) { return std::make_unique<qorb::PNGImage>(i, alpha); };
}
CodecFactory Ppm() {
    return [](CImagePixel& i) { return std::make_unique<qorb::PPMImage>(i); };
}
CodecFactory Tga(int bits = 32) {
    return [=](CImagePixel& i) { return std::make_unique<qorb::TGAImage>(i, bits); };
}

std::uint32_t Crc32(const unsigned char* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void PutBE32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (24 - 8 * i));
}

// A PNG whose header claims w × h (with a correct CRC), the rest kept.
std::string PatchPngSize(std::string png, std::uint32_t w, std::uint32_t h) {
    PutBE32(png, 16, w);
    PutBE32(png, 20, h);
    PutBE32(png, 29, Crc32(reinterpret_cast<const unsigned char*>(png.data()) + 12, 17));
    return png;
}

std::string PatchJpegSize(std::string jpg, unsigned w, unsigned h) {
    std::size_t at = jpg.find("\xFF\xC0");
    if (at == std::string::npos) return jpg;
    jpg[at + 5] = char(h >> 8), jpg[at + 6] = char(h);
    jpg[at + 7] = char(w >> 8), jpg[at + 8] = char(w);
    return jpg;
}

std::string Encode(const CodecFactory& make, CImagePixel img) {
    CmemStream m;
    EXPECT_TRUE(make(img)->Write(m));
    return std::string(reinterpret_cast<const char*>(m.data()), m.size());
}

} // namespace

// ---- pixel buffer ----

TEST(ImagePixel, NeighbourTestsLookOnlyAtTheFourNeighbours) {
    CImagePixel img;
    img.SetSize(3, 3);
    img.Fill(Rgba(100, 100, 100, 255));
    img(1, 1) = Rgba(0, 0, 0, 7);  // black, alpha ignored
    EXPECT_FALSE(img.IsAroundExistBlack(1, 1));  // itself is not examined
    EXPECT_FALSE(img.IsAroundExistBlack(0, 0));  // (1, 0) and (0, 1) only
    EXPECT_TRUE(img.IsAroundExistBlack(1, 0));
    EXPECT_TRUE(img.IsAroundExistBlack(2, 1));
    EXPECT_FALSE(img.IsAroundExistBlack(2, 2));

    img(2, 0) = Rgba(255, 255, 255, 0);  // white and transparent
    EXPECT_TRUE(img.IsAroundExistWhite(2, 1));
    EXPECT_TRUE(img.IsAroundExistTrans(1, 0));
    EXPECT_FALSE(img.IsAroundExistWhite(0, 0));
    EXPECT_FALSE(img.IsAroundExistTrans(2, 0));
}

TEST(ImagePixel, BestColorTruncatesEachTermAndClampsAtTheLastColumn) {
    CImagePixel img;
    img.SetSize(2, 2);
    img(0, 0) = Rgba(1, 10, 200, 255);
    img(1, 0) = Rgba(1, 20, 100, 255);
    img(0, 1) = Rgba(1, 30, 0, 255);
    img(1, 1) = Rgba(1, 40, 50, 255);
    // Last column: fx forced to 0, so exactly pixel (1, 0).
    EXPECT_EQ((unsigned long)img.GetBestColor(1.5, 0.0), (unsigned long)img(1, 0));
    // Centre of four reds of 1: each term 0.25 truncates to 0.
    CiColor c = img.GetBestColor(0.5, 0.5);
    EXPECT_EQ(R(c), 0u);
    EXPECT_EQ(G(c), 2u + 5 + 7 + 10);  // 2.5, 5, 7.5, 10 truncated
    EXPECT_EQ(A(c), 252u);              // 63.75 four times
    EXPECT_EQ((unsigned long)img.GetBestColor(0, 0), (unsigned long)img(0, 0));
}

TEST(ImagePixel, CopyIsDeepAndFillCoversEveryPixel) {
    CImagePixel a = TestImage(5, 4);
    CImagePixel b = a;
    b.Fill(Rgba(1, 2, 3, 4));
    EXPECT_EQ(b.GetBufferEnd() - b.GetBuffer(), 20);
    for (const CiColor* p = b.GetBuffer(); p != b.GetBufferEnd(); ++p) EXPECT_EQ((unsigned long)*p, 0x04010203ul);
    EXPECT_EQ(MaxDiff(a, TestImage(5, 4), true), 0);
}

TEST(ImageBlender, ChannelRules) {
    struct Case {
        const qorb::CPixelBlender& blender;
        CiColor dst, src, want;
    };
    qorb::CopyImgBlender copy;
    qorb::AddImgBlender add;
    qorb::DecImgBlender dec;
    qorb::AlphaImgBlender alpha;
    const Case cases[] = {
        {copy, Rgba(1, 2, 3, 4), Rgba(9, 8, 7, 6), Rgba(9, 8, 7, 6)},
        {add, Rgba(250, 10, 0, 200), Rgba(10, 10, 0, 100), Rgba(255, 20, 0, 255)},
        {dec, Rgba(10, 10, 5, 200), Rgba(9, 10, 6, 100), Rgba(1, 0, 0, 100)},
        {alpha, Rgba(0, 0, 0, 0), Rgba(255, 255, 255, 255), Rgba(254, 254, 254, 255)},
        {alpha, Rgba(200, 100, 0, 100), Rgba(0, 100, 255, 0), Rgba(199, 99, 0, 100)},
        {alpha, Rgba(0, 255, 100, 200), Rgba(255, 255, 100, 128), Rgba(127, 254, 99, 255)},
    };
    for (const Case& c : cases) {
        CiColor d = c.dst;
        c.blender(d, c.src);
        EXPECT_EQ((unsigned long)d, (unsigned long)c.want) << std::hex << (unsigned long)c.dst << " " << (unsigned long)c.src;
    }
}

TEST(ImageScaler, KindsKeepFlatColourAndRefuseBadRectangles) {
    CImagePixel src;
    src.SetSize(10, 6);
    src.Fill(Rgba(40, 80, 120, 200));
    const qorb::ImageScaler* kinds[] = {new qorb::ScaleNormalFunc, new qorb::ScaleBilinearFunc, new qorb::ScaleBicubicFunc,
                                        new qorb::ScaleBicubicSplFunc};
    for (const qorb::ImageScaler* k : kinds) {
        for (auto [w, h] : {std::pair{3u, 2u}, std::pair{25u, 17u}}) {
            CImagePixel dst;
            dst.SetSize(w, h);
            ASSERT_TRUE((*k)(dst, src, 0, 0, 10, 6));
            for (const CiColor* p = dst.GetBuffer(); p != dst.GetBufferEnd(); ++p) ASSERT_EQ((unsigned long)*p, (unsigned long)src(0, 0));
        }
        CImagePixel dst;
        dst.SetSize(4, 4);
        EXPECT_FALSE((*k)(dst, src, 0, 0, 11, 6));   // leaves the source
        EXPECT_FALSE((*k)(dst, src, 5, 0, 5, 6));    // empty
        CImagePixel none;
        EXPECT_FALSE((*k)(none, src, 0, 0, 10, 6));  // no destination
        delete k;
    }
}

TEST(ImageScaler, NearestPicksSourcePixelsAndBilinearAveragesOnShrink) {
    CImagePixel src;
    src.SetSize(4, 1);
    src(0, 0) = Rgba(0, 0, 0, 255);
    src(1, 0) = Rgba(100, 0, 0, 255);
    src(2, 0) = Rgba(200, 0, 0, 255);
    src(3, 0) = Rgba(250, 0, 0, 255);
    CImagePixel dst;
    dst.SetSize(2, 1);
    ASSERT_TRUE(qorb::ScaleNormalFunc()(dst, src, 0, 0, 4, 1));
    EXPECT_EQ(R(dst(0, 0)), 100u);
    EXPECT_EQ(R(dst(1, 0)), 250u);
    ASSERT_TRUE(qorb::ScaleBilinearFunc()(dst, src, 0, 0, 4, 1));
    // Shrinking widens the filter: pixel 2 still weighs in on the first output pixel.
    EXPECT_NEAR(R(dst(0, 0)), 125.0 / 1.75, 1);
    EXPECT_NEAR(R(dst(1, 0)), 362.5 / 1.75, 1);
    ASSERT_TRUE(qorb::ScaleNormalFunc()(dst, src, 2, 0, 4, 1));  // a sub-rectangle
    EXPECT_EQ(R(dst(0, 0)), 200u);
}

// ---- codecs ----

TEST(ImageCodec, FilesWrittenAreReadBackByAnOutsideReader) {
    if (!HavePil()) GTEST_SKIP() << "python3-pil is not installed";
    corvane::testing::ScopedHome home;
    struct Case {
        const char* name;
        const char* ext;
        CodecFactory codec;
        bool alpha;     // the format keeps alpha
        bool pilAlpha;  // PIL reads it back
        int tolerance;  // lossy: a smooth image, and the largest difference allowed
    };
    const Case cases[] = {
        {"bmp24", "bmp", Bmp(24), false, false, 0},
        {"bmp24 top-down", "bmp", Bmp(24, true), false, false, 0},
        {"bmp32", "bmp", Bmp(32), true, false, 0},
        {"png rgba", "png", Png(true), true, true, 0},
        {"png rgb", "png", Png(false), false, false, 0},
        {"tga32", "tga", Tga(32), true, true, 0},
        {"tga24", "tga", Tga(24), false, false, 0},
        {"ppm", "ppm", Ppm(), false, false, 0},
        {"jpeg", "jpg", Jpg(95, 3), false, false, 8},
        {"jpeg default", "jpg", Jpg(), false, false, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImagePixel original = c.tolerance ? SmoothImage() : TestImage();
        std::filesystem::path file = home.path() / (std::string("out.") + c.ext);
        CImagePixel img = original;
        ASSERT_TRUE(WriteImage(c.codec, img, file));
        CImagePixel seen = DecodeWithPil(home.path(), file);
        EXPECT_LE(MaxDiff(seen, original, c.pilAlpha), c.tolerance);
        if (!c.alpha && !c.pilAlpha) {
            for (const CiColor* p = seen.GetBuffer(); p != seen.GetBufferEnd(); ++p) ASSERT_EQ(A(*p), 255u);
        }

        CImagePixel back;
        ASSERT_TRUE(ReadImage(c.codec, back, file));
        EXPECT_LE(MaxDiff(back, original, c.alpha), c.tolerance);
        if (c.tolerance) {
            EXPECT_LE(MaxDiff(back, seen, false), 2);  // the same decode as PIL's
        }
    }
}

TEST(ImageCodec, GreyJpegWritesOneComponent) {
    if (!HavePil()) GTEST_SKIP() << "python3-pil is not installed";
    corvane::testing::ScopedHome home;
    CImagePixel img;
    img.SetSize(16, 16);
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 16; ++x) img(x, y) = Rgba(x * 16, x * 16, x * 16, 255);
    std::filesystem::path file = home.path() / "grey.jpg";
    ASSERT_TRUE(WriteImage(Jpg(90, 1), img, file));
    std::filesystem::path mode = home.path() / "mode.txt";
    RunPython(home.path(), "import sys\nfrom PIL import Image\nopen(sys.argv[2], 'w').write(Image.open(sys.argv[1]).mode)\n",
              file.string() + " " + mode.string());
    EXPECT_EQ(ReadFile(mode), "L");
    CImagePixel back;
    ASSERT_TRUE(ReadImage(Jpg(), back, file));
    EXPECT_LE(MaxDiff(back, img, true), 8);
}

TEST(ImageCodec, ReadsFilesOfAnOutsideWriter) {
    if (!HavePil()) GTEST_SKIP() << "python3-pil is not installed";
    corvane::testing::ScopedHome home;
    struct Case {
        const char* file;
        CodecFactory codec;
        int tolerance;
        const char* reference = nullptr;  // PIL's decode of this file is the expected image (default: the file)
    };
    // PIL writes each variant; its own decode of the same file is the reference.
    RunPython(home.path(),
              "import sys, os\nfrom PIL import Image\nd = sys.argv[1]\nw, h = 29, 13\n"
              "im = Image.new('RGBA', (w, h))\n"
              "im.putdata([((x * 9) % 256, (y * 19) % 256, (x * y) % 256, (x * 8 + y) % 256) for y in range(h) for x in range(w)])\n"
              "rgb = im.convert('RGB')\n"
              "rgb.save(os.path.join(d, 'rgb.bmp'))\n"
              "rgb.convert('P', palette=Image.ADAPTIVE, colors=200).save(os.path.join(d, 'pal8.bmp'))\n"
              "rgb.convert('1').save(os.path.join(d, 'mono.bmp'))\n"
              "im.save(os.path.join(d, 'rgba.png'))\n"
              "im.save(os.path.join(d, 'interlaced.png'), interlace=1)\n"
              "p = rgb.convert('P', palette=Image.ADAPTIVE, colors=16); p.info['transparency'] = 3; p.save(os.path.join(d, 'pal.png'), transparency=3)\n"
              "im.convert('L').save(os.path.join(d, 'grey.png'))\n"
              "im.convert('LA').save(os.path.join(d, 'greyalpha.png'))\n"
              "import struct\nL = im.convert('L')\n"
              "Image.frombytes('I;16', L.size, b''.join(struct.pack('<H', v * 257) for v in L.getdata())).save(os.path.join(d, 'grey16.png'))\n"
              "im.save(os.path.join(d, 'rle.tga'), compression='tga_rle')\n"
              "rgb.save(os.path.join(d, 'rgb.tga'))\n"
              "im.convert('L').save(os.path.join(d, 'grey.tga'))\n"
              "rgb.save(os.path.join(d, 'rgb.ppm'))\n"
              "rgb.save(os.path.join(d, 'rgb.jpg'), quality=90)\n"
              "rgb.save(os.path.join(d, 'progressive.jpg'), quality=90, progressive=True)\n"
              "im.convert('CMYK').save(os.path.join(d, 'cmyk.jpg'), quality=95)\n",
              home.path().string());
    const Case cases[] = {
        {"rgb.bmp", Bmp(), 0},          {"pal8.bmp", Bmp(), 0},       {"mono.bmp", Bmp(), 0},
        {"rgba.png", Png(), 0},         {"interlaced.png", Png(), 0}, {"pal.png", Png(), 0},
        {"grey.png", Png(), 0},         {"greyalpha.png", Png(), 0},  {"grey16.png", Png(), 0, "grey.png"},
        {"rle.tga", Tga(), 0},          {"rgb.tga", Tga(), 0},        {"grey.tga", Tga(), 0},
        {"rgb.ppm", Ppm(), 0},          {"rgb.jpg", Jpg(), 2},        {"progressive.jpg", Jpg(), 2},
        {"cmyk.jpg", Jpg(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::path file = home.path() / c.file;
        CImagePixel ours;
        std::string why;
        ASSERT_TRUE(ReadImage(c.codec, ours, file, &why)) << why;
        EXPECT_TRUE(why.empty());
        EXPECT_LE(MaxDiff(ours, DecodeWithPil(home.path(), home.path() / (c.reference ? c.reference : c.file)), true), c.tolerance);
    }
}

TEST(ImageCodec, ImageInsideALargerRecordConsumesExactlyItsBytes) {
    struct Case {
        const char* name;
        CodecFactory codec;
    };
    const Case cases[] = {{"bmp", Bmp(24)}, {"bmp without file header", Bmp(24, false, false)}, {"bmp32 top-down", Bmp(32, true)},
                          {"png", Png()}, {"tga", Tga()}, {"ppm", Ppm()}};
    CImagePixel original = TestImage(6, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmemStream m;
        m << 7;
        CImagePixel img = original;
        ASSERT_TRUE(c.codec(img)->Write(m));
        m.write("NEXT", 4);
        int before = 0;
        m >> before;
        CImagePixel back;
        ASSERT_TRUE(c.codec(back)->Read(m));
        char tag[5] = {};
        ASSERT_EQ(m.read(tag, 4), 4u);
        EXPECT_STREQ(tag, "NEXT");
        EXPECT_EQ(before, 7);
        EXPECT_EQ(back.GetWidth(), 6u);
    }
}

TEST(ImageCodec, DamagedFilesFailClearlyAndLeaveTheImage) {
    CImagePixel img = TestImage(9, 7);
    std::string bmp = Encode(Bmp(), img), png = Encode(Png(), img), tga = Encode(Tga(), img), ppm = Encode(Ppm(), img),
                jpg = Encode(Jpg(), img);
    std::string bigBmp = bmp;
    bigBmp[18] = bigBmp[19] = bigBmp[20] = char(0xFF), bigBmp[21] = 0x0F;  // width 268 million
    std::string zeroBmp = bmp;
    zeroBmp[18] = zeroBmp[19] = zeroBmp[20] = zeroBmp[21] = 0;
    std::string rleBmp = bmp;
    rleBmp[30] = 1;  // run-length compression
    std::string bigTga = tga;
    bigTga[12] = bigTga[13] = bigTga[14] = bigTga[15] = char(0xFF);
    std::string oddTga = tga;
    oddTga[2] = 5;
    struct Case {
        const char* name;
        CodecFactory codec;
        std::string bytes;
    };
    const Case cases[] = {
        {"bmp signature", Bmp(), "XM" + bmp.substr(2)},
        {"bmp truncated", Bmp(), bmp.substr(0, bmp.size() / 2)},
        {"bmp header only", Bmp(), bmp.substr(0, 20)},
        {"bmp huge width", Bmp(), bigBmp},
        {"bmp zero width", Bmp(), zeroBmp},
        {"bmp compression", Bmp(), rleBmp},
        {"png signature", Png(), "\x89PNX" + png.substr(4)},
        {"png truncated", Png(), png.substr(0, png.size() - 20)},
        {"png huge", Png(), PatchPngSize(png, 100000, 100000)},
        {"png zero", Png(), PatchPngSize(png, 0, 5)},
        {"tga truncated", Tga(), tga.substr(0, tga.size() - 1)},
        {"tga huge", Tga(), bigTga},
        {"tga type", Tga(), oddTga},
        {"tga empty", Tga(), ""},
        {"ppm signature", Ppm(), "P5" + ppm.substr(2)},
        {"ppm truncated", Ppm(), ppm.substr(0, ppm.size() - 1)},
        {"ppm huge", Ppm(), "P6\n99999 99999\n255\n"},
        {"ppm maxval", Ppm(), "P6\n1 1\n0\nabc"},
        {"ppm garbage", Ppm(), "P6\n1 x\n255\nabc"},
        {"jpeg signature", Jpg(), "GIF89a" + jpg.substr(6)},
        {"jpeg truncated", Jpg(), jpg.substr(0, jpg.size() / 2)},
        {"jpeg huge", Jpg(), PatchJpegSize(jpg, 65000, 65000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmemStream m;
        m.write(c.bytes.data(), unsigned(c.bytes.size()));
        CImagePixel target = TestImage(2, 2);
        auto codec = c.codec(target);
        EXPECT_FALSE(codec->Read(m));
        EXPECT_FALSE(codec->GetError().empty());
        EXPECT_EQ(MaxDiff(target, TestImage(2, 2), true), 0);
    }
}

TEST(ImageCodec, FileClaimingAHugeImageCostsOnlyWhatItHolds) {
    // Each file claims about 64 million pixels but holds a few hundred bytes, on a stream that cannot
    // tell its length: the readers must fail without taking the claimed memory.
    CImagePixel small = TestImage(8, 8);
    std::string bmp = Encode(Bmp(), small);
    bmp[18] = char(8000 & 0xFF), bmp[19] = char(8000 >> 8), bmp[20] = bmp[21] = 0;
    bmp[22] = char(8000 & 0xFF), bmp[23] = char(8000 >> 8), bmp[24] = bmp[25] = 0;
    std::string png = PatchPngSize(Encode(Png(), small), 8000, 8000);
    std::string jpg = PatchJpegSize(Encode(Jpg(), small), 8000, 8000);
    std::string tga(18, '\0');
    tga[2] = 10;  // run-length true colour
    tga[12] = char(8000 & 0xFF), tga[13] = char(8000 >> 8), tga[14] = char(8000 & 0xFF), tga[15] = char(8000 >> 8);
    tga[16] = 32;
    for (int i = 0; i < 20; ++i) tga += std::string("\xFF\x01\x02\x03\x04", 5);  // runs of 128 pixels
    std::string ppm = "P6\n8000 8000\n255\n" + std::string(300, 'x');
    struct Case {
        const char* name;
        CodecFactory codec;
        std::string bytes;
    };
    const Case cases[] = {{"bmp", Bmp(), bmp}, {"png", Png(), png}, {"jpeg", Jpg(), jpg}, {"tga", Tga(), tga}, {"ppm", Ppm(), ppm}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qorbtest::UnsizedStream in(c.bytes);
        CImagePixel target;
        auto codec = c.codec(target);
        bool ok = false;
        std::size_t largest = 0;
        {
            qorbtest::LargestAllocation probe;
            ok = codec->Read(in);
            largest = probe.Bytes();
        }
        EXPECT_FALSE(ok);
        EXPECT_FALSE(codec->GetError().empty());
        EXPECT_LT(largest, std::size_t(4) << 20) << codec->GetError();
    }
}

TEST(ImageCodec, WritersRefuseWhatTheyCannotWrite) {
    CImagePixel empty;
    CmemStream m;
    EXPECT_FALSE(qorb::BMPImage(empty).Write(m));
    EXPECT_FALSE(qorb::PNGImage(empty).Write(m));
    EXPECT_FALSE(qorb::JPGImage(empty).Write(m));
    EXPECT_EQ(m.size(), 0u);
    CImagePixel img = TestImage(3, 3);
    qorb::BMPImage bmp16(img, 16);
    EXPECT_FALSE(bmp16.Write(m));
    EXPECT_NE(bmp16.GetError().find("16"), std::string::npos);
    qorb::TGAImage tga8(img, 8);
    EXPECT_FALSE(tga8.Write(m));
    qorb::JPGImage jpg2(img, 75, 2);
    EXPECT_FALSE(jpg2.Write(m));
}

TEST(ImageCodec, CopiesKeepTheirOwnImage) {
    CImagePixel a = TestImage(2, 2), b = TestImage(3, 3);
    qorb::BMPImage first(a, 32, true, false);
    qorb::BMPImage second(b);
    second = first;  // parameters only
    CmemStream m;
    ASSERT_TRUE(second.Write(m));
    EXPECT_EQ(m.size(), 40u + 3 * 3 * 4);  // b's pixels, first's bare 32-bit form
    qorb::BMPImage copy(first);  // the same image as first
    CmemStream m2;
    ASSERT_TRUE(copy.Write(m2));
    EXPECT_EQ(m2.size(), 40u + 2 * 2 * 4);
}

// Texture images nobody here wrote (Debian's assimp-testmodels): a texture reads each to PIL's
// pixels, JPEG within the rounding of another decoder.
TEST(ImageCodec, TextureReloadReadsTheTestModelsImagesAsPilDoes) {
    if (!HavePil()) GTEST_SKIP() << "python3-pil is not installed";
    const std::filesystem::path models = "/usr/share/assimp/models";
    if (!std::filesystem::exists(models)) GTEST_SKIP() << "assimp-testmodels is not installed";
    corvane::testing::ScopedHome home;
    struct Case {
        const char* file;
        int tolerance;
    } cases[] = {{"3DS/IMAGE1.jpg", 2}, {"LWO/LWO2/uvtest.png", 0}, {"MD2/faerie2.bmp", 0}, {"Collada/duckCM.tga", 0}};
    for (const Case& c : cases) {
        const std::filesystem::path file = models / c.file;
        qorb::Texture texture;
        texture.SetName(file.string().c_str());
        ASSERT_TRUE(texture.Reload(false)) << c.file;
        const CImagePixel pil = DecodeWithPil(home.path(), file);
        ASSERT_GT(pil.GetWidth(), 0u) << c.file;
        EXPECT_LE(MaxDiff(texture.GetImage(), pil, false), c.tolerance) << c.file;
        // With fit, a side above the shared texture's comes down to it, proportions kept.
        qorb::Texture fitted;
        fitted.SetName(file.string().c_str());
        ASSERT_TRUE(fitted.Reload(true));
        const unsigned w = pil.GetWidth(), h = pil.GetHeight(), side = std::max(w, h);
        const unsigned fw = fitted.GetImage().GetWidth(), fh = fitted.GetImage().GetHeight();
        if (side <= qorb::Texture::kMaxSide) {
            EXPECT_EQ(fw, w);
            EXPECT_EQ(fh, h);
        } else {
            EXPECT_EQ(std::max(fw, fh), qorb::Texture::kMaxSide) << c.file;
            EXPECT_NEAR(double(fw) / fh, double(w) / h, 0.01) << c.file;
        }
    }
}
