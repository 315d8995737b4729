// The first line of a sale on the demo shop when the transaction number cannot be stored:
// what the operator is told, what is kept, and the sale once the disk has room again.

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "road/RoadFixture.h"
#include "sale/items/Form55.h"
#include "sale/touch/ColourTouchScreen.h"
#include "support/DecimalSymbols.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QTest>

using namespace qv;

class FirstLineRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void numberThatCannotBeStored_data()
    {
        qvtest::bothDecimalSymbols();
    }

    // The settings file refuses the new number as a full disk does. The item pressed for
    // the first line gives the message that names the transaction number (not the one of
    // a stock update: no stock was touched), no line, no number used up; the entry box
    // has the keyboard. With the room back the same press sells under the next number.
    void numberThatCannotBeStored()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        road::fillShop(t);
        road::setDecimalSymbol(t, symbol);
        ColourTouchScreen& screen = road::startUp(t);
        Form7* manager = road::manager(t);
        QVERIFY(manager);
        QTest::mouseClick(manager->Command1, Qt::LeftButton);
        App& a = t.app();
        Database& prefs = t.db(DataFile::Prefs);
        const qint64 before = prefs.scalar(QStringLiteral("SELECT \"RefNumber\" FROM \"Global\"")).toLongLong();
        const double stock = road::stockOf(t, QStringLiteral("Earl Grey"));
        prefs.exec(QStringLiteral("CREATE TRIGGER full BEFORE UPDATE ON \"Global\" "
                                  "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
        t.dialogs().clear();

        QVERIFY(road::pressGroup(screen, QStringLiteral("Tea")));
        QVERIFY(road::pressItem(screen, QStringLiteral("Earl Grey")));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2470});
        const Message shown = t.dialogs().calls.constLast().message;
        QCOMPARE(shown.icon, Icon::Exclamation);
        QVERIFY2(shown.text.contains(QStringLiteral("transaction number")), qPrintable(shown.text));
        QVERIFY2(!shown.text.contains(QStringLiteral("inventory")), qPrintable(shown.text));
        QVERIFY(!road::priceComputer(t));
        QVERIFY(screen.isEnabled());
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), screen.Text18);
        QCOMPARE(road::openLines(t).size(), 0);
        QCOMPARE(road::stockOf(t, QStringLiteral("Earl Grey")), stock);
        QCOMPARE(prefs.scalar(QStringLiteral("SELECT \"RefNumber\" FROM \"Global\"")).toLongLong(), before);

        prefs.exec(QStringLiteral("DROP TRIGGER full"));
        t.dialogs().clear();
        QVERIFY(road::pressItem(screen, QStringLiteral("Earl Grey")));
        Form55* pc = road::priceComputer(t);
        QVERIFY(pc);
        QCOMPARE(pc->LineUnitPriceExclTax->text(), road::inForm(QStringLiteral("2.10"), symbol));
        road::acceptWithQuantity(*pc, QStringLiteral("2"));
        const QList<QVariantMap> lines = road::openLines(t);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.at(0).value(QStringLiteral("RefNumber")).toLongLong(), before + 1);
        QCOMPARE(a.state().CurrentRefNumber, qint32(before + 1));
        QCOMPARE(road::stockOf(t, QStringLiteral("Earl Grey")), stock - 2);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>());
    }
};

QV_TEST(FirstLineRoadTest)
#include "FirstLineRoadTest.moc"
