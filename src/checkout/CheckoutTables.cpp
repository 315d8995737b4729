#include "core/data/Schema.h"

namespace qv {

namespace {

// An amount: starts at 0, so a row stored without it still sums and exports as 0.
FieldDef money(const char* name)
{
    return real(QLatin1String(name), 0.0);
}

FieldDef flag(const char* name)
{
    return yesNo(QLatin1String(name), false);
}

// Untitled positions of the sales exports: fields that hold nothing, so that every
// named field stands at the column its export title names.
void addSpares(QList<FieldDef>& fields, int& next, int count)
{
    for (int i = 0; i < count; ++i)
        fields << text(QStringLiteral("Spare%1").arg(next++));
}

// Transactions: one row per stored sale line, 51 fields. The text and Excel exports
// write every field by its position under a fixed title, so the order is a file
// format: do not insert, remove or move a field.
QList<FieldDef> transactionFields()
{
    int spare = 1;
    QList<FieldDef> f{
        integer(QStringLiteral("STN"), 0),           // 0  "STN"
        dateTime(QStringLiteral("SaleDate")),        // 1  date
        keyText(QStringLiteral("Group")),            // 2  group
        keyText(QStringLiteral("Category")),         // 3  category
        keyText(QStringLiteral("StockNo")),          // 4  stock number
        keyText(QStringLiteral("Description")),      // 5  item name
        real(QStringLiteral("Quantity"), 0.0),       // 6  quantity
        money("Price"),                              // 7  price
        money("PriceTaxed"),                         // 8  line total including tax
        keyText(QStringLiteral("UserName")),         // 9  user name
        keyText(QStringLiteral("Customer")),         // 10 customer number
        integer(QStringLiteral("RefNumber"), 0),     // 11 reference number
        money("Gross_"),                             // 12 excluding tax
        money("TotalPrice"),                         // 13 total price
        money("Profit"),                             // 14 profit
        money("Tax"),                                // 15 tax
        money("Tax1"),                               // 16 first tax amount
        money("Tax2"),                               // 17 second tax amount
        money("TotalPriceTaxed"),                    // 18 total
    };
    addSpares(f, spare, 8);                          // 19..26 untitled
    f << text(QStringLiteral("Unit"));               // 27 unit
    addSpares(f, spare, 8);                          // 28..35 untitled
    f << text(QStringLiteral("Details"))             // 36 details
      << text(QStringLiteral("OrderNo"))             // 37 order number
      << flag("Invoice")                             // 38 charge (invoice)
      << flag("CashSale")                            // 39 cash sale
      << flag("Credit")                              // 40 credit
      << flag("Billed")                              // 41 charged
      << flag("Despatched");                         // 42 despatched
    addSpares(f, spare, 6);                          // 43..48 untitled
    f << money("Tax1Diff")                           // 49
      << money("Tax2Diff");                          // 50
    return f;
}

// Summary: one row per stored transaction, 54 fields, exported by position like
// Transactions. `T2` (the order number on the reports) is never written by the sale
// itself, hence the "Null" title of its column.
QList<FieldDef> summaryFields()
{
    int spare = 1;
    QList<FieldDef> f{
        text(QStringLiteral("T2")),                  // 0  "Null"
        dateTime(QStringLiteral("SaleDate")),        // 1  date
        money("GrossTaxed"),                         // 2  gross including tax
        money("Gross_"),                             // 3  gross excluding tax
        money("Discount"),                           // 4  discount
        money("Net"),                                // 5  net
        money("CashOut"),                            // 6  cash out
        money("Other"),                              // 7  other (fees)
        money("TotalTaxed"),                         // 8  total
        text(QStringLiteral("CCDetails")),           // 9  credit card (the masked card number)
        keyText(QStringLiteral("UserName")),         // 10 user name
        keyText(QStringLiteral("Customer")),         // 11 customer number
        integer(QStringLiteral("RefNumber"), 0),     // 12 reference number
        money("Recd"),                               // 13 received
        money("Outstand"),                           // 14 owing
        keyText(QStringLiteral("Type")),             // 15 kind of sale
        integer(QStringLiteral("N10"), 0),           // 16 taxes toggled
        money("Profit"),                             // 17 profit
        money("NetTax"),                             // 18 tax of the net
        money("Tax1"),                               // 19 first tax amount
        money("Tax2"),                               // 20 second tax amount
        money("TotalPriceTaxed"),                    // 21 total including tax
        money("DiscountTaxed"),                      // 22
        money("NetTaxed"),                           // 23
        money("OtherTaxed"),                         // 24
    };
    addSpares(f, spare, 6);                          // 25..30 untitled
    f << text(QStringLiteral("CashDetails"))         // 31
      << text(QStringLiteral("CheckDetails"))        // 32
      << text(QStringLiteral("EFTPOSDetails"))       // 33
      << text(QStringLiteral("OtherDetails"))        // 34
      << text(QStringLiteral("Details"))             // 35
      << money("CashPd")                             // 36 cash
      << money("CheckPd")                            // 37 check
      << money("CCPd")                               // 38 credit card
      << money("EFTPOSPd")                           // 39 EFTPOS
      << money("OtherPd")                            // 40 other
      << text(QStringLiteral("Payments"));           // 41 details
    addSpares(f, spare, 10);                         // 42..51 untitled
    f << money("Tax1Diff")                           // 52
      << money("Tax2Diff");                          // 53
    return f;
}

// conversion: the ten foreign currencies and their rates (units of currency i per one
// unit of local currency). The convertor reads and updates the first row and never adds
// one, and a name or rate without a value stops it from opening: the row exists from
// the start, with empty names and rates of 0.
QList<FieldDef> conversionFields()
{
    QList<FieldDef> f;
    for (int i = 1; i <= 10; ++i)
        f << text(QStringLiteral("Curr%1").arg(i), QStringLiteral(""));
    for (int i = 1; i <= 10; ++i)
        f << real(QStringLiteral("Conv%1").arg(i), 0.0);
    return f;
}

} // namespace

void declareCheckoutTables(Schema& schema)
{
    const QList<IndexDef> byRefAndDate{IndexDef{{QStringLiteral("RefNumber")}}, IndexDef{{QStringLiteral("SaleDate")}}};
    schema.add(TableDef{DataFile::Sales, QStringLiteral("Transactions"), transactionFields(), byRefAndDate, false, {}});
    schema.add(TableDef{DataFile::Sales, QStringLiteral("Summary"), summaryFields(), byRefAndDate, false, {}});
    schema.add(TableDef{DataFile::Prefs, QStringLiteral("conversion"), conversionFields(), {}, true, {}});
    // The stations' till figures on the shop's server, one row a station (in a folder
    // shop they are fields of each station's own settings row).
    QList<FieldDef> till{text(QStringLiteral("Station"))};
    for (const char* name : {"StartBalance", "AddWith", "Turnover", "TillBalance"})
        till << money(name);
    for (int i = 1; i <= 7; ++i)
        till << real(QStringLiteral("N%1").arg(i), 0.0);
    schema.add(TableDef{DataFile::Prefs, QStringLiteral("TillTotals"), till, {IndexDef{{QStringLiteral("Station")}, true}}, false, {}});
}

} // namespace qv
