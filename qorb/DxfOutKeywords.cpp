#include "qorb/DxfOutKeywords.h"

namespace qorb {

const String g_DxfKeys[kDxfKeyCount] = {
    "SECTION", "ENDSEC", "BLOCKS", "BLOCK", "ENDBLK", "POLYLINE", "VERTEX", "SEQEND", "POINT", "LINE", "TEXT",
    "SAMPLE SIZE: ", "STYLE NAME: ", "GRADE RULE TABLE: ", "UNITS: METRIC", "UNITS: INCH", "AUTHOR: Corvane",
    "Create date:  ", "Create time:  ", "ENTITIES", "INSERT", "EOF",
    "  0", "  1", "  2", "  7", "  8", " 10", " 20", " 38", " 40", " 11", " 21", " 66", " 70", " 50", " 39",
    "\n",
};

}  // namespace qorb
