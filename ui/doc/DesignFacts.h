#pragma once
// What the update handlers of the design window ask about the whole design (is there a boundary
// line, a textured piece, a notch ...). Every idle pass asks; the answers need walks over all cut
// lines and pieces, so they are kept until the design changes: until the document's modify counter is
// written, the model is another one, or the number of cut lines or pieces differs.
#include <cstddef>
#include <vector>

namespace qorb {
class ZModel;
}

struct DesignFacts {
    bool boundaryLine = false;        // a cut line of type 2
    bool nonBoundFeatureLine = false; // ZModel::IsExistNonBoundAndFeatureCuttingline
    // The layers of the cut lines that are neither boundary lines nor without a layer, each once.
    std::vector<int> plainLineLayers;
    bool texturedPiece = false;       // pieces 0 .. N-2: a texture file and a texture index
    bool grainPiece = false;          // pieces 0 .. N-1: a grain line
    bool notchPiece = false;          // pieces 0 .. N-1: a notch
    bool freehandPiece = false;       // pieces 0 .. N-1: a freehand line
    // Pieces 0 .. N-2: the layers of those with a line, of those with more than one feature line.
    std::vector<int> lineLayers, featureLineLayers;

    static DesignFacts Of(const qorb::ZModel& model);
};

class DesignFactsCache {
public:
    // The answers for model (null: all false); walks the design only when it changed since the last
    // call. serial is the modify counter's serial.
    const DesignFacts& Get(const qorb::ZModel* model, unsigned long long serial);
    // Walks made so far (the benchmark and tests read it).
    std::size_t Walks() const { return m_walks; }

private:
    struct Key {
        const qorb::ZModel* model = nullptr;
        unsigned long long serial = 0;
        std::size_t lines = 0;
        int pieces = 0;
        bool operator==(const Key&) const = default;
    };
    bool m_valid = false;
    Key m_key;
    DesignFacts m_facts;
    std::size_t m_walks = 0;
};
