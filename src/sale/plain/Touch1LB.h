#pragma once

#include "sale/plain/PlainTouchScreen.h"

namespace qv {

// The plain touch screen with large buttons: 24 item buttons (`Command1` to `Command24`,
// 5 rows of 5 cells with Done in the last) and 10 group buttons (`Command60` to
// `Command69`) showing group titles 1 to 10 on page 1 and 11 to 20 on page 2; titles 21
// to 40 are not offered here. Everything else behaves as on `Touch1`.
class Touch1LB : public PlainTouchScreen
{
    Q_OBJECT
public:
    explicit Touch1LB(App& app);

public slots:
    // The large-button names of the font routines.
    void TSItemFontNamesLB() { TSItemFontNames(); }
    void TSGroupsFontNamesLB() { TSGroupsFontNames(); }
};

} // namespace qv
