#pragma once

#include "core/data/App.h"
#include "core/data/RuntimeState.h"

#include <optional>
#include <utility>

namespace qv {

// A setting read once a sale instead of at every window that asks for it, kept for the sale
// it was read in (whether a number is taken, and the number; the last one's with none in
// hand). Held by the application (App::kept, one struct deriving from this per setting), it
// outlives the sale's windows, which each sale's end unloads. Another till's change shows
// from the next read, at the latest with the sale after the one in hand.
template <typename T>
struct KeptForSale
{
    struct Sale
    {
        quint32 start = 0; // the start of the program the value was read in
        bool numbered = false;
        qint32 number = 0;
        bool operator==(const Sale&) const = default;
    };

    static Sale saleOf(App& app)
    {
        const RuntimeState& s = app.state();
        return {s.Starts, s.RefNumberAllocated == 1, s.CurrentRefNumber};
    }

    // Whether the value kept serves the sale in hand: the one it was read for, or (read
    // with no sale in hand) the sale that then takes its number. A value of an earlier start
    // serves none: a start reads the settings afresh.
    bool serves(App& app)
    {
        const Sale now = saleOf(app);
        if (sale && !sale->numbered && now.numbered && sale->start == now.start)
            sale = now;
        return sale == now;
    }

    // Keeps the value for the sale in hand (the till's own reading or writing of it).
    void keep(App& app, T v)
    {
        sale = saleOf(app);
        value = std::move(v);
    }

    std::optional<Sale> sale;
    T value{};
};

} // namespace qv
