#pragma once

namespace qv {

// The open sale this program had in hand on the shop's server and could not take back when
// its connection was made anew: for the moment its connection was lost another till took
// the sale up (to it, the sale of a till that had stopped). Nothing more is written to it
// from here; the operator goes on with a sale of this till's own from the transaction
// manager. Kept by the application (App::kept); -1 for none.
struct OpenSaleLost
{
    int stn = -1;
};

} // namespace qv
