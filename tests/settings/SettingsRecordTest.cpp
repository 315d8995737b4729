/*
 * Checks the settings record, which gives names to the fields of the one-row tables in the
 * preferences file. A value that is set stays pending in the record, where reads already see it,
 * until its table is stored; load reads the tables from the file. The tests therefore compare two
 * views: what the record answers, and what a row read directly from the database holds. Tests that
 * change something make a program with a data folder of their own, while the check of initial
 * values shares one that stays unchanged.
 */
#include "core/data/DataFiles.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QSet>

#include <memory>
#include <QTest>

using namespace qv;

namespace {

// The table most tests work on: the currency prefix, the decimal symbol and the cheque fee all
// live in its single row.
const QString Global3 = QStringLiteral("Global3");

// "Table.Field" or a setting name.
QVariant read(Settings& s, const QString& key)
{
    // "Global3.TaxDefS" is split into the table Global3 and the field TaxDefS, while a key without
    // a dot, such as "DrawerPort", is looked up as a setting name. This lets the table of initial
    // values also cover fields by their place in the file.
    const int dot = key.indexOf(QLatin1Char('.'));
    return dot < 0 ? s.value(key) : s.field(key.left(dot), key.mid(dot + 1));
}

} // namespace

// The shared program serves newDataFolderHoldsTheInitialValues alone. A test that sets or stores
// something has to create its own, or the initial values would depend on the order in which tests
// run.
class SettingsRecordTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TestApp> untouched; // a new data folder, only read

