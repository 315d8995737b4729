#pragma once

#include <QString>

namespace qv {

class App;

// The choice of the language file at start and its loading into the language table.
// The setting `LanguageName` (Global3 Group07) names the file "language/<name>.txt"
// below the start folder; "English Default" keeps the windows' built-in captions.

// The message shown when the chosen file cannot be used. It is not a language text:
// the table it would come from is the one that failed.
inline constexpr const char* LanguageFileMissingMessage =
    "Selected language textfile missing. 'English Default' will load.";

// Rereads Global3, writes "English Default" into an empty Group07, sets `LanguageInUse`
// and `LanguageIsDefault`, and loads the file.
void SelectLanguage(App& app);

// Fills the table from the file of `LanguageInUse`; when that file is missing or short,
// tells the user, stores "English Default" as the language and loads that file instead.
// Unloads the Networking page, which was loaded before the texts existed. Returns true
// when the chosen file was loaded.
bool LoadLanguageFile(App& app);

// The path of a language file below the data folder (folder and file found without
// regard to case); empty for a name that is not a plain file name.
QString languageFilePath(App& app, const QString& name);

} // namespace qv
