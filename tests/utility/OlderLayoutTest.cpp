/*
 * Tests the utility's restore with backups in an older layout and with Access files read through
 * mdbtools' export. Two parser tests feed JetReader::parseExport directly. The others write a
 * backup into a temporary folder, open the utility form on it, tick the boxes to restore and click
 * Command3. They then compare the dialog numbers and read the current tables back. A backup has to
 * be complete before the form is opened, and the dialogs are read only after the click.
 */
#include "UtilityFixture.h"
#include "core/data/LanguageTexts.h"

#include "support/TestRegistry.h"
#include "utility/DataFileCopy.h"
#include "utility/JetReader.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace utiltest;

// Rows is the type of a test data column, so it has to be known to Qt's meta-type system before
// addColumn and QFETCH use it. The macro must stand at global scope, outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(QList<QVariantList>)

namespace {

using Rows = QList<QVariantList>;

// A backup database as an older version wrote it: tables of plain columns.
void makeDatabase(const QString& path, const QMap<QString, std::pair<QStringList, Rows>>& tables)
{
    // A table goes from its name to its column names and rows. The map is sorted by key, so tables
    // are created in name order and not in the order a test lists them. A file that already exists
    // is opened and gains the tables, which constantWithoutUsersKeepsTheCurrentUsers relies on for
    // its copied Prefs.db.
    Database db(path);
    db.open();
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        QStringList columns;
        QStringList marks;
        // One "?" is made for each column, so each row must hold as many values as there are
        // columns: two columns give "?,?". An empty row list leaves a table with columns and no
        // rows.
        for (const QString& c : it.value().first) {
            columns << quoteIdentifier(c);
            marks << QStringLiteral("?");
        }
        db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(it.key()), columns.join(QLatin1Char(','))));
        for (const QVariantList& row : it.value().second)
            db.exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoteIdentifier(it.key()), marks.join(QLatin1Char(','))),
                    row);
    }
    // The file is closed here so that the restore later finds a finished database with no
    // connection from the test on it.
    db.close();
}

// An Access file as far as the restore looks at it: the Jet signature at its start.
void makeJetFile(const QString& path)
{
    // The length is given because the signature begins with a zero byte, at which a plain C string
    // would end and leave nothing. It counts 4 leading bytes, 15 letters and spaces and 1 closing
    // zero, 20 in all. The zeros after it only give the file some size.
    writeFile(path, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2048, '\0'));
}

// Stand-ins for mdbtools' programs in `folder`: `mdb-tables` prints "<file>.tables" and
// `mdb-export` prints "<file>.<table>.csv", each written beside the Access file in the
// form mdbtools writes; a missing one fails as mdbtools does on a damaged file.
void installToolStubs(const QString& folder)
{
    // The loop leaves the last argument in `last`, so options placed before the file name do no
    // harm. Without a ".tables" file beside the database the script writes to stderr and exits
    // with 1.
    writeFile(QDir(folder).filePath(QStringLiteral("mdb-tables")),
              "#!/bin/sh\n"
              "for a; do last=$a; done\n"
              "[ -f \"$last.tables\" ] || { echo \"Couldn't open database.\" >&2; exit 1; }\n"
              "cat \"$last.tables\"\n",
              true);
    // Keeps the last two arguments, the file and then the table. For "Stock.mdb Groups" it prints
    // Stock.mdb.Groups.csv. A test makes the export of one table fail simply by listing it in
    // ".tables" and writing no csv for it.
    writeFile(QDir(folder).filePath(QStringLiteral("mdb-export")),
              "#!/bin/sh\n"
              "for a; do prev=$last; last=$a; done\n"
              "[ -f \"$prev.$last.csv\" ] || { echo \"Error: Table $last does not exist in this database.\" >&2; exit 1; }\n"
              "cat \"$prev.$last.csv\"\n",
              true);
}

// Sets each of the eight boxes and not just the wanted ones, so that a box ticked by default or by
// the form itself cannot add another file to the restore. setChecked emits toggled but not
// clicked.
void tickOnly(Form1& f, const QList<QCheckBox*>& boxes)
{
    for (QCheckBox* c : {f.Check1, f.Check2, f.Check4, f.Check6, f.Check8, f.Check9, f.Check3, f.Check11})
        c->setChecked(boxes.contains(c));
}

} // namespace

