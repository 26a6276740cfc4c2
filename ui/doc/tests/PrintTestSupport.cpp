/*
 * Runs outside programs and turns what they print or write into values a test can compare. Run is
 * the base: the plot check and the PDF queries go through it, the queries reading its captured
 * text while Render and RunHp2xx pick up files the tools leave beside the input. Failures come
 * back as values, such as -1, an empty string or an empty image, so the calling test decides what
 * they mean. PatternPiece stands apart and builds a small pattern by hand as input.
 */
#include "PrintTestSupport.h"


#include "core/pattern/CPattern.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace printtest {

int Run(const std::vector<std::string>& argv, std::string* out) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    // The child sends its standard output into the pipe and becomes the program. If execvp
    // returns, it leaves through _exit, so the exit handlers and buffered output inherited from
    // the test process are not run twice; the caller then sees 127.
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent must drop its own write end, or read would never report the end of the output.
    // Reading comes before waitpid because a child that fills the pipe would block and never exit.
    close(fds[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (out) *out = text;
    // Death by a signal maps to 128 plus its number, as in a shell: signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {
// Joins consecutive points, so n points give n - 1 segments, each with its start in the first two
// values and its end in the last two. Fewer than two points give an empty line.
qorb::CLineArray2D Chain(std::initializer_list<std::pair<double, double>> pts) {
    qorb::CLineArray2D line;
    const std::vector<std::pair<double, double>> v(pts);
    for (size_t i = 1; i < v.size(); ++i)
        line.segments.push_back(qorb::Pnt4(v[i - 1].first, v[i - 1].second, v[i].first, v[i].second));
    return line;
}

} // namespace

qorb::CPattern PatternPiece(double x, double y, bool seam, const char* label) {
    qorb::CPattern p;
    // Each 2D line belongs to the spline of the same index; a seam allowance's spline is of mode 2.
    auto add = [&p](qorb::CLineArray2D line, int generateMd) {
        qorb::CSpline s;
        s.SetSplineGenerateMd(generateMd);
        p.m_SplineVarray.push_back(s);
        p.m_LineArr.push_back(std::move(line));
    };
    // The two chains share their end points, (x + 100, y + 60) and (x, y), and so close the
    // rectangle together. The seam line is one closed chain, 5 outside it on each side.
    add(Chain({{x, y}, {x + 100, y}, {x + 100, y + 60}}), 0);
    add(Chain({{x + 100, y + 60}, {x, y + 60}, {x, y}}), 0);
    if (seam) add(Chain({{x - 5, y - 5}, {x + 105, y - 5}, {x + 105, y + 65}, {x - 5, y + 65}, {x - 5, y - 5}}), 2);
    qorb::CNotch2D notch;
    notch.shape = 1;
    notch.length = 4;
    // The first point lies on the middle of the edge at y, the other two 3 inside the piece.
    notch.pts[0] = qorb::Pnt3(x + 50, y, 0);
    notch.pts[1] = qorb::Pnt3(x + 48, y + 3, 0);
    notch.pts[2] = qorb::Pnt3(x + 52, y + 3, 0);
    p.m_Notch2D.push_back(notch);
    qorb::C3DLine grain;
    grain.cpt[0] = qorb::Pnt3(x + 20, y + 30, 0);
    grain.cpt[1] = qorb::Pnt3(x + 80, y + 30, 0);
    p.m_GLines2D.push_back(grain);
    if (label) {
        LOGFONTA font{};
        font.lfHeight = -8;
        p.m_Texts.push_back(qorb::C2DText(CString(label), qorb::Pnt3(x + 30, y + 40, 0), font, 0, 0, 0, 1, 0));
    }
    return p;
}

Hp2xx RunHp2xx(const std::string& plt) {
    Hp2xx h;
    const std::string png = plt + ".png", log = plt + ".log";
    std::string out;
    // The shell is there only to send standard error to the log, since Run captures standard
    // output alone. The paths travel as positional parameters, so spaces in them do no harm, and
    // exec makes the exit code that of hp2xx.
    h.exitCode = printtest::Run({"sh", "-c", "exec hp2xx -m png -f \"$1\" \"$2\" 2>\"$3\"", "hp2xx", png, plt, log}, &out);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(Coordinate range: \((-?\d+), (-?\d+)\) \.\.\. \((-?\d+), (-?\d+)\))"))) {
        // EXPECT, not ASSERT, because a fatal assertion cannot be used in a function that returns
        // a value. Without a match, maxX and maxY stay at -1.
        EXPECT_EQ(std::stol(m[1]), 0);
        EXPECT_EQ(std::stol(m[2]), 0);
        h.maxX = std::stol(m[3]);
        h.maxY = std::stol(m[4]);
    }
    h.image.load(QString::fromStdString(png));
    return h;
}

