// Writes the sample design: make_bear <file.wy>.
#include <cstdio>
#include <exception>

#include "samples/BearToy.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.wy>\n", argv[0]);
        return 2;
    }
    try {
        const bear::Toy toy = bear::BuildToy();
        std::printf("model: %d faces, %u cut lines, %zu pieces\n", toy.model.GetFSize(), toy.cutLines.GetCLineSize(),
                    toy.pieces.size());
        for (size_t i = 0; i < toy.pieces.size(); ++i)
            std::printf("  %s: %d faces, %d splines\n", toy.names[i].c_str(), toy.pieces[i].GetFSize(),
                        toy.pieces[i].GetSplineSize());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_bear: %s\n", e.what());
        return 1;
    }
    return 0;
}
