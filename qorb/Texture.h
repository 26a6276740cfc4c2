#pragma once
// A texture: the path of its image file (the name), its kind, the image itself and the id of the
// graphics texture it was uploaded to.
#include <cstdint>

#include "qorb/Image.h"
#include "qorb/ObjectBase.h"

namespace qorb {

constexpr unsigned kNoTextureID = 0xFFFFFFFFu;

class Texture : public CName {
public:
    // Largest side of the shared graphics texture; Reload scales larger images down to it.
    static constexpr unsigned kMaxSide = 512;

    Texture() = default;
    Texture(const char* name, unsigned long type) : CName(name), m_nType(std::uint32_t(type)) {}
    Texture(const Texture&) = default;
    Texture& operator=(const Texture&) = default;
    ~Texture() override = default;

    unsigned long GetType() const { return m_nType; }
    void SetType(unsigned long type) { m_nType = std::uint32_t(type); }
    // Writable access counts as a change of the image (see GetImageStamp).
    CImagePixel& GetImage() {
        m_nImageStamp = NextImageStamp();
        return m_Image;
    }
    const CImagePixel& GetImage() const { return m_Image; }
    // A value no other image state of any texture has had: it changes on a reload and on writable
    // access to the image, and copies share it with their source, so that a copy of the image kept
    // elsewhere (a graphics texture) knows when to refresh.
    std::uint64_t GetImageStamp() const { return m_nImageStamp; }
    bool& IsMipMap() { return m_bMipMap; }
    bool IsMipMap() const { return m_bMipMap; }
    unsigned GetTextureID() const { return m_nTextureID; }
    void SetTextureID(unsigned id) { m_nTextureID = id; }

    // Name (binary string), type (unsigned long), mip-mapping flag; never the image. The stream is
    // switched to binary mode and stays so.
    bool Save(CStreamBaseO& out);
    bool Load(CStreamBaseI& in);

    // Reads the image from the file the name holds (BMP, JPEG, PNG, PPM or TGA, chosen by the
    // extension). With fit set, an image larger than kMaxSide on a side is scaled down to fit,
    // keeping its proportions. False, with the image unchanged, when the file cannot be read.
    bool Reload(bool fit);

private:
    static std::uint64_t NextImageStamp();

    int m_nNumber = -1;
    CImagePixel m_Image;
    std::uint32_t m_nType = 0;
    bool m_bMipMap = true;
    unsigned m_nTextureID = kNoTextureID;
    std::uint64_t m_nImageStamp = NextImageStamp();
};

} // namespace qorb
