#pragma once

#include "core/data/App.h"
#include "platform/Database.h"

namespace qv {

// The open sale this program had in hand on the shop's server and could not take back when
// its connection was made anew: for the moment its connection was lost another till took
// the sale up (to it, the sale of a till that had stopped). Nothing more is written to it
// from here; the operator goes on with a sale of this till's own from the transaction
// manager. Kept by the application (App::kept); -1 for none.
struct OpenSaleLost
{
    int stn = -1;

    // Whether `stn` is the sale this program lost so.
    static bool is(App& app, int stn) { return app.kept<OpenSaleLost>().stn == stn; }
    // A write to sale `stn` refused in the shop's words where it is the sale lost so.
    static void refuseWrite(App& app, int stn)
    {
        if (is(app, stn))
            throw DbError(app.text(2904).arg(stn));
    }
};

} // namespace qv
