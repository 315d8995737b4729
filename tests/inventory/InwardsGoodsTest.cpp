// Booking a delivery as a plain operation on the stock file: what it stores in the item,
// the stock it moves and the record it keeps, and that it stores all of that or nothing.
#include "core/data/Schema.h"
#include "inventory/InwardsGoods.h"
#include "platform/Database.h"
#include "support/FailingWrites.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace qv;
using Outcome = DeliveryBooking::Outcome;

Q_DECLARE_METATYPE(DeliveryBooking::Outcome)

namespace {

QVariantMap itemRow(qvtest::TestApp& t, qint64 id)
{
    return t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {id});
}

QList<QVariantMap> deliveries(qvtest::TestApp& t)
{
    return t.rows(DataFile::Stock, QStringLiteral("InwardsGoods"));
}

// A tea with its four levels priced and taxed, and a box of 12 teas linked to it.
struct Shop
{
    qvtest::TestApp t;
    qint64 tea = t.addItem({{"Item", "Green Tea"},
                            {"Group", "Drinks"},
                            {"LongDescript", "Loose leaf"},
                            {"Category", "Hot"},
                            {"Unit", "100 g"},
                            {"BarcodeNo", "930"},
                            {"StockNo", "T-1"},
                            {"Supplier", "Old Supplier"},
                            {"Notes", "old notes"},
                            {"StockCount", 10},
                            {"Cost", 2.0},
                            {"PriceExclTax", 4.0},
                            {"PriceInclTax", 4.6},
                            {"PriceExclTaxB", 3.5},
                            {"PriceExclTaxC", 3.0},
                            {"SpecExcl", 2.5},
                            {"TaxRate", 10},
                            {"Tax2Rate", 5},
                            {"TaxRateB", 10},
                            {"TaxRateC", 0},
                            {"Tax2RateS", 8}});
    qint64 box = t.addItem({{"Item", "Tea Box"},
                            {"StockCount", 1},
                            {"Cost", 20.0},
                            {"ParentEnable1", true},
                            {"Parent1", "green tea"},
                            {"ParentQty1", 12}});
    qint64 orphan = t.addItem({{"Item", "Orphan"}, {"StockCount", 3}, {"ParentEnable1", true}, {"Parent1", "Nothing"}});
};

} // namespace

