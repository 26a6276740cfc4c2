#pragma once
// The two layouts of our pattern DXF files over the polyline sets of the pieces.
//
// DXF-AAMA (the layers of the AAMA/ASTM D6673 convention): one block per piece holding its cut
// outline as one closed polyline on layer 1, the sew line on 14, inner and feature lines on 8, the
// grain line on 7, notches on 4, drill marks on 13 and labels on 15; the entities section carries
// the file's annotation texts and one insert per piece, the pieces side by side 10 mm apart.
// DXF-BASIC: no blocks and no texts; the polylines of every piece straight in the entities section,
// the outline as one closed polyline on layer 1 and marks on layer 8, the pieces side by side in the
// same way.
//
// Every coordinate and height given here is in model units of the flattened pattern; the file
// holds them times DxfFileInfo::factor.
#include <string>
#include <vector>

#include "qorb/DxfOut.h"
#include "qorb/PLines.h"
#include "qorb/Pnt.h"
#include "qorb/String.h"
#include "qorb/cvector.h"

namespace qorb {

struct DxfLabel {
    Pnt3 pos;
    double height = 0;
    double angle = 0;  // degrees
    String text;
};

struct DxfSegment {
    Pnt3 from, to;
};

struct DxfPieceLines {
    String name;
    int quantity = 1;  // how many times the piece is cut
    // The converter's sets: 1 the outline (AAMA: the loop in order; BASIC: outlines and marks),
    // 2 the feature lines, 3 the inner lines (segments the loop did not use).
    CPLines bound;
    cvector<Pnt3> boundPts;
    CPLines feature;
    cvector<Pnt3> featurePts;
    CPLines inner;
    cvector<Pnt3> innerPts;
    // The loop of the ordinary outline when the cut line is the seam allowance (else empty): drawn
    // as the sew line, and its lines' segments are left out of the inner lines.
    CPLines sew;
    cvector<Pnt3> sewPts;
    bool hasGrain = false;
    DxfSegment grain;
    std::vector<DxfSegment> notches;  // from the outline point inward
    cvector<Pnt3> marks;
    std::vector<DxfLabel> labels;
};

struct DxfFileInfo {
    String styleName;
    String sampleSize;
    bool inch = false;
    double factor = 1;  // file units per model unit
    std::string date;   // YYYY-MM-DD
    std::string time;   // HH:MM:SS
};

// Block names are ASCII: "P<number>_" and the name, each character other than a letter, digit or
// "-" as one "_".
std::string DxfBlockName(int number, const String& name);

// The whole file into out. False when a piece's outline is no closed loop of at least three points
// (failedPiece names it) or a number is not finite (failedPiece -1); out then holds no usable file.
bool WriteAamaDxf(CDxfOutPut& out, const DxfFileInfo& info, const std::vector<DxfPieceLines>& pieces,
                  int& failedPiece);
bool WriteBasicDxf(CDxfOutPut& out, const DxfFileInfo& info, const std::vector<DxfPieceLines>& pieces,
                   int& failedPiece);

}  // namespace qorb
