// A sale line moves stock by the inventory record's rule on either store: the item's own
// count, its parent's by the parent's share, nothing for an item whose stock is not counted
// or that is gone, and no line at all for an item whose parent is gone. Sold by a scan into
// the entry box, as a till sells; on the shop's server the plain case is the line's one
// statement, elsewhere the inventory record's reading of the item.

#include "day/DayPlan.h"

#include "core/data/DataPaths.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace qv;

namespace {

const QString Croissant = QStringLiteral("Croissant");
const QString CroissantCode = QStringLiteral("4000000000211");
const QString Espresso = QStringLiteral("Espresso");

// The station's open lines, each by its fields' names as the store spells them.
QList<QVariantMap> openLines(App& a)
{
    QList<QVariantMap> lines;
    QSqlQuery q = databaseFor(a, QStringLiteral("Temporary"))
                      .exec(QStringLiteral("SELECT * FROM \"Temporary\" WHERE \"STN\" = ? ORDER BY rowid"),
                            {a.state().CurrentStn});
    while (q.next()) {
        QVariantMap line;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            line.insert(r.fieldName(i).toLower(), r.value(i));
        lines << line;
    }
    return lines;
}

void changeItem(App& a, const QString& sets, const QVariantList& values, const QString& item)
{
    databaseFor(a, QStringLiteral("Inventory"))
        .exec(QStringLiteral("UPDATE \"Inventory\" SET %1 WHERE \"Item\" = ?").arg(sets), QVariantList(values) << item);
}

qint64 rowOf(App& a, const QString& item)
{
    return databaseFor(a, QStringLiteral("Inventory"))
        .scalar(QStringLiteral("SELECT rowid FROM \"Inventory\" WHERE \"Item\" = ?"), {item})
        .toLongLong();
}

} // namespace

