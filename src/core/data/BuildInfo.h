#pragma once

#include <QString>

namespace qv {

class Database;

// What this build of the programs is, in the words the start screens and About boxes use.

// The operating system the programs were built for ("Linux", "Windows", "macOS", ...).
QString buildPlatform();

// "64-bit Point-of-Sale system for Linux (x86_64)": word size, system and processor of
// the build in `words` of the language ("%1-bit Point-of-Sale system for %2 (%3)").
QString buildDescription(const QString& words);

// True when the web update holds the key its updates are signed with, so that it can
// install a downloaded version (the `WebUpdate` table of the settings file `prefs`).
bool webUpdateKeySet(Database& prefs);

} // namespace qv
