/*
 * Checks how the tables of the customer data file store, default, match and sort their values.
 * Most tests write rows through a table recordset, so whatever the caller leaves out is filled in
 * below that level, and then read them back as a row map, a filtered or sorted recordset, or an
 * SQL total. The last test starts from a hand-made older file instead and lets the application's
 * own table creation complete it. Each test function builds its own TestApp, so no rows pass from
 * one to the next.
 */
#include "core/data/DataFiles.h"
#include "platform/Recordset.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTest>

using namespace qv;

namespace {

// Adds a row the way the windows do: through a table recordset, setting only `fields`.
qint64 addThroughRecordset(Database& db, const QString& table, const QVariantMap& fields)
{
    auto rs = Recordset::table(db, table);
    rs.AddNew();
    // Fields missing from the map are never touched, not even with a null. What they hold
    // afterwards is therefore the table's own doing, which the tests on zero defaults depend on.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        rs.setField(it.key(), it.value());
    rs.Update();
    // Callers use this value as the rowid of the new row, so it has to be read after Update has
    // stored it.
    return rs.LastModified();
}

// Adds up an account's charges (negative) and receipts (positive). SQLite's total() skips NULLs
// and gives 0.0 when no row matches, where sum() would give NULL. Totalling the two columns
// separately also keeps a row that has only one amount from dropping out. Nothing in this SQL
// folds case, so a match in any case has to come from the table.
double accountBalance(Database& db, const QString& account)
{
    return db
        .scalar(QStringLiteral("SELECT total(\"Invoice\") + total(\"Received\") FROM \"InvoiceRecord\" "
                               "WHERE \"CustomerNo\" = ?"),
                {account})
        .toDouble();
}

} // namespace

class RegistersTablesTest : public QObject
{
    Q_OBJECT

private slots:
    // A record stored without its amounts holds 0 in them (and false in its switches), so
    // balances sum and histories print 0 rather than nothing.
    void unsetAmountsAndSwitchesStartAtZero_data()
    {
        QTest::addColumn<QString>("table");
        // The fields in "given" are stored and must come back unchanged. Those in "expected" are
        // never set by the same row, so a zero there can only be a default.
        QTest::addColumn<QVariantMap>("given");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("new customer") << QStringLiteral("Customers") << QVariantMap{{"CustNo", "1"}, {"N10", 1}}
                                      << QVariantMap{{"Balance", 0}, {"NormalDC", 0}, {"N9", 0}, {"YN4", 0}};
        QTest::newRow("new supplier") << QStringLiteral("Suppliers") << QVariantMap{{"SupplierNo", "S1"}}
                                      << QVariantMap{{"Balance", 0}, {"Orders", 0}, {"N9", 0}, {"YN4", 0}};
        QTest::newRow("receipt") << QStringLiteral("InvoiceRecord")
                                 << QVariantMap{{"CustomerNo", "1"}, {"Received", 25.0}, {"Balance", -15.0}}
                                 << QVariantMap{{"Invoice", 0}, {"N1", 0}, {"Layby", 0}};
        QTest::newRow("charged sale") << QStringLiteral("InvoiceRecord")
                                      << QVariantMap{{"CustomerNo", "1"}, {"Invoice", -42.5}, {"N1", 17}}
                                      << QVariantMap{{"Received", 0}, {"Balance", 0}, {"Layby", 0}};
        QTest::newRow("supplier posting") << QStringLiteral("OrdersRecord") << QVariantMap{{"SupplierNo", "S1"}}
                                          << QVariantMap{{"Invoice", 0}, {"Received", 0}, {"Balance", 0}, {"Layby", 0}};
    }

