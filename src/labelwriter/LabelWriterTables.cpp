#include "core/data/Schema.h"

namespace qv {

namespace {

QString line(const char* prefix, int i)
{
    return QLatin1String(prefix) + QString::number(i);
}

} // namespace

void declareLabelWriterTables(Schema& schema)
{
    // The label writer's one settings record. Text fields hold the text exactly as the
    // window's control shows it ("0.40", "L to R", "Black"); switches are yes/no.
    //
    // The row a new installation gets: the texts the windows show before a record is
    // bound, the values that an emptied box is refilled with (font size "8", colour
    // "Black", line 5's colour index "0", width multiplier "1"), one label per page on
    // portrait sheets, and links to this system's own inventory so that "Allow Links?"
    // works at once.
    const QString black = QStringLiteral("Black");
    QList<FieldDef> fields{
        // Sheet layout (millimetres and counts).
        text(QStringLiteral("LSM")),
        text(QStringLiteral("TSM")),
        text(QStringLiteral("GBC")),
        text(QStringLiteral("GBR")),
        text(QStringLiteral("Across"), QStringLiteral("1")),
        text(QStringLiteral("Down"), QStringLiteral("1")),
        text(QStringLiteral("NoOfPages"), QStringLiteral("1")),
        text(QStringLiteral("AutoCount"), QStringLiteral("0")),
        text(QStringLiteral("LorP"), QStringLiteral("Portrait")),
        // Print switches of the text lines. A new shop's first label carries the item's
        // name, its price as the customer pays it and (below) its barcode: with every line
        // off the first sheet printed would be blank.
        yesNo(QStringLiteral("Coy"), false),
        yesNo(QStringLiteral("ItemName"), true),
        yesNo(QStringLiteral("StockNo"), false),
        yesNo(QStringLiteral("NPET"), false),
        yesNo(QStringLiteral("NPIT"), true),
        yesNo(QStringLiteral("SPET"), false),
        yesNo(QStringLiteral("SPIT"), false),
        yesNo(QStringLiteral("ScriptOn"), false),
        text(QStringLiteral("Company")),
    };
    // Fonts of lines 0 to 6 (line 5 is carried but never shown or printed, and no control
    // holds a size for it).
    for (int i = 0; i <= 6; ++i)
        fields << text(line("FN", i));
    for (int i = 0; i <= 6; ++i) {
        if (i != 5)
            fields << text(line("FS", i), QStringLiteral("8"));
    }
    for (int i = 0; i <= 6; ++i)
        fields << text(line("FC", i), i == 5 ? QStringLiteral("0") : black);
    for (int i = 0; i <= 6; ++i)
        fields << yesNo(line("BF", i), false);
    for (int i = 0; i <= 6; ++i)
        fields << yesNo(line("IF", i), false);
    fields << // Print options and price texts.
        text(QStringLiteral("ExclTax"), QStringLiteral("excl tax"))
           << text(QStringLiteral("InclTax"), QStringLiteral("incl tax"))
           << text(QStringLiteral("NormalPP"))
           << text(QStringLiteral("SpecialPP"))
           << yesNo(QStringLiteral("Strikeout"), false)
           << yesNo(QStringLiteral("SPText"), false)
           << yesNo(QStringLiteral("BC"), true)
           << yesNo(QStringLiteral("ScriptAuto"), false)
           // Barcode.
           << text(QStringLiteral("Direction"), QStringLiteral("L to R"))
           << text(QStringLiteral("BarWidth"))
           << text(QStringLiteral("WidthMult"), QStringLiteral("1"))
           << text(QStringLiteral("HeightMult"), QStringLiteral("1"))
           << text(QStringLiteral("BCForecolor"), black)
           << text(QStringLiteral("BCBackcolor"), QStringLiteral("Bright White"))
           // Linked data: the inventory of this data folder.
           << text(QStringLiteral("Path"), canonicalFileName(DataFile::Stock))
           << text(QStringLiteral("TableName"), QStringLiteral("Inventory"))
           << text(QStringLiteral("Item"), QStringLiteral("Item"))
           << text(QStringLiteral("StockNumber"), QStringLiteral("StockNo"))
           << text(QStringLiteral("LongDescript"), QStringLiteral("LongDescript"))
           << text(QStringLiteral("PriceExclTax"), QStringLiteral("PriceExclTax"))
           << text(QStringLiteral("PriceInclTax"), QStringLiteral("PriceInclTax"))
           << text(QStringLiteral("SpecExcl"), QStringLiteral("SpecExcl"))
           << text(QStringLiteral("SpecIncl"), QStringLiteral("SpecIncl"))
           << text(QStringLiteral("BarcodeNo"), QStringLiteral("BarcodeNo"))
           << text(QStringLiteral("ItemID"), QStringLiteral("Item Name"))
           << text(QStringLiteral("IDStockNumber"), QStringLiteral("Inventory Number"))
           << text(QStringLiteral("IDLongDescript"), QStringLiteral("Script"))
           // Currency of printed prices.
           << text(QStringLiteral("CurrencySymbol"), QStringLiteral("$"))
           << text(QStringLiteral("CurrencyFormat"), QStringLiteral("###,##0.00"));

    schema.add(TableDef{DataFile::QVBarcode, QStringLiteral("TicketSettings"), fields, {}, true, {}});
}

} // namespace qv
