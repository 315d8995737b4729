#pragma once

#include "sale/touch/ColourTouchScreen.h"

namespace qv {

// The colour touch screen with large buttons: 24 item buttons (`Command1` to `Command24`,
// 5 rows of 5 cells with Done in the last) and 10 group buttons (`Command60` to
// `Command69`) showing group titles 1 to 10 on page 1 and 11 to 20 on page 2. Group
// titles 21 to 40 are not offered here. Everything else behaves as on `Touch2`; a
// member or control of the standard layout that this one lacks is passed over.
class Touch2LB : public ColourTouchScreen
{
    Q_OBJECT
public:
    explicit Touch2LB(App& app);

public slots:
    // The large-button names of the font routines.
    void TSItemFontNamesLB() { TSItemFontNames(); }
    void TSGroupsFontNamesLB() { TSGroupsFontNames(); }
};

} // namespace qv
