#pragma once

#include <QString>
#include <QVariant>

class QWidget;

namespace qv {

class Form;

// The program-wide values the windows share while the program runs, under their own
// names. They live as long as the program; SetGlobalVariablesToZero gives the start values.
struct RuntimeState
{
    // Start, language and screen
    QString StartFolder;
    QString AppTitle;
    double ScreenScaleX = 1.0;
    QString LanguageInUse;
    qint16 LanguageIsDefault = 0;

    void SetGlobalVariablesToZero();
};

} // namespace qv
