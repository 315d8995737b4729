#include "core/data/Schema.h"

namespace qv {

namespace {

FieldDef number(const char* name, double initial = 0.0)
{
    return real(QLatin1String(name), initial);
}

FieldDef flag(const char* name)
{
    return yesNo(QLatin1String(name), false);
}

FieldDef key(const char* name)
{
    return keyText(QLatin1String(name));
}

FieldDef plain(const char* name)
{
    return text(QLatin1String(name));
}

// Inventory: one row per stock item. The inventory grid addresses its columns by
// position (3 the name, 6 the long description, 4, 12 and 20 to 27 money, 28 to 35
// the tax rates, 36 on hidden), so the order below is part of what the grid shows.
// The names, numbers and texts that items are found, listed or sorted by compare
// without regard to case. Numbers start at 0 and yes/no fields at no, as an item
// added by an import or the database editor reads them; a price category of 1 is
// what an emptied category box gives.
QList<FieldDef> inventoryFields()
{
    return {
        key("Group"),            // 0
        key("BarcodeNo"),        // 1
        key("StockNo"),          // 2
        key("Item"),             // 3
        number("Cost"),          // 4
        plain("Unit"),           // 5
        key("LongDescript"),     // 6
        key("Category"),         // 7
        key("Supplier"),         // 8
        number("StockCount"),    // 9
        number("LowStockAlarm"), // 10
        number("Reorder"),       // 11
        number("StockValue"),    // 12
        number("PriceCat", 1.0), // 13
        plain("Notes"),          // 14
        flag("UseSpecial"),      // 15
        flag("UseSpecialB"),     // 16
        flag("UseSpecialC"),     // 17
        flag("Special"),         // 18
        flag("CommonBC"),        // 19
        number("PriceExclTax"),  // 20
        number("PriceInclTax"),  // 21
        number("PriceExclTaxB"), // 22
        number("PriceInclTaxB"), // 23
        number("PriceExclTaxC"), // 24
        number("PriceInclTaxC"), // 25
        number("SpecExcl"),      // 26
        number("SpecIncl"),      // 27
        number("TaxRate"),       // 28
        number("Tax2Rate"),      // 29
        number("TaxRateB"),      // 30
        number("Tax2RateB"),     // 31
        number("TaxRateC"),      // 32
        number("Tax2RateC"),     // 33
        number("TaxRateS"),      // 34
        number("Tax2RateS"),     // 35
        number("Margin"),        // 36
        number("MarginB"),       // 37
        number("MarginC"),       // 38
        number("SpecMargin"),    // 39
        flag("TaxExempt"),       // 40
        flag("TaxExemptB"),      // 41
        flag("TaxExemptC"),      // 42
        flag("TaxExemptSpec"),   // 43
        flag("ParentEnable1"),   // 44
        plain("Parent1"),        // 45
        number("ParentQty1"),    // 46
        flag("ParentEnable9"),   // 47
        flag("ParentEnable10"),  // 48
        plain("UserDef1A"),      // 49
        plain("UserDef2A"),      // 50
        plain("UserDef3A"),      // 51
        plain("UserDef4A"),      // 52
        plain("UserDef5A"),      // 53
        plain("T1"),             // 54
        plain("T2"),             // 55
        plain("T3"),             // 56
        plain("T4"),             // 57
        plain("T5"),             // 58
        flag("YN1"),             // 59
        flag("YN3"),             // 60
        flag("YN4"),             // 61
        number("BC1"),           // 62
        number("BC2"),           // 63
        number("BC3"),           // 64
    };
}

// InwardsGoods: one row per delivery received, never changed afterwards. The reports'
// text and Excel exports write its 29 fields by position under fixed titles, so the
// order is a file format. The fields the inwards-goods report queries by compare
// without regard to case.
QList<FieldDef> inwardsGoodsFields()
{
    return {
        dateTime(QStringLiteral("Date")), // 0
        key("Group"),                     // 1
        key("StockNo"),                   // 2
        key("BarcodeNo"),                 // 3
        key("Item"),                      // 4
        number("Cost"),                   // 5
        plain("Unit"),                    // 6
        key("LongDescript"),              // 7
        key("Supplier"),                  // 8
        key("Category"),                  // 9
        number("StockCount"),             // 10 quantity received
        number("StockValue"),             // 11
        plain("Notes"),                   // 12
        number("TaxRate"),                // 13
        number("TaxRateB"),               // 14
        number("TaxRateC"),               // 15
        number("TaxRateS"),               // 16
        number("Tax2Rate"),               // 17
        number("Tax2RateB"),              // 18
        number("Tax2RateC"),              // 19
        number("Tax2RateS"),              // 20
        number("Tax"),                    // 21
        number("TaxB"),                   // 22
        number("TaxC"),                   // 23
        number("TaxS"),                   // 24
        number("Tax2"),                   // 25
        number("Tax2B"),                  // 26
        number("Tax2C"),                  // 27
        number("Tax2S"),                  // 28
    };
}

IndexDef on(const char* field)
{
    return IndexDef{{QLatin1String(field)}};
}

} // namespace

void declareInventoryTables(Schema& schema)
{
    // No key: items are found by name, barcode and stock number (names and barcodes
    // need not be unique), and listed by group. The touch screens page through a group
    // in the order the settings choose (name by default): the group with each field the
    // settings offer lets that order come from an index rather than a sort of the group.
    QList<IndexDef> indexes{on("Item"), on("BarcodeNo"), on("StockNo"), on("Group"),
                            IndexDef{{QStringLiteral("Group"), QStringLiteral("Item")}}};
    for (const char* field : {"BarcodeNo", "StockNo", "LongDescript", "Supplier", "Category"})
        indexes.append(IndexDef{{QStringLiteral("Group"), QLatin1String(field), QStringLiteral("Item")}});
    // The inventory window lists the whole stock by barcode or by stock number, name
    // second: with the name in the index the list is read from it alone, where an index of
    // the code only would fetch every row of the table in the code's (random) order. Added
    // last, so that a stock file made before gets them when it is next opened.
    for (const char* field : {"BarcodeNo", "StockNo"})
        indexes.append(IndexDef{{QLatin1String(field), QStringLiteral("Item")}});
    // The Stock Selector lists the values of a search field alphabetically (the fields
    // compare without regard to case) and reads the list a page at a time as it is
    // scrolled or searched: each page comes from an index in that order, whatever the
    // size of the stock. Name, barcode and stock number have theirs above. The inventory
    // window lists the whole stock by script or by supplier, name second (the supplier
    // order is a button of its own): the name in the index spares it a read of every row
    // in the field's order. A stock file whose indexes here are on the field alone has
    // them built again when it is next opened.
    for (const char* field : {"LongDescript", "Supplier"})
        indexes.append(IndexDef{{QLatin1String(field), QStringLiteral("Item")}});
    // The whole stock by category, name second, likewise (added last, so that a stock file
    // made before gets it when it is next opened). The window's other orders are by
    // numbers: the stock level and value change with every sale line, and the others are
    // seldom chosen, so their lists are sorted rather than have every item added or
    // changed keep an index of them.
    indexes.append(IndexDef{{QStringLiteral("Category"), QStringLiteral("Item")}});
    schema.add(TableDef{DataFile::Stock, QStringLiteral("Inventory"), inventoryFields(), indexes, false, {}});
    schema.add(TableDef{DataFile::Stock, QStringLiteral("InwardsGoods"), inwardsGoodsFields(), {on("Date")}, false, {}});
}

} // namespace qv
