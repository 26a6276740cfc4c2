#pragma once
// The cut lines of the 3D view as OpenGL buffers: the segments of every drawn line (positions and a
// colour per vertex), in the order the lines are drawn, grouped into runs of one line width and
// stipple. The owner builds them again only when what they show changed (its stamp differs) and
// recolours single lines in place, so a hover frame writes the colours of the lines it changes and
// nothing else. An OpenGL context must be current for Draw and Release, the same one each time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qorb/Pnt.h"

class CCutLineBuffers {
public:
    CCutLineBuffers() = default;
    CCutLineBuffers(const CCutLineBuffers&) = delete;
    CCutLineBuffers& operator=(const CCutLineBuffers&) = delete;
    ~CCutLineBuffers() = default;  // Release (with the context current) frees the buffer objects

    // Built from what the stamp names (the owner's digest of the lines and how they are shown).
    bool IsBuiltFor(std::uint64_t stamp) const { return m_bBuilt && stamp == m_nStamp; }
    void Invalidate() { m_bBuilt = false; }

    // Building: Begin, then for each line its parts (a part: segments of one width and stipple
    // pattern, 0 none), then End. Lines are numbered as the owner numbers them, below lineCount,
    // and a line's parts follow each other.
    void Begin(std::uint64_t stamp, unsigned lineCount);
    void BeginPart(unsigned line, float width, unsigned short stipple);
    void AddSegment(const qorb::Pnt3& a, const qorb::Pnt3& b);
    void End();

    // The colour of every vertex of a line; uploaded by the next Draw (nothing when it is unchanged).
    void SetColor(unsigned line, float r, float g, float b);
    bool HasLine(unsigned line) const { return line < m_Lines.size() && m_Lines[line].first < m_Lines[line].last; }

    void Draw();
    // Deletes the buffer objects; the context they were made in must be current.
    void Release();

    // How often the segments were built, and how many line colours changed since the last build.
    int BuildCount() const { return m_nBuilds; }
    int RecolorCount() const { return m_nRecolors; }
    std::size_t VertexCount() const { return m_Pos.size() / 3; }

private:
    struct Run {
        unsigned first, count;
        float width;
        unsigned short stipple;
    };
    struct LineRange {
        unsigned first = 0, last = 0;  // vertices [first, last)
    };

    std::vector<float> m_Pos, m_Color;
    std::vector<Run> m_Runs;
    std::vector<LineRange> m_Lines;
    std::vector<unsigned> m_DirtyLines;  // recoloured since the last upload
    unsigned m_nPartLine = 0;
    bool m_bUploadAll = false;
    unsigned m_PosVbo = 0, m_ColorVbo = 0;
    std::uint64_t m_nStamp = 0;
    bool m_bBuilt = false;
    int m_nBuilds = 0, m_nRecolors = 0;
};
