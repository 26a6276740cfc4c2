#pragma once
// The document's part of the design file: after the container's header, a line "PAT" and the
// sections "UNIT " ... "MODL " (the design model's chunks) ... ending with the four bytes "FEND".
//
// Binary form of a section: the tag (4 letters and a blank, or 4 letters for "GRAN", "GNDN", "GNUP"),
// then its values, each followed by a raw " " or "\n".
//
// The reader is tolerant: an unknown section, a value out of range or a section cut short makes it scan
// forward to the next place that starts a known section (a resync) and go on from there, so a file
// with sections we do not know still opens with its whole model; only the small settings fall back to
// their defaults. The model section itself has to read, and a design of version 1.1 or later has to
// end with "FEND". The reader fills a DesignSections value and never touches the open design, so a
// file that fails leaves the current design as it was.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/String.h"

namespace qorb {
class CStreamBaseO;
class C3DScene;
class ZModel;
}  // namespace qorb

class DocState;

// What the sections hold besides the model.
struct DesignSections {
    // "UNIT "
    int unit = 0;
    int precision = 2;
    double grid = 10.0;  // display units
    bool hasUnit = false;
    // "MATR "
    bool matProperty = false;
    // "RD2D ", "CMRA "
    int renderMode2D = 0;
    int renderMode3D = 0;
    qorb::Pnt3 viewCorner[2];
    // "SCAL "
    double meshScale = 1.0;
    // "EXPF "
    qorb::String exportExtension = ".dxf";
    // "GRAN", "GNDN", "GNUP"
    unsigned char grainDown = 0;
    bool arrowLower = false;
    bool arrowUpper = false;
    // "NAME ", "WPDF ", "DGDF ", "WTDF ", "MAID ": the model mesh's material
    qorb::String materialName;
    double maxWarp = 0, maxDiagonal = 0, maxWeft = 0;
    int materialId = -1;
    // "MDTR "
    std::vector<std::pair<bool, qorb::String>> modelTree;
    // "CTRV "
    int curTexture = -1;
    qorb::String curTextureFile;
    double curTextureScale[3] = {1, 1, 1};
    double curTextureOffset[3] = {0, 0, 0};
    double curTextureRotation = 0;
};

// The sections of a document's current state. The unit, precision and grid come from the caller (the
// document's CBaseOperation part).
DesignSections SectionsOf(const DocState& state, int unit, int precision, double grid);

// Writes "PAT\n", the sections, the model ("MODL ") and "FEND" into out (binary mode). False when the model's writer failed; the stream raises qorb::IOException when the sink fails.
bool WriteDesignSections(qorb::CStreamBaseO& out, const DesignSections& sections, const qorb::ZModel& model,
                         qorb::C3DScene& scene);

struct SectionReadResult {
    bool ok = false;
    bool trailer = false;      // "FEND" was met
    bool damaged = false;      // a record ended early and kept what it had
    int resyncs = 0;
    std::vector<std::string> log;  // one line per resync: where and why
};

// Reads the document data (what follows the header's "LED" line; a leading "PAT" line is skipped).
// binary: the body is in binary form (the header's "ASCI 0"). version: the file's version; from 1.1 on
// the trailer is required. ext: the opened file's extension in lower case (handed to the model).
// The model of "MODL " (or the older "CLNP") goes into model; the sections into out, which keeps its
// values where a section is missing or unreadable.
SectionReadResult ReadDesignSections(std::string_view body, bool binary, float version, const CString& ext,
                                     qorb::C3DScene& scene, DesignSections& out,
                                     std::unique_ptr<qorb::ZModel>& model);

// The document data of a design work file: the bytes after its "LED" line (header lines of at most
// 2000 bytes each). False when there is no "LED" line.
bool DesignBodyOf(std::string_view file, std::string_view& body);
