// Texture-paint settings: layout of the face blocks and the "MTEX " block of the design file.
#include "core/pattern/TexPaint.h"

#include <algorithm>
#include <cstring>

#include "platform/Prompt.h"
#include "qorb/ImageIO.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"
#include "qorb/Texture.h"

namespace qorb {

namespace {

// Paint image groups beyond this are not a real design (each image is a whole texture).
constexpr int kMaxPaintImages = 65536;
// Least bytes one face record takes: binary long, blank, long, newline, bool, newline, int, newline;
// text "0 0\n0\n0\n".
constexpr std::uint64_t kRecordBytesBinary = 17;
constexpr std::uint64_t kRecordBytesText = 8;

void Drop(CStreamBaseI& s, bool binary) {
    if (binary) {
        char c;
        s >> c;
    }
}

}  // namespace

void TexPaint::InitTexPaint(int count, CPoint pos) {
    m_FaceRecords.clear();
    m_ImageTextures.clear();
    m_RecordsPerImage.clear();
    const double c = 1.0 / m_nTexWidth;
    const double side = c * (m_nBlockWidth - 1), step = c * m_nBlockWidth;
    const double start = c * (pos.x + 0.5), low = c * (pos.y + 0.5), high = low + side;
    cvector<int> all;
    if (count > 0) {
        m_FaceRecords.resize(unsigned(count), _TexPaintRecord());
        all.reserve(unsigned(count));
    }
    for (int i = 0; i < count; ++i) {
        _TexPaintRecord& r = m_FaceRecords[i];
        r.x = pos.x;
        r.y = pos.y;
        r.flag = false;
        r.image = 0;
        for (int k = 0; k < 3; ++k) {
            const double left = start + k * step, right = left + side;
            r.uv[k][0] = Pnt2(left, low);
            r.uv[k][1] = Pnt2(left, high);
            r.uv[k][2] = Pnt2(right, high);
            r.uv[k][3] = Pnt2(right, low);
        }
        all.push_back(i);
    }
    m_RecordsPerImage.push_back(all);
    m_nNDRF = 0;
    m_nImageCount = 1;
    m_ImageTextures.push_back(0);
}

bool TexPaint::SaveWY(CStreamBaseO& s, C3DScene& scene) const {
    try {
        s << "TPTWTH " << m_nTexWidth << "\n";
        s << "TPBWTH " << m_nBlockWidth << "\n";
        s << "TPBSZE " << m_nBlockSize << "\n";
        s << "TPNIMG " << m_nImageCount << "\n";
        s << "TPNDRF " << m_nNDRF << "\n";
        const int n = int(m_FaceRecords.size());
        s << "TPFINF " << n << "\n";
        int shown = -1;
        for (int i = 0; i < n; ++i) {
            const _TexPaintRecord& r = m_FaceRecords[i];
            s << long(r.x) << " " << long(r.y) << "\n" << r.flag << "\n" << r.image << "\n";
            const int percent = int(std::int64_t(i) * 100 / n);
            if (percent != shown) platform::ReportProgress(shown = percent);
        }
        platform::ReportProgress(0);

        s.flush();
        s.set_buffered(false);
        // As many images as there are textures for them, so that the count matches what follows.
        const int images = std::max(0, std::min(m_nImageCount, int(m_ImageTextures.size())));
        s << "TPIMAG " << images << "\n";
        for (int k = 0; k < images; ++k) {
            const int t = m_ImageTextures[k];
            if (t < 0 || unsigned(t) >= scene.GetTextureCount() || !scene.GetTexture(t)) return false;
            BMPImage bmp(scene.GetTexture(t)->GetImage(), 24);
            if (!bmp.Write(s)) return false;
        }
        s << "TPEND " << "\n";
        s.set_buffered(true);
        return true;
    } catch (const IOException&) {
        return false;
    }
}

bool TexPaint::LoadWY(CStreamBaseI& s, C3DScene& scene, int, const CString&, bool binary) {
    return Load(s, scene, binary, false);
}

bool TexPaint::LoadKQ(CStreamBaseI& s, C3DScene& scene, int, const CString&, bool binary) {
    return Load(s, scene, binary, true);
}

bool TexPaint::Load(CStreamBaseI& s, C3DScene& scene, bool binary, bool exchange) {
    s.SetAsciiMode(!binary);
    try {
        for (;;) {
            char tag[6];
            if (s.read(tag, 6) != 6) break;
            // The end tag's blank is its sixth byte: only its newline follows, in both modes.
            if (std::memcmp(tag, "TPEND ", 6) == 0) {
                char nl;
                s.read(&nl, 1);
                break;
            }
            if (binary) {
                char blank;
                if (s.read(&blank, 1) != 1) break;
            }
            auto is = [&tag](const char* name) { return std::memcmp(tag, name, 6) == 0; };
            int* value = is("TPTWTH")   ? &m_nTexWidth
                         : is("TPBWTH") ? &m_nBlockWidth
                         : is("TPBSZE") ? &m_nBlockSize
                         : is("TPNIMG") ? &m_nImageCount
                         : is("TPNDRF") ? &m_nNDRF
                                        : nullptr;
            if (value) {
                s >> *value;
                Drop(s, binary);
            } else if (is("TPFINF")) {
                int n = 0;
                s >> n;
                Drop(s, binary);
                if (n < 0) s.throw_exception("negative face record count");
                s.require(std::uint64_t(n) * (binary ? kRecordBytesBinary : kRecordBytesText), "face records");
                m_FaceRecords.resize(unsigned(n), _TexPaintRecord());
                for (int i = 0; i < n; ++i) {
                    _TexPaintRecord& r = m_FaceRecords[i];
                    long x = 0, y = 0;
                    s >> x;
                    Drop(s, binary);
                    s >> y;
                    Drop(s, binary);
                    r.x = int(x);
                    r.y = int(y);
                    s >> r.flag;
                    Drop(s, binary);
                    s >> r.image;
                    Drop(s, binary);
                }
            } else if (is("TPIMAG")) {
                int n = 0;
                s >> n;
                Drop(s, binary);
                if (n < 0) s.throw_exception("negative image count");
                m_ImageTextures.clear();
                int first = 0;
                if (exchange) {
                    m_ImageTextures.push_back(0);
                    first = 1;
                }
                for (int k = first; k < n; ++k) {
                    const unsigned t = scene.CreateTexture();
                    m_ImageTextures.push_back(int(t));
                    BMPImage bmp(scene.GetTexture(int(t))->GetImage(), 24);
                    if (!bmp.Read(s)) {
                        // No empty texture is left behind in the scene.
                        scene.DeleteTexture(t);
                        m_ImageTextures.pop_back();
                        return false;
                    }
                }
            }
            // Any other tag: skipped, the next six bytes are read as a tag.
        }
        if (m_nImageCount < 0 || m_nImageCount > kMaxPaintImages) return false;
        // One count for reading and writing: every image read is one of the paint's images, even
        // where "TPNIMG" is missing or says fewer, so that the next save writes it again.
        m_nImageCount = std::max(m_nImageCount, int(m_ImageTextures.size()));
        if (m_nImageCount > kMaxPaintImages) return false;
        RebuildRecordsPerImage();
        return true;
    } catch (const IOException&) {
        return false;
    }
}

void TexPaint::RebuildRecordsPerImage() {
    m_RecordsPerImage.clear();
    if (m_nImageCount > 0) m_RecordsPerImage.resize(unsigned(m_nImageCount), cvector<int>());
    for (int i = 0; i < int(m_FaceRecords.size()); ++i) {
        const int image = m_FaceRecords[i].image;
        // A record naming an image that is not there belongs to no group.
        if (image >= 0 && image < m_nImageCount) m_RecordsPerImage[image].push_back(i);
    }
}

}  // namespace qorb
