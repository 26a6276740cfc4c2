#pragma once
// The DXF export of a design: the pieces of the design model turned into polyline sets by the model
// (ConvertSubmesh2Lines), completed with what those sets do not carry (sew line, grain line, notches,
// marks, labels, names) and written in the chosen dialect, "DXF-AAMA" or "DXF-BASIC". It lives with
// the document because it reads the design model; the file layout itself is the base library's.
#include <string>

#include "platform/CString.h"
#include "qorb/DxfOut.h"
#include "qorb/DxfOutPieces.h"
#include "qorb/String.h"

namespace qorb {

class ZModel;
class CToyMesh;

class CSaveDXF : public CDxfOutPut {
public:
    CString m_Flavour = "DXF-AAMA";
    double m_Scale = 1.0;      // export scale
    int m_Unit = 1;            // 0 cm, 1 mm, 2 inch: inch files hold inches, the others millimetres
    double m_MeshScale = 1.0;  // model units per millimetre
    String m_StyleName;
    String m_SampleSize;

    // Converts the pieces of model (AAMA: every piece; BASIC: the selected visible ones) and puts the
    // file at path whole. False when there is nothing to write, when a piece cannot be converted (a
    // message names it) or when the file cannot be written; a file already at path stays as it was.
    bool Save(ZModel& model, const std::string& path);

    // The part of a piece that the line sets do not carry, in model units of the pattern: its name,
    // the loop of its ordinary outline when it has a seam allowance, its grain line (the shaft of its
    // first arrow, else its first 2D arrow line), notches (outline point inward), marks and labels.
    static void GetPieceAnnotations(CToyMesh& piece, DxfPieceLines& out);

    // The name a file gives a piece: its own, else the text of its first label (empty without either).
    static String PieceName(CToyMesh& piece);

    // The name the messages give a piece: its own, else its place in the design.
    static std::string PieceTitle(const CToyMesh& piece, int index);
};

}  // namespace qorb
