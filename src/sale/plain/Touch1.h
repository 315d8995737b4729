#pragma once

#include "sale/plain/PlainTouchScreen.h"

namespace qv {

// The plain touch screen in its standard layout: 62 item buttons (`Command1` to
// `Command59`, `Command80` to `Command82`, in 9 rows of 7 cells with Done in the last)
// and 20 group buttons (`Command60` to `Command79`) showing group titles 1 to 20 on page
// 1 and 21 to 40 on page 2.
class Touch1 : public PlainTouchScreen
{
    Q_OBJECT
public:
    explicit Touch1(App& app);
};

} // namespace qv
