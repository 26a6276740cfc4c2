#pragma once
// Shared by the printing and plotting tests: outside tools run with an argument vector, PDF files
// read back through poppler, gray images.
#include <QImage>

#include <memory>
#include <string>
#include <vector>

class QPrinter;
namespace qorb {
class CPattern;
}

namespace printtest {

// Runs argv (argv[0] looked up in PATH); its exit code (-1 when it could not start), its standard
// output in *out.
int Run(const std::vector<std::string>& argv, std::string* out = nullptr);

// A PDF printer of A4 paper with no margins of its own.
std::unique_ptr<QPrinter> A4PdfPrinter(const std::string& path);

struct Gray {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    int At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Some pixel darker than mid-grey within `radius` of (x, y).
    bool DarkNear(int x, int y, int radius = 3) const;
    bool Blank() const;
};

// Reads a binary PGM (P5) or PPM (P6, turned gray); empty on failure.
Gray ReadPnm(const std::string& path);

class Pdf {
public:
    explicit Pdf(std::string path) : m_path(std::move(path)) {}
    int Pages() const;  // -1 when poppler cannot read it
    double PageWidthMm() const;
    double PageHeightMm() const;
    std::string Text(int page) const;
    Gray Render(int page, int dpi) const;

private:
    std::string Info() const;
    std::string m_path;
};

// What hp2xx makes of a plot file: its exit code, the upper corner of the coordinate range it
// reports (the lower one must be the origin) and the PNG it renders.
struct Hp2xx {
    int exitCode = -1;
    long maxX = -1, maxY = -1;
    QImage image;
};
Hp2xx RunHp2xx(const std::string& plt);

// A 100 x 60 mm piece at (x, y) with a notch and a grain line, optionally a seam allowance of 5 mm
// and a label.
qorb::CPattern PatternPiece(double x, double y, bool seam, const char* label);

} // namespace printtest