private slots:
    // Runs once before the first test, so the many rows of initial values cost one program start
    // instead of one for each row.
    void initTestCase() { untouched = std::make_unique<qvtest::TestApp>(); }
    void cleanupTestCase() { untouched.reset(); }

    void newDataFolderHoldsTheInitialValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        // The key is also the name of the data row, so a failure names the setting at once. The
        // type of the expected value matters: a string is compared as text, anything else as a
        // number.
        auto row = [](const char* key, const QVariant& v) { QTest::newRow(key) << QString::fromLatin1(key) << v; };
        // General page
        row("AccessModeFree", 1);
        row("AccessModePassword", 0);
        row("TouchFontName", QStringLiteral("Arial Narrow"));
        // Font sizes for the buttons are text fields, hence "10" as a string, while the roll font
        // size further down is a number.
        row("ItemButtonFontSize", QStringLiteral("10"));
        row("GroupButtonFontSize", QStringLiteral("8"));
        row("PriceComputerDelayMs", QStringLiteral("0"));
        row("AutoBackupMinutes", 0.0);
        row("DefaultMinStock", 66.0);
        row("DefaultReorderLevel", 66.0);
        row("DefaultProfitPercent", 66.0);
        row("DefaultTax1Rates1", 12.0);
        row("Global3.TaxDefS", 12.0);
        row("DefaultTax2Rates3", 0.0);
        row("AutoPriceMarginsB2", 5.0);
        row("AutoPriceMarginsB5", 20.0);
        row("AutoPriceMarginsC5", 40.0);
        row("Global3.PriceS3", 20.0);
        row("AdminPassword", QString());
        // POS settings page
        row("EftposPort", 1.0);
        row("EftposPortSettings", QStringLiteral("9600,N,8,1"));
        row("DrawerPortSettings", QStringLiteral("9600,N,8,1"));
        row("DrawerPort", 2.0);
        row("DrawerOpeningChar", QStringLiteral("8"));
        row("DrawerPulses", QStringLiteral("1"));
        row("DrawerControlFont", QStringLiteral("control"));
        row("CashRoundingOff", 1);
        row("CashRoundingUnit", 0.0);
        row("DefaultChequeFee", 0.0);
        row("AutoDiscountThresholds5", 0.0);
        row("AutoDiscountPercents1", 0.0);
        row("TouchItemSortDirection", QStringLiteral("ASC"));
        row("CardFloorLimit", 0.0);
        row("ChequeWord", QStringLiteral("Cheque"));
        row("CurrencyPrefix", QStringLiteral("$"));
        row("DecimalSymbol", QStringLiteral("."));
        row("LanguageName", QStringLiteral("English Default"));
        // Printing 1 page
        row("RollFontName", QStringLiteral("Arial"));
        row("GeneralPrintFontName", QStringLiteral("Arial"));
        row("RollFontSize", 0.0);
        row("LetterheadSpaceMm", 50.0);
        row("TaxedItemMarker", QString());
        row("RollDiscountFormat", 0);
        row("A4LeftMarginMm", 9.0);
        row("A4RightHeaderMm", 150.0);
        row("EuroPrinting", 0);
        // The roll columns print on an 80 mm roll.
        row("RollItemColumnMm", 2.0);
        row("PrintSettings.Twips8", 2.0);
        row("RollTotalColumnMm", 71.0);
        row("RollDiscountColumnMm", 58.0);
        row("RollEuroTotalColumnMm", 0.0);
        row("PrintPositionsInMm", 1);
        row("ScreenSalesColumns1", 8.0);
        row("ScreenSalesColumns18", 149.0);
        row("PrinterSummaryReportColumns23", 114.0);
        row("PrintSettings.PStock13", 149.0);
        row("PrintSettings2.PStock16ig", 166.0);
        // Positions 12 to 15 of an inwards goods layout have no column, so this field starts at 0.
        row("PrintSettings2.SStock13ig", 0.0);
        // Printing 2 page
        row("CashSaleTitle", QStringLiteral("CASH SALE"));
        row("ChargeTitle", QStringLiteral("INVOICE"));
        row("JobCostingTitle", QStringLiteral("QUOTATION"));
        row("Global3.PrintTitle3", QStringLiteral("INVOICE RECEIPT"));
        row("CashSaleFooter", QStringLiteral("Received with thanks."));
        row("ChargeFooter", QStringLiteral("Payment to be made within 28 days of Invoice."));
        row("CommonFooter1", QStringLiteral("Thank you for your custom. Please call again."));
        row("JobCostingFooter", QStringLiteral("Refer accompanying Quotation for further information."));
        row("Global3.Footer5", QStringLiteral("EURO values for Information Only."));
        row("CompanyName", QString());
        row("A4PrinterIndexA", 0.0);
        row("A4PrinterIndexB", 0.0);
        row("RollPrinterIndexA", 1.0);
        row("Global3.RollIndex2", 1.0);
        row("Tax1Name", QStringLiteral("GST"));
        row("Tax2Name", QStringLiteral("VAT"));
        // Networking page
        row("RemotePathsOn", 0);
        row("InventoryConnectString", QStringLiteral("Access 2000;"));
        row("InventoryDatabaseName", QStringLiteral("Stock.db"));
        row("InventoryTableName", QStringLiteral("Inventory"));
        row("Local.CustomerConnect", QStringLiteral("Access 2000;"));
        row("CustomerDatabaseName", QStringLiteral("Customer.db"));
        row("CustomerTableName", QStringLiteral("Customers"));
        row("SupplierConnectString", QStringLiteral("Access 2000;"));
        row("SupplierDatabaseName", QStringLiteral("Customer.db"));
        row("Local.T4", QStringLiteral("Suppliers"));
        row("RegeneratePath", QStringLiteral("A:\\"));
        row("MultiUserInterlockOn", 0);
        // Printing 3 page: the shipped sheet ends below its first line
        row("OrderFormFirstItemY", 100.0);
        row("OrderFormLastItemY", 240.0);
        // Till figures
        row("Global3.Turnover", 0.0);
        row("Global3.N7", 0.0);
    }

    void newDataFolderHoldsTheInitialValues()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        Settings& s = untouched->app().settings();
        const QVariant actual = read(s, key);
        // An invalid value means that the record does not know the name, which is a different
        // failure from a known field that is empty.
        QVERIFY2(actual.isValid(), qPrintable(key + QStringLiteral(" is not in the record")));
        // Text is compared as it reads, so an expected empty text accepts both an empty string and
        // a field without a value.
        if (expected.typeId() == QMetaType::QString) {
            QCOMPARE(actual.toString(), expected.toString());
        } else {
            // A field without a value could pass for 0, which is the expected number in many rows,
            // so emptiness is refused before the numbers are compared.
            QVERIFY2(!actual.isNull(), qPrintable(key + QStringLiteral(" is empty")));
            QCOMPARE(variantNumber(actual), expected.toDouble());
        }
    }

    void everySettingNameFindsItsOwnField()
    {
        qvtest::TestApp t;
        Settings& s = t.app().settings();
        // Holds the names in lower case. Lookup ignores case, so two names that differ in capitals
        // alone would clash just as identical ones do.
        QSet<QString> seen;
        int count = 0;
        for (const QString& table : Settings::tableNames()) {
            const TableDef* def = Schema::instance().table(table);
            QVERIFY(def);
            // The record keeps a single set of values for each table, so its tables have to be
            // declared as one-row tables and really hold one row in a new file.
            QVERIFY(def->singleRow);
            QCOMPARE(t.rows(DataFile::Prefs, table).size(), 1);
            for (const FieldDef& f : def->fields) {
                // Fields without a setting name can be reached by table and field only, so there
                // is no name to check.
                if (f.setting.isEmpty())
                    continue;
                QVERIFY2(!seen.contains(f.setting.toLower()), qPrintable(f.setting + QStringLiteral(" twice")));
                seen.insert(f.setting.toLower());
                // Goes from the schema to the record and back: the name found at a field has to
                // lead to that same table and field, not to another one.
                const auto loc = s.location(f.setting);
                QCOMPARE(loc.first, table);
                QCOMPARE(loc.second, f.name);
                QVERIFY2(s.value(f.setting).isValid(), qPrintable(f.setting));
                // Names compare without regard to case.
                QCOMPARE(s.value(f.setting.toUpper()), s.value(f.setting));
                ++count;
            }
        }
        // Without a lower bound, a schema that came up nearly empty would pass, since the loops
        // would have next to nothing to check.
        QVERIFY(count > 400);
    }

    void sharedTablesHoldOneRow()
    {
        qvtest::TestApp t;
        const auto global = t.rows(DataFile::Prefs, QStringLiteral("Global"));
        QCOMPARE(global.size(), 1);
        QCOMPARE(global.first().value(QStringLiteral("RefNumber")).toInt(), 0);
        QCOMPARE(global.first().value(QStringLiteral("N6")).toInt(), 0);
        const auto users = t.rows(DataFile::Prefs, QStringLiteral("Users"));
        QCOMPARE(users.size(), 1);
        // The users share one row, with twenty numbered pairs of fields. The test asks whether the
        // fields exist rather than for their values, as they may well be empty.
        for (int i = 1; i <= 20; ++i) {
            QVERIFY(users.first().contains(QStringLiteral("Name%1").arg(i)));
            QVERIFY(users.first().contains(QStringLiteral("PW%1").arg(i)));
        }
    }

    // Each of these settings once shared a field with the other; they must switch alone.
    void splitSettingsAreIndependent_data()
    {
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("other");
        // Each pair is listed in both directions, so either setting is once the one that changes
        // and once the one that must stay as it was.
        QTest::newRow("owing rounded") << "AlwaysShowOwingRounded" << "MultiUserInterlockOn";
        QTest::newRow("interlock") << "MultiUserInterlockOn" << "AlwaysShowOwingRounded";
        QTest::newRow("summary trash") << "RestrictSummaryTrash" << "ForceLoginEachTransaction";
        QTest::newRow("forced log-in") << "ForceLoginEachTransaction" << "RestrictSummaryTrash";
    }

    void splitSettingsAreIndependent()
    {
        QFETCH(QString, changed);
        QFETCH(QString, other);
        qvtest::TestApp t;
        Settings& s = t.app().settings();
        QVERIFY(s.location(changed) != s.location(other));
        s.setValue(changed, 1);
        s.store(Global3);
        // Loading after the store makes the flags below come from the file and not from the values
        // just set.
        s.load();
        QVERIFY(s.flag(changed));
        QVERIFY(!s.flag(other));
        // Now both change in a single store, in opposite directions. If the two still shared a
        // field, they could not come back different.
        s.setValue(other, 1);
        s.setValue(changed, 0);
        s.store(Global3);
        s.load();
        QVERIFY(!s.flag(changed));
        QVERIFY(s.flag(other));
    }

    void storedValuesComeBackAfterReload()
    {
        qvtest::TestApp t;
        Settings& s = t.app().settings();
        // The values cover different conversions: plain text, a yes/no given as the word "True",
        // decimals and whole numbers given as text, and a real bool. They also lie in more than
        // one table, which storeAll has to cover.
        s.setValue(QStringLiteral("CurrencyPrefix"), QStringLiteral("Fr"));
        s.setValue(QStringLiteral("QuickSell"), QStringLiteral("True"));
        s.setValue(QStringLiteral("DefaultChequeFee"), QStringLiteral("2.50"));
        s.setValue(QStringLiteral("RemoteSalesFolder"), QStringLiteral("/mnt/shop"));
        s.setValue(QStringLiteral("ScreenSalesColumns7"), QStringLiteral("42"));
        s.setValue(QStringLiteral("OrderFormRetainEntries"), true);
        QVERIFY(s.hasPending(Global3));
        QCOMPARE(s.text(QStringLiteral("CurrencyPrefix")), QStringLiteral("Fr")); // pending is read
        QCOMPARE(s.text(QStringLiteral("currencyPREFIX")), QStringLiteral("Fr"));
        // Table and field names ignore case as well, not just setting names.
        QCOMPARE(s.fieldText(QStringLiteral("global3"), s.location(QStringLiteral("CurrencyPrefix")).second.toUpper()),
                 QStringLiteral("Fr"));
        // Figures written by other code in the same row since the load are not overwritten.
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE Global3 SET Turnover = 123.45"));
        // The store may write the changed fields only. Writing back the whole row as it was loaded
        // would return Turnover to its initial 0 and lose the 123.45.
        s.storeAll();
        QVERIFY(!s.hasPending(Global3));

        // A second record on the same database knows nothing of the first one's values, so what it
        // answers must come from the file.
        Settings fresh(t.db(DataFile::Prefs));
        fresh.load();
        QCOMPARE(fresh.text(QStringLiteral("CurrencyPrefix")), QStringLiteral("Fr"));
        QVERIFY(fresh.flag(QStringLiteral("QuickSell")));
        QCOMPARE(fresh.number(QStringLiteral("DefaultChequeFee")), 2.5);
        QCOMPARE(fresh.text(QStringLiteral("RemoteSalesFolder")), QStringLiteral("/mnt/shop"));
        QCOMPARE(fresh.number(QStringLiteral("ScreenSalesColumns7")), 42.0);
        QVERIFY(fresh.flag(QStringLiteral("OrderFormRetainEntries")));
        const QVariantMap row = t.row(DataFile::Prefs, Global3);
        QCOMPARE(row.value(QStringLiteral("YN11")).toInt(), 1); // a yes/no field stores 1
        QCOMPARE(row.value(QStringLiteral("Fee")).toDouble(), 2.5);
        QCOMPARE(row.value(QStringLiteral("Turnover")).toDouble(), 123.45);
    }

    void numbersFollowTheDecimalSymbol()
    {
        qvtest::TestApp t;
        Settings& s = t.app().settings();
        // The new symbol is set but not yet stored when the amounts follow. It still has to apply
        // to them, since all three changes go into the file with one store.
        s.setValue(QStringLiteral("DecimalSymbol"), QStringLiteral(","));
        s.setValue(QStringLiteral("DefaultChequeFee"), QStringLiteral("2,75"));
        s.setValue(QStringLiteral("GroupButtonFontSize"), QStringLiteral("8,5")); // a text field
        s.store(Global3);
        QCOMPARE(t.row(DataFile::Prefs, Global3).value(QStringLiteral("Fee")).toDouble(), 2.75);
        // A text field keeps what was typed, so the comma is dealt with when the text is read as a
        // number: "8,5" gives 8.5.
        QCOMPARE(s.number(QStringLiteral("GroupButtonFontSize")), 8.5);
        // The fee is a number field and already holds 2.75, which must read the same although the
        // symbol is now a comma.
        QCOMPARE(s.number(QStringLiteral("DefaultChequeFee")), 2.75);
    }

    // A write that fails keeps every change pending and says so; nothing half-stored.
    void failingStoreKeepsTheChangesPending_data()
    {
        QTest::addColumn<bool>("refusedByFile");
        QTest::addColumn<QString>("fee");
        // The fee of 3 is valid in this row, so the refusal by the file is the one possible cause
        // of failure. In the other rows the file is willing and the text cannot be turned into a
        // number.
        QTest::newRow("file refuses the write") << true << "3";
        QTest::newRow("second decimal symbol") << false << "1.2.3";
        QTest::newRow("minus after digits") << false << "12-";
        QTest::newRow("empty number box") << false << "";
    }

    void failingStoreKeepsTheChangesPending()
    {
        QFETCH(bool, refusedByFile);
        QFETCH(QString, fee);
        qvtest::TestApp t;
        Database& db = t.db(DataFile::Prefs);
        Settings& s = t.app().settings();
        if (refusedByFile)
            db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Global3 BEGIN SELECT RAISE(ABORT, 'locked'); END"));
        // A good change is put beside the fee. It has to stay out of the file too, which shows
        // that one bad value holds back the whole row.
        s.setValue(QStringLiteral("CurrencyPrefix"), QStringLiteral("Fr"));
        s.setValue(QStringLiteral("DefaultChequeFee"), fee);
        // The failure is expected here and not at setValue: text that is no number is accepted as
        // pending and refused when the row is stored.
        QVERIFY_THROWS_EXCEPTION(DbError, s.store(Global3));
        QVERIFY(s.hasPending(Global3));
        QCOMPARE(s.text(QStringLiteral("CurrencyPrefix")), QStringLiteral("Fr"));
        QCOMPARE(t.row(DataFile::Prefs, Global3).value(QStringLiteral("Currency")).toString(), QStringLiteral("$"));
        // A failed store has to end the transaction it opened. One left open would take in the
        // next store, whose changes would then not be final.
        QCOMPARE(db.transactionDepth(), 0);

        // Once the cause is gone the same changes store.
        if (refusedByFile)
            db.exec(QStringLiteral("DROP TRIGGER refuse"));
        else
            s.setValue(QStringLiteral("DefaultChequeFee"), QStringLiteral("3"));
        // The currency prefix is not set again. It reaches the file now because the failed attempt
        // left it pending.
        s.store(Global3);
        QVERIFY(!s.hasPending(Global3));
        QCOMPARE(t.row(DataFile::Prefs, Global3).value(QStringLiteral("Currency")).toString(), QStringLiteral("Fr"));
        QCOMPARE(t.row(DataFile::Prefs, Global3).value(QStringLiteral("Fee")).toDouble(), 3.0);
    }

    void emptyFieldsReadAsNothingAndUnknownNamesAreRefused()
    {
        qvtest::TestApp t;
        t.writeSettingsRow(QStringLiteral("PrintSettings"), {{QStringLiteral("SSales7"), 35}, {QStringLiteral("SSales8"), QVariant()}});
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("Currency"), QVariant()}, {QStringLiteral("YN11"), QVariant()}});
        Settings& s = t.app().settings();
        QCOMPARE(s.number(QStringLiteral("ScreenSalesColumns7")), 35.0);
        // An empty position is 0 (not printed), never the neighbour's or the last value.
        QCOMPARE(s.number(QStringLiteral("ScreenSalesColumns8")), 0.0);
        // The number reads as 0, but the value itself still tells an empty field from one that
        // holds 0.
        QVERIFY(s.value(QStringLiteral("ScreenSalesColumns8")).isNull());
        // Emptied text reads as an empty string and not as the initial "$", and an emptied switch
        // reads as off.
        QCOMPARE(s.text(QStringLiteral("CurrencyPrefix")), QString());
        QVERIFY(!s.flag(QStringLiteral("QuickSell")));

        // Reading an unknown name quietly gives an invalid value, while setting one throws, so a
        // misspelt name cannot lose a change unnoticed.
        QVERIFY(!s.value(QStringLiteral("NoSuchSetting")).isValid());
        QVERIFY(!s.field(Global3, QStringLiteral("NoSuchField")).isValid());
        QVERIFY_THROWS_EXCEPTION(DbError, s.setValue(QStringLiteral("NoSuchSetting"), 1));
        QVERIFY_THROWS_EXCEPTION(DbError, s.setField(Global3, QStringLiteral("NoSuchField"), 1));
        // A refused change must leave no trace, or the next store would try to write a field that
        // does not exist.
        QVERIFY(!s.hasPending(Global3));
    }

    // Every data file closed and the settings file replaced by another copy, as a restore
    // does while the program runs: what the record holds stays, and what is stored next
    // goes into the file now in place, read back by a connection of its own.
    void storeAfterTheFilesWereClosedGoesToTheFileInPlace()
    {
        qvtest::TestApp t;
        Settings& s = t.app().settings();
        s.setValue(QStringLiteral("CurrencyPrefix"), QStringLiteral("Fr"));
        // Stored before the file is copied, so the copy that later takes its place already holds
        // "Fr".
        s.storeAll();
        const QString prefs = t.app().data().localPath(DataFile::Prefs);
        const QString copy = t.path(QStringLiteral("Prefs-copy.db"));
        QVERIFY(QFile::copy(prefs, copy));
        // The connections are closed before the file is removed. A connection still open would go
        // on working with the removed file, or keep it from being removed at all.
        t.app().data().closeAll();
        QVERIFY(QFile::remove(prefs));
        QVERIFY(QFile::rename(copy, prefs));
        // Other databases opened meanwhile take the memory the closed ones held.
        t.db(DataFile::Stock).exec(QStringLiteral("SELECT 1"));
        t.db(DataFile::Sales).exec(QStringLiteral("SELECT 1"));

        Settings& again = t.app().settings();
        // Closing the data files does not replace the record, so references that other code holds
        // to it stay valid.
        QCOMPARE(&again, &s);
        QCOMPARE(again.text(QStringLiteral("CurrencyPrefix")), QStringLiteral("Fr"));
        again.setValue(QStringLiteral("DefaultChequeFee"), QStringLiteral("2.50"));
        again.storeAll();
        // The place of the setting is asked from the record, so the test does not depend on the
        // field's name in the file.
        const auto [table, field] = again.location(QStringLiteral("DefaultChequeFee"));
        const QVariantMap row = t.row(DataFile::Prefs, table);
        QCOMPARE(row.value(field).toDouble(), 2.5);
        // The value from the copy and the one stored afterwards stand in the same row, so the
        // store went into the replaced file and kept what was there.
        QCOMPARE(row.value(again.location(QStringLiteral("CurrencyPrefix")).second).toString(), QStringLiteral("Fr"));
    }

    void storeIntoALostRowPutsTheRowBack()
    {
        qvtest::TestApp t;
        Settings& s = t.app().settings();
        t.db(DataFile::Prefs).exec(QStringLiteral("DELETE FROM Local"));
        // Loads the table while its row is missing, so the record has nothing from the file to go
        // by for Local.
        s.load(QStringLiteral("Local"));
        s.setValue(QStringLiteral("RemoteSalesFolder"), QStringLiteral("/mnt/sales"));
        // An update would match no row here and change nothing, so the store has to bring the row
        // into being first.
        s.store(QStringLiteral("Local"));
        const auto rows = t.rows(DataFile::Prefs, QStringLiteral("Local"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("SalesRecordsLocation")).toString(), QStringLiteral("/mnt/sales"));
        // This field was not set by the test. Its initial value shows that the row comes back
        // complete and not with the one changed field alone.
        QCOMPARE(rows.first().value(QStringLiteral("InventoryTable")).toString(), QStringLiteral("Inventory"));
        // The record has to agree with the row put back in the file, without another load.
        QCOMPARE(s.text(QStringLiteral("InventoryTableName")), QStringLiteral("Inventory"));
    }

    // A Prefs.db of an earlier version lacks fields and tables: opening it adds them with
    // their initial values and keeps what it holds.
    void olderFileGainsMissingFieldsAndKeepsItsValues()
    {
        qvtest::TestApp t(false);
        {
            // The old file is made through a connection of its own, which is closed before the
            // program first asks for its settings; that first use is where the missing parts are
            // added.
            Database old(t.path(QStringLiteral("Prefs.db")));
            old.open();
            // The table has just three of its fields besides the id. The row below sets both
            // switches to 1, unlike their initial values, so a row replaced by defaults would be
            // noticed.
            old.exec(QStringLiteral("CREATE TABLE Global3 (id INTEGER PRIMARY KEY, Currency TEXT, YN9 INTEGER, DelTotals INTEGER)"));
            old.exec(QStringLiteral("INSERT INTO Global3 VALUES (1, 'Fr', 1, 1)"));
            old.exec(QStringLiteral("CREATE TABLE PrintSettings (id INTEGER PRIMARY KEY, SSales1 INTEGER, LHHeader INTEGER)"));
            // LHHeader exists but is empty, while the right header position has no column at all.
            // The two cases must end differently: the first stays empty, the second gets its
            // initial 150.
            old.exec(QStringLiteral("INSERT INTO PrintSettings VALUES (1, 12, NULL)"));
            old.close();
        }
        Settings& s = t.app().settings();
        QCOMPARE(s.text(QStringLiteral("CurrencyPrefix")), QStringLiteral("Fr"));
        QVERIFY(s.flag(QStringLiteral("MultiUserInterlockOn")));
        QVERIFY(s.flag(QStringLiteral("ForceLoginEachTransaction")));
        // The file has no field for this switch, so it starts off, although the two switches the
        // file does hold are on.
        QVERIFY(!s.flag(QStringLiteral("AlwaysShowOwingRounded")));
        QCOMPARE(s.text(QStringLiteral("ChequeWord")), QStringLiteral("Cheque"));
        QCOMPARE(s.text(QStringLiteral("CashSaleTitle")), QStringLiteral("CASH SALE"));
        QCOMPARE(s.number(QStringLiteral("ScreenSalesColumns1")), 12.0);
        QVERIFY(s.value(QStringLiteral("A4LeftMarginMm")).isNull()); // held empty, stays empty
        QCOMPARE(s.number(QStringLiteral("A4RightHeaderMm")), 150.0);
        QCOMPARE(s.text(QStringLiteral("InventoryDatabaseName")), QStringLiteral("Stock.db"));
        // The missing fields go into the existing row; a second row with the initial values would
        // break the rule of one row for each table.
        QCOMPARE(t.rows(DataFile::Prefs, QStringLiteral("Global3")).size(), 1);
        // Local and PrintSettings3 were not in the old file at all, so they are created together
        // with their single row.
        QCOMPARE(t.rows(DataFile::Prefs, QStringLiteral("Local")).size(), 1);
        QCOMPARE(t.rows(DataFile::Prefs, QStringLiteral("PrintSettings3")).size(), 1);
        // The completed file stores like a new one.
        s.setValue(QStringLiteral("AlwaysShowOwingRounded"), 1);
        // Writes to a field that was added a moment ago, which shows that the new column can be
        // stored to and not just read.
        s.store(Global3);
        QCOMPARE(t.row(DataFile::Prefs, Global3).value(QStringLiteral("ShowOwingRounded")).toInt(), 1);
    }
};

QV_TEST(SettingsRecordTest)
#include "SettingsRecordTest.moc"