// Each test makes its own TestApp and temporary folders, so none depends on what another left
// behind. The slots ending in _data supply the rows for the test of the same name.
class OlderLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    // The expected values carry their types: an unquoted whole number is a qlonglong, one with a
    // point or an exponent is a double, and a quoted value is text. A plain int in these rows
    // would fail the type comparison.
    void exportTextIsRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<Rows>("rows");
        const QStringList two{QStringLiteral("Name"), QStringLiteral("Price")};
        QTest::newRow("plain") << QByteArray("Name,Price\n\"Bolt\",1.25\n\"Nut\",2\n") << two
                               << Rows{{QStringLiteral("Bolt"), 1.25}, {QStringLiteral("Nut"), qlonglong(2)}};
        QTest::newRow("comma and doubled quote") << QByteArray("Name,Price\n\"Smith, \"\"Jones\"\"\",-3.5\n") << two
                                                 << Rows{{QStringLiteral("Smith, \"Jones\""), -3.5}};
        QTest::newRow("line break in a value") << QByteArray("Name,Price\n\"two\nlines\",7\n\"next\",8\n") << two
                                               << Rows{{QStringLiteral("two\nlines"), qlonglong(7)},
                                                       {QStringLiteral("next"), qlonglong(8)}};
        // Quotes decide between empty and null. In the first row "" is an empty text and the
        // missing price is null; in the second the name has no quotes and is null, while 0 remains
        // a number.
        QTest::newRow("null and empty text") << QByteArray("Name,Price\n\"\",\n,0\n") << two
                                             << Rows{{QString(""), QVariant()}, {QVariant(), qlonglong(0)}};
        // The last record ends with the data and not with a line break, and must still be added.
        // The carriage return must not stay in the price, or "1" would no longer be read as a
        // number.
        QTest::newRow("CRLF and no last line end") << QByteArray("Name,Price\r\n\"a\",1\r\n\"b\",2") << two
                                                   << Rows{{QStringLiteral("a"), qlonglong(1)},
                                                           {QStringLiteral("b"), qlonglong(2)}};
        // The header may be quoted too, and its quotes are not part of the column names. The date
        // stays the text it was, while 1e3 becomes the double 1000.0.
        QTest::newRow("quoted header, date as text")
            << QByteArray("\"When\",\"Price\"\n\"2003-04-05 00:00:00\",1e3\n")
            << QStringList{QStringLiteral("When"), QStringLiteral("Price")}
            << Rows{{QStringLiteral("2003-04-05 00:00:00"), 1000.0}};
        QTest::newRow("table without rows") << QByteArray("Name,Price\n") << two << Rows{};
    }
    void exportTextIsRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, columns);
        QFETCH(Rows, rows);
        JetReader::Table table;
        QString error;
        QVERIFY2(JetReader::parseExport(LanguageTexts(), text, &table, &error), qPrintable(error));
        QCOMPARE(table.columns, columns);
        QCOMPARE(table.rows.size(), rows.size());
        // The row count was compared before this loop, so the index i is valid in both lists. A
        // failed QCOMPARE leaves the test function at once.
        for (int i = 0; i < rows.size(); ++i) {
            for (int k = 0; k < rows[i].size(); ++k) {
                const QVariant& got = table.rows[i][k];
                const QVariant& want = rows[i][k];
                // Null state and type are compared on their own because QVariant's equality
                // converts between number types: a qlonglong 2 equals a double 2.0 and would hide
                // a wrong type.
                QCOMPARE(got.isNull(), want.isNull());
                QCOMPARE(got.typeId(), want.typeId());
                QCOMPARE(got, want);
            }
        }
    }

    // The reason names the line, in English and in a shipped language's own words.
    void badExportTextIsRefusedWithItsLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("where"); // under English
        QTest::addColumn<int>("reason"); // the language text that says it
        QTest::addColumn<QStringList>("values"); // what it is filled in with
        QTest::newRow("too few values") << QByteArray("A,B\n1,2\n3\n") << QStringLiteral("line 3") << 2593
                                        << QStringList{"3", "1", "2"};
        QTest::newRow("too many values") << QByteArray("A,B\n\"x\ny\",2\n1,2,3\n") << QStringLiteral("line 4") << 2593
                                         << QStringList{"4", "3", "2"};
        // The open quote swallows the rest of the text, so the line reported is the one where it
        // was opened and not the one where the data ends.
        QTest::newRow("quote left open") << QByteArray("A,B\n1,2\n\"open,2\n") << QStringLiteral("line 3") << 2591
                                         << QStringList{"3"};
        QTest::newRow("text after a quote") << QByteArray("A,B\n\"x\"y,2\n") << QStringLiteral("line 2") << 2592
                                            << QStringList{"2"};
        QTest::newRow("nothing at all") << QByteArray() << QStringLiteral("no field names") << 2594 << QStringList{};
    }
    void badExportTextIsRefusedWithItsLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, where);
        QFETCH(int, reason);
        QFETCH(QStringList, values);
        JetReader::Table table;
        QString error;
        QVERIFY(!JetReader::parseExport(LanguageTexts(), text, &table, &error));
        QVERIFY2(error.contains(where), qPrintable(error));

        LanguageTexts german;
        QVERIFY(german.loadFile(qvtest::sourceDir() + QStringLiteral("/data/language/German.txt")));
        QString said = german.text(reason);
        // A reason that is the same in German and in the built-in English would let the comparison
        // below pass even if the parser ignored the language it was given.
        QVERIFY(said != LanguageTexts::builtInText(reason));
        // Each call of arg fills the lowest numbered place still open, so the order of `values`
        // has to follow the place numbers in the text.
        for (const QString& v : values)
            said = said.arg(v);
        // The error string still holds the English reason from the first call. The exact
        // comparison below therefore also requires parseExport to replace it and not add to it.
        QVERIFY(!JetReader::parseExport(german, text, &table, &error));
        QCOMPARE(error, said);
    }

    // A backup of the oldest layout, each file found in whatever letter case it has.
    void olderLayoutFillsTheCurrentTables()
    {
        // Each current value set first differs from the one in the backup, so that a kept value
        // and a restored one can be told apart. Then seven old files are written, one run restores
        // them, and the tables are checked one by one.
        qvtest::TestApp t;
        fillShop(t);
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Groups\" SET \"Group05\" = 'Five', \"ButtonColor2\" = '9'"));
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global\" SET \"Group01\" = '3'"));
        t.writeSettingsRow(QStringLiteral("Users"), {{QStringLiteral("Name1"), QStringLiteral("Cat")}});
        QTemporaryDir backup;
        auto file = [&](const char* name) { return backup.filePath(QLatin1String(name)); };

        // In this file the table Sales holds the sold lines. Total, TotExclTax, ExclTax and
        // TotalTax1 arrive as PriceTaxed, TotalPrice, Gross_ and TotalPriceTaxed, and the four
        // amounts differ so that two swapped fields would show.
        makeDatabase(file("salestmp.db"),
                     {{QStringLiteral("Sales"),
                       {{QStringLiteral("RefNumber"), QStringLiteral("Description"), QStringLiteral("Total"),
                         QStringLiteral("TotExclTax"), QStringLiteral("ExclTax"), QStringLiteral("TotalTax1")},
                        {{7, QStringLiteral("Old line"), 11.5, 10.0, 9.0, 1.5}}}}});
        // Here a table of the same name holds the summaries, so the file decides where Sales goes.
        // Gross goes to GrossTaxed, Purchase to Net, Cash to CashOut, Charge to TotalTaxed, Tax to
        // NetTax and ExclTax to Gross_.
        makeDatabase(file("SALES.DB"),
                     {{QStringLiteral("Sales"),
                       {{QStringLiteral("RefNumber"), QStringLiteral("ExclTax"), QStringLiteral("Gross"),
                         QStringLiteral("Purchase"), QStringLiteral("Cash"), QStringLiteral("Charge"), QStringLiteral("Tax")},
                        {{7, 10.0, 11.5, 9.5, 2.0, 11.25, 1.5}}}}});
        // Table1 is also the table name in Customer.db below. From this file it fills Inventory,
        // from the other Customers.
        makeDatabase(file("Stock.db"),
                     {{QStringLiteral("Table1"),
                       {{QStringLiteral("Item"), QStringLiteral("BarcodeNo"), QStringLiteral("PriceInclTax")},
                        {{QStringLiteral("Old bolt"), QStringLiteral("111"), 0.5}}}}});
        // Builds a single Global row of 41 values, N6 and forty titles. The field number is padded
        // to two digits, the title is not: i = 7 gives Group07 the value "Old 7". Only Group05
        // gets an empty title.
        QStringList global{QStringLiteral("N6")};
        QVariantList titles{0};
        for (int i = 1; i <= 40; ++i) {
            global << QStringLiteral("Group%1").arg(i, 2, 10, QLatin1Char('0'));
            titles << (i == 5 ? QVariant(QString()) : QVariant(QStringLiteral("Old %1").arg(i)));
        }
        makeDatabase(file("prefs.DB"), {{QStringLiteral("Global"), {global, {titles}}},
                                        {QStringLiteral("Settings3"), {{QStringLiteral("SNumberX")}, {{99}}}}});
        makeDatabase(file("Customer.db"),
                     {{QStringLiteral("Table1"), {{QStringLiteral("Surname")}, {{QStringLiteral("Old customer")}}}}});
        // Constant.db and Currency.db have no current file of their own in this test: Table2 ends
        // in Global3, Users in Users and Conversion in conversion, all three in Prefs.
        makeDatabase(file("Constant.db"),
                     {{QStringLiteral("Table2"), {{QStringLiteral("Group04")}, {{QStringLiteral("0.000")}}}},
                      {QStringLiteral("Users"), {{QStringLiteral("Name1")}, {{QStringLiteral("Old user")}}}}});
        makeDatabase(file("Currency.db"),
                     {{QStringLiteral("Conversion"), {{QStringLiteral("Curr1"), QStringLiteral("Conv1")},
                                                      {{QStringLiteral("EUR"), 0.9}}}}});

        Form1& f = openUtility(t, backup.path());
        tickOnly(f, {f.Check1, f.Check2, f.Check4, f.Check6});
        // Dialogs shown while the form opened are dropped, so the numbers compared below belong to
        // the click alone.
        t.dialogs().clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, 2085}));
        // The run leaves in f.Layout which old files and tables it recognised. Checking the flags
        // shows that the data came in by way of the old layout.
        QVERIFY(f.Layout.OldSalesTmpDBName && f.Layout.OldCurrencyDBName && f.Layout.OldConstantDBName
                && f.Layout.OldStockTableName && f.Layout.OldSalesTableName && f.Layout.OldCustomerTableName
                && f.Layout.OldConstantTableName && f.Layout.OldPrefsTableName);

        // Sold lines from SalesTmp's Sales, with their old field names mapped.
        const auto lines = t.rows(DataFile::Sales, QStringLiteral("Transactions"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].value(QStringLiteral("Description")).toString(), QStringLiteral("Old line"));
        QCOMPARE(lines[0].value(QStringLiteral("PriceTaxed")).toDouble(), 11.5);
        QCOMPARE(lines[0].value(QStringLiteral("TotalPrice")).toDouble(), 10.0);
        QCOMPARE(lines[0].value(QStringLiteral("Gross_")).toDouble(), 9.0);
        QCOMPARE(lines[0].value(QStringLiteral("TotalPriceTaxed")).toDouble(), 1.5);
        // Summaries from Sales' Sales.
        const auto sums = t.rows(DataFile::Sales, QStringLiteral("Summary"));
        QCOMPARE(sums.size(), 1);
        const QVariantMap s = sums[0];
        QCOMPARE(s.value(QStringLiteral("Gross_")).toDouble(), 10.0);
        QCOMPARE(s.value(QStringLiteral("GrossTaxed")).toDouble(), 11.5);
        QCOMPARE(s.value(QStringLiteral("Net")).toDouble(), 9.5);
        QCOMPARE(s.value(QStringLiteral("CashOut")).toDouble(), 2.0);
        QCOMPARE(s.value(QStringLiteral("TotalTaxed")).toDouble(), 11.25);
        QCOMPARE(s.value(QStringLiteral("NetTax")).toDouble(), 1.5);

        const auto items = t.rows(DataFile::Stock, QStringLiteral("Inventory"));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].value(QStringLiteral("Item")).toString(), QStringLiteral("Old bolt"));
        // The group titles moved from the old Global, an empty one emptying the current
        // title; colours stay.
        const QVariantMap groups = t.row(DataFile::Stock, QStringLiteral("Groups"));
        QCOMPARE(groups.value(QStringLiteral("Group01")).toString(), QStringLiteral("Old 1"));
        QCOMPARE(groups.value(QStringLiteral("Group40")).toString(), QStringLiteral("Old 40"));
        QCOMPARE(groups.value(QStringLiteral("Group05")).toString(), QString());
        QCOMPARE(groups.value(QStringLiteral("TextColor1")).toString(), QStringLiteral("4"));
        QCOMPARE(groups.value(QStringLiteral("ButtonColor2")).toString(), QStringLiteral("9"));
        // ... and never into the current Global, whose Group01 is something else now.
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("Group01")).toString(),
                 QStringLiteral("3"));

        const auto customers = t.rows(DataFile::Customer, QStringLiteral("Customers"));
        QCOMPARE(customers.size(), 1);
        QCOMPARE(customers[0].value(QStringLiteral("Surname")).toString(), QStringLiteral("Old customer"));

        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global3")).value(QStringLiteral("Group04")).toString(),
                 QStringLiteral("0.000"));
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Users")).value(QStringLiteral("Name1")).toString(),
                 QStringLiteral("Old user"));
        const QVariantMap conversion = t.row(DataFile::Prefs, QStringLiteral("conversion"));
        QCOMPARE(conversion.value(QStringLiteral("Curr1")).toString(), QStringLiteral("EUR"));
        QCOMPARE(conversion.value(QStringLiteral("Conv1")).toDouble(), 0.9);
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("PrintSettings3")).value(QStringLiteral("SNumberX")).toInt(), 99);
    }

    // An older SalesTmp file may already hold its lines in Transactions. They are then taken from
    // there, with the old field names still mapped: Total 5.5 arrives as PriceTaxed.
    void salesTmpWithoutOldSalesTableReadsItsTransactions()
    {
        qvtest::TestApp t;
        QTemporaryDir backup;
        makeDatabase(backup.filePath(QStringLiteral("SalesTmp.db")),
                     {{QStringLiteral("Transactions"),
                       {{QStringLiteral("RefNumber"), QStringLiteral("Total")}, {{3, 4.5}, {4, 5.5}}}}});
        // Sales.db has a Transactions table too, with reference 99. The result must be the two
        // lines of SalesTmp, 3 and 4, so this row may neither replace them nor join them.
        makeDatabase(backup.filePath(QStringLiteral("Sales.db")),
                     {{QStringLiteral("Summary"), {{QStringLiteral("RefNumber")}, {{3}}}},
                      {QStringLiteral("Transactions"), {{QStringLiteral("RefNumber")}, {{99}}}}});
        Form1& f = openUtility(t, backup.path());
        tickOnly(f, {f.Check4});
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, 2085}));
        const auto lines = t.rows(DataFile::Sales, QStringLiteral("Transactions"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].value(QStringLiteral("RefNumber")).toInt(), 3);
        QCOMPARE(lines[1].value(QStringLiteral("PriceTaxed")).toDouble(), 5.5);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
    }

    // Without a Users table where the settings come from, nobody is locked out.
    void constantWithoutUsersKeepsTheCurrentUsers()
    {
        qvtest::TestApp t;
        t.writeSettingsRow(QStringLiteral("Users"), {{QStringLiteral("Name1"), QStringLiteral("Eve")}});
        QTemporaryDir backup;
        makeDatabase(backup.filePath(QStringLiteral("Constant.db")),
                     {{QStringLiteral("Global3"), {{QStringLiteral("Group04")}, {{QStringLiteral("0.0")}}}}});
        // The order matters. The backup's Prefs.db is copied while Name1 is still Eve, and only
        // afterwards does the current one become Cat. Copied later, both would say Cat and the
        // last check could not tell them apart.
        QVERIFY(DataFileCopy::copyDatabase(t.app().language(), t.path(QStringLiteral("Prefs.db")),
                                           backup.filePath(QStringLiteral("Prefs.db")), false)
                    .ok);
        makeDatabase(backup.filePath(QStringLiteral("Prefs.db")),
                     {{QStringLiteral("OldUsersElsewhere"), {{QStringLiteral("x")}, {}}}});
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Users\" SET \"Name1\" = 'Cat'"));
        Form1& f = openUtility(t, backup.path());
        tickOnly(f, {f.Check6});
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, 2085}));
        // The settings table is already called Global3 here and not Table2, so it does not count
        // as the old layout, yet its Group04 is still restored.
        QVERIFY(!f.Layout.OldConstantTableName);
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global3")).value(QStringLiteral("Group04")).toString(),
                 QStringLiteral("0.0"));
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Users")).value(QStringLiteral("Name1")).toString(),
                 QStringLiteral("Cat"));
    }

    // An Access backup goes through mdbtools' export into the same restore.
    void accessBackupIsReadThroughItsExport()
    {
        qvtest::TestApp t;
        fillShop(t);
        QTemporaryDir tools;
        installToolStubs(tools.path());
        // Points the reader at the stub folder, so the test runs the two scripts and needs no
        // mdbtools on the machine.
        const Seam<QString>::Override stubs(JetReader::toolFolder, tools.path());
        QTemporaryDir backup;
        const QString stock = backup.filePath(QStringLiteral("STOCK.MDB"));
        makeJetFile(stock);
        writeFile(stock + QStringLiteral(".tables"), "Table1\nInwardsGoods\n");
        // The first item has a comma inside its name. The second has doubled quotes and a line
        // break in its name, and no barcode or stock count, so a reader that splits at commas or
        // line ends would give wrong items.
        writeFile(stock + QStringLiteral(".Table1.csv"),
                  "Item,BarcodeNo,PriceInclTax,StockCount\n"
                  "\"Bolt, large\",\"9001\",1.25,10\n"
                  "\"Washer \"\"flat\"\"\nsecond line\",,2.5,\n");
        writeFile(stock + QStringLiteral(".InwardsGoods.csv"), "Item,Cost\n\"Bolt, large\",4\n");
        const QString prefs = backup.filePath(QStringLiteral("Prefs.mdb"));
        makeJetFile(prefs);
        QByteArray header = "N6";
        QByteArray values = "0";
        // Only Group02 gets a title, one with a comma in it; the other 39 are quoted empty texts.
        // A split at that comma would push the later titles one field along.
        for (int i = 1; i <= 40; ++i) {
            header += QStringLiteral(",Group%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
            values += i == 2 ? QByteArray(",\"Hardware, tools\"") : QByteArray(",\"\"");
        }
        writeFile(prefs + QStringLiteral(".tables"), "Global\n");
        writeFile(prefs + QStringLiteral(".Global.csv"), header + "\n" + values + "\n");

        // Taken after the last backup file is written and before the form opens. The comparison at
        // the end is by file name, so a database left beside the Access files would show.
        const QStringList backupFiles = QDir(backup.path()).entryList(QDir::Files);
        Form1& f = openUtility(t, backup.path());
        // Only the stock box is ticked, yet Prefs.mdb is needed as well: the old group titles are
        // in its Global table and end in the Groups table of Stock.
        tickOnly(f, {f.Check1});
        t.dialogs().clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QVERIFY2(t.dialogs().messageNumbers() == (QList<int>{2081, 2082, 2085}),
                 qPrintable(t.dialogs().calls.last().message.text));
        QVERIFY(f.Layout.OldStockTableName);
        const auto items = t.rows(DataFile::Stock, QStringLiteral("Inventory"));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].value(QStringLiteral("Item")).toString(), QStringLiteral("Bolt, large"));
        QCOMPARE(items[0].value(QStringLiteral("BarcodeNo")).toString(), QStringLiteral("9001"));
        QCOMPARE(items[0].value(QStringLiteral("PriceInclTax")).toDouble(), 1.25);
        QCOMPARE(items[0].value(QStringLiteral("StockCount")).toDouble(), 10.0);
        QCOMPARE(items[1].value(QStringLiteral("Item")).toString(), QStringLiteral("Washer \"flat\"\nsecond line"));
        QCOMPARE(items[1].value(QStringLiteral("PriceInclTax")).toDouble(), 2.5);
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("InwardsGoods")).size(), 1);
        const QVariantMap groups = t.row(DataFile::Stock, QStringLiteral("Groups"));
        QCOMPARE(groups.value(QStringLiteral("Group02")).toString(), QStringLiteral("Hardware, tools"));
        QCOMPARE(groups.value(QStringLiteral("Group01")).toString(), QString());
        // Only the working copy was written: the backup folder holds what it held.
        QCOMPARE(QDir(backup.path()).entryList(QDir::Files), backupFiles);
    }

    void unreadableAccessBackupChangesNothing_data()
    {
        QTest::addColumn<bool>("toolsThere");
        QTest::addColumn<QString>("language");
        // An empty language leaves the app as it starts, with the built-in texts.
        QTest::newRow("export fails") << true << QString();
        QTest::newRow("mdbtools missing") << false << QString();
        QTest::newRow("French: mdbtools missing") << false << QStringLiteral("French");
    }
    void unreadableAccessBackupChangesNothing()
    {
        QFETCH(bool, toolsThere);
        QFETCH(QString, language);
        qvtest::TestApp t;
        fillShop(t);
        if (!language.isEmpty())
            t.chooseLanguage(language);
        const auto before = contents(t, DataFile::Stock);
        QTemporaryDir tools;
        // Without the stubs the tool folder is still overridden, with an empty one, so that
        // mdbtools installed on the machine cannot make the missing case succeed.
        if (toolsThere)
            installToolStubs(tools.path());
        const Seam<QString>::Override stubs(JetReader::toolFolder, tools.path());
        QTemporaryDir backup;
        const QString stock = backup.filePath(QStringLiteral("Stock.mdb"));
        makeJetFile(stock);
        // Inventory can be exported and Groups cannot, so the failure comes with one table
        // readable. Even then nothing of it may reach the current stock.
        writeFile(stock + QStringLiteral(".tables"), "Inventory\nGroups\n");
        writeFile(stock + QStringLiteral(".Inventory.csv"), "Item\n\"One\"\n");
        // No export of Groups: mdbtools fails on it.
        Form1& f = openUtility(t, backup.path());
        tickOnly(f, {f.Check1});
        t.dialogs().clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        // 2088 stands where a successful run has 2085.
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, 2088}));
        const QString said = t.dialogs().calls.last().message.text;
        QVERIFY2(said.contains(toolsThere ? QStringLiteral("Groups") : QStringLiteral("mdbtools")), qPrintable(said));
        // The missing reader is named in the shop's language.
        if (!toolsThere)
            QCOMPARE(said,
                     t.app().text(2088) + QStringLiteral("\n\n")
                         + t.app().text(2588).arg(QStringLiteral("mdb-tables")));
        // Holds in both directions: without a chosen language the text is the built-in one, and
        // with French it must differ, or the comparison above would prove nothing about the
        // language.
        QCOMPARE(t.app().text(2588) == LanguageTexts::builtInText(2588), language.isEmpty());
        QCOMPARE(contents(t, DataFile::Stock), before);
        // The box stays ticked after a failed restore.
        QVERIFY(f.Check1->isChecked());
    }
};

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here, after the class.
QV_TEST(OlderLayoutTest)
#include "OlderLayoutTest.moc"
