#pragma once
// Whether the texts of a window fit their controls: labels (wrapped onto the lines their height
// holds), buttons, check and radio boxes, group boxes' titles, report lists' headings and cells; and the language switch the English
// interface tests make (the language files of the build beside the test program).
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "render/PravoltApp.h"
#include "sys/MultiLanguage.h"
#include "ui/frame/LumvaneApp.h"

namespace frametest {

// Room a push button keeps between its frame and its text, each side (the style's margin and frame).
inline int ButtonPadding(const QWidget* b) {
    return b->style()->pixelMetric(QStyle::PM_ButtonMargin) / 2 + b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
}

// The texts of root's visible controls that their controls cut off, each as "kind 'text' (needs x, has y)".
inline std::vector<std::string> CutTexts(const QWidget* root) {
    std::vector<std::string> cut;
    auto note = [&cut](const char* kind, const QString& text, int need, int have) {
        cut.push_back(std::string(kind) + " '" + text.toStdString() + "' (needs " + std::to_string(need) + ", has " +
                      std::to_string(have) + ")");
    };
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) continue;
        const QFontMetrics fm(w->font());
        if (auto* l = qobject_cast<const QLabel*>(w)) {
            const QString text = l->text();
            if (text.isEmpty() || !l->pixmap().isNull()) continue;
            const int inner = l->contentsRect().width();
            // No word may be wider than the label, and the wrapped lines must fit its height.
            for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                if (fm.horizontalAdvance(word) > inner) note("label word", word, fm.horizontalAdvance(word), inner);
            // The lines the text wraps onto inside the label's frame; a pixel of the font's leading spare.
            const QRect inside = l->contentsRect();
            const int need = fm.boundingRect(QRect(0, 0, inside.width(), 10000), Qt::TextWordWrap, text).height();
            if (l->wordWrap() && need > inside.height() + 1) note("label", text, need, inside.height());
            if (!l->wordWrap() && fm.horizontalAdvance(text) > inner) note("label", text, fm.horizontalAdvance(text), inner);
        } else if (auto* b = qobject_cast<const QPushButton*>(w)) {
            const QString text = QString(b->text()).remove('&');
            if (text.trimmed().isEmpty()) continue;
            const int need = fm.horizontalAdvance(text) + 2 * ButtonPadding(b);
            if (need > b->width()) note("button", text, need, b->width());
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            auto* b = static_cast<const QAbstractButton*>(w);
            if (b->text().isEmpty()) continue;
            if (b->sizeHint().width() > b->width()) note("check box", b->text(), b->sizeHint().width(), b->width());
        } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (g->title().isEmpty()) continue;
            const int need = fm.horizontalAdvance(g->title()) + 2 * fm.averageCharWidth();
            if (need > g->width()) note("group box", g->title(), need, g->width());
        } else if (auto* t = qobject_cast<const QTableWidget*>(w)) {
            // A report list's headings and cells within their columns, with the room the style keeps
            // round a heading and a cell's text.
            const int heading = 2 * t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, t);
            const int cell = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
            for (int c = 0; c < t->columnCount(); ++c) {
                if (t->isColumnHidden(c)) continue;
                const int have = t->columnWidth(c);
                if (const QTableWidgetItem* h = t->horizontalHeaderItem(c)) {
                    const int need = QFontMetrics(t->horizontalHeader()->font()).horizontalAdvance(h->text()) + heading;
                    if (need > have) note("list heading", h->text(), need, have);
                }
                for (int r = 0; r < t->rowCount(); ++r) {
                    const QTableWidgetItem* item = t->item(r, c);
                    if (!item || item->text().trimmed().isEmpty()) continue;
                    const int need = QFontMetrics(item->font()).horizontalAdvance(item->text()) + cell;
                    if (need > have) note("list cell", item->text(), need, have);
                }
            }
        }
    }
    return cut;
}

// The interface in another language for the life of the object: the detected languages as that
// locale gives them, and each library's language file loaded (the built-in texts again after).
class InterfaceLanguage {
public:
    explicit InterfaceLanguage(const char* language) {
        const char* old = std::getenv("LANGUAGE");
        if (old) m_old = old;
        m_hadOld = old != nullptr;
        setenv("LANGUAGE", language, 1);
        Load();
    }
    ~InterfaceLanguage() {
        if (m_hadOld) setenv("LANGUAGE", m_old.c_str(), 1);
        else unsetenv("LANGUAGE");
        Load();
    }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;
    // Whether each library with resources found its language file.
    bool Loaded() const { return theHemrinApp.langLibrary && thePravoltApp.m_hLangResouceDLL && theLumvaneApp.m_hLangResourceDLL; }

private:
    static void Load() {
        theHemrinApp.ExitInstance();
        thePravoltApp.ExitInstance();
        theLumvaneApp.ExitInstance();
        cfg_languages.ResetDetectedLanguage();
        pravoltLanguages.ResetDetectedLanguage();
        theHemrinApp.InitInstance();
        thePravoltApp.InitInstance();
        theLumvaneApp.InitInstance();
    }
    bool m_hadOld = false;
    std::string m_old;
};

} // namespace frametest
