// Writes the sample design: make_bear <folder>/bear.wy.
#include <cstdio>

#include "samples/BearToy.h"

// Returns 2 for a wrong argument count, 1 when WriteSample reports an error, which goes to stderr,
// and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.wy>\n", argv[0]);
        return 2;
    }
    const std::string error = bear::WriteSample(argv[1]);
    if (!error.empty()) {
        std::fprintf(stderr, "make_bear: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
