#include "core/data/RuntimeState.h"

namespace qv {

void RuntimeState::SetGlobalVariablesToZero(double priceComputerDelay)
{
    const QString startFolder = StartFolder;
    const QString appTitle = AppTitle;
    *this = RuntimeState();
    StartFolder = startFolder;
    AppTitle = appTitle;
    TwipsPerMm = 57;
    OrderFormTwipsPerMm = 57;
    PriceComputerDelay = priceComputerDelay;
    SpeedLevel = QStringLiteral("0");
    AutoBackupWaitDone = 1;
}

} // namespace qv
