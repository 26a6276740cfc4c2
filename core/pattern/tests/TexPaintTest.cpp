// Texture-paint settings: the block layout and the "MTEX " block with its embedded BMP images.
#include "core/pattern/TexPaint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Prompt.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"
#include "qorb/Texture.h"
#include "testsupport/TestHome.h"

using qorb::C3DScene;
using qorb::CiColor;
using qorb::CmemStream;
using qorb::TexPaint;

namespace {

// Writes texture-paint settings with SaveWY, reads them back with LoadWY or LoadKQ and compares
// fields, pixels and bytes. Settings name their images by texture index, so they must be saved
// with the scene those indexes belong to: the one they were made in or, after a load, the one they
// were loaded into. LoadWY adds the images to the receiving scene as new textures, so the tests
// compare pixels and not indexes. Several tests change or cut the written bytes before loading
// them, and Bytes supplies these as a string, zero bytes included.
std::string Bytes(const CmemStream& m) { return std::string(reinterpret_cast<const char*>(m.data()), m.size()); }

// A texture of w x h whose pixel (x, y) is (x * 7 + seed, y * 5, seed) opaque.
unsigned AddTexture(C3DScene& scene, unsigned w, unsigned h, int seed) {
    // The seed tells images apart and the two factors tell x from y, so swapped images, mirrored
    // rows or exchanged channels show up. In a 5 x 3 image with seed 40, pixel (4, 2) is (68, 10,
    // 40).
    unsigned t = scene.CreateTexture();
    qorb::CImagePixel& img = scene.GetTexture(int(t))->GetImage();
    img.SetSize(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            img(x, y) = CiColor((unsigned char)(x * 7 + seed), (unsigned char)(y * 5), (unsigned char)seed, 255);
    return t;
}

// Settings with two images (scene textures 1 and 2) and three faces, the last on image 1.
TexPaint TwoImagePaint(C3DScene& scene) {
    AddTexture(scene, 4, 4, 0);  // texture 0 is the scene's own
    TexPaint p;
    // Has to come before the lines below: it sets the image count back to 1, the image list to
    // texture 0 and m_nNDRF to 0.
    p.InitTexPaint(3, CPoint(48, 16));
    p.m_nImageCount = 2;
    p.m_ImageTextures.clear();
    p.m_ImageTextures.push_back(int(AddTexture(scene, 5, 3, 40)));
    p.m_ImageTextures.push_back(int(AddTexture(scene, 2, 7, 90)));
    // The changes differ from what InitTexPaint sets and are spread over two records, so a field
    // that is lost or shifted in the stream is noticed. The -3 covers a negative position.
    p.m_FaceRecords[1].flag = true;
    p.m_FaceRecords[2].image = 1;
    p.m_FaceRecords[2].x = -3;
    p.m_nNDRF = 6;
    return p;
}

// Leaves out the texture indexes, which depend on the scene, and the groups. A failed ASSERT
// returns from this helper only, not from the calling test; it keeps the loop inside both arrays.
void ExpectSameStored(const TexPaint& a, const TexPaint& b) {
    EXPECT_EQ(a.m_nTexWidth, b.m_nTexWidth);
    EXPECT_EQ(a.m_nBlockWidth, b.m_nBlockWidth);
    EXPECT_EQ(a.m_nBlockSize, b.m_nBlockSize);
    EXPECT_EQ(a.m_nNDRF, b.m_nNDRF);
    EXPECT_EQ(a.m_nImageCount, b.m_nImageCount);
    ASSERT_EQ(a.m_FaceRecords.size(), b.m_FaceRecords.size());
    for (unsigned i = 0; i < a.m_FaceRecords.size(); ++i) {
        EXPECT_EQ(a.m_FaceRecords[i].x, b.m_FaceRecords[i].x) << i;
        EXPECT_EQ(a.m_FaceRecords[i].y, b.m_FaceRecords[i].y) << i;
        EXPECT_EQ(a.m_FaceRecords[i].flag, b.m_FaceRecords[i].flag) << i;
        EXPECT_EQ(a.m_FaceRecords[i].image, b.m_FaceRecords[i].image) << i;
    }
}

// Plain vectors can be compared with a literal in one step; an image without faces stays as an
// empty inner vector.
std::vector<std::vector<int>> Groups(const TexPaint& p) {
    std::vector<std::vector<int>> out;
    for (const auto& g : p.m_RecordsPerImage) out.emplace_back(g.begin(), g.end());
    return out;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Puts the lowest byte first, as a BMP header does, whatever the byte order of the machine: 36 01
// 00 00 gives 310. Without the casts to unsigned char a byte from 0x80 up could turn negative and
// fill the higher bits. All four bytes from `at` on must exist.
std::uint32_t Le32(const std::string& b, std::size_t at) {
    return std::uint32_t((unsigned char)b[at]) | std::uint32_t((unsigned char)b[at + 1]) << 8 |
           std::uint32_t((unsigned char)b[at + 2]) << 16 | std::uint32_t((unsigned char)b[at + 3]) << 24;
}

}  // namespace

TEST(TexPaint, InitLaysOutTheBlocks) {
    TexPaint p;
    p.m_nTexWidth = 512;
    p.m_nBlockWidth = 16;
    p.m_nBlockSize = 32;
    // Starts at a value other than 0, so the last check proves that the call resets it; the three
    // sizes above are inputs and go into the layout.
    p.m_nNDRF = 9;
    p.InitTexPaint(3, CPoint(48, 16));
    ASSERT_EQ(p.m_FaceRecords.size(), 3u);
    for (const auto& r : p.m_FaceRecords) {
        EXPECT_EQ(r.x, 48);
        EXPECT_EQ(r.y, 16);
        EXPECT_FALSE(r.flag);
        EXPECT_EQ(r.image, 0);
        for (int k = 0; k < 3; ++k) {
            // The three blocks lie side by side, 16 pixels apart. The corners sit half a pixel
            // inside, on the centres of the outermost pixels: block 1 covers 64 to 80 and gets
            // 64.5 / 512 and 79.5 / 512.
            const double left = 48.5 / 512 + k * 16.0 / 512, right = left + 15.0 / 512;
            const double low = 16.5 / 512, high = low + 15.0 / 512;
            EXPECT_DOUBLE_EQ(r.uv[k][0].x, left);
            EXPECT_DOUBLE_EQ(r.uv[k][0].y, low);
            EXPECT_DOUBLE_EQ(r.uv[k][1].x, left);
            EXPECT_DOUBLE_EQ(r.uv[k][1].y, high);
            EXPECT_DOUBLE_EQ(r.uv[k][2].x, right);
            EXPECT_DOUBLE_EQ(r.uv[k][2].y, high);
            EXPECT_DOUBLE_EQ(r.uv[k][3].x, right);
            EXPECT_DOUBLE_EQ(r.uv[k][3].y, low);
        }
    }
    EXPECT_EQ(Groups(p), (std::vector<std::vector<int>>{{0, 1, 2}}));
    ASSERT_EQ(p.m_ImageTextures.size(), 1u);
    EXPECT_EQ(p.m_ImageTextures[0], 0);
    EXPECT_EQ(p.m_nImageCount, 1);
    EXPECT_EQ(p.m_nNDRF, 0);
}

TEST(TexPaint, BlockRoundTripsInBothModesAndLeavesTheNextTag) {
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        C3DScene scene;
        TexPaint a = TwoImagePaint(scene);
        CmemStream m;
        m.SetAsciiMode(!binary);
        ASSERT_TRUE(a.SaveWY(m, scene));
        // Something foreign follows the block, so that reading too far or stopping too early shows
        // up below.
        m << "MMWD " << 3.5;
        const std::string written = Bytes(m);

        C3DScene into;
        // Occupies index 0 beforehand, so the loaded images cannot have the same indexes by
        // starting from an empty scene.
        AddTexture(into, 1, 1, 0);
        TexPaint b;
        ASSERT_TRUE(b.LoadWY(m, into, 1, "", binary));
        ExpectSameStored(a, b);
        // Loading sorts the faces by the image each record names. The list in `a` dates from
        // InitTexPaint, when all three faces were on image 0, so it is no use as the expected
        // value.
        EXPECT_EQ(Groups(b), (std::vector<std::vector<int>>{{0, 1}, {2}}));
        // The images became new textures of the receiving scene, pixel for pixel.
        ASSERT_EQ(b.m_ImageTextures.size(), 2u);
        ASSERT_EQ(into.GetTextureCount(), 3u);
        for (int k = 0; k < 2; ++k) {
            // Each side goes through its own index list and its own scene, as the indexes of one
            // mean nothing in the other.
            const auto& src = scene.GetTexture(a.m_ImageTextures[k])->GetImage();
            const auto& got = into.GetTexture(b.m_ImageTextures[k])->GetImage();
            ASSERT_EQ(got.GetWidth(), src.GetWidth());
            ASSERT_EQ(got.GetHeight(), src.GetHeight());
            for (unsigned y = 0; y < src.GetHeight(); ++y)
                for (unsigned x = 0; x < src.GetWidth(); ++x)
                    EXPECT_EQ(static_cast<unsigned long>(got(x, y)), static_cast<unsigned long>(src(x, y)));
        }
        // "TPEND " took exactly its newline: the piece's next tag reads whole.
        char tag[5];
        // Five bytes are read without a terminating zero, so the string below is built with its
        // length.
        ASSERT_EQ(m.read(tag, 5), 5u);
        EXPECT_EQ(std::string(tag, 5), "MMWD ");
        double after = 0;
        m >> after;
        EXPECT_EQ(after, 3.5);

        // Writing what was read gives the same bytes.
        CmemStream again;
        again.SetAsciiMode(!binary);
        ASSERT_TRUE(b.SaveWY(again, into));
        // The same tail as in the first stream, otherwise the bytes could not match.
        again << "MMWD " << 3.5;
        EXPECT_EQ(Bytes(again), written);
    }
}

TEST(TexPaint, ImagesGoOutUnbufferedAndBufferingComesBack) {
    // Declared first and so destroyed last, after the streams on files below it.
    corvane::testing::ScopedHome home;
    C3DScene scene;
    TexPaint a = TwoImagePaint(scene);
    qorb::CStreamFile f((home.path() / "paint.bin").string().c_str(), qorb::CStreamFile::modeWrite);
    ASSERT_TRUE(f.is_open());
    ASSERT_TRUE(f.is_buffered());
    ASSERT_TRUE(a.SaveWY(f, scene));
    // The caller goes on using the stream after the block, so the state found before the call must
    // be back.
    EXPECT_TRUE(f.is_buffered());
    // Closed before the file is opened for reading, so that what is still buffered reaches it.
    ASSERT_TRUE(f.close());
    qorb::CStreamFile in((home.path() / "paint.bin").string().c_str(), qorb::CStreamFile::modeRead);
    C3DScene into;
    TexPaint b;
    ASSERT_TRUE(b.LoadWY(in, into, 1, "", true));
    ExpectSameStored(a, b);
    EXPECT_TRUE(in.eof());
}

TEST(TexPaint, BinaryBlockHasTheDocumentedForm) {
    C3DScene scene;
    TexPaint a = TwoImagePaint(scene);
    CmemStream m;
    ASSERT_TRUE(a.SaveWY(m, scene));
    const std::string b = Bytes(m);
    // An entry is a tag of seven characters with its blank, four bytes with the lowest first, and
    // a newline, 12 bytes in all; 512 is 0x200, hence 00 02 00 00. The literal contains zero
    // bytes, so its length has to be given.
    EXPECT_EQ(b.substr(0, 12), std::string("TPTWTH \x00\x02\0\0\n", 12));
    EXPECT_EQ(b.substr(12, 12), std::string("TPBWTH \x10\0\0\0\n", 12));
    const std::size_t finf = b.find("TPFINF ");
    ASSERT_NE(finf, std::string::npos);
    // Count 3, then per face: long, blank, long, newline, bool, newline, int, newline.
    EXPECT_EQ(b.substr(finf + 7, 5), std::string("\x03\0\0\0\n", 5));
    // Face 0 starts behind tag, count and newline (7 + 5). Its 17 bytes are 4 + 1 + 4 + 1 + 1 + 1
    // + 4 + 1, with x 48 as 0x30 and y 16 as 0x10; a long takes four bytes here.
    EXPECT_EQ(b.substr(finf + 12, 17), std::string("\x30\0\0\0 \x10\0\0\0\n\0\n\0\0\0\0\n", 17));
    EXPECT_EQ(b.substr(b.size() - 7), "TPEND \n");
}

TEST(TexPaint, EmbeddedImagesOpenInPil) {
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "python3-pil missing";
    corvane::testing::ScopedHome home;
    C3DScene scene;
    TexPaint a = TwoImagePaint(scene);
    CmemStream m;
    ASSERT_TRUE(a.SaveWY(m, scene));
    const std::string b = Bytes(m);
    // After "TPIMAG " 2 "\n" come the two files one after the other, each sized by its header.
    std::size_t at = b.find("TPIMAG ");
    ASSERT_NE(at, std::string::npos);
    // Skips the tag, the four-byte count and its newline, which leads to the first image.
    at += 7 + 4 + 1;
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(b.substr(at, 2), "BM");
        // A BMP file states its length at offset 2. The block has no length of its own between the
        // images, so this is the way to the second one.
        const std::uint32_t size = Le32(b, at + 2);
        ASSERT_LE(at + size, b.size());
        const std::string file = (home.path() / ("img" + std::to_string(k) + ".bmp")).string();
        WriteFile(file, b.substr(at, size));
        at += size;
        const auto& img = scene.GetTexture(a.m_ImageTextures[k])->GetImage();
        // PIL prints the size, mode and every pixel; we compare them with the texture.
        const std::string out = file + ".txt";
        std::string cmd = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                          "f = open(sys.argv[2], 'w'); f.write('%d %d %s\\n' % (im.size + (im.mode,))); "
                          "[f.write('%d %d %d\\n' % im.getpixel((x, y))) for y in range(im.size[1]) for x in "
                          "range(im.size[0])]\" " +
                          file + " " + out;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(out);
        unsigned w = 0, h = 0;
        std::string mode;
        in >> w >> h >> mode;
        EXPECT_EQ(w, img.GetWidth());
        EXPECT_EQ(h, img.GetHeight());
        // No alpha channel is stored, so getpixel gives the three numbers the script prints.
        EXPECT_EQ(mode, "RGB");
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) {
                int r, g, bl;
                in >> r >> g >> bl;
                const CiColor& c = img(x, y);
                // Element 0 of a CiColor matches PIL's blue and element 2 its red, the order in
                // which a BMP stores a pixel. PIL counts rows from the top, so y runs the same way
                // on both sides.
                EXPECT_EQ(r, int(c[2])) << x << " " << y;
                EXPECT_EQ(g, int(c[1])) << x << " " << y;
                EXPECT_EQ(bl, int(c[0])) << x << " " << y;
            }
    }
    // Adding the two sizes must lead exactly to the closing tag, with no filler between or behind
    // the images.
    EXPECT_EQ(b.substr(at), "TPEND \n");
}

