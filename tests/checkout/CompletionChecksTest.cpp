/*
 * Checks which questions and refusals stand between a sale's figures and its completion, and in
 * what order they come. Each row fills a CompletionFigures, checksOf walks completionCheck from
 * one check to the next as if the operator had passed each, and the resulting lines are compared
 * with the expected list. The rows build on one another: one figures variable is changed step by
 * step and set back to the paid cash sale where a new group begins, so moving or removing a row
 * can change those after it.
 */
#include "checkout/CompletionChecks.h"

#include "support/TestRegistry.h"

#include <QTest>

using namespace qv;

namespace {

// Turns a kind into the words the expected lines begin with. The switch has no default, so a
// compiler that warns of unhandled enumerators points to a kind added later.
QString kindName(CompletionCheck::Kind kind)
{
    switch (kind) {
    case CompletionCheck::Kind::None:
        return QStringLiteral("none");
    case CompletionCheck::Kind::FloorLimit:
        return QStringLiteral("floor limit");
    case CompletionCheck::Kind::StandardDiscount:
        return QStringLiteral("standard discount");
    case CompletionCheck::Kind::AskToContinue:
        return QStringLiteral("ask");
    case CompletionCheck::Kind::EftposOff:
        return QStringLiteral("eftpos off");
    case CompletionCheck::Kind::EftposToSend:
        return QStringLiteral("eftpos to send");
    case CompletionCheck::Kind::Underpaid:
        return QStringLiteral("underpaid");
    }
    // Reached only by a value outside the cases; its line would then begin with no name and match
    // no row.
    return {};
}

QString boxName(CompletionCheck::Box box)
{
    switch (box) {
    case CompletionCheck::Box::None:
        // A dash keeps the place of a missing box, so that a line still shows which of the two
        // boxes is meant: "- cash" clears nothing and puts the focus on cash.
        return QStringLiteral("-");
    case CompletionCheck::Box::CashTendered:
        return QStringLiteral("cash");
    case CompletionCheck::Box::CardTendered:
        return QStringLiteral("card");
    case CompletionCheck::Box::EftposTendered:
        return QStringLiteral("eftpos");
    }
    return {};
}

// Every check the figures meet, in the order the window makes them when each is passed:
// "kind text question|refusal clears focus".
QStringList checksOf(const CompletionFigures& f)
{
    QStringList out;
    // The first call names no earlier check and starts at the beginning; each later one passes the
    // kind just met and gets the one after it. The walk ends at a check that tests false, so it
    // relies on no kind coming back. Refusals are stepped over like questions, which lets one row
    // list several.
    for (CompletionCheck c = completionCheck(f); c; c = completionCheck(f, c.kind))
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(kindName(c.kind))
                   .arg(c.text)
                   .arg(c.question ? QStringLiteral("asked") : QStringLiteral("refused"), boxName(c.clears),
                        boxName(c.focus));
    return out;
}

// A cash sale of 50.00 paid in full in cash, nothing set that asks.
CompletionFigures paidInCash()
{
    // Fields not set here keep the struct's defaults, and the first row expects these to raise no
    // check.
    CompletionFigures f;
    f.type = SaleStore::Type::CashSale;
    f.amountDue = 50;
    f.received = 50;
    return f;
}

} // namespace

// Lets QTest hold the struct in a column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(CompletionFigures)

