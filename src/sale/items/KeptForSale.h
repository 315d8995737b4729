#pragma once

#include "core/data/App.h"
#include "core/data/RuntimeState.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace qv {

// A setting read once a sale instead of at every window that asks for it, kept for the sale
// it was read in (whether a number is taken, and the number; the last one's with none in
// hand). It outlives the sale's windows, which each sale's end unloads, as a child of the
// application found by its name. Another till's change shows from the next read, at the
// latest with the sale after the one in hand.
template <typename T>
class KeptForSale : public QObject
{
public:
    static KeptForSale& of(App& app, const QString& name)
    {
        auto* k = static_cast<KeptForSale*>(app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly));
        return k ? *k : *new KeptForSale(app, name);
    }

    static std::pair<bool, qint32> saleOf(App& app)
    {
        const RuntimeState& s = app.state();
        return {s.RefNumberAllocated == 1, s.CurrentRefNumber};
    }

    // Whether the value kept serves the sale in hand: the one it was read for, or (read
    // with no sale in hand) the sale that then takes its number.
    bool serves(App& app)
    {
        const std::pair<bool, qint32> now = saleOf(app);
        if (sale && !sale->first && now.first)
            sale = now;
        return sale == now;
    }

    // Keeps the value for the sale in hand (the till's own reading or writing of it).
    void keep(App& app, T v)
    {
        sale = saleOf(app);
        value = std::move(v);
    }

    std::optional<std::pair<bool, qint32>> sale;
    T value{};

private:
    KeptForSale(App& app, const QString& name)
        : QObject(&app)
    {
        setObjectName(name);
    }
};

} // namespace qv