TEST(TexPaint, TagsInAnyOrderUnknownTagsSkippedAndBadIndexesDropped) {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        CmemStream m;
        m.SetAsciiMode(!binary);
        const char* sep = binary ? " " : "";
        m << "TPFINF" << sep << 3 << "\n";
        // The records come before the image count, so which indexes are valid is known only once
        // the rest of the block has been read.
        for (int image : {1, 5, -1}) m << 7L << " " << 8L << "\n" << true << "\n" << image << "\n";
        // The unknown tag has no value behind it; the reader must pick up TPNIMG directly after
        // it.
        m << "XXXXXX" << sep << "TPNIMG" << sep << 2 << "\n" << "TPTWTH" << sep << 256 << "\n";
        m << "TPIMAG" << sep << 0 << "\n" << "TPEND \n" << "NEXT";
        C3DScene scene;
        TexPaint p;
        ASSERT_TRUE(p.LoadWY(m, scene, 1, "", binary));
        EXPECT_EQ(p.m_nTexWidth, 256);
        EXPECT_EQ(p.m_nImageCount, 2);
        ASSERT_EQ(p.m_FaceRecords.size(), 3u);
        // The bad index stays in the record; only the grouping leaves it out.
        EXPECT_EQ(p.m_FaceRecords[2].image, -1);
        EXPECT_TRUE(p.m_FaceRecords[0].flag);
        // Images 5 and -1 do not exist: those records are in no group.
        EXPECT_EQ(Groups(p), (std::vector<std::vector<int>>{{}, {0}}));
        char tag[4];
        ASSERT_EQ(m.read(tag, 4), 4u);
        EXPECT_EQ(std::string(tag, 4), "NEXT");
    }
}