    void unsetAmountsAndSwitchesStartAtZero()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, given);
        QFETCH(QVariantMap, expected);
        // Runs once per data row, each time with a new application, so the posting kinds do not
        // meet in one table.
        qvtest::TestApp t;
        const qint64 id = addThroughRecordset(t.db(DataFile::Customer), table, given);
        const QVariantMap row = t.row(DataFile::Customer, table, QStringLiteral("rowid = ?"), {id});
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            // The null check has to come first: a null QVariant converts to 0.0, so the comparison
            // below would pass on NULL too. A column that does not exist also ends here, since
            // value() then returns an invalid QVariant, and the message names the field.
            QVERIFY2(!row.value(it.key()).isNull(), qPrintable(it.key()));
            // Comparing as doubles lets one loop cover amounts and switches, whether the column
            // gives back 0, 0.0 or false.
            QCOMPARE(row.value(it.key()).toDouble(), it.value().toDouble());
        }
        // Defaults must not overwrite what was given. The map mixes text and numbers, so both
        // sides are compared as text, for example -42.5 as "-42.5".
        for (auto it = given.constBegin(); it != given.constEnd(); ++it)
            QCOMPARE(row.value(it.key()).toString(), it.value().toString());
    }

    // The account of a customer is the sum of its postings, found by number whatever the
    // case it was typed in; other accounts do not count.
    void accountBalanceSumsThePostingsOfOneAccount()
    {
        qvtest::TestApp t;
        Database& db = t.db(DataFile::Customer);
        // The account is stored in two spellings with one amount each, and asked for in a third:
        // -30 charged plus 10 received gives -20.
        addThroughRecordset(db, QStringLiteral("InvoiceRecord"), {{"CustomerNo", "AB7"}, {"Invoice", -30.0}, {"N1", 4}});
        addThroughRecordset(db, QStringLiteral("InvoiceRecord"), {{"CustomerNo", "ab7"}, {"Received", 10.0}});
        // The layby switch does not keep a posting out of the total: -5 + 5 gives 0 for AB8.
        addThroughRecordset(db, QStringLiteral("InvoiceRecord"),
                            {{"CustomerNo", "AB8"}, {"Invoice", -5.0}, {"Received", 5.0}, {"Layby", true}});
        QCOMPARE(accountBalance(db, QStringLiteral("Ab7")), -20.0);
        QCOMPARE(accountBalance(db, QStringLiteral("AB8")), 0.0);
        // An account without postings reads as 0, not as an error or a null.
        QCOMPARE(accountBalance(db, QStringLiteral("none")), 0.0);
    }

    // Finds by a register's number, name and address fields compare without regard to
    // case, like the stored files the registers were written for.
    void findsIgnoreCase_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("customer number") << "Customers" << "CustNo" << "AB12" << "ab12";
        // The apostrophe needs no escaping because the typed value is bound as a parameter.
        QTest::newRow("surname with apostrophe") << "Customers" << "Surname" << "O'Brien" << "o'BRIEN";
        QTest::newRow("company") << "Customers" << "Company" << "Acme Ltd" << "ACME LTD";
        QTest::newRow("city") << "Customers" << "City" << "Lyon" << "lyon";
        QTest::newRow("price group") << "Customers" << "PriceGroup" << "Price A" << "price a";
        QTest::newRow("supplier number") << "Suppliers" << "SupplierNo" << "SUP-9" << "sup-9";
        QTest::newRow("supplier company") << "Suppliers" << "Company" << "Fresh Foods" << "fresh foods";
        QTest::newRow("posting account") << "InvoiceRecord" << "CustomerNo" << "C10" << "c10";
        QTest::newRow("order account") << "OrdersRecord" << "SupplierNo" << "S-1" << "s-1";
    }

    void findsIgnoreCase()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        qvtest::TestApp t;
        Database& db = t.db(DataFile::Customer);
        // This second row makes the count meaningful: a find that ignored its condition would
        // return 2 rows instead of 1.
        addThroughRecordset(db, table, {{field, QStringLiteral("other")}});
        addThroughRecordset(db, table, {{field, stored}});
        // A column name cannot be bound like a value, so it goes into the condition as a quoted
        // identifier.
        auto rs = Recordset::table(db, table, quoteIdentifier(field) + QStringLiteral(" = ?"), {typed});
        QCOMPARE(rs.RecordCount(), 1);
        // Only the comparison ignores case; the value keeps the spelling it was stored with.
        QCOMPARE(rs.field(field).toString(), stored);
    }

    // The register's sort: by the chosen field, then by surname, neither by case.
    void sortByFieldThenSurnameIgnoresCase()
    {
        qvtest::TestApp t;
        Database& db = t.db(DataFile::Customer);
        // The rows are chosen so that a wrong order shows. Insertion order would give zola, Blanc,
        // Abel, arnaud, and a case-sensitive sort Blanc, Abel, arnaud, zola, because capitals sort
        // before small letters.
        addThroughRecordset(db, QStringLiteral("Customers"), {{"City", "paris"}, {"Surname", "zola"}});
        addThroughRecordset(db, QStringLiteral("Customers"), {{"City", "Lyon"}, {"Surname", "Blanc"}});
        addThroughRecordset(db, QStringLiteral("Customers"), {{"City", "Paris"}, {"Surname", "Abel"}});
        addThroughRecordset(db, QStringLiteral("Customers"), {{"City", "lyon"}, {"Surname", "arnaud"}});
        auto rs = Recordset::table(db, QStringLiteral("Customers"), {}, {},
                                   QStringLiteral("\"City\", \"Surname\""));
        QStringList order;
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
            order << rs.field(QStringLiteral("Surname")).toString();
        // Both spellings of Lyon form one group ahead of both spellings of Paris, and the surname
        // decides inside each group.
        QCOMPARE(order, (QStringList{"arnaud", "Blanc", "Abel", "zola"}));
    }

    // What other windows read of the supplier table: the order form's fields (Email
    // included) and the supplier register's sort by Orders.
    void supplierFieldsReadElsewhereExist()
    {
        qvtest::TestApp t;
        Database& db = t.db(DataFile::Customer);
        addThroughRecordset(db, QStringLiteral("Suppliers"),
                            {{"SupplierNo", "S1"}, {"Company", "Fresh Foods"}, {"Email", "orders@fresh.example"}});
        // Orders is used only for sorting and is not among the selected fields.
        auto rs = Recordset::query(
            db,
            QStringLiteral("SELECT \"Company\", \"SupplierNo\", \"MrMrs\", \"Surname\", \"Address1\", \"Address2\", "
                           "\"City\", \"State\", \"Phone\", \"Fax\", \"Email\", \"UserDef1A\", \"UserDef2A\", "
                           "\"UserDef3A\", \"UserDef4A\", \"UserDef5A\", \"Notes\" FROM \"Suppliers\" "
                           "ORDER BY \"Orders\", \"Surname\""));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.field(QStringLiteral("Email")).toString(), QStringLiteral("orders@fresh.example"));
    }

    // A customer file written before some fields existed gains them at start; its rows
    // stay and read 0 in the new amounts, so their balances still add up.
    void anOlderCustomerFileGainsTheMissingFields()
    {
        qvtest::TestApp t;
        // The older file has two tables of two columns each, with one row apiece, and must be in
        // place before createAll runs.
        qvtest::replaceWithOlderFile(t, DataFile::Customer,
                                     {QStringLiteral("CREATE TABLE \"Customers\" (\"CustNo\" TEXT, \"Surname\" TEXT)"),
                                      QStringLiteral("INSERT INTO \"Customers\" VALUES ('7', 'Dupont')"),
                                      QStringLiteral("CREATE TABLE \"InvoiceRecord\" (\"CustomerNo\" TEXT, \"Invoice\" REAL)"),
                                      QStringLiteral("INSERT INTO \"InvoiceRecord\" VALUES ('7', -12.5)")});
        t.app().data().createAll();
        // The folder's rebuilt file completed as the start completes it.
        t.noteFolderCopies();
        const QVariantMap customer = t.row(DataFile::Customer, QStringLiteral("Customers"));
        QCOMPARE(customer.value(QStringLiteral("Surname")).toString(), QStringLiteral("Dupont"));
        // As above, a null would pass for 0.0 in the next comparison, so it is ruled out first.
        QVERIFY(!customer.value(QStringLiteral("Balance")).isNull());
        QCOMPARE(customer.value(QStringLiteral("Balance")).toDouble(), 0.0);
        // Only the column's presence is required here; this field may be empty.
        QVERIFY(customer.contains(QStringLiteral("UserDef5A")));
        const QVariantMap posting = t.row(DataFile::Customer, QStringLiteral("InvoiceRecord"));
        QCOMPARE(posting.value(QStringLiteral("Received")).toDouble(), 0.0);
        QCOMPARE(posting.value(QStringLiteral("Layby")).toInt(), 0);
        // The old charge of -12.5 plus the 0 in the added Received column leaves the balance
        // unchanged.
        QCOMPARE(accountBalance(t.db(DataFile::Customer), QStringLiteral("7")), -12.5);
        // The older file had no such table at all, so whole tables are added as well as columns.
        QVERIFY(t.dbOf(DataFile::Customer, QStringLiteral("OrdersRecord")).hasTable(QStringLiteral("OrdersRecord")));
    }
};

QV_TEST(RegistersTablesTest)
#include "RegistersTablesTest.moc"
