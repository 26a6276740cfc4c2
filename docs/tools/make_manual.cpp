// Builds the user's manual: a Markdown file with its pictures laid out on A4 pages of a PDF file.
//   corvane_manual <manual.md> <output.pdf>
// The pictures are PNG files named relative to the Markdown file; a missing one fails the build, so
// no manual ships without its pictures. A picture on a line of its own gets its alternative text as
// its caption below it; a picture wider than the text column, or taller than half of it, is scaled
// down to fit, so that a picture moved on to the next page leaves no more than that blank.
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The page in the document's units (pixels at 96 dpi): A4 with margins of 2 cm, and the text column.
constexpr double kDpi = 96.0;
constexpr double kMarginMm = 20.0;
constexpr double kColumnWidth = (210.0 - 2 * kMarginMm) / 25.4 * kDpi;
constexpr double kColumnHeight = (297.0 - 2 * kMarginMm) / 25.4 * kDpi;
constexpr double kPictureHeight = 0.45 * kColumnHeight;

// The Markdown with each picture that stands on a line of its own followed by its caption, the
// picture's alternative text as an italic paragraph.
QString WithCaptions(const QString& markdown) {
    static const QRegularExpression picture(R"(^\s*!\[([^\]\n]+)\]\([^)\n]+\)\s*$)");
    QStringList out;
    for (const QString& line : markdown.split('\n')) {
        out << line;
        const QRegularExpressionMatch m = picture.match(line);
        if (m.hasMatch()) out << "" << "*" + m.captured(1).trimmed() + "*";
    }
    return out.join('\n');
}

int Fail(const QString& what) {
    std::fprintf(stderr, "corvane_manual: %s\n", qPrintable(what));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: corvane_manual <manual.md> <output.pdf>");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString source = QString::fromLocal8Bit(argv[1]), output = QString::fromLocal8Bit(argv[2]);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return Fail("cannot read " + source);
    const QString markdown = WithCaptions(QString::fromUtf8(in.readAll()));
    const QString dir = QFileInfo(source).absolutePath();

    QTextDocument doc;
    QFont font;
    font.setFamilies({"DejaVu Sans", "WenQuanYi Zen Hei"});
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    doc.setMarkdown(markdown);
    if (doc.isEmpty()) return Fail(source + " holds no text");

    // Each picture loaded from its file and fitted to the column. Qt's reader puts a picture in once
    // for each line of its alternative text: the repeats go.
    QString title;
    struct Picture {
        int position;
        QString name;
    };
    std::vector<Picture> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (title.isEmpty() && block.blockFormat().headingLevel() == 1) title = block.text();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            const QString name = fragment.charFormat().toImageFormat().name();
            for (int k = 0; k < fragment.length(); ++k) pictures.push_back({fragment.position() + k, name});
        }
    }
    for (std::size_t i = pictures.size(); i-- > 0;) {
        QTextCursor cursor(&doc);
        cursor.setPosition(pictures[i].position);
        cursor.setPosition(pictures[i].position + 1, QTextCursor::KeepAnchor);
        if (i > 0 && pictures[i - 1].name == pictures[i].name && pictures[i - 1].position + 1 == pictures[i].position) {
            cursor.removeSelectedText();
            continue;
        }
        const QString& name = pictures[i].name;
        const QImage picture(QFileInfo(name).isAbsolute() ? name : dir + "/" + name);
        if (picture.isNull()) return Fail(source + ": picture " + name + " cannot be read");
        doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        QTextImageFormat image = cursor.charFormat().toImageFormat();
        const double width = std::min({double(picture.width()), kColumnWidth,
                                        kPictureHeight * picture.width() / std::max(1, picture.height())});
        image.setWidth(width);
        image.setHeight(width * picture.height() / picture.width());
        cursor.setCharFormat(image);
    }

    QPdfWriter pdf(output);
    pdf.setTitle(title);
    pdf.setCreator("Corvane");
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    // Laid out page by page (a line that would cross a page's end begins the next page), each page
    // drawn clipped to itself, its number below it.
    doc.setPageSize(QSizeF(kColumnWidth, kColumnHeight));
    QPainter painter(&pdf);
    const double scale = pdf.resolution() / kDpi;
    painter.scale(scale, scale);
    const int pages = doc.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0) pdf.newPage();
        const QRectF view(0, page * kColumnHeight, kColumnWidth, kColumnHeight);
        painter.save();
        painter.translate(0, -view.top());
        doc.drawContents(&painter, view);
        painter.restore();
        QFont number = doc.defaultFont();
        number.setPixelSize(13);
        painter.setFont(number);
        painter.drawText(QRectF(0, kColumnHeight + 0.25 * kDpi, kColumnWidth, 0.4 * kDpi), Qt::AlignHCenter,
                         QString::number(page + 1));
    }
    if (!painter.end()) return Fail("cannot write " + output);
    if (!QFileInfo(output).exists() || QFileInfo(output).size() == 0) return Fail("cannot write " + output);
    return 0;
}