class CompletionChecksTest : public QObject
{
    Q_OBJECT

private slots:
    void checksInOrder_data()
    {
        QTest::addColumn<CompletionFigures>("figures");
        QTest::addColumn<QStringList>("checks");

        const CompletionFigures paid = paidInCash();
        QTest::newRow("paid in full") << paid << QStringList();

        // The amount due stays 50; only the card amount against its limit matters here: 150 is
        // above 100.
        CompletionFigures f = paid;
        f.cardTendered = 150;
        f.received = 150;
        f.cardFloorLimit = 100;
        QTest::newRow("card above the floor limit")
            << f << QStringList { QStringLiteral("floor limit 2476 asked card cash") };
        // The limit itself is still allowed: 100 against 100 asks nothing.
        f.cardTendered = 100;
        QTest::newRow("card at the floor limit") << f << QStringList();
        f.cardTendered = 5000;
        // A limit of 0 means none is set; otherwise the 5000 on the card would be asked about.
        f.cardFloorLimit = 0;
        QTest::newRow("no floor limit set") << f << QStringList();

        f = paid;
        // The question needs both an open discount and a customer's percentage above 0; the next
        // two rows take away one at a time.
        f.discountOpen = true;
        f.customerStandardDiscount = 5;
        QTest::newRow("standard discount not given")
            << f << QStringList { QStringLiteral("standard discount 1303 asked - -") };
        f.discountOpen = false;
        QTest::newRow("discount given already") << f << QStringList();
        f.discountOpen = true;
        f.customerStandardDiscount = 0;
        QTest::newRow("customer without discount") << f << QStringList();

        f = paid;
        f.askBeforeCompleting = true;
        QTest::newRow("ask before completing") << f << QStringList { QStringLiteral("ask 1304 asked - cash") };
        // The general question is still switched on, but with an EFTPOS amount 1305 takes the
        // place of 1304.
        f.eftposTendered = 50;
        f.sendToEftpos = true;
        QTest::newRow("EFTPOS asks its own question")
            << f << QStringList { QStringLiteral("eftpos to send 1305 asked eftpos cash") };
        // Neither question is left once the amount is sent, though askBeforeCompleting is still
        // true.
        f.eftposSent = true;
        QTest::newRow("EFTPOS sent: a second OK completes") << f << QStringList();
        f.eftposSent = false;
        f.sendToEftpos = false;
        QTest::newRow("EFTPOS with sending off")
            << f << QStringList { QStringLiteral("eftpos off 1217 refused eftpos cash") };

        f = paid;
        // One cent short is enough for the refusal.
        f.received = 49.99;
        QTest::newRow("cash sale underpaid") << f << QStringList { QStringLiteral("underpaid 1219 refused - cash") };
        f.type = SaleStore::Type::Charge;
        QTest::newRow("charge underpaid") << f << QStringList { QStringLiteral("underpaid 1219 refused - cash") };
        // Still 49.99 against 50: the type alone lifts the check.
        f.type = SaleStore::Type::Refund;
        QTest::newRow("refund takes no payment") << f << QStringList();
        f.type = SaleStore::Type::JobCosting;
        QTest::newRow("job costing takes no payment") << f << QStringList();
        f = paid;
        f.amountDue = 0;
        f.received = 0;
        QTest::newRow("nothing due") << f << QStringList();
        // Nothing received is not short of a negative amount, so 0 against -10 passes.
        f.amountDue = -10;
        QTest::newRow("money back") << f << QStringList();

        // Passed one after another, the questions come in the window's order.
        f = paid;
        // 50 on the card is above 40, and 50 received covers the 50 due, so only questions appear.
        f.cardFloorLimit = 40;
        f.cardTendered = 50;
        f.discountOpen = true;
        f.customerStandardDiscount = 5;
        f.askBeforeCompleting = true;
        QTest::newRow("floor limit, discount, then the question")
            << f
            << QStringList { QStringLiteral("floor limit 2476 asked card cash"),
                             QStringLiteral("standard discount 1303 asked - -"),
                             QStringLiteral("ask 1304 asked - cash") };
        // Everything at once comes in the window's order.
        f = paid;
        f.cardFloorLimit = 100;
        f.cardTendered = 150;
        f.discountOpen = true;
        f.customerStandardDiscount = 10;
        f.askBeforeCompleting = true;
        // An EFTPOS amount with sending left off brings the refusal 1217, and 1304 is not asked
        // although it is switched on. Card and EFTPOS make 150 + 20 = 170 against 200 due, hence
        // underpaid at the end.
        f.eftposTendered = 20;
        f.amountDue = 200;
        f.received = 170;
        QTest::newRow("every check") << f
                                     << QStringList { QStringLiteral("floor limit 2476 asked card cash"),
                                                      QStringLiteral("standard discount 1303 asked - -"),
                                                      QStringLiteral("eftpos off 1217 refused eftpos cash"),
                                                      QStringLiteral("underpaid 1219 refused - cash") };
    }

    void checksInOrder()
    {
        QFETCH(CompletionFigures, figures);
        QFETCH(QStringList, checks);
        // Whole lists are compared, so a missing, extra or misplaced check fails the row.
        QCOMPARE(checksOf(figures), checks);
    }
};

QV_TEST(CompletionChecksTest)
#include "CompletionChecksTest.moc"
