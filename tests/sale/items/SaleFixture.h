#pragma once

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"

#include <QLineEdit>
#include <QSqlQuery>

// A station ready to sell: money in "0.00", a logged-in user, station slot 1 whose first
// line takes transaction number 5, stock levels kept, Auto-return ticked so that the sale
// screen (none here) is returned to after each line.
namespace salefixture {

// The station's settings as its settings pages store them: stock levels kept or not, no
// automatic barcodes, Auto-return ticked, group 1 shown, and the last transaction number 4
// (the first line of the next one takes 5).
inline void storeStation(qvtest::TestApp& t, bool stockLevels = true)
{
    t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), stockLevels ? 1 : 0);
    t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("AutoBarCode"), 0);
    t.db(qv::DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = 1, \"Group01\" = '1', \"RefNumber\" = 4"));
}

// The station's part of the above on a run already started.
inline void station(qvtest::TestApp& t, bool stockLevels = true)
{
    qv::RuntimeState& s = t.app().state();
    s.TransactionKind = 1;
    s.SaleScreenMode = 1;
    s.CurrentUserName = QStringLiteral("Ann");
    s.CurrentStn = 1;
    s.CurrentSimulDetail = QStringLiteral("Table 4");
    s.PreviewPageBottom = 880;
    s.TwipsPerMm = 57;
    storeStation(t, stockLevels);
}

// The run started with the shop's money in "0.00" and "$", then the station as above.
inline void prepare(qvtest::TestApp& t, bool stockLevels = true)
{
    qvtest::startAsTheShop(t.app());
    station(t, stockLevels);
}

// The current-item state of an item at 10.00 excluding tax, 11.00 including 10 % tax 1.
inline void handOver(qvtest::TestApp& t, const QString& name, double stock = 10, double lowStock = 0)
{
    qv::RuntimeState& s = t.app().state();
    s.CurrentItemName = name;
    s.CurrentItemNumber = QStringLiteral("N-") + name;
    s.CurrentPriceExclTax = 10.0;
    s.CurrentPriceInclTax = QStringLiteral("11.00");
    s.CurrentPriceTax1 = 11.0;
    s.CurrentTax1Rate = 10.0;
    s.CurrentTax2Rate = 0.0;
    s.CurrentUnit = QStringLiteral("each");
    s.CurrentStockCount = stock;
    s.CurrentLowStockAlarm = lowStock;
    s.CurrentCost = 6.0;
    s.CurrentGroup = QStringLiteral("Group 1");
    s.CurrentCategory = QStringLiteral("Cat");
}

inline double stockOf(qvtest::TestApp& t, const QString& item)
{
    return t.db(qv::DataFile::Stock)
        .scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"), {item})
        .toDouble();
}

inline int openLines(qvtest::TestApp& t)
{
    return t.db(qv::DataFile::LocalTmp).scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\"")).toInt();
}

// Opens the Price Computer on the handed-over item in Man mode with `quantity` typed.
inline qv::Form55& open(qvtest::TestApp& t, const QString& quantity)
{
    qv::Form55& pc = t.app().form<qv::Form55>();
    t.app().show(pc);
    pc.LineQuantity->setText(quantity);
    return pc;
}

} // namespace salefixture