class InwardsGoodsTest : public QObject
{
    Q_OBJECT

private slots:
    // A delivery with a new cost and price A: the item takes them, every level's profit
    // follows the new cost, the stock rises, and the record keeps what was received.
    void aDeliveryUpdatesTheItemAndIsRecorded()
    {
        Shop s;
        Delivery d;
        d.item = s.tea;
        d.quantity = 6;
        d.supplier = QStringLiteral("Tea Traders");
        d.notes = QStringLiteral("crate 7");
        d.cost = 2.5;
        d.priceExclTax = 5.0;
        d.priceInclTax = 5.75;
        d.profit = 100;
        d.when = QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5));
        const DeliveryBooking b = bookDelivery(s.t.db(DataFile::Stock), d);
        QCOMPARE(b.outcome, Outcome::Booked);
        QCOMPARE(b.stockRow, s.tea);

        const QVariantMap tea = itemRow(s.t, s.tea);
        QCOMPARE(tea.value("Supplier").toString(), QStringLiteral("Tea Traders"));
        QCOMPARE(tea.value("Notes").toString(), QStringLiteral("crate 7"));
        QCOMPARE(tea.value("Cost").toDouble(), 2.5);
        QCOMPARE(tea.value("PriceExclTax").toDouble(), 5.0);
        QCOMPARE(tea.value("PriceInclTax").toDouble(), 5.75);
        QCOMPARE(tea.value("Margin").toDouble(), 100.0);
        // The other levels keep their prices; their profits are now on the cost of 2.50.
        QCOMPARE(tea.value("PriceExclTaxB").toDouble(), 3.5);
        QCOMPARE(tea.value("MarginB").toDouble(), 40.0);
        QCOMPARE(tea.value("MarginC").toDouble(), 20.0);
        QCOMPARE(tea.value("SpecMargin").toDouble(), 0.0);
        QCOMPARE(tea.value("StockCount").toDouble(), 16.0);
        QCOMPARE(tea.value("StockValue").toDouble(), 40.0);

        const QList<QVariantMap> rows = deliveries(s.t);
        QCOMPARE(rows.size(), 1);
        const QVariantMap& r = rows.first();
        QCOMPARE(r.value("Date").toString(), QStringLiteral("2026-12-16T09:30:05"));
        for (const char* f : {"Group", "Item", "LongDescript", "Category", "Unit", "BarcodeNo", "StockNo"})
            QCOMPARE(r.value(QLatin1String(f)).toString(), tea.value(QLatin1String(f)).toString());
        QCOMPARE(r.value("Supplier").toString(), QStringLiteral("Tea Traders"));
        QCOMPARE(r.value("Notes").toString(), QStringLiteral("crate 7"));
        QCOMPARE(r.value("StockCount").toDouble(), 6.0);
        QCOMPARE(r.value("Cost").toDouble(), 2.5);
        QCOMPARE(r.value("StockValue").toDouble(), 15.0);
        // Each level's taxes on the delivery's cost of 15.00.
        QCOMPARE(r.value("TaxRate").toDouble(), 10.0);
        QCOMPARE(r.value("Tax").toDouble(), 1.5);
        QCOMPARE(r.value("Tax2").toDouble(), 0.75);
        QCOMPARE(r.value("TaxB").toDouble(), 1.5);
        QCOMPARE(r.value("TaxC").toDouble(), 0.0);
        QCOMPARE(r.value("Tax2S").toDouble(), 1.2);
    }

    // Without a cost or a price the stored ones stand, and the delivery is costed by them.
    void aDeliveryWithoutACostKeepsTheStoredOne()
    {
        Shop s;
        Delivery d;
        d.item = s.tea;
        d.quantity = 2;
        const DeliveryBooking b = bookDelivery(s.t.db(DataFile::Stock), d);
        QCOMPARE(b.outcome, Outcome::Booked);
        const QVariantMap tea = itemRow(s.t, s.tea);
        QCOMPARE(tea.value("Cost").toDouble(), 2.0);
        QCOMPARE(tea.value("PriceExclTax").toDouble(), 4.0);
        QCOMPARE(tea.value("MarginB").toDouble(), 75.0);
        QCOMPARE(tea.value("StockCount").toDouble(), 12.0);
        QCOMPARE(tea.value("StockValue").toDouble(), 24.0);
        QCOMPARE(deliveries(s.t).first().value("StockValue").toDouble(), 4.0);
    }

    // A linked item raises its parent's stock; a link to no item, or an item deleted since it
    // was found, stores nothing at all.
    void theParentRuleAndAnItemGone_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("linked: the parent takes 3 x 12") << QStringLiteral("box") << Outcome::Booked;
        QTest::newRow("linked to no item") << QStringLiteral("orphan") << Outcome::ParentMissing;
        QTest::newRow("deleted since found") << QStringLiteral("gone") << Outcome::ItemGone;
    }
    void theParentRuleAndAnItemGone()
    {
        QFETCH(QString, which);
        QFETCH(Outcome, outcome);
        Shop s;
        qint64 id = which == QLatin1String("box") ? s.box : s.orphan;
        if (which == QLatin1String("gone")) {
            id = s.t.addItem({{"Item", "Short lived"}, {"StockCount", 1}});
            s.t.db(DataFile::Stock).exec(QStringLiteral("DELETE FROM \"Inventory\" WHERE rowid = ?"), {id});
        }
        const QVariantMap teaBefore = itemRow(s.t, s.tea);
        const QVariantMap itemBefore = itemRow(s.t, id);
        Delivery d;
        d.item = id;
        d.quantity = 3;
        d.supplier = QStringLiteral("Tea Traders");
        d.cost = 21.0;
        const DeliveryBooking b = bookDelivery(s.t.db(DataFile::Stock), d);
        QCOMPARE(b.outcome, outcome);
        if (outcome != Outcome::Booked) {
            QCOMPARE(itemRow(s.t, id), itemBefore);
            QCOMPARE(itemRow(s.t, s.tea), teaBefore);
            QVERIFY(deliveries(s.t).isEmpty());
            return;
        }
        QCOMPARE(b.stockRow, s.tea);
        QCOMPARE(itemRow(s.t, s.tea).value("StockCount").toDouble(), 10.0 + 36.0);
        QCOMPARE(itemRow(s.t, s.tea).value("StockValue").toDouble(), 46.0 * 2.0);
        QCOMPARE(itemRow(s.t, s.box).value("StockCount").toDouble(), 1.0);
        QCOMPARE(itemRow(s.t, s.box).value("Cost").toDouble(), 21.0);
        QCOMPARE(deliveries(s.t).first().value("Item").toString(), QStringLiteral("Tea Box"));
    }

    // A write failing anywhere in the booking leaves the stock file as it was, and the same
    // delivery then books whole.
    void aFailedWriteStoresNothing()
    {
        qvtest::FailingWrites failing;
        Shop s;
        Delivery d;
        d.item = s.tea;
        d.quantity = 6;
        d.cost = 2.5;
        Database& db = s.t.db(DataFile::Stock);
        failing.watch(db, {QStringLiteral("Inventory"), QStringLiteral("InwardsGoods")});
        failing.count();
        bookDelivery(db, d);
        const int writes = failing.writes();
        failing.disarm();
        QVERIFY(writes > 0);
        for (int n = 1; n <= writes; ++n) {
            const QVariantMap before = itemRow(s.t, s.tea);
            const qsizetype recorded = deliveries(s.t).size();
            failing.arm(n);
            bool failed = false;
            try {
                bookDelivery(db, d);
            } catch (const DbError&) {
                failed = true;
            }
            failing.disarm();
            if (failed) {
                QCOMPARE(itemRow(s.t, s.tea), before);
                QCOMPARE(deliveries(s.t).size(), recorded);
            } else {
                QCOMPARE(itemRow(s.t, s.tea).value("StockCount").toDouble(), before.value("StockCount").toDouble() + 6);
                QCOMPARE(deliveries(s.t).size(), recorded + 1);
            }
        }
        QCOMPARE(bookDelivery(db, d).outcome, Outcome::Booked);
        // Every delivery recorded moved the stock, and none that was not.
        QCOMPARE(itemRow(s.t, s.tea).value("StockCount").toDouble(), 10.0 + 6.0 * double(deliveries(s.t).size()));
    }
};

QV_TEST(InwardsGoodsTest)
#include "InwardsGoodsTest.moc"
