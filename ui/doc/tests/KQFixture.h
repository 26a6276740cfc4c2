#pragma once
// A writer of the exchange records for the tests: a scene exchange file laid out as the exchange
// writer does, with the options a test turns to damage it. Also the seeds of the fuzz target.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "qorb/Image.h"
#include "qorb/ImageIO.h"
#include "qorb/Stream.h"
#include "sys/Bz2File.h"

namespace kqfixture {

namespace fs = std::filesystem;

struct Options {
    int version = 11999;
    int nameLength = 5;     // the stored texture-name length (both copies)
    bool unknownTags = true;  // a material block and a tag of a later writer before the piece
    bool paint = true;
};

inline std::string Bytes(const qorb::CmemStream& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

// A tetrahedron piece with texture coordinates and texture paint (one face record per face, two
// paint images of which the first is the scene's texture 0), as the exchange writer lays it out:
// binary values, one separator after every tag and value.
inline std::string Body(const Options& o) {
    qorb::CmemStream s;
    s << "KQUNIT " << 1 << "\n" << "TEXWTH " << 512 << "\n" << "BLKWTH " << 16 << "\n";
    if (o.unknownTags) {
        s << "KQMATR " << 3 << "\n" << 0.5 << " " << 0.25 << "\n";
        s << "XYZABC " << 77 << "\n";
    }
    s << "TOYMSH " << "TYMSID " << 4 << "\n" << "MSANGL " << 30.0 << "\n";
    const double v[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 20, 0}, {0, 0, 30}};
    s << "MSVERT " << 4 << "\n";
    for (const auto& p : v) s << p[0] << " " << p[1] << " " << p[2] << "\n";
    const int f[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    s << "MSFACE " << 4 << "\n";
    for (const auto& t : f) s << t[0] << " " << t[1] << " " << t[2] << " " << 0 << "\n";
    s << "MSTFNM " << o.nameLength << " " << o.nameLength << "\n";
    s.write("a.bmp", 5);
    s << "\n";
    s << "ISMSST " << true << "\n" << "STCORD " << 4 << "\n";
    for (int i = 0; i < 4; ++i) s << 0.25 * i << " " << 1.0 - 0.25 * i << "\n";
    if (o.paint) {
        s << "TEXPAT" << " \n";
        s << "TPTWTH " << 512 << "\n" << "TPBWTH " << 16 << "\n" << "TPBSZE " << 32 << "\n";
        s << "TPNIMG " << 2 << "\n" << "TPFINF " << 4 << "\n";
        for (int i = 0; i < 4; ++i) s << long(16 * i) << " " << long(0) << "\n" << false << "\n" << (i % 2) << "\n";
        s << "TPIMAG " << 2 << "\n";
        qorb::CImagePixel image;
        image.SetSize(4, 2);
        qorb::BMPImage bmp(image, 24);
        if (!bmp.Write(s)) std::abort();
        s << "TPEND " << "\n";
    }
    s << "MSEND " << "\n" << "FILEND";
    return Bytes(s);
}

inline std::string NoPiece() {
    qorb::CmemStream s;
    s << "KQUNIT " << 1 << "\n" << "FILEND";
    return Bytes(s);
}

inline std::string Header(int version) { return "Scene exchange\nVER " + std::to_string(version) + "\nHEND\n"; }

inline fs::path Home() {
    const char* h = std::getenv("CORVANE_HOME");
    fs::path p = h ? fs::path(h) : fs::temp_directory_path() / "corvane-kq-test";
    fs::create_directories(p);
    return p;
}

// The header lines in plain text ahead of the bzip2 data, as the container keeps them.
// Empty when the file could not be written.
inline fs::path WriteKQ(const std::string& name, const std::string& header, const std::string& body) {
    const fs::path p = Home() / name;
    hemrin::CBz2File bz;
    bool ok = bz.OpenWrite(p.string(), 9);
    std::size_t at = 0;
    while (ok && at < header.size()) {
        const std::size_t nl = header.find('\n', at);
        const std::size_t end = nl == std::string::npos ? header.size() : nl + 1;
        ok = bz.Embed(header.data() + at, int(end - at)) >= 0;
        at = end;
    }
    ok = ok && bz.Write(body.data(), int(body.size()));
    ok = bz.Close() && ok;
    return ok ? p : fs::path();
}

}  // namespace kqfixture