// Reading and writing go by one count: images read where "TPNIMG" is missing or says fewer are
// written again by the next save.
TEST(TexPaint, EveryImageReadIsWrittenAgain) {
    // -1 is not written to the stream: it stands for the case in which the entry is removed
    // altogether.
    for (int stated : {-1, 1}) {
        SCOPED_TRACE(stated < 0 ? "no TPNIMG" : "TPNIMG 1");
        C3DScene source;
        CmemStream m;
        ASSERT_TRUE(TwoImagePaint(source).SaveWY(m, source));
        std::string b = Bytes(m);
        const std::size_t at = b.find("TPNIMG ");
        ASSERT_NE(at, std::string::npos);
        // The 12 bytes are the whole entry of tag, value and newline. An empty string takes it
        // out, otherwise an entry of the same length states 1.
        b.replace(at, 12, stated < 0 ? std::string() : std::string("TPNIMG \x01\0\0\0\n", 12));
        CmemStream in;
        in.write(b.data(), unsigned(b.size()));
        C3DScene scene;
        TexPaint p;
        ASSERT_TRUE(p.LoadWY(in, scene, 1, "", true));
        ASSERT_EQ(p.m_ImageTextures.size(), 2u);
        // The two images actually read decide, not the stated 1 or the absent entry.
        EXPECT_EQ(p.m_nImageCount, 2);
        EXPECT_EQ(Groups(p), (std::vector<std::vector<int>>{{0, 1}, {2}}));
        CmemStream out;
        ASSERT_TRUE(p.SaveWY(out, scene));
        C3DScene again;
        TexPaint back;
        ASSERT_TRUE(back.LoadWY(out, again, 1, "", true));
        ASSERT_EQ(back.m_ImageTextures.size(), 2u);
        // Only the second image is 7 high, so this shows that it was written itself and not the
        // first one twice.
        EXPECT_EQ(again.GetTexture(back.m_ImageTextures[1])->GetImage().GetHeight(), 7u);
        CmemStream twice;
        ASSERT_TRUE(back.SaveWY(twice, again));
        EXPECT_EQ(Bytes(twice), Bytes(out));
    }
}

