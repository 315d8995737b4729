#pragma once

#include <QStringList>

namespace qv {

// The layouts name the Windows core fonts ("Arial", "Arial Narrow", "Times New Roman",
// "MS Serif"). Linux has metric-compatible stand-ins (the Liberation families), so texts
// measure and line up as the layouts expect. Installs the substitutions once; safe to
// call any number of times, from anywhere after the QGuiApplication exists.
void setupFontSubstitutions();

// The names the substitutions cover, for font lists that should offer them.
QStringList substitutedFontNames();

} // namespace qv
