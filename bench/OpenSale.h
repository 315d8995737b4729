#pragma once

// An open sale for the benchmarks that complete one: its lines in `Temporary` and the
// sale as the checkout hands it to the store.

#include "checkout/SaleStore.h"
#include "platform/Database.h"

#include <QSqlQuery>

#include <functional>

namespace qvbench {

// `lines` lines of sale `run`, each one of 2.00 plus 0.20 tax, spread over the first
// `items` items (stock numbers "SN-n", names as `itemName` gives them).
inline void addOpenLines(qv::Database& tmp, int run, int lines, int items, const std::function<QString(int)>& itemName)
{
    qv::Transaction tx(tmp);
    QSqlQuery q(tmp.handle());
    q.prepare(QStringLiteral("INSERT INTO \"Temporary\" (\"STN\", \"Tax\", \"Tax1\", \"TotalPriceTaxed\", \"Group\", "
                             "\"StockNo\", \"Description\", \"Quantity\", \"Price\", \"TotalPrice\", \"Profit\", "
                             "\"RefNumber\") VALUES (1, 0.2, 0.2, 2.2, 'Group 1', ?, ?, 1, 2, 2, 0.5, ?)"));
    for (int i = 0; i < lines; ++i) {
        const int item = i * 4999 % items;
        q.addBindValue(QStringLiteral("SN-%1").arg(item));
        q.addBindValue(itemName(item));
        q.addBindValue(run);
        if (!q.exec())
            qFatal("cannot add open lines");
    }
    tx.commit();
}

// The cash sale of those lines, paid with `tendered`.
inline qv::SaleStore::Sale cashSale(int run, int lines, double tendered)
{
    qv::SaleStore::Sale sale;
    sale.stn = 1;
    sale.refNumber = run;
    sale.userName = QStringLiteral("Bench");
    sale.typeText = QStringLiteral("Cash Sale");
    sale.totalPriceTaxed = lines * 22 / 10.0;
    sale.amountDue = sale.totalPriceTaxed;
    sale.cash.amount = tendered;
    sale.received = tendered;
    sale.owingOrChange = tendered - sale.amountDue;
    sale.netTax = lines * 2 / 10.0;
    return sale;
}

} // namespace qvbench
