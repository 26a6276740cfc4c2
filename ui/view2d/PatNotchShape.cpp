#include "ui/view2d/PatNotchShape.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"

qorb::CToyMesh* EditedPiece(qorb::ZModel* model, int* index) {
    const int i = model ? model->GetSelUnwrappedMeshIdx() : -1;
    qorb::CToyMesh* piece = i >= 0 && i + 1 < model->GetUnwrappedMeshSize() ? model->GetUnwrappedMesh(i) : nullptr;
    if (index) *index = piece ? i : -1;
    return piece;
}

bool IsNotch2DOnPiece(const qorb::CNotch2D& notch, const qorb::CToyMesh& piece) {
    return notch.lineIndex >= 0 && notch.lineIndex < int(piece.GetLineArr().size());
}

bool IsNotch3DOnPiece(const qorb::CNotch3D& notch, const qorb::CToyMesh& piece) {
    for (int f : notch.faces)
        if (f < 0 || f >= piece.GetFSize()) return false;
    return true;
}

void DrawNotchShape(int shape, double length, const qorb::Pnt3 c[3], double z) {
    const qorb::Pnt3 mid = (c[1] + c[2]) * 0.5;
    switch (shape) {
    case 0:
        glBegin(GL_TRIANGLES);
        for (int k = 0; k < 3; ++k) glVertex3d(c[k].x, c[k].y, z);
        glEnd();
        break;
    case 1: {
        const qorb::Pnt3 d = mid - c[0];
        const double l = std::hypot(d.x, d.y);
        // All corners at one point (a notch on a line too short to aim it): a slit of no length.
        const qorb::Pnt3 e = l > 0 ? c[0] + d * (length / l) : c[0];
        glBegin(GL_LINES);
        glVertex3d(c[0].x, c[0].y, z);
        glVertex3d(e.x, e.y, z);
        glEnd();
        break;
    }
    case 2: {
        const qorb::Pnt3 d = c[0] - mid;
        glBegin(GL_LINES);
        for (int k = 1; k <= 2; ++k) {
            glVertex3d(c[k].x, c[k].y, z);
            glVertex3d(c[k].x + d.x, c[k].y + d.y, z);
        }
        glEnd();
        break;
    }
    default: break;
    }
}

void DrawNotchOctagon(const qorb::Pnt3& c, double r, bool filled, double z) {
    glBegin(filled ? GL_POLYGON : GL_LINE_LOOP);
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        glVertex3d(c.x + r * std::cos(a), c.y + r * std::sin(a), z);
    }
    glEnd();
}

CPiecePickIndex::Box NotchShapeBox(const qorb::Pnt3 c[3], double length, double margin) {
    const qorb::Pnt3 d = c[0] - (c[1] + c[2]) * 0.5;
    const qorb::Pnt3 pts[5] = {c[0], c[1], c[2], c[1] + d, c[2] + d};
    CPiecePickIndex::Box b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const qorb::Pnt3& p : pts) {
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    const double m = margin + std::fabs(length);
    return {b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m};
}
