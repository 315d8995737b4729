/*
 * Checks the money arithmetic of a sale from typed text to shown text, one table row per case.
 * Amounts are parsed under the row's decimal symbol and turned into charges, the unrounded total
 * and the tenders into a payment, and the amounts due and received into a balance, so each step
 * needs the results of the one before. The results are compared as formatted text, which means
 * that value, decimals and grouping all have to match. The sale type is derived last, from the
 * kind and the amount due. The calculator is built anew for each row, so no state passes between
 * cases.
 */
#include "checkout/SaleSums.h"
#include "support/TestRegistry.h"

#include <QStringList>
#include <QTest>

#include <array>

using namespace qv;

namespace {

using Type = SaleStore::Type;

} // namespace

class SaleSumsTest : public QObject
{
    Q_OBJECT

private slots:
    // The chain from the amounts the boxes hold, as typed under the decimal symbol, to
    // what the boxes then show: each amount is rounded where its box writes it (the gross
    // before the discount is taken off, the net before the tax factor), the cash rounding
    // only applies to a sale paid all in cash, the cash out is never scaled by the tax,
    // and the type follows the amount due.
    void chain_data()
    {
        // Each row below streams its values in the order of these columns, and chain() fetches
        // them by these names. A column that is added, moved or renamed has to change in all three
        // places, because Qt Test checks names and types only at run time.
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("format");
        // Typed: the sale totals including and excluding tax, fees, discount, cash out.
        QTest::addColumn<QStringList>("charges");
        QTest::addColumn<bool>("inclusiveView");
        QTest::addColumn<QStringList>("tenders"); // cash, cheque, card, EFTPOS, other
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("typeInForce");
        QTest::addColumn<int>("roundingMode");
        QTest::addColumn<double>("roundingUnit");
        // Shown: gross, net, unrounded, due, received, owing, excl tax, tax.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("type");

        // The type columns are plain ints, so the enum values are converted here and chain() casts
        // them back to Type.
        const int cash = int(Type::CashSale), charge = int(Type::Charge), refund = int(Type::Refund),
                  job = int(Type::JobCosting);
        // chain() reads positions 0 to 4 without checking the length, so a tender list needs all
        // five entries, zeros included.
        const QStringList noTenders{"0", "0", "0", "0", "0"};
        QTest::newRow("cash sale paid exactly, point")
            << "." << "###,##0.00" << QStringList{"110.00", "100.00", "0", "0", "0"} << false
            << QStringList{"110", "0", "0", "0", "0"} << 1 << cash << 0 << 0.0
            << QStringList{"100.00", "100.00", "110.00", "110.00", "110.00", "0.00", "100.00", "10.00"} << cash;
        // Under the comma the point groups thousands, so the tender "1.500" is 1500 and not 1.5.
        // The change is 1500 - 1320 = 180.
        QTest::newRow("thousands grouped, comma")
            << "," << "###,##0.00" << QStringList{"1.320,00", "1.200,00", "0", "0", "0"} << false
            << QStringList{"1.500", "0", "0", "0", "0"} << 1 << cash << 0 << 0.0
            << QStringList{"1.200,00", "1.200,00", "1.320,00", "1.320,00", "1.500,00", "180,00", "1.200,00", "120,00"}
            << cash;
        // 60.00 at 10% and 40.00 at 25%: one factor of 1.16 over the sale.
        QTest::newRow("two taxes, fees and discount excl tax")
            << "." << "0.00" << QStringList{"116.00", "100.00", "5", "-10.5", "0"} << false
            << QStringList{"120", "0", "0", "0", "0"} << 1 << cash << 0 << 0.0
            << QStringList{"105.00", "94.50", "109.62", "109.62", "120.00", "10.38", "94.50", "15.12"} << cash;
        // In the inclusive view fees and discount already contain tax: 116 + 5.80 = 121.80 gross,
        // less 11.60 gives 110.20, which is due as it stands. The amount without tax is found by
        // dividing, 110.20 / 1.16 = 95.00, and the tax is the remaining 15.20.
        QTest::newRow("two taxes, fees and discount incl tax, comma")
            << "," << "0.00" << QStringList{"116,00", "100,00", "5,80", "-11,60", "0"} << true
            << QStringList{"110,20", "0", "0", "0", "0"} << 1 << cash << 0 << 0.0
            << QStringList{"121,80", "110,20", "110,20", "110,20", "110,20", "0,00", "95,00", "15,20"} << cash;
        // 10 + 0.125 shows 10.13; the discount comes off that, not off 10.125.
        QTest::newRow("rounded at the gross box")
            << "." << "0.00" << QStringList{"11.00", "10.00", "0.125", "-0.004", "0"} << false << noTenders << 1
            << cash << 0 << 0.0
            << QStringList{"10.13", "10.13", "11.14", "11.14", "0.00", "-11.14", "10.13", "1.01"} << cash;
        // The same charges as the case before, now with cash: 11.14 goes to 11.15. The tax is the
        // due amount less the untaxed one, so the rounding cent lands there: 11.15 - 10.13 = 1.02
        // instead of 1.01.
        QTest::newRow("cash rounded to the nearest 0.05")
            << "." << "0.00" << QStringList{"11.00", "10.00", "0.125", "-0.004", "0"} << false
            << QStringList{"20", "0", "0", "0", "0"} << 1 << cash << 3 << 0.05
            << QStringList{"10.13", "10.13", "11.14", "11.15", "20.00", "8.85", "10.13", "1.02"} << cash;
        // Mode and unit are those of the case before, so the 5 by cheque is what keeps the due at
        // 11.14.
        QTest::newRow("a cheque besides the cash: no rounding, comma")
            << "," << "0.00" << QStringList{"11,00", "10,00", "0,125", "-0,004", "0"} << false
            << QStringList{"10", "5", "0", "0", "0"} << 1 << cash << 3 << 0.05
            << QStringList{"10,13", "10,13", "11,14", "11,14", "15,00", "3,86", "10,13", "1,01"} << cash;
        // The 20 is added after the tax factor, 100 * 1.1 + 20 = 130, and also to the amount
        // without tax, 100 + 20 = 120. The tax therefore stays 10.
        QTest::newRow("cash out not taxed")
            << "." << "0.00" << QStringList{"110.00", "100.00", "0", "0", "20"} << false
            << QStringList{"100", "0", "0", "0", "0"} << 1 << cash << 0 << 0.0
            << QStringList{"100.00", "100.00", "130.00", "130.00", "100.00", "-30.00", "120.00", "10.00"} << cash;
        // "1.5" is no amount under the comma: the box counts as 0.
        QTest::newRow("fees typed with the wrong symbol")
            << "," << "0.00" << QStringList{"11,00", "10,00", "1.5", "0", "0"} << false << noTenders << 1 << cash
            << 0 << 0.0 << QStringList{"10,00", "10,00", "11,00", "11,00", "0,00", "-11,00", "10,00", "1,00"} << cash;
        // A format without decimals makes the boxes round to whole numbers: 1000 + 2.5 shows
        // 1,003, and 1003 * 1.15 = 1153.45 shows 1,153. The change is then 1200 - 1153 = 47.
        QTest::newRow("whole units")
            << "." << "###,##0" << QStringList{"1,150", "1,000", "2.5", "0", "0"} << false
            << QStringList{"1,200", "0", "0", "0", "0"} << 1 << cash << 3 << 0.05
            << QStringList{"1,003", "1,003", "1,153", "1,153", "1,200", "47", "1,003", "150"} << cash;
        // The payment is still worked out as a cash sale, so nothing counts as received and 0 -
        // (-22) = 22 is left over. Only the type derived afterwards becomes a refund.
        QTest::newRow("below 0 turns a cash sale into a refund")
            << "." << "0.00" << QStringList{"-22.00", "-20.00", "0", "0", "0"} << false << noTenders << 1 << cash
            << 0 << 0.0 << QStringList{"-20.00", "-20.00", "-22.00", "-22.00", "0.00", "22.00", "-20.00", "-2.00"}
            << refund;
        // The same amounts with the refund already in force: received equals the due -22, which
        // leaves 0 owing.
        QTest::newRow("a refund counts its due as received")
            << "." << "0.00" << QStringList{"-22.00", "-20.00", "0", "0", "0"} << false << noTenders << 1 << refund
            << 3 << 0.05 << QStringList{"-20.00", "-20.00", "-22.00", "-22.00", "-22.00", "0.00", "-20.00", "-2.00"}
            << refund;
        // The 60 typed as cash is ignored: a charge counts its due 55 as received, so no change of
        // 5 appears.
        QTest::newRow("a charge takes no tenders")
            << "," << "0.00" << QStringList{"55,00", "50,00", "0", "0", "0"} << false
            << QStringList{"60", "0", "0", "0", "0"} << 2 << charge << 3 << 0.05
            << QStringList{"50,00", "50,00", "55,00", "55,00", "55,00", "0,00", "50,00", "5,00"} << charge;
        // Kind 4 keeps its type at -5.50, where kind 1 would turn into a refund. As with a charge,
        // the due counts as received.
        QTest::newRow("a job costing below 0 stays one")
            << "." << "0.00" << QStringList{"-5.50", "-5.00", "0", "0", "0"} << false << noTenders << 4 << job << 0
            << 0.0 << QStringList{"-5.00", "-5.00", "-5.50", "-5.50", "-5.50", "0.00", "-5.00", "-0.50"} << job;
    }
    void chain()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, format);
        QFETCH(QStringList, charges);
        QFETCH(bool, inclusiveView);
        QFETCH(QStringList, tenders);
        QFETCH(int, kind);
        QFETCH(int, typeInForce);
        QFETCH(int, roundingMode);
        QFETCH(double, roundingUnit);
        QFETCH(QStringList, shown);
        QFETCH(int, type);

        // Takes the first character of the symbol, so a row's symbol must not be empty.
        const SaleSums sums(format, symbol.at(0));
        const SaleSums::Charges c = sums.charges(sums.read(charges[0]), sums.read(charges[1]), sums.read(charges[2]),
                                                 sums.read(charges[3]), sums.read(charges[4]), inclusiveView);
        std::array<double, 5> amounts{};
        for (int i = 0; i < 5; ++i)
            amounts[size_t(i)] = sums.read(tenders[i]);
        const SaleSums::Payment p = sums.payment(c.unrounded, amounts, Type(typeInForce), roundingMode, roundingUnit);
        // Works from the due amount after cash rounding, not from c.unrounded; that is how a
        // rounding difference reaches the change and the tax.
        const SaleSums::Balance b = sums.balance(p.due, p.received, c.exclTax);
        // The order here must follow the "shown" column, since the lists are compared position by
        // position.
        const QStringList got{sums.text(c.gross),    sums.text(c.net),   sums.text(c.unrounded),
                              sums.text(p.due),      sums.text(p.received), sums.text(b.owingOrChange),
                              sums.text(c.exclTax), sums.text(b.tax)};
        QCOMPARE(got, shown);
        QCOMPARE(int(SaleSums::typeFor(kind, p.due)), type);
    }
};

QV_TEST(SaleSumsTest)
#include "SaleSumsTest.moc"
