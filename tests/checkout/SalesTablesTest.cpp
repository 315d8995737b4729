/*
 * Pins down the layout and behaviour of the sales, open-lines and currency tables as the
 * application creates them. Column positions are checked first, because exports and the grid
 * address fields by number; then come index use, comparison without regard to case, defaults and
 * the rows present after a start. The data functions supply table names, and fileOf() maps each to
 * its database file. Each test function builds its own TestApp and reads the schema or rows back
 * through it.
 */
#include "core/data/DataFiles.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QSqlQuery>
#include <QTest>

using namespace qv;

namespace {

// Returns SQLite's plan for the statement as one line of text. The parameters are bound just as
// for the real query, so the same SQL and values can be passed to both.
QString planOf(Database& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
    QStringList details;
    // The plan comes as one row per step, and its fourth column holds the readable description.
    while (q.next())
        details << q.value(3).toString();
    return details.join(QStringLiteral("; "));
}

// Only the open lines live in the local file. Any other name falls through to the sales file, so a
// table from a third file needs its own case here.
DataFile fileOf(const QString& table)
{
    return table == QLatin1String("Temporary") ? DataFile::LocalTmp : DataFile::Sales;
}

} // namespace

// The two position tests belong together: one names the titled columns, the other lists the gaps
// between them. Moving a column means changing both.
class SalesTablesTest : public QObject
{
    Q_OBJECT

private slots:
    // The sales exports write every field by position under a fixed title, and the
    // sale-lines grid shows the open lines by position: each field stands at the
    // column that names it.
    void fieldsStandAtTheirTitledPositions_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("field");
        // Positions count from 0. The jumps, such as 18 to 27, are the untitled columns that
        // untitledPositionsHoldOnlySpares() covers: 29 titled here and 22 untitled there make the
        // 51 columns of the table.
        const QList<std::pair<int, const char*>> lines{
            {0, "STN"},         {1, "SaleDate"},       {2, "Group"},    {3, "Category"},   {4, "StockNo"},
            {5, "Description"}, {6, "Quantity"},       {7, "Price"},    {8, "PriceTaxed"}, {9, "UserName"},
            {10, "Customer"},   {11, "RefNumber"},     {12, "Gross_"},  {13, "TotalPrice"}, {14, "Profit"},
            {15, "Tax"},        {16, "Tax1"},          {17, "Tax2"},    {18, "TotalPriceTaxed"}, {27, "Unit"},
            {36, "Details"},    {37, "OrderNo"},       {38, "Invoice"}, {39, "CashSale"},  {40, "Credit"},
            {41, "Billed"},     {42, "Despatched"},    {49, "Tax1Diff"}, {50, "Tax2Diff"}};
        // The position goes into the row name, so a failure says at once which column has moved.
        for (const auto& [p, name] : lines)
            QTest::addRow("Transactions %d", p) << QStringLiteral("Transactions") << p << QString::fromLatin1(name);
        // The order differs from that of the lines, for example Tax1 is at 19 here and at 16
        // there, so neither list can stand in for the other. These 38 titled columns and the 16
        // untitled ones make 54.
        const QList<std::pair<int, const char*>> summary{
            {0, "T2"},          {1, "SaleDate"},      {2, "GrossTaxed"},    {3, "Gross_"},       {4, "Discount"},
            {5, "Net"},         {6, "CashOut"},       {7, "Other"},         {8, "TotalTaxed"},   {9, "CCDetails"},
            {10, "UserName"},   {11, "Customer"},     {12, "RefNumber"},    {13, "Recd"},        {14, "Outstand"},
            {15, "Type"},       {16, "N10"},          {17, "Profit"},       {18, "NetTax"},      {19, "Tax1"},
            {20, "Tax2"},       {21, "TotalPriceTaxed"}, {22, "DiscountTaxed"}, {23, "NetTaxed"}, {24, "OtherTaxed"},
            {31, "CashDetails"}, {32, "CheckDetails"}, {33, "EFTPOSDetails"}, {34, "OtherDetails"}, {35, "Details"},
            {36, "CashPd"},     {37, "CheckPd"},      {38, "CCPd"},         {39, "EFTPOSPd"},    {40, "OtherPd"},
            {41, "Payments"},   {52, "Tax1Diff"},     {53, "Tax2Diff"}};
        for (const auto& [p, name] : summary)
            QTest::addRow("Summary %d", p) << QStringLiteral("Summary") << p << QString::fromLatin1(name);
        // The nine columns the sale-lines grid shows.
        const QList<std::pair<int, const char*>> grid{{0, "STN"},   {4, "StockNo"},     {5, "Description"},
                                                      {6, "Quantity"}, {7, "Price"},    {8, "PriceTaxed"},
                                                      {13, "TotalPrice"}, {18, "TotalPriceTaxed"}, {27, "RefNumber"}};
        // The open lines have an order of their own towards the end: position 27 is RefNumber here
        // but Unit in Transactions.
        for (const auto& [p, name] : grid)
            QTest::addRow("Temporary %d", p) << QStringLiteral("Temporary") << p << QString::fromLatin1(name);
    }
    void fieldsStandAtTheirTitledPositions()
    {
        QFETCH(QString, table);
        QFETCH(int, position);
        QFETCH(QString, field);
        qvtest::TestApp t;
        const QStringList columns = t.db(fileOf(table)).columns(table);
        // Must come before the lookup: a table that is too short then fails this row instead of
        // being read past its end.
        QVERIFY(position < columns.size());
        QCOMPARE(columns[position], field);
    }

    // The untitled columns hold spare fields and nothing that a sale stores, so the
    // export's header has exactly its titles above the values they name.
    void untitledPositionsHoldOnlySpares_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("untitled");
        QList<int> lines, summary;
        // Both ends are included. This is the gap between TotalPriceTaxed at 18 and Unit at 27;
        // the next two loops fill the gaps up to Details at 36 and from Despatched at 42 to
        // Tax1Diff at 49.
        for (int p = 19; p <= 26; ++p)
            lines << p;
        for (int p = 28; p <= 35; ++p)
            lines << p;
        for (int p = 43; p <= 48; ++p)
            lines << p;
        // The gap between OtherTaxed at 24 and CashDetails at 31, followed by the one between
        // Payments at 41 and Tax1Diff at 52.
        for (int p = 25; p <= 30; ++p)
            summary << p;
        for (int p = 42; p <= 51; ++p)
            summary << p;
        QTest::newRow("Transactions") << QStringLiteral("Transactions") << 51 << lines;
        QTest::newRow("Summary") << QStringLiteral("Summary") << 54 << summary;
    }
    void untitledPositionsHoldOnlySpares()
    {
        QFETCH(QString, table);
        QFETCH(int, count);
        QFETCH(QList<int>, untitled);
        qvtest::TestApp t;
        const QStringList columns = t.db(DataFile::Sales).columns(table);
        QCOMPARE(columns.size(), count);
        for (int p = 0; p < columns.size(); ++p) {
            // The comparison works both ways: a real field in an untitled place fails, and so does
            // a spare one in a titled place. The prefix is matched with its capital letter.
            const bool spare = columns[p].startsWith(QLatin1String("Spare"));
            QVERIFY2(spare == untitled.contains(p), qPrintable(QStringLiteral("%1 at %2").arg(columns[p]).arg(p)));
        }
        // SQL column names ignore case, so two names that differ only in case would mean the same
        // field. Lowering them first lets removeDuplicates() find such a pair, and the list would
        // then come out shorter.
        QStringList lower;
        for (const QString& c : columns)
            lower << c.toLower();
        lower.removeDuplicates();
        QCOMPARE(lower.size(), columns.size());
    }

    void openSaleLinesHoldEveryFieldALineStores()
    {
        qvtest::TestApp t;
        const QStringList columns = t.db(DataFile::LocalTmp).columns(QStringLiteral("Temporary"));
        // The 28 fields of a line, then what it did to the stock.
        QCOMPARE(columns.size(), 30);
        // Looks the fields up by name, whatever their position. It names 25 of the 28; the size
        // check above accounts for the rest.
        for (const char* f : {"STN", "SimulDetail", "Tax", "Tax1", "Tax2", "Tax1Diff", "Tax2Diff", "TotalPriceTaxed",
                              "SaleDate", "Group", "Category", "UserName", "Quantity", "StockNo", "Description", "Price",
                              "Unit", "PriceTaxed", "N4", "N3", "Gross_", "TotalPrice", "Customer", "RefNumber", "Profit"})
            QVERIFY2(columns.contains(QLatin1String(f)), f);
        // RefNumber closes the 28 line fields, at 0 to 27. A missing column would give -1 and fail
        // as well.
        QCOMPARE(columns.indexOf(QLatin1String("RefNumber")), 27);
        // Everything from position 28 on has to be exactly these two, in this order, so a new
        // column cannot be appended unnoticed.
        QCOMPARE(columns.mid(28), (QStringList{QStringLiteral("StockRowId"), QStringLiteral("StockTaken")}));
    }

    // Transactions are read by reference number and by date range, the open lines by
    // station; each is answered from an index.
    void readsByReferenceDateAndStationUseAnIndex_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("params");
        for (const char* table : {"Transactions", "Summary"}) {
            QTest::addRow("%s by reference", table) << QString::fromLatin1(table) << QStringLiteral("\"RefNumber\" = ?")
                                                    << QVariantList{7};
            // The upper bound is excluded, so the range is one whole day and a sale at midnight of
            // the 2nd is left out. Year-first text with leading zeros sorts in date order, which
            // is why plain comparison works.
            QTest::addRow("%s by dates", table) << QString::fromLatin1(table)
                                                << QStringLiteral("\"SaleDate\" >= ? AND \"SaleDate\" < ?")
                                                << QVariantList{"2024-05-01 00:00:00", "2024-05-02 00:00:00"};
        }
        QTest::newRow("Temporary by station") << QStringLiteral("Temporary") << QStringLiteral("\"STN\" = ?") << QVariantList{2};
    }
    void readsByReferenceDateAndStationUseAnIndex()
    {
        QFETCH(QString, table);
        QFETCH(QString, where);
        QFETCH(QVariantList, params);
        qvtest::TestApp t;
        Database& db = t.db(fileOf(table));
        // Fills the table so that each query has something to find: reference 7 matches one row,
        // station 2 matches eight, and the dates cycle through 1 to 3 May, which puts 14 rows on
        // the 1st.
        for (int i = 0; i < 40; ++i) {
            QVariantMap row{{"RefNumber", i}, {"SaleDate", QStringLiteral("2024-05-%1 12:00:00").arg(1 + i % 3, 2, 10, QLatin1Char('0'))}};
            // Summary has no STN column, and naming one in the insert would not work.
            if (table != QLatin1String("Summary"))
                row.insert(QStringLiteral("STN"), i % 5);
            t.insertRow(fileOf(table), table, row);
        }
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(quoteIdentifier(table), where);
        const QString plan = planOf(db, sql, params);
        // A plain full scan names no index in its plan and fails here, with the plan printed as
        // the message.
        QVERIFY2(plan.contains(QLatin1String("USING INDEX")), qPrintable(plan));
        // Runs the same statement for real, so a good plan that finds no row does not pass.
        QVERIFY(db.exec(sql, params).next());
    }

    // Names a report selects by compare without regard to case, as the reports expect.
    void reportSelectionsIgnoreCase()
    {
        qvtest::TestApp t;
        t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                    {{"Customer", "Cust7"}, {"Description", "Green Tea"}, {"UserName", "Anna"}, {"Group", "Drinks"}});
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{"Customer", "Cust7"}, {"Type", "Cash Sale"}, {"UserName", "Anna"}});
        Database& sales = t.db(DataFile::Sales);
        // Group is an SQL keyword, so the names have to be quoted in the query.
        for (const char* f : {"Customer", "Description", "UserName", "Group"}) {
            // Takes the stored value and changes only its case, "Green Tea" to "GREEN TEA". The
            // query asks for no collation, so the match has to come from how the column is
            // declared.
            const QString value = t.row(DataFile::Sales, QStringLiteral("Transactions")).value(QLatin1String(f)).toString().toUpper();
            QVERIFY2(sales.scalar(QStringLiteral("SELECT count(*) FROM \"Transactions\" WHERE %1 = ?").arg(quoteIdentifier(QLatin1String(f))), {value}).toInt() == 1, f);
        }
        for (const char* f : {"Customer", "Type", "UserName"}) {
            const QString value = t.row(DataFile::Sales, QStringLiteral("Summary")).value(QLatin1String(f)).toString().toLower();
            QVERIFY2(sales.scalar(QStringLiteral("SELECT count(*) FROM \"Summary\" WHERE %1 = ?").arg(quoteIdentifier(QLatin1String(f))), {value}).toInt() == 1, f);
        }
    }

    // A line stored without its type flags reads "no" for each, and its amounts 0.
    void fieldsAStoreLeavesUnsetReadAsNoAndZero()
    {
        qvtest::TestApp t;
        // Sets one flag only, so that the others show what the table itself fills in.
        t.insertRow(DataFile::Sales, QStringLiteral("Transactions"), {{"RefNumber", 1}, {"CashSale", true}});
        const QVariantMap line = t.row(DataFile::Sales, QStringLiteral("Transactions"));
        QCOMPARE(line.value(QStringLiteral("CashSale")).toInt(), 1);
        for (const char* f : {"Invoice", "Credit", "Billed", "Despatched"}) {
            // The null check is needed beside the comparison with 0, because a null value also
            // converts to 0. A misspelt or dropped column gives a null as well and is caught here.
            QVERIFY2(!line.value(QLatin1String(f)).isNull(), f);
            QCOMPARE(line.value(QLatin1String(f)).toInt(), 0);
        }
        QCOMPARE(line.value(QStringLiteral("Tax")).toDouble(), 0.0);
        QVERIFY(!line.value(QStringLiteral("Tax")).isNull());
        // Spare fields get no default, so unlike the amounts they stay null.
        QVERIFY(line.value(QStringLiteral("Spare1")).isNull());
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{"RefNumber", 1}});
        const QVariantMap summary = t.row(DataFile::Sales, QStringLiteral("Summary"));
        QCOMPARE(summary.value(QStringLiteral("N10")).toInt(), 0);
        QVERIFY(!summary.value(QStringLiteral("OtherPd")).isNull());
    }

    // A first start leaves the sales and the open lines empty and gives the currency
    // table its one row, with a name and a rate in every field; a table emptied since
    // gets its row back at the next start.
    void firstStartCreatesTheTablesAndTheCurrencyRow()
    {
        // Passes false and calls createAll() itself, unlike the other tests, so that the checks
        // follow directly on that call.
        qvtest::TestApp t(false);
        t.app().data().createAll();
        QCOMPARE(t.db(DataFile::Sales).scalar(QStringLiteral("SELECT count(*) FROM \"Transactions\"")).toInt(), 0);
        QCOMPARE(t.db(DataFile::Sales).scalar(QStringLiteral("SELECT count(*) FROM \"Summary\"")).toInt(), 0);
        QCOMPARE(t.db(DataFile::LocalTmp).scalar(QStringLiteral("SELECT count(*) FROM \"Temporary\"")).toInt(), 0);

        Database& prefs = t.db(DataFile::Prefs);
        const auto rows = t.rows(DataFile::Prefs, QStringLiteral("conversion"));
        QCOMPARE(rows.size(), 1);
        // The row holds ten pairs, Curr1 with Conv1 up to Curr10 with Conv10. Null is ruled out
        // before the values are compared, since a null rate would also read as 0.0.
        for (int i = 1; i <= 10; ++i) {
            const QVariant name = rows[0].value(QStringLiteral("Curr%1").arg(i));
            const QVariant rate = rows[0].value(QStringLiteral("Conv%1").arg(i));
            QVERIFY(!name.isNull());
            QVERIFY(!rate.isNull());
            QCOMPARE(name.toString(), QString());
            QCOMPARE(rate.toDouble(), 0.0);
        }

        // Applying the schema again on the open database plays the part of the next start. It must
        // add the row when the table is empty and, as the size check shows, add just one.
        prefs.exec(QStringLiteral("DELETE FROM \"conversion\""));
        Schema::instance().apply(prefs, DataFile::Prefs);
        QCOMPARE(t.rows(DataFile::Prefs, QStringLiteral("conversion")).size(), 1);
        // A saved rate survives a restart.
        prefs.exec(QStringLiteral("UPDATE \"conversion\" SET \"Curr1\" = 'EUR', \"Conv1\" = 0.9"));
        // Now the row exists, so the same call has to leave it alone: neither a second row nor a
        // reset of the rate to 0.
        Schema::instance().apply(prefs, DataFile::Prefs);
        const QVariantMap row = t.row(DataFile::Prefs, QStringLiteral("conversion"));
        QCOMPARE(row.value(QStringLiteral("Curr1")).toString(), QStringLiteral("EUR"));
        QCOMPARE(row.value(QStringLiteral("Conv1")).toDouble(), 0.9);
    }
};

QV_TEST(SalesTablesTest)
#include "SalesTablesTest.moc"