TEST(TexPaint, ExchangeFormKeepsSceneTextureZero) {
    C3DScene source;
    TexPaint a = TwoImagePaint(source);
    // Face 2 goes on naming image 1, which no longer exists.
    a.m_nImageCount = 1;
    a.m_ImageTextures.resize(1);
    CmemStream m;
    ASSERT_TRUE(a.SaveWY(m, source));
    // The exchange writer leaves the first image out: "TPIMAG " 1 is followed by no image.
    std::string b = Bytes(m);
    const std::size_t at = b.find("TPIMAG ");
    const std::size_t end = b.find("TPEND ");
    // Keeps the block up to the images, then states one image and lets the closing tag follow at
    // once.
    b = b.substr(0, at) + std::string("TPIMAG \x01\0\0\0\n", 12) + b.substr(end);
    CmemStream kq;
    kq.write(b.data(), unsigned(b.size()));
    C3DScene scene;
    AddTexture(scene, 2, 2, 1);
    TexPaint p;
    ASSERT_TRUE(p.LoadKQ(kq, scene, 1, "", true));
    // Nothing was added: image 0 is the texture the scene already had.
    EXPECT_EQ(scene.GetTextureCount(), 1u);
    ASSERT_EQ(p.m_ImageTextures.size(), 1u);
    EXPECT_EQ(p.m_ImageTextures[0], 0);
    EXPECT_EQ(Groups(p), (std::vector<std::vector<int>>{{0, 1}}));  // face 2 names image 1
}

