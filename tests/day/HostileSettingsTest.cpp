// Numbers in the settings record that no page would store (text, a huge or a negative
// number, one past the range of a whole number), as a damaged or hand-edited Prefs.db
// holds them: the till still starts, sells, stores the sale and prints it, and what it
// cannot use counts as unknown.

#include "DayPlan.h"

#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "printing/TransactionPrinting.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

using namespace qv;
using namespace day;

class HostileSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void everyNumberUnusable_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QStringLiteral("abc"));
        QTest::newRow("large negative") << QVariant(-1e8);
        QTest::newRow("large") << QVariant(1e8);
        QTest::newRow("huge") << QVariant(1e300);
        QTest::newRow("past a whole number") << QVariant(2147483648.0);
    }

    // Every number field of the five settings tables holds the value at once; a sale is
    // made with printing on and goes to the PDF stand-in of an unknown printer.
    void everyNumberUnusable()
    {
        QFETCH(QVariant, value);
        qvtest::TestApp t;
        prepareShop(t, QStringLiteral("."));
        Database& prefs = t.db(DataFile::Prefs);
        for (const QString& table : Settings::tableNames()) {
            const TableDef* def = Schema::instance().table(table);
            QVERIFY(def);
            for (const FieldDef& f : def->fields) {
                if (f.type == FieldType::Integer || f.type == FieldType::Real)
                    prefs.exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?").arg(table, f.name), {value});
            }
        }
        // Counts kept as text and read as numbers.
        const auto [table, field] = t.app().settings().location(QStringLiteral("RollAdvanceRows"));
        prefs.exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?").arg(table, field), {value.toString()});
        t.app().settings().load();

        Till till(t.app(), t.dialogs(), QStringLiteral("."));
        QVERIFY2(till.startDay(OpeningFloat), qPrintable(till.error));
        Sale sale;
        sale.what = QStringLiteral("a scanned sale");
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000051"), QStringLiteral("Flat White"), 2),
                 qPrintable(till.error));
        Till::Payment cash;
        cash.cash = -1;
        QVERIFY2(till.doneAndPay(sale, cash), qPrintable(till.error));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions")).size(), 1);
        QVERIFY(!QDir(t.path(QStringLiteral("Printouts"))).entryList(QDir::Files).isEmpty());
    }
};

QV_TEST(HostileSettingsTest)
#include "HostileSettingsTest.moc"
