/*
 * Resets the shared run-time values to their start state.
 */
#include "core/data/RuntimeState.h"

namespace qv {

void RuntimeState::SetGlobalVariablesToZero(double priceComputerDelay)
{
    // Copied out first, because assigning a fresh RuntimeState overwrites every member, these
    // three included.
    const QString startFolder = StartFolder;
    const QString appTitle = AppTitle;
    const quint32 starts = Starts;
    *this = RuntimeState();
    StartFolder = startFolder;
    AppTitle = appTitle;
    Starts = starts + 1;
    TwipsPerMm = 57;
    OrderFormTwipsPerMm = 57;
    PriceComputerDelay = priceComputerDelay;
    SpeedLevel = QStringLiteral("0");
    AutoBackupWaitDone = 1;
}

} // namespace qv
