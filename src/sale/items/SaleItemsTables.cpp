#include "core/data/Schema.h"

namespace qv {

void declareSaleItemsTables(Schema& schema)
{
    // Temporary: the lines of every open sale of every station, one row per accepted
    // line, told apart by `STN`. The sale-lines grids show the fields at positions 0, 4,
    // 5, 6, 7, 8, 13, 18 and 27 and hide the rest, so the order below is what the
    // operator sees: station, number, item, quantity, unit price excl and incl tax, line
    // total excl tax, line total incl tax 1, reference number. Positions 24 to 26 are
    // kept free so that the reference number stays at 27. Amounts start at 0 so that a
    // line stored without one still sums as 0. After the shown fields, what accepting the
    // line did to the stock: the inventory record that moved and the change made to its
    // count (0 when nothing moved), so that voiding the line gives back exactly that;
    // both stay empty on lines stored before they were recorded.
    schema.add(TableDef{DataFile::LocalTmp,
                        QStringLiteral("Temporary"),
                        {
                            integer(QStringLiteral("STN"), 0),          // 0
                            text(QStringLiteral("SimulDetail")),        // 1
                            dateTime(QStringLiteral("SaleDate")),       // 2
                            text(QStringLiteral("UserName")),           // 3
                            text(QStringLiteral("StockNo")),            // 4
                            text(QStringLiteral("Description")),        // 5
                            real(QStringLiteral("Quantity"), 0.0),      // 6
                            real(QStringLiteral("Price"), 0.0),         // 7
                            real(QStringLiteral("PriceTaxed"), 0.0),    // 8
                            text(QStringLiteral("Unit")),               // 9
                            text(QStringLiteral("Group")),              // 10
                            text(QStringLiteral("Category")),           // 11
                            text(QStringLiteral("Customer")),           // 12
                            real(QStringLiteral("TotalPrice"), 0.0),    // 13
                            real(QStringLiteral("Tax"), 0.0),           // 14
                            real(QStringLiteral("Tax1"), 0.0),          // 15
                            real(QStringLiteral("Tax2"), 0.0),          // 16
                            real(QStringLiteral("N4"), 0.0),            // 17
                            real(QStringLiteral("TotalPriceTaxed"), 0.0), // 18
                            real(QStringLiteral("N3"), 0.0),            // 19
                            real(QStringLiteral("Gross_"), 0.0),        // 20
                            real(QStringLiteral("Tax1Diff"), 0.0),      // 21
                            real(QStringLiteral("Tax2Diff"), 0.0),      // 22
                            real(QStringLiteral("Profit"), 0.0),        // 23
                            text(QStringLiteral("Spare1")),             // 24
                            text(QStringLiteral("Spare2")),             // 25
                            text(QStringLiteral("Spare3")),             // 26
                            integer(QStringLiteral("RefNumber"), 0),    // 27
                            integer(QStringLiteral("StockRowId")),      // 28
                            real(QStringLiteral("StockTaken")),         // 29
                        },
                        {IndexDef{{QStringLiteral("STN")}}},
                        false,
                        {}});
    // OpenSales: who owns each open sale, by its transaction number: the station (its
    // computer and data folder), the program run that holds it, and the lease that run
    // renews while it runs (on the shop's server a time the server sets, in whole seconds). A
    // sale whose owner is gone is another till's only by the operator's choice. Beside the
    // lines, in the same file, so that every till sharing the lines shares the marks.
    schema.add(TableDef{DataFile::LocalTmp,
                        QStringLiteral("OpenSales"),
                        {
                            integer(QStringLiteral("STN"), 0),
                            text(QStringLiteral("Station")),
                            text(QStringLiteral("Run")),
                            integer(QStringLiteral("Lease"), 0),
                        },
                        {IndexDef{{QStringLiteral("STN")}, true}},
                        false,
                        {}});
}

} // namespace qv
