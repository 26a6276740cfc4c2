/*
 * Loads the catalogue of Qt's own texts for one locale and keeps one translator at a time,
 * dropping the earlier one before it tries the new.
 */
#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace platform::ui {

bool InstallQtTranslations(const std::string& localeName) {
    // The translator is a child of the application object; the QPointer turns null when that
    // deletes it, so a later call meets no dangling pointer.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    if (!QCoreApplication::instance() || localeName.empty()) return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qt_<locale>" names the catalogue of every Qt module's texts.
    if (!translator->load(QLocale(QString::fromStdString(localeName)), "qt", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace platform::ui
