#pragma once
// Qt's own texts (its file, print and colour dialogs, the context menus of its edit fields) in the
// interface language, as the program's texts are.
#include <string>

namespace platform::ui {
// Installs Qt's translations for a POSIX locale name ("zh_CN") from the folder Qt was installed with
// (on Debian the package qt6-translations-l10n); false when Qt has none for it, and its English stays.
// A later call replaces the earlier translations.
bool InstallQtTranslations(const std::string& localeName);
} // namespace platform::ui
