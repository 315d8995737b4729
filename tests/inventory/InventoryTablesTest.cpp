#include "core/data/DataFiles.h"
#include "core/data/Schema.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

using namespace qv;

namespace {

// The query plan's details, joined: "SEARCH Inventory USING INDEX ix_Inventory_1 (BarcodeNo=?)".
QString planOf(Database& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
    QStringList details;
    while (q.next())
        details << q.value(3).toString();
    return details.join(QStringLiteral("; "));
}

} // namespace

class InventoryTablesTest : public QObject
{
    Q_OBJECT

private slots:
    // The exports write InwardsGoods by position under fixed titles, and the inventory
    // grid formats its columns by position: each field stands where they expect it.
    void fieldsStandAtTheirPositions_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("field");
        const QStringList goods{"Date", "Group", "StockNo", "BarcodeNo", "Item", "Cost", "Unit", "LongDescript",
                                "Supplier", "Category", "StockCount", "StockValue", "Notes", "TaxRate", "TaxRateB",
                                "TaxRateC", "TaxRateS", "Tax2Rate", "Tax2RateB", "Tax2RateC", "Tax2RateS", "Tax",
                                "TaxB", "TaxC", "TaxS", "Tax2", "Tax2B", "Tax2C", "Tax2S"};
        for (int p = 0; p < goods.size(); ++p)
            QTest::addRow("InwardsGoods %d", p) << QStringLiteral("InwardsGoods") << p << goods[p];
        // Inventory grid: name wide, script wider, money, tax rates, then hidden fields.
        const QList<std::pair<int, const char*>> grid{
            {3, "Item"},           {6, "LongDescript"},  {4, "Cost"},         {12, "StockValue"},
            {20, "PriceExclTax"},  {21, "PriceInclTax"}, {22, "PriceExclTaxB"}, {23, "PriceInclTaxB"},
            {24, "PriceExclTaxC"}, {25, "PriceInclTaxC"}, {26, "SpecExcl"},    {27, "SpecIncl"},
            {28, "TaxRate"},       {29, "Tax2Rate"},     {30, "TaxRateB"},     {31, "Tax2RateB"},
            {32, "TaxRateC"},      {33, "Tax2RateC"},    {34, "TaxRateS"},     {35, "Tax2RateS"}};
        for (const auto& [p, name] : grid)
            QTest::addRow("Inventory %d", p) << QStringLiteral("Inventory") << p << QString::fromLatin1(name);
    }
    void fieldsStandAtTheirPositions()
    {
        QFETCH(QString, table);
        QFETCH(int, position);
        QFETCH(QString, field);
        qvtest::TestApp t;
        const QStringList columns = t.db(DataFile::Stock).columns(table);
        QVERIFY(position < columns.size());
        QCOMPARE(columns[position], field);
    }

    void tablesHoldEveryFieldOnce()
    {
        qvtest::TestApp t;
        Database& stock = t.db(DataFile::Stock);
        const QStringList goods = stock.columns(QStringLiteral("InwardsGoods"));
        QCOMPARE(goods.size(), 29);
        const QStringList inventory = stock.columns(QStringLiteral("Inventory"));
        QCOMPARE(inventory.size(), 65);
        for (const QStringList& cols : {goods, inventory}) {
            QStringList lower;
            for (const QString& c : cols)
                lower << c.toLower();
            lower.removeDuplicates();
            QCOMPARE(lower.size(), cols.size());
        }
        // Every field a part of the system reads or writes is there.
        for (const char* f : {"Item", "StockNo", "BarcodeNo", "CommonBC", "Group", "Category", "LongDescript", "Unit",
                              "Supplier", "Notes", "UserDef1A", "UserDef5A", "PriceCat", "T1", "StockCount",
                              "LowStockAlarm", "Reorder", "StockValue", "YN3", "BC1", "BC2", "BC3", "Cost", "Margin",
                              "MarginB", "MarginC", "SpecMargin", "UseSpecial", "UseSpecialB", "UseSpecialC", "Special",
                              "TaxExempt", "TaxExemptSpec", "ParentEnable1", "Parent1", "ParentQty1", "ParentEnable9",
                              "ParentEnable10", "T2", "T3", "T4", "T5", "YN1", "YN4"})
            QVERIFY2(inventory.contains(QLatin1String(f)), f);
    }

    // Look-ups by name, code, number and group ignore case and are answered from an
    // index, also in the form that asks for the first record in table order.
    void keyedLookupsIgnoreCaseThroughAnIndex_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("searched");
        QTest::newRow("Item") << QStringLiteral("Item") << QStringLiteral("Green Tea") << QStringLiteral("GREEN tea");
        QTest::newRow("BarcodeNo") << QStringLiteral("BarcodeNo") << QStringLiteral("ab-123x") << QStringLiteral("AB-123X");
        QTest::newRow("StockNo") << QStringLiteral("StockNo") << QStringLiteral("St42") << QStringLiteral("sT42");
        QTest::newRow("Group") << QStringLiteral("Group") << QStringLiteral("Drinks") << QStringLiteral("drinks");
    }
    void keyedLookupsIgnoreCaseThroughAnIndex()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, searched);
        qvtest::TestApp t;
        for (int i = 0; i < 50; ++i)
            t.addItem({{"Item", QStringLiteral("Item %1").arg(i)}, {"BarcodeNo", QString::number(i)}, {"StockNo", QString::number(i)}});
        const qint64 id = t.addItem({{field, stored}});
        Database& stock = t.db(DataFile::Stock);
        for (const QString& sql : {QStringLiteral("SELECT rowid FROM \"Inventory\" WHERE %1 = ?"),
                                   QStringLiteral("SELECT rowid FROM \"Inventory\" WHERE %1 = ? ORDER BY rowid LIMIT 1")}) {
            const QString query = sql.arg(quoteIdentifier(field));
            QCOMPARE(stock.scalar(query, {searched}).toLongLong(), id);
            const QString plan = planOf(stock, query, {searched});
            QVERIFY2(plan.contains(QLatin1String("USING INDEX")) || plan.contains(QLatin1String("USING COVERING INDEX")),
                     qPrintable(plan));
            QVERIFY2(!plan.contains(QLatin1String("TEMP B-TREE")), qPrintable(plan));
        }
    }

    // The window lists the whole stock in these orders: each is read from an index alone,
    // never by fetching every row in an index's order nor by sorting the table.
    void wholeListOrdersReadFromAnIndex_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("group") << QStringLiteral("\"Group\", \"Item\"");
        QTest::newRow("name") << QStringLiteral("\"Item\"");
        QTest::newRow("barcode") << QStringLiteral("\"BarcodeNo\", \"Item\"");
        QTest::newRow("stock number") << QStringLiteral("\"StockNo\", \"Item\"");
        QTest::newRow("script") << QStringLiteral("\"LongDescript\", \"Item\"");
        QTest::newRow("supplier") << QStringLiteral("\"Supplier\", \"Item\"");
        QTest::newRow("category") << QStringLiteral("\"Category\", \"Item\"");
    }
    void wholeListOrdersReadFromAnIndex()
    {
        QFETCH(QString, keys);
        qvtest::TestApp t;
        Database& stock = t.db(DataFile::Stock);
        const QString sql = QStringLiteral("SELECT rowid FROM \"Inventory\" ORDER BY %1, rowid").arg(keys);
        QString plan = planOf(stock, sql, {});
        QVERIFY2(plan.contains(QLatin1String("COVERING INDEX")) && !plan.contains(QLatin1String("TEMP B-TREE")), qPrintable(plan));

        // A stock file made before these indexes existed gets them when it is opened.
        QSqlQuery q = stock.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Inventory'"));
        QStringList indexes;
        while (q.next())
            indexes << q.value(0).toString();
        q.finish();
        for (const QString& ix : indexes)
            stock.exec(QStringLiteral("DROP INDEX %1").arg(quoteIdentifier(ix)));
        QVERIFY(!planOf(stock, sql, {}).contains(QLatin1String("INDEX")));
        Schema::instance().apply(stock, DataFile::Stock);
        plan = planOf(stock, sql, {});
        QVERIFY2(plan.contains(QLatin1String("COVERING INDEX")) && !plan.contains(QLatin1String("TEMP B-TREE")), qPrintable(plan));
    }

    // A stock file that holds an index on other fields than declared now (an older file's
    // indexes of the script and the supplier were on the field alone) has it built again
    // on the fields declared when a program opens it, and only then: the next program
    // started leaves every index as it is.
    void indexesOnOtherFieldsAreBuiltAgain()
    {
        qvtest::TestApp t;
        for (int i = 0; i < 20; ++i)
            t.addItem({{"Item", QStringLiteral("Item %1").arg(i)}, {"Supplier", QStringLiteral("Supplier %1").arg(i % 3)},
                       {"LongDescript", QStringLiteral("Script %1").arg(i % 4)}});
        const TableDef& inventory = *Schema::instance().table(QStringLiteral("Inventory"));
        const auto indexName = [](int n) { return QStringLiteral("ix_Inventory_%1").arg(n); };
        {
            // The older file: each index of several fields on its first field alone.
            Database& stock = t.db(DataFile::Stock);
            for (int n = 0; n < inventory.indexes.size(); ++n) {
                const QStringList& fields = inventory.indexes.at(n).fields;
                if (fields.size() < 2)
                    continue;
                stock.exec(QStringLiteral("DROP INDEX %1").arg(quoteIdentifier(indexName(n))));
                stock.exec(QStringLiteral("CREATE INDEX %1 ON \"Inventory\" (%2)")
                               .arg(quoteIdentifier(indexName(n)), quoteIdentifier(fields.first())));
            }
        }
        const auto indexes = [&](Database& stock) {
            QMap<QString, std::pair<QStringList, int>> out; // name: fields, root page
            QSqlQuery q = stock.exec(QStringLiteral(
                "SELECT m.name, i.name, m.rootpage FROM sqlite_master AS m, pragma_index_info(m.name) AS i "
                "WHERE m.type = 'index' AND m.tbl_name = 'Inventory' ORDER BY m.name, i.seqno"));
            while (q.next()) {
                out[q.value(0).toString()].first << q.value(1).toString();
                out[q.value(0).toString()].second = q.value(2).toInt();
            }
            return out;
        };

        qvtest::TestApp opened(t.folder());
        Database& stock = opened.db(DataFile::Stock);
        const auto built = indexes(stock);
        QCOMPARE(built.size(), inventory.indexes.size());
        for (int n = 0; n < inventory.indexes.size(); ++n)
            QCOMPARE(built.value(indexName(n)).first, inventory.indexes.at(n).fields);
        for (const char* field : {"Supplier", "LongDescript"}) {
            const QString sql = QStringLiteral("SELECT rowid FROM \"Inventory\" ORDER BY %1, \"Item\", rowid")
                                    .arg(quoteIdentifier(QLatin1String(field)));
            const QString plan = planOf(stock, sql, {});
            QVERIFY2(plan.contains(QLatin1String("COVERING INDEX")) && !plan.contains(QLatin1String("TEMP B-TREE")),
                     qPrintable(plan));
            QCOMPARE(stock.scalar(QStringLiteral("SELECT count(*) FROM (%1)").arg(sql)).toInt(), 20);
        }

        qvtest::TestApp next(t.folder());
        QCOMPARE(indexes(next.db(DataFile::Stock)), built);
    }

    // A first start makes both tables empty: a new stock file has no placeholder until
    // the inventory window needs one.
    void firstStartCreatesTheEmptyTables()
    {
        qvtest::TestApp t(false);
        QVERIFY(!QFileInfo::exists(t.path(QStringLiteral("Stock.db"))));
        t.app().data().createAll();
        QVERIFY(QFileInfo::exists(t.path(QStringLiteral("Stock.db"))));
        Database& stock = t.db(DataFile::Stock);
        QVERIFY(stock.hasTable(QStringLiteral("Inventory")));
        QVERIFY(stock.hasTable(QStringLiteral("InwardsGoods")));
        QCOMPARE(stock.scalar(QStringLiteral("SELECT count(*) FROM \"Inventory\"")).toInt(), 0);
        QCOMPARE(stock.scalar(QStringLiteral("SELECT count(*) FROM \"InwardsGoods\"")).toInt(), 0);
        // A delivery row stored with only its quantity still sums its amounts as 0.
        t.insertRow(DataFile::Stock, QStringLiteral("InwardsGoods"), {{"Date", "2024-05-01 10:00:00"}, {"StockCount", 3}});
        const QVariantMap row = t.row(DataFile::Stock, QStringLiteral("InwardsGoods"));
        QCOMPARE(row.value(QStringLiteral("Tax2S")).toDouble(), 0.0);
        QVERIFY(!row.value(QStringLiteral("Tax2S")).isNull());
    }
};

QV_TEST(InventoryTablesTest)
#include "InventoryTablesTest.moc"