class StockMoveRuleTest : public QObject
{
    Q_OBJECT

private slots:
    // The croissant sold twice in one sale: first as it is in the demo shop, then as the
    // row says. The second line's amounts are the first's, field for field (the stock rule
    // changes only what the line took); what it took, and every item's count, are the
    // rule's; the sale completes with the lines stored and the stock as the lines left it,
    // and the next sale's croissant, plain again, moves its own count.
    void aLineMovesStockByTheInventoryRule_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("croissantMoves");
        QTest::addColumn<double>("espressoMoves");
        QTest::addColumn<bool>("stored");
        for (const QString symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(name), symbol))) << symbol;
            };
            row("its own stock") << QStringLiteral("plain") << -1.0 << 0.0 << true;
            row("sold from its parent") << QStringLiteral("linked") << 0.0 << -2.0 << true;
            row("stock not counted") << QStringLiteral("uncounted") << 0.0 << 0.0 << true;
            row("stock not counted from while on the Price Computer") << QStringLiteral("uncounted meanwhile") << 0.0 << 0.0
                                                                      << true;
            row("its parent's stock not counted") << QStringLiteral("parent uncounted") << 0.0 << 0.0 << true;
            row("gone while on the Price Computer") << QStringLiteral("missing") << 0.0 << 0.0 << true;
            row("its parent gone") << QStringLiteral("parent missing") << 0.0 << 0.0 << false;
        }
    }

    void aLineMovesStockByTheInventoryRule()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, kind);
        QFETCH(double, croissantMoves);
        QFETCH(double, espressoMoves);
        QFETCH(bool, stored);

        qvtest::TestApp t;
        day::prepareShop(t, symbol);
        App& a = t.app();
        day::Till till(a, t.dialogs(), symbol);
        QVERIFY2(day::beginDay(till), qPrintable(till.error));
        std::map<QString, double> expected = day::stockCounts(a);
        const qint64 croissantRow = rowOf(a, Croissant);
        const qint64 espressoRow = rowOf(a, Espresso);
        const auto minimumOf = [&](const QString& item) {
            return databaseFor(a, QStringLiteral("Inventory"))
                .scalar(QStringLiteral("SELECT \"LowStockAlarm\" FROM \"Inventory\" WHERE \"Item\" = ?"), {item});
        };
        const QVariant croissantMinimum = minimumOf(Croissant);
        const QVariant espressoMinimum = minimumOf(Espresso);

        day::Sale sale;
        sale.what = kind;
        QVERIFY2(till.sellByScan(sale, CroissantCode, Croissant), qPrintable(till.error));
        expected[Croissant] -= 1;

        if (kind == QLatin1String("uncounted"))
            changeItem(a, QStringLiteral("\"LowStockAlarm\" = ?"), {InventoryRecord::NotCounted}, Croissant);
        if (kind.startsWith(QLatin1String("linked")) || kind.startsWith(QLatin1String("parent")))
            changeItem(a, QStringLiteral("\"ParentEnable1\" = 1, \"Parent1\" = ?, \"ParentQty1\" = 2"),
                       {kind == QLatin1String("parent missing") ? QStringLiteral("Gone") : Espresso}, Croissant);
        if (kind == QLatin1String("parent uncounted"))
            changeItem(a, QStringLiteral("\"LowStockAlarm\" = ?"), {InventoryRecord::NotCounted}, Espresso);

        // The second scan, its line on the Price Computer; another station renames the item,
        // or switches its stock control off, while the line is on show there.
        const qsizetype shownBefore = t.dialogs().messageNumbers().size();
        QTest::keyClicks(day::keyboard(), CroissantCode);
        QTest::keyClick(day::keyboard(), Qt::Key_Return);
        if (kind == QLatin1String("missing"))
            changeItem(a, QStringLiteral("\"Item\" = ?"), {QStringLiteral("Croissant (gone)")}, Croissant);
        if (kind == QLatin1String("uncounted meanwhile"))
            changeItem(a, QStringLiteral("\"LowStockAlarm\" = ?"), {InventoryRecord::NotCounted}, Croissant);
        QVERIFY2(till.acceptLine(Croissant, 1), qPrintable(till.error));
        const QList<int> shown = t.dialogs().messageNumbers().mid(shownBefore);
        if (stored) {
            QCOMPARE(shown, QList<int>{});
            sale.lines << day::Sold{Croissant, 1};
        } else {
            QCOMPARE(shown, QList<int>{1298});
            QVERIFY2(t.dialogs().calls.last().message.text.contains(a.text(2600).arg(Croissant)),
                     qPrintable(t.dialogs().calls.last().message.text));
            QVERIFY2(till.atTouchScreen(), qPrintable(till.error));
        }
        expected[Croissant] += croissantMoves;
        expected[Espresso] += espressoMoves;

        const QList<QVariantMap> lines = openLines(a);
        QCOMPARE(lines.size(), stored ? 2 : 1);
        QCOMPARE(lines.first().value(QStringLiteral("stockrowid")).toLongLong(), croissantRow);
        QCOMPARE(lines.first().value(QStringLiteral("stocktaken")).toDouble(), -1.0);
        if (stored) {
            const QVariantMap& first = lines.first();
            const QVariantMap& second = lines.last();
            const qint64 tookFrom = croissantMoves != 0 ? croissantRow : espressoMoves != 0 ? espressoRow : 0;
            QCOMPARE(second.value(QStringLiteral("stockrowid")).toLongLong(), tookFrom);
            QCOMPARE(second.value(QStringLiteral("stocktaken")).toDouble(), croissantMoves + espressoMoves);
            for (auto f = first.constBegin(); f != first.constEnd(); ++f) {
                if (f.key() == QLatin1String("rowid") || f.key().startsWith(QLatin1String("stock")))
                    continue;
                QVERIFY2(second.value(f.key()) == f.value(),
                         qPrintable(QStringLiteral("%1: %2, the first line's %3")
                                        .arg(f.key(), second.value(f.key()).toString(), f.value().toString())));
            }
        }
        if (kind == QLatin1String("missing"))
            changeItem(a, QStringLiteral("\"Item\" = ?"), {Croissant}, QStringLiteral("Croissant (gone)"));
        QCOMPARE(day::stockCounts(a), expected);

        day::Till::Payment cash;
        cash.cash = -1;
        QVERIFY2(till.doneAndPay(sale, cash), qPrintable(till.error));
        QCOMPARE(databaseFor(a, QStringLiteral("Transactions"))
                     .scalar(QStringLiteral("SELECT count(*) FROM \"Transactions\" WHERE \"RefNumber\" = ?"), {sale.number})
                     .toInt(),
                 int(sale.lines.size()));
        QCOMPARE(day::stockCounts(a), expected);

        // The next sale, the croissant plain again.
        changeItem(a, QStringLiteral("\"ParentEnable1\" = 0, \"LowStockAlarm\" = ?"), {croissantMinimum}, Croissant);
        changeItem(a, QStringLiteral("\"LowStockAlarm\" = ?"), {espressoMinimum}, Espresso);
        day::Sale next;
        next.what = QStringLiteral("the next sale");
        QVERIFY2(till.sellByScan(next, CroissantCode, Croissant), qPrintable(till.error));
        expected[Croissant] -= 1;
        QCOMPARE(day::stockCounts(a), expected);
        QVERIFY2(till.doneAndPay(next, cash), qPrintable(till.error));
        QCOMPARE(day::stockCounts(a), expected);
    }
};

QV_TEST(StockMoveRuleTest)
#include "StockMoveRuleTest.moc"
