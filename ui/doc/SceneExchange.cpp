// Reader of the scene exchange body.
#include "ui/doc/SceneExchange.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qorb/Scene.h"
#include "qorb/Stream.h"

namespace lumvane {

namespace {

// These two limits end the header search early when the input is not a scene exchange body,
// instead of collecting its bytes without bound.
constexpr int kMaxHeaderLine = 2000;
constexpr int kMaxHeaderLines = 1000;

// One header line without its line end; false at the end of the stream or for an overlong line.
bool ReadLine(qorb::CStreamBaseI& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    char c;
    // Read byte by byte so that the stream stands exactly behind the line end; after "HEND" the
    // body starts there.
    while (in.read(&c, 1) == 1) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        // A line of exactly 2000 characters still passes; the next one before the line end refuses
        // it. A '\r' counts too.
        if (int(line.size()) >= kMaxHeaderLine) {
            tooLong = true;
            return false;
        }
        line += c;
    }
    // A last line without a line end still counts; false here means that nothing was left to read.
    return !line.empty();
}

// Tags are six raw bytes without a terminating zero, hence memcmp and not a string compare.
bool Is(const char* tag, const char* name) { return std::memcmp(tag, name, 6) == 0; }

// Slides a six-byte window over the stream until it holds "TOYMSH" or "FILEND"; false at the end.
bool ScanToPieceOrEnd(qorb::CStreamBaseI& in, char* tag) {
    for (;;) {
        if (Is(tag, "TOYMSH") || Is(tag, "FILEND")) return true;
        // Moving on one byte at a time finds a tag at any offset: from "XXTOYM" with "SH"
        // following, two steps reach "TOYMSH".
        std::memmove(tag, tag + 1, 5);
        if (in.read(tag + 5, 1) != 1) return false;
    }
}

}  // namespace

bool ReadSceneExchange(qorb::CStreamBaseI& in, qorb::C3DScene& scene, const CString& name, ExchangeScene& out,
                       std::string& error) {
    error.clear();
    out = ExchangeScene();
    bool text = false, ended = false, tooLong = false;
    std::string line;
    for (int n = 0;; ++n) {
        // The count is tested before reading, so "HEND" must be among the first 1000 lines.
        if (n >= kMaxHeaderLines || !ReadLine(in, line, tooLong)) {
            error = tooLong ? "a header line is too long" : "the header has no end line \"HEND\"";
            return false;
        }
        if (line.compare(0, 4, "HEND") == 0) break;
        if (line.compare(0, 3, "VER") == 0) {
            const char* p = line.c_str() + 3;
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            // The upper bound keeps the rounded value within int; end == p means that no number
            // was found at all.
            if (end == p || !std::isfinite(v) || v < 0 || v > 1e9) {
                error = "the version line \"" + line + "\" holds no version";
                return false;
            }
            out.version = int(std::lround(v));
        } else if (line.compare(0, 4, "ASCI") == 0) {
            text = std::atoi(line.c_str() + 4) != 0;
        }
    }
    // Tested after the whole header, since the version line may stand anywhere in it. Without one
    // the version stays 0.
    if (out.version > qorb::CToyMesh::kMaxExchangeVersion) {
        error = "version " + std::to_string(out.version) +
                ": files from version 12000 on store their coordinates in an order this program does not read";
        return false;
    }
    // Only a binary body has a separator byte after each value; in text mode the value lambda
    // reads the number alone.
    const bool sep = !text;
    in.SetAsciiMode(text);
    auto separator = [&] {
        char c;
        if (in.read(&c, 1) != 1) in.throw_exception("end of stream after a tag");
    };
    auto value = [&](int& v) {
        in >> v;
        if (sep) {
            char c;
            in >> c;
        }
    };
    try {
        char tag[6];
        bool atEnd = false;
        while (!ended && !atEnd) {
            // A short read leaves ended false, so the file is refused after the loop as cut short.
            if (in.read(tag, 6) != 6) break;
            // Each handled tag breaks out to read the next six bytes. The loop goes round again
            // only after a scan, which has already put a known tag into the window.
            for (;;) {  // the tag just read, or the one a scan found
                if (Is(tag, "FILEND")) {
                    ended = true;
                    break;
                }
                if (Is(tag, "TOYMSH")) {
                    separator();
                    qorb::CToyMesh piece;
                    if (!piece.LoadKQ(in, scene, out.version, name, sep)) {
                        error = "piece " + std::to_string(out.meshes.size() + 1) + " is damaged";
                        // The pieces read so far stay in out, so on false the caller must not take
                        // it as a complete scene.
                        return false;
                    }
                    out.meshes.push_back(std::move(piece));
                    break;
                }
                int* field = Is(tag, "KQUNIT") ? &out.unit
                             : Is(tag, "TEXWTH") ? &out.textureWidth
                             : Is(tag, "BLKWTH") ? &out.blockWidth
                                                 : nullptr;
                if (field) {
                    separator();
                    value(*field);
                    break;
                }
                if (Is(tag, "KQCMRA") || Is(tag, "KQGMTR")) {
                    separator();
                    // The node is read only to move the stream past it and is then dropped.
                    qorb::C3DNode node;
                    bool read = false;
                    try {
                        read = node.LoadKQ(in, scene, sep);
                    } catch (const qorb::IOException&) {
                        // a node cut short or damaged: what follows it may still be whole
                    }
                    if (read) break;
                    // The old tag's letters are behind the stream position now; the filler keeps
                    // them from joining with the bytes that follow.
                    std::memcpy(tag, "??????", 6);  // scan on from where the node stopped
                }
                // Counts scans, not tags: "KQMATR" and "TEXCOR" in a row before a "TOYMSH" add 1
                // together.
                ++out.passedOver;
                if (!ScanToPieceOrEnd(in, tag)) {
                    atEnd = true;
                    break;
                }
            }
        }
    } catch (const std::exception& e) {
        error = std::string("the body is damaged: ") + e.what();
        return false;
    }
    if (!ended) {
        error = "the body ends before \"FILEND\"";
        return false;
    }
    if (out.meshes.empty()) {
        error = "the file holds no mesh";
        return false;
    }
    return true;
}

}  // namespace lumvane
