// The inventory window when an item cannot be read: a read failing behind First, Prev,
// Next or Last is told with the data file named, and the window stays on the item it
// shows, in the list it shows; the next press moves from there.

#include "InventoryFixture.h"
#include "core/data/DataPaths.h"
#include "platform/ScriptedDialogs.h"
#include "support/FaultyVfs.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QPushButton>

using namespace qv;
using namespace qvtest;
using namespace invtest;

namespace {

QPushButton* button(Form60& f, const QString& name)
{
    return name == QLatin1String("First")  ? f.Command7
           : name == QLatin1String("Prev") ? f.Command8
           : name == QLatin1String("Next") ? f.Command9
                                           : f.Command6;
}

// Where a button takes the window from item `at` of `count` (items "Item 1" .. in order).
int movedTo(const QString& name, int at, int count)
{
    return name == QLatin1String("First")  ? 1
           : name == QLatin1String("Prev") ? std::max(1, at - 1)
           : name == QLatin1String("Next") ? std::min(count, at + 1)
                                           : count;
}

int itemShown(Form60& f)
{
    return f.Text1->text().section(QLatin1Char(' '), 1).toInt();
}

} // namespace

class InventoryReadFailureTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FaultyVfs::install(); }

    // Each read of a navigation press fails in turn, on the middle item of three. A press
    // whose read failed says so, naming the stock file, and the boxes still show the middle
    // item with its prices, in the list shown; a press that did not meet the fault moves.
    // Either way the press after it (the other direction, the fault gone) moves from the
    // item shown: a list read again from its start would land elsewhere.
    void navigationReadFailureStaysOnTheItemShown_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("then");
        for (const auto& [pressed, then] : {std::pair{"First", "Next"}, std::pair{"Prev", "Next"},
                                            std::pair{"Next", "Prev"}, std::pair{"Last", "Prev"}})
            QTest::newRow(pressed) << QString::fromLatin1(pressed) << QString::fromLatin1(then);
    }
    void navigationReadFailureStaysOnTheItemShown()
    {
        QFETCH(QString, pressed);
        QFETCH(QString, then);
        TestApp t;
        prepareShop(t);
        App& a = t.app();
        const int count = 3;
        for (int i = 1; i <= count; ++i)
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1").arg(i)},
                       {QStringLiteral("Group"), QStringLiteral("Group 1")},
                       {QStringLiteral("Cost"), double(i)},
                       {QStringLiteral("PriceExclTax"), 10.0 * i}});
        Form60& f = openInventory(t);
        // A list of its own, not the group list the window falls back on.
        QTest::mouseClick(f.Command12, Qt::LeftButton);
        const int caption = f.listCaption();
        QVERIFY(caption != 641);
        const QString path = databaseFor(a, QStringLiteral("Inventory")).path();
        const QString names = a.text(2160) + QLatin1Char(' ') + QDir::toNativeSeparators(path) + QLatin1Char(' ') + a.text(2174);
        int failed = 0;
        for (int n = 1;; ++n) {
            QVERIFY2(n < 100, "the press still meets the fault far past its reads");
            QTest::mouseClick(f.Command7, Qt::LeftButton);
            QTest::mouseClick(f.Command9, Qt::LeftButton);
            QCOMPARE(itemShown(f), 2);
            const qsizetype from = t.dialogs().calls.size();
            FaultyVfs::arm(FaultyVfs::Kind::Read, n);
            QTest::mouseClick(button(f, pressed), Qt::LeftButton);
            FaultyVfs::disarm();
            QStringList shown;
            for (qsizetype i = from; i < t.dialogs().calls.size(); ++i)
                if (t.dialogs().calls[i].kind == ScriptedDialogs::Call::Show)
                    shown << t.dialogs().calls[i].message.text;
            if (!FaultyVfs::fired()) {
                QCOMPARE(itemShown(f), movedTo(pressed, 2, count));
                QVERIFY(shown.isEmpty());
                break;
            }
            const int at = itemShown(f);
            if (shown.isEmpty()) {
                QCOMPARE(at, movedTo(pressed, 2, count));
            } else {
                ++failed;
                QCOMPARE(at, 2);
                QCOMPARE(f.Excl[0]->text(), QStringLiteral("20.00"));
                QCOMPARE(shown.size(), 1);
                QVERIFY2(shown.first().contains(names), qPrintable(shown.first()));
            }
            QCOMPARE(f.listCaption(), caption);
            QTest::mouseClick(button(f, then), Qt::LeftButton);
            QCOMPARE(itemShown(f), movedTo(then, at, count));
            QCOMPARE(f.Excl[0]->text(), QStringLiteral("%1.00").arg(10 * movedTo(then, at, count)));
        }
        QVERIFY(failed > 0);
    }
};

QV_TEST(InventoryReadFailureTest)
#include "InventoryReadFailureTest.moc"
