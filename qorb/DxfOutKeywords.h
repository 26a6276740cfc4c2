#pragma once
// The fixed strings of our DXF files: section and entity keywords, the prefixes of the annotation
// texts of a pattern file, the group codes in their three-character form and the line end. The
// writer takes every keyword, code and line end from this table.
#include "qorb/String.h"

namespace qorb {

enum DxfKey : int {
    kDxfSection,      // "SECTION"
    kDxfEndSec,       // "ENDSEC"
    kDxfBlocks,       // "BLOCKS"
    kDxfBlock,        // "BLOCK"
    kDxfEndBlk,       // "ENDBLK"
    kDxfPolyline,     // "POLYLINE"
    kDxfVertex,       // "VERTEX"
    kDxfSeqEnd,       // "SEQEND"
    kDxfPoint,        // "POINT"
    kDxfLine,         // "LINE"
    kDxfText,         // "TEXT"
    kDxfSampleSize,   // "SAMPLE SIZE: "
    kDxfStyleName,    // "STYLE NAME: "
    kDxfGradeRule,    // "GRADE RULE TABLE: " (no grading here: never written)
    kDxfUnitsMetric,  // "UNITS: METRIC"
    kDxfUnitsInch,    // "UNITS: INCH"
    kDxfAuthor,       // "AUTHOR: " and our name
    kDxfCreateDate,   // "Create date:  "
    kDxfCreateTime,   // "Create time:  "
    kDxfEntities,     // "ENTITIES"
    kDxfInsert,       // "INSERT"
    kDxfEof,          // "EOF"
    kDxfCode0,        // entity type or section marker
    kDxfCode1,        // text value
    kDxfCode2,        // name (section, block)
    kDxfCode7,        // text style name
    kDxfCode8,        // layer name
    kDxfCode10,       // first point x
    kDxfCode20,       // first point y
    kDxfCode38,       // elevation (never written)
    kDxfCode40,       // height or other real value
    kDxfCode11,       // second point x
    kDxfCode21,       // second point y
    kDxfCode66,       // entities-follow flag
    kDxfCode70,       // integer flags
    kDxfCode50,       // angle
    kDxfCode39,       // thickness (never written)
    kDxfNewline,      // "\n", after every line
    kDxfKeyCount
};

// The table, built when the library loads.
extern const String g_DxfKeys[kDxfKeyCount];

inline const String& DxfKeyword(DxfKey k) { return g_DxfKeys[k]; }

// The light text across every page of the document's printouts: the product's name (we have no web
// address to print there).
inline constexpr const char kPrintWatermark[] = "Corvane";

}  // namespace qorb
