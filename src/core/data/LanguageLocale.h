#pragma once

#include <QLocale>
#include <QString>

namespace qv {

// The one place a language file is matched to a locale: the month and day names of the
// dates the programs show and print, and the language of Qt's own texts.

// The locale of a language file by its name ("German", "French"); English for the
// English files and for a name the programs do not know ("Custom" included: its
// texts may be in any language, and the dates then keep the English names of the
// English Default file it is made from).
QLocale languageLocale(const QString& languageName);

// The name a language file's language has in that language ("Deutsch" for "German"), as
// the lists that offer a language show it; the file's own name for a file of no language
// the programs know ("English Default", "Custom", a shop's own file). Only what is shown
// changes: the setting keeps the file's name.
QString languageOwnName(const QString& languageName);

// Qt's own texts (the standard buttons of every question, the file, printer and colour
// dialogs) in the locale's language: Qt's translations for it are installed from Qt's
// translations folder and those of an earlier language taken away. English, or a
// language Qt has no translations for, leaves Qt's own English.
void useQtTranslations(const QLocale& locale);

} // namespace qv