std::unique_ptr<QPrinter> A4PdfPrinter(const std::string& path) {
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(QString::fromStdString(path));
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return p;
}

// Clamping the square to the image keeps At, which checks no bounds, within the pixels: x = 1 with
// radius 3 scans columns 0 to 4. A square wholly outside finds nothing.
bool Gray::DarkNear(int x, int y, int radius) const {
    for (int v = std::max(0, y - radius); v <= std::min(height - 1, y + radius); ++v)
        for (int u = std::max(0, x - radius); u <= std::min(width - 1, x + radius); ++u)
            if (At(u, v) < 128) return true;
    return false;
}

// An image without pixels counts as blank, so a failed Render does too.
bool Gray::Blank() const {
    for (unsigned char p : pixels)
        if (p < 128) return false;
    return true;
}

Gray ReadPnm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxv = 0;
    in >> magic >> w >> h >> maxv;
    // Exactly one whitespace byte separates the header from the pixels; skipping more could
    // swallow pixel bytes that look like blanks.
    in.get();
    Gray g;
    if (!in || (magic != "P5" && magic != "P6") || w <= 0 || h <= 0 || maxv != 255) return g;
    const int channels = magic == "P5" ? 1 : 3;
    std::vector<unsigned char> raw(size_t(w) * size_t(h) * size_t(channels));
    in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()));
    // The size is set only after a full read, so a truncated file gives an empty image, not a
    // partly filled one.
    if (!in) return g;
    g.width = w, g.height = h;
    g.pixels.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < g.pixels.size(); ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) sum += raw[i * size_t(channels) + size_t(c)];
        g.pixels[i] = (unsigned char)(sum / channels);
    }
    return g;
}

std::string Pdf::Info() const {
    std::string out;
    return Run({"pdfinfo", m_path}, &out) == 0 ? out : std::string();
}

int Pdf::Pages() const {
    const std::string info = Info();
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

namespace {
// "Page size:      595.276 x 841.89 pts (A4)": the two figures in mm.
bool PageSize(const std::string& info, double& w, double& h) {
    const size_t at = info.find("Page size:");
    if (at == std::string::npos) return false;
    std::istringstream s(info.substr(at + 10));
    std::string x;
    if (!(s >> w >> x >> h)) return false;
    // Points to millimetres, 72 to the inch: 595.276 becomes 210 and 841.89 becomes 297.
    w *= 25.4 / 72, h *= 25.4 / 72;
    return true;
}
} // namespace

double Pdf::PageWidthMm() const {
    double w = 0, h = 0;
    return PageSize(Info(), w, h) ? w : -1;
}

double Pdf::PageHeightMm() const {
    double w = 0, h = 0;
    return PageSize(Info(), w, h) ? h : -1;
}

std::string Pdf::Text(int page) const {
    std::string out;
    const std::string n = std::to_string(page);
    Run({"pdftotext", "-f", n, "-l", n, m_path, "-"}, &out);
    return out;
}

// Smoothing is off so that thin lines are not blended into greys above the threshold of 128. With
// -singlefile the output name is exactly the prefix plus .pgm, without a page number added by the
// tool; the prefix holds the page so that renderings of different pages do not overwrite each
// other.
Gray Pdf::Render(int page, int dpi) const {
    const std::string n = std::to_string(page), prefix = m_path + ".page" + n;
    if (Run({"pdftoppm", "-gray", "-aa", "no", "-aaVector", "no", "-r", std::to_string(dpi), "-f", n, "-l", n,
             "-singlefile", m_path, prefix}) != 0)
        return {};
    return ReadPnm(prefix + ".pgm");
}

} // namespace printtest
