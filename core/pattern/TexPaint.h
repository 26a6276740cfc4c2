#pragma once
// The texture-painting state of one piece: a square paint texture cut into blocks, one record per
// face placing the face's block in the texture, and the scene textures the paint uses. A plain value
// class; the piece keeps one and writes it under "MTEX ".
#include <cstdint>

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class C3DScene;
class CStreamBaseI;
class CStreamBaseO;

// One face's place in the paint texture. Only the block position, the flag and the image index are
// stored in files; the rest is filled by the piece.
struct _TexPaintRecord {
    int x = 0;  // block position in pixels
    int y = 0;
    bool flag = false;
    int image = 0;  // index into the paint images
    // Three texture rectangles, corners (left, low), (left, high), (right, high), (right, low).
    Pnt2 uv[3][4];
    // The face's paint geometry.
    Pnt3 corners[3];
    Pnt3 edgeMids[3];
    Pnt3 centroid;
    Pnt3 cornerNormals[3];
    Pnt3 edgeNormals[3];
    Pnt3 centreNormal;
};

class TexPaint {
public:
    TexPaint() = default;
    TexPaint(const TexPaint&) = default;
    TexPaint(TexPaint&&) noexcept = default;
    TexPaint& operator=(const TexPaint&) = default;
    TexPaint& operator=(TexPaint&&) noexcept = default;
    ~TexPaint() = default;

    // count records at block position pos, their rectangles laid out from the texture and block
    // widths; one paint image (scene texture 0) used by all of them.
    void InitTexPaint(int count, CPoint pos);

    // The block after "MTEX ": sizes, face records, then the paint images as 24-bit BMPs written
    // unbuffered. False when an image cannot be written or the stream fails.
    bool SaveWY(CStreamBaseO& s, C3DScene& scene) const;
    // Read the block into this object, the images into new textures of the scene. False when an image
    // cannot be read or the stream fails.
    bool LoadWY(CStreamBaseI& s, C3DScene& scene, int version, const CString& name, bool binary);
    // The exchange form: the first paint image is the scene's texture 0 and is not in the stream.
    bool LoadKQ(CStreamBaseI& s, C3DScene& scene, int version, const CString& name, bool binary);

    int m_nTexWidth = 512;   // TPTWTH
    int m_nBlockWidth = 16;  // TPBWTH
    int m_nBlockSize = 32;   // TPBSZE
    cvector<std::uint32_t> m_Further;
    int m_nNDRF = 0;  // TPNDRF
    cvector<_TexPaintRecord> m_FaceRecords;  // TPFINF
    int m_nImageCount = 0;                   // TPNIMG
    cvector<int> m_ImageTextures;            // scene texture of each paint image
    cvector<cvector<int>> m_RecordsPerImage; // face records using each image

private:
    bool Load(CStreamBaseI& s, C3DScene& scene, bool binary, bool exchange);
    void RebuildRecordsPerImage();
};

}  // namespace qorb