TEST(TexPaint, FailuresAreReported) {
    C3DScene scene;
    TexPaint a = TwoImagePaint(scene);
    // An image whose texture is not in the scene cannot be written.
    a.m_ImageTextures[1] = 99;
    CmemStream m;
    EXPECT_FALSE(a.SaveWY(m, scene));
    // Fewer textures than the image count: only those are written, with their count.
    TexPaint fewer = TwoImagePaint(scene);
    // m_nImageCount is still 2, so the count and the list disagree when SaveWY is called.
    fewer.m_ImageTextures.resize(1);
    CmemStream f;
    ASSERT_TRUE(fewer.SaveWY(f, scene));
    C3DScene into;
    TexPaint back;
    ASSERT_TRUE(back.LoadWY(f, into, 1, "", true));
    EXPECT_EQ(back.m_ImageTextures.size(), 1u);

    // Every cut-short block with images fails, and leaves no empty texture behind.
    TexPaint good = TwoImagePaint(scene);
    CmemStream g;
    ASSERT_TRUE(good.SaveWY(g, scene));
    const std::string whole = Bytes(g);
    // Tag, count and newline take 12 bytes, so this is the first byte of the first image.
    const std::size_t images = whole.find("TPIMAG ") + 12;
    // The closing tag takes the last 7 bytes and n stays below its start, so each cut falls inside
    // the image data.
    for (std::size_t n = images + 1; n < whole.size() - 7; n += 7) {
        CmemStream cut;
        cut.write(whole.data(), unsigned(n));
        C3DScene s;
        TexPaint p;
        EXPECT_FALSE(p.LoadWY(cut, s, 1, "", true)) << n;
        // An image read in full before the cut may stay in the scene. A texture created for one
        // that then failed would still have width 0.
        for (unsigned t = 0; t < s.GetTextureCount(); ++t) EXPECT_GT(s.GetTexture(int(t))->GetImage().GetWidth(), 0u);
    }
    // Counts that the stream cannot hold.
    for (int count : {-1, 0x7FFFFFFF}) {
        for (const char* tag : {"TPFINF ", "TPIMAG "}) {
            CmemStream c;
            // A new stream is in binary mode, which matches the true given to LoadWY. Only the 7
            // bytes of the closing tag follow the count.
            c << tag << count << "\n" << "TPEND \n";
            C3DScene s;
            TexPaint p;
            EXPECT_FALSE(p.LoadWY(c, s, 1, "", true)) << tag << count;
        }
    }
    CmemStream c;
    // The stated count decides how many groups are made even when no image is read, as the test
    // with mixed tag order shows, so an enormous one must be refused too.
    c << "TPNIMG " << 0x7FFFFFFF << "\n" << "TPEND \n";
    TexPaint p;
    EXPECT_FALSE(p.LoadWY(c, scene, 1, "", true));
}

TEST(TexPaint, WritingTheRecordsShowsProgress) {
    std::vector<int> seen;
    platform::ProgressHandler old = platform::SetProgressHandler([&seen](int percent) { seen.push_back(percent); });
    C3DScene scene;
    TexPaint a = TwoImagePaint(scene);
    // Goes back to a single image on texture 0, so that slot gets a new texture on the next line.
    // The two images of TwoImagePaint are no longer written.
    a.InitTexPaint(200, CPoint(0, 0));
    a.m_ImageTextures[0] = int(AddTexture(scene, 1, 1, 1));
    CmemStream m;
    ASSERT_TRUE(a.SaveWY(m, scene));
    // The handler refers to the local `seen`, so the previous one is put back before the values
    // are checked.
    platform::SetProgressHandler(old);
    // At least a start, one value in between and the reset; the access to size() - 2 below relies
    // on it too.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 0);
    // The last value before the reset is 99, which is what 199 * 100 / 200 gives in whole numbers
    // for the last of 200 records.
    EXPECT_EQ(seen[seen.size() - 2], 99);
    EXPECT_EQ(seen.back(), 0);  // reset afterwards
}
