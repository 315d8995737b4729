/*
 * Checks how a stored sale is found again, posted line by line as the open sale and handed to
 * Form17 with its stored payments. The first tests call the reading functions directly on rows put
 * into Summary and Transactions. The later ones go through the windows: Touch2 is opened first,
 * the sale is chosen in Form14's list, and the outcome is read from the Temporary rows of the
 * LocalTmp file, the running totals in the application's state and the fields of Form17. Several
 * run with both decimal symbols, which may change the text shown but not the figures.
 */
#include "sale/items/Regenerate.h"

#include "checkout/Form17.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "registers/Form11.h"
#include "sale/items/Form55.h"
#include "registers/RegisterFixture.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "shell/Form14.h"
#include "support/DecimalSymbols.h"
#include "support/MenuSteps.h"
#include "support/StartNotices.h"
#include "support/TestRegistry.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace qv;
using namespace touchwin;

// Each test builds its own TestApp and puts in the sales it needs, so the reference numbers 7 and
// 8 can be used again from test to test.
class RegenerateTest : public QObject
{
    Q_OBJECT

    static void storeSale(qvtest::TestApp& t, int ref, const QString& type, const QList<QVariantMap>& lines)
    {
        // Tax is the amount for the whole line and not per unit, so it is added once: 2 at 10.00
        // with tax 2.50 makes 22.50, not 25.00.
        double total = 0;
        for (const QVariantMap& l : lines)
            total += l.value("Quantity").toDouble() * l.value("Price").toDouble() + l.value("Tax").toDouble();
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                    {{"RefNumber", ref}, {"Type", type}, {"TotalTaxed", total}, {"SaleDate", QDate(2026, 3, 4)}});
        // Each map is copied because the sale's number is added to it; the caller's list stays as
        // it was. That number is what ties the lines to the Summary row.
        for (QVariantMap l : lines) {
            l.insert(QStringLiteral("RefNumber"), ref);
            t.insertRow(DataFile::Sales, QStringLiteral("Transactions"), l);
        }
    }

private slots:
    // Each stored sale is listed once, also two that share a number; the lines of each are
    // those stored with it.
    void listGivesEachStoredSaleOnce()
    {
        qvtest::TestApp t;
        QList<qint64> rows;
        // Two sales share number 7 and differ in their moment alone, so a list or a query that
        // went by the number would merge them.
        const std::pair<int, const char*> stored[] = {
            {7, "2026-03-04T10:00:00"}, {7, "2026-03-04T11:00:00"}, {8, "2026-03-04T12:00:00"}};
        for (const auto& [ref, moment] : stored) {
            // The row id that insertRow gives back is kept, as it is the one thing that tells the
            // two sales numbered 7 apart in the list.
            rows << t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{"RefNumber", ref}, {"SaleDate", moment}});
            // The line carries its sale's moment as its description, so a line fetched for the
            // wrong sale gives itself away.
            t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                        {{"RefNumber", ref}, {"SaleDate", moment}, {"Description", QString::fromLatin1(moment)}});
        }
        Database& sales = regenerationDatabase(t.app());
        const QList<StoredSaleEntry> listed = regenerationSales(sales);
        QCOMPARE(listed.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(listed[i].summaryRow, rows[i]);
            QCOMPARE(listed[i].refNumber, qint64(stored[i].first));
            const StoredSaleLines own = storedSaleLines(sales, listed[i]);
            // storedSaleLines gives a condition with its parameters and not the lines themselves;
            // the caller puts it into a query of its own and must pass both on together.
            QSqlQuery q = sales.exec(
                QStringLiteral("SELECT \"Description\" FROM \"Transactions\" WHERE %1").arg(own.where), own.params);
            QStringList lines;
            while (q.next())
                lines << q.value(0).toString();
            // Exactly one line may come back. A condition on RefNumber 7 alone would bring two for
            // each of the first two sales.
            QCOMPARE(lines, QStringList{QString::fromLatin1(stored[i].second)});
        }
    }

    // The reprint reads a stored summary once: empty and missing values are absent (the
    // window keeps what it shows), stored ones come back as they were; a number not stored
    // gives nothing.
    void storedPaymentsReadTheSummaryRow()
    {
        qvtest::TestApp t;
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                    {{"RefNumber", 41}, {"Type", QStringLiteral("Charge")}, {"Discount", 1.5}, {"CashPd", 0},
                     {"CCPd", 12.25}, {"CCDetails", QStringLiteral("****1234")}, {"CashDetails", QString()},
                     {"Payments", QStringLiteral("On account")}, {"SaleDate", QStringLiteral("2026-03-04T10:30:00")}});
        Database& sales = t.db(DataFile::Sales);
        // Sale 42 was not stored, so the optional is empty. That is a different answer from a sale
        // whose single values are missing.
        QVERIFY(!storedPayments(sales, 42));
        const std::optional<StoredPayments> p = storedPayments(sales, 41);
        QVERIFY(p);
        QCOMPARE(p->type, QStringLiteral("Charge"));
        // Callers reach the values by position: amounts 0, 3 and 5 are Discount, CashPd and CCPd,
        // and texts 0, 2 and 6 are CashDetails, CCDetails and Payments. A change in the order of
        // the fields read would shift them.
        QCOMPARE(p->amounts[0], std::optional<double>(1.5));
        QCOMPARE(p->amounts[3], std::optional<double>(0)); // a stored 0 is a value
        QCOMPARE(p->amounts[5], std::optional<double>(12.25));
        QVERIFY(!p->texts[0]); // empty details
        QCOMPARE(p->texts[2], std::optional<QString>(QStringLiteral("****1234")));
        QCOMPARE(p->texts[6], std::optional<QString>(QStringLiteral("On account")));
        QVERIFY(!p->texts[5]);
        QCOMPARE(p->saleDate, std::optional<QDateTime>(QDateTime(QDate(2026, 3, 4), QTime(10, 30))));
    }

    void typesThatRegenerate_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("cash") << "Cash Sale" << true;
        QTest::newRow("refund") << "Refund" << true;
        // Barverkauf is accepted because the test sets language text 985 to it. Vente matches
        // neither that text nor an English name, so it is refused.
        QTest::newRow("translated") << "Barverkauf" << true;
        QTest::newRow("job costing") << "Job Costing" << false;
        QTest::newRow("other language") << "Vente" << false;
    }

    void typesThatRegenerate()
    {
        QFETCH(QString, type);
        QFETCH(bool, allowed);
        qvtest::TestApp t;
        // The text is replaced before the question is asked. The rows "Cash Sale" and "Refund"
        // have to pass even so, which shows that the English names hold whatever the language
        // says.
        t.app().language().setText(985, QStringLiteral("Barverkauf"));
        QCOMPARE(regenerableType(t.app(), type), allowed);
    }

    // The chosen sale's lines are posted again as the open sale and handed to Transaction
    // Details; nothing is stored as a new sale and no stock moves.
    void regeneratesAStoredSale()
    {
        qvtest::TestApp t;
        prepare(t);
        QVERIFY(qvtest::startNoticesAnswered(t));
        App& a = t.app();
        // Sale 7 has no customer, so the list's details show this text in Text2; setting it here
        // makes the expected value independent of the language file.
        a.language().setText(1066, QStringLiteral("No customer"));
        storeSale(t, 7, QStringLiteral("Cash Sale"),
                  {{{"Quantity", 2}, {"Price", 10.0}, {"Tax", 2.5}, {"Tax1", 2.5}, {"Description", "Tea"}, {"StockNo", "T1"}},
                   {{"Quantity", 1}, {"Price", 4.0}, {"Tax", 0.5}, {"Tax1", 0.5}, {"Description", "Cake"}, {"StockNo", "C1"}}});
        // The second sale is of a type that cannot be regenerated, for the refusal tried further
        // down.
        storeSale(t, 8, QStringLiteral("Job Costing"), {{{"Quantity", 1}, {"Price", 1.0}, {"Description", "Job"}}});
        Touch2& screen = open<Touch2>(t);
        Q_UNUSED(screen);
        Form14& menu = a.form<Form14>();
        a.show(menu);

        QTest::mouseClick(menu.Command4, Qt::LeftButton);
        QVERIFY(menu.Frame8->isVisible());
        QCOMPARE(menu.List1->count(), 2);
        // No row has been chosen yet: opening the list already shows the details of its first
        // sale.
        QCOMPARE(menu.Label18->text(), QStringLiteral("Cash Sale"));
        QCOMPARE(menu.Label13->text(), QStringLiteral("04 Mar 2026"));
        QCOMPARE(menu.Text2->text(), QStringLiteral("No customer"));

        // The refused type is tried first. Message 1245 is told and the list stays open, so
        // another sale can be chosen without starting over.
        menu.List1->setCurrentRow(1);
        QTest::mouseClick(menu.Command22, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1245});
        QVERIFY(menu.Frame8->isVisible());

        // Counted before the regeneration, so that a sale stored anew by it would show as one more
        // Summary row.
        const int summaries = t.rows(DataFile::Sales, QStringLiteral("Summary")).size();
        menu.List1->setCurrentRow(0);
        QTest::mouseClick(menu.Command22, Qt::LeftButton);
        QCOMPARE(a.state().RunningTotal, 27.0); // 2 x 11.25 + 4.50
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), summaries);
        // Control has passed on: Form17 is loaded, and the menu has been unloaded and not merely
        // hidden. The menu reference must not be used after this point.
        QVERIFY(a.isLoaded<Form17>());
        QVERIFY(!a.isLoaded<Form14>());
    }

    void zeroQuantityLineComesBack_data()
    {
        // Fills the column "symbol", which the test fetches, with one run for each decimal symbol.
        qvtest::bothDecimalSymbols();
    }

    // A stored sale holding a line of quantity 0 comes back whole: the line is posted
    // again as it was stored, with no quantity asked for, and Transaction Details takes
    // over the sale with every line and its total.
    void zeroQuantityLineComesBack()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        // Two preparations are needed: this one comes from touchwin through the using line and is
        // for the touch window, the next one takes the decimal symbol.
        prepare(t);
        regtest::prepare(t, symbol);
        App& a = t.app();
        storeSale(t, 7, QStringLiteral("Cash Sale"),
                  { { { "Quantity", 2 },
                      { "Price", 10.0 },
                      { "Tax", 2.5 },
                      { "Tax1", 2.5 },
                      { "Description", "Tea" },
                      { "StockNo", "T1" } },
                    { { "Quantity", 0 },
                      { "Price", 1.5 },
                      { "Tax", 0.0 },
                      { "Tax1", 0.0 },
                      { "Description", "Gift wrap" },
                      { "StockNo", "G1" } },
                    { { "Quantity", 1 },
                      { "Price", 4.0 },
                      { "Tax", 0.5 },
                      { "Tax1", 0.5 },
                      { "Description", "Cake" },
                      { "StockNo", "C1" } } });
        open<Touch2>(t);
        // Dialogs met while the window was opening are dropped here, so the empty list of messages
        // expected below speaks for the regeneration alone.
        t.dialogs().clear();
        Form17* details = qvtest::regenerateFromTheMenu(a, 7);
        QVERIFY(details);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>());
        QStringList posted;
        // Description and quantity are put together, so the comparison catches a line that is
        // lost, one out of order and a quantity of 0 turned into something else.
        for (const QVariantMap& row : t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")))
            posted << row.value(QStringLiteral("Description")).toString() + QLatin1Char(' ')
                    + QString::number(row.value(QStringLiteral("Quantity")).toDouble());
        QCOMPARE(posted,
                 (QStringList { QStringLiteral("Tea 2"), QStringLiteral("Gift wrap 0"), QStringLiteral("Cake 1") }));
        QCOMPARE(a.state().RunningTotal, 27.0); // 2 x 11.25 + 0 + 4.50
        // The total is held as a number and shown as text, so just the text follows the symbol:
        // 27.00 or 27,00.
        QCOMPARE(details->AmountDue->text(), QStringLiteral("27.00").replace(QLatin1Char('.'), symbol));
        QVERIFY(details->holdsKeyboard());
    }

    // A regenerated sale with a customer: Transaction Details opens the customer register
    // by itself, which finds the customer, hands it back and brings back the stored
    // payments; without a customer the register stays shut and the payments come straight
    // from the stored summary. Both decimal symbols.
    void regeneratedSaleWithCustomerRecallsItsPayments_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("customer");
        QTest::newRow("point, customer") << QStringLiteral(".") << QStringLiteral("C7");
        QTest::newRow("comma, customer") << QStringLiteral(",") << QStringLiteral("C7");
        // An empty name marks the run without a customer; the test branches on it when it looks
        // for the register.
        QTest::newRow("no customer") << QStringLiteral(".") << QString();
    }
    void regeneratedSaleWithCustomerRecallsItsPayments()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, customer);
        qvtest::TestApp t;
        prepare(t);
        regtest::prepare(t, symbol);
        QVERIFY(qvtest::startNoticesAnswered(t));
        App& a = t.app();
        // The customer is put into the register in every run, also the one whose sale names none,
        // so the outcome depends on the sale and not on what the register holds.
        regtest::addCustomer(t, QStringLiteral("C7"), QStringLiteral("Jones"));
        // The payments add up to the sale: cash 10.00 and card 1.00 make 11.00, the price of 10.00
        // with 1.00 tax.
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                    {{"RefNumber", 9}, {"Type", "Cash Sale"}, {"TotalTaxed", 11.0},
                     {"SaleDate", QStringLiteral("2026-03-04T10:30:00")}, {"CashPd", 10.0}, {"CCPd", 1.0},
                     {"CashDetails", "two notes"}, {"Details", "Gift"}, {"Payments", "Cash 10, card 1"}});
        // Without a customer the field is given as a null value and not as an empty text.
        t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                    {{"RefNumber", 9}, {"Quantity", 1}, {"Price", 10.0}, {"Tax", 1.0}, {"Tax1", 1.0},
                     {"Description", "Tea"}, {"StockNo", "T1"},
                     {"Customer", customer.isEmpty() ? QVariant() : QVariant(customer)}});
        open<Touch2>(t);
        Form14& menu = a.form<Form14>();
        a.show(menu);
        QTest::mouseClick(menu.Command4, Qt::LeftButton);
        menu.List1->setCurrentRow(0);
        QTest::mouseClick(menu.Command22, Qt::LeftButton);

        Form17* details = a.loadedForm<Form17>();
        QVERIFY(details && details->isVisible() && details->isEnabled());
        Form11* reg = a.loadedForm<Form11>();
        const auto money = [&](const char* v) { return QString::fromLatin1(v).replace(QLatin1Char('.'), symbol); };
        // Without a customer the register must not even have been loaded. With one it has been
        // loaded, has done its work and is hidden again, and the customer it found is in the
        // state.
        if (customer.isEmpty()) {
            QVERIFY(!reg);
            QCOMPARE(a.state().CustomerChosenForSale, qint16(0));
        } else {
            QVERIFY(reg && !reg->isVisible());
            QCOMPARE(a.state().SaleCustomer.toString(), customer);
        }
        // No dialog of any kind may come up on the way, as the register is opened and left without
        // the user.
        QVERIFY(t.dialogs().calls.isEmpty());
        QCOMPARE(details->CashTendered->text(), money("10.00"));
        QCOMPARE(details->CardTendered->text(), money("1.00"));
        QCOMPARE(details->CashTenderDetails->text(), QStringLiteral("two notes"));
        QCOMPARE(details->TransactionDetailsText->text(), QStringLiteral("Gift"));
        QCOMPARE(details->PaymentsText->text(), QStringLiteral("Cash 10, card 1"));
        // The receipt keeps the moment of the stored sale, time included, and not the moment of
        // the regeneration.
        QCOMPARE(a.state().ReceiptSaleDate, QDateTime(QDate(2026, 3, 4), QTime(10, 30)));
        QVERIFY(details->holdsKeyboard());
    }

    void regeneratedFigures_data()
    {
        QTest::addColumn<QString>("symbol");
        // The runs with an item shown before have to give the same figures as those without, so
        // the expected values below do not depend on this column.
        QTest::addColumn<bool>("itemShownBefore");
        QTest::newRow("point") << QStringLiteral(".") << false;
        QTest::newRow("comma") << QStringLiteral(",") << false;
        QTest::newRow("point, an item shown and left before") << QStringLiteral(".") << true;
        QTest::newRow("comma, an item shown and left before") << QStringLiteral(",") << true;
    }

    // What a regeneration posts, to the stored digit: every open-sale row it writes (a line
    // with a second tax, one at four decimals, a line of quantity 0, an item brought back),
    // each with the profit and tax differences stored with its line, the sale's running
    // totals and tax differences, the Price Computer's totals and what
    // Transaction Details shows for the reprint. The stock stays as it was. An item the
    // Price Computer showed before (its cost, its taxes) is no part of them.
    void regeneratedFigures()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, itemShownBefore);
        qvtest::TestApp t;
        prepare(t);
        regtest::prepare(t, symbol);
        App& a = t.app();
        // Tea is in stock with a count of 10 and the stored sale holds 3 of it, so stock taken a
        // second time would show at the end.
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}, {QStringLiteral("StockCount"), 10.0}});
        storeSale(t, 7, QStringLiteral("Cash Sale"),
                  {{{"Quantity", 3}, {"Price", 3.3333}, {"Tax", 1.5}, {"Tax1", 1.0}, {"Description", "Tea"},
                    {"StockNo", "T1"}, {"Unit", "box"}, {"Customer", "C9"}, {"Profit", 4.5}, {"Tax1Diff", 0.002},
                    {"Tax2Diff", -0.003}},
                   {{"Quantity", 0}, {"Price", 1.5}, {"Tax", 0.0}, {"Tax1", 0.0}, {"Description", "Gift wrap"},
                    {"StockNo", "G1"}, {"Customer", "C9"}},
                   {{"Quantity", 2.5}, {"Price", 1.99}, {"Tax", 0.75}, {"Tax1", 0.75}, {"Description", "Cake"},
                    {"StockNo", "C1"}, {"Unit", "kg"}, {"Customer", "C9"}, {"Profit", 2.475}, {"Tax1Diff", -0.004}},
                   {{"Quantity", -1}, {"Price", 4.0}, {"Tax", -0.5}, {"Tax1", -0.5}, {"Description", "Mug"},
                    {"StockNo", "M1"}, {"Customer", "C9"}, {"Profit", -1.5}}});
        // An item that is in no line of the sale. Its cost and its two tax rates would change the
        // profit and the taxes if the Price Computer still held them when the lines are posted.
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Scone")}, {QStringLiteral("BarcodeNo"), QStringLiteral("9001")},
                   {QStringLiteral("PriceExclTax"), 10.0}, {QStringLiteral("PriceInclTax"), 12.0},
                   {QStringLiteral("TaxRate"), 10.0}, {QStringLiteral("Tax2Rate"), 10.0}, {QStringLiteral("Cost"), 2.5},
                   {QStringLiteral("StockCount"), 5.0}});
        Touch2& screen = open<Touch2>(t);
        if (itemShownBefore) {
            // Scanned, looked at in the Price Computer and left with Back.
            regtest::typeInto(screen.Text18, QStringLiteral("9001"));
            QTest::keyClick(screen.Text18, Qt::Key_Return);
            Form55& shown = a.form<Form55>();
            QVERIFY(shown.isVisible());
            QCOMPARE(shown.LineItem->text(), QStringLiteral("Scone"));
            // F11 leaves the Price Computer without adding the item, so no row of its own may turn
            // up among those posted below.
            QTest::keyClick(&shown, Qt::Key_F11);
            QVERIFY(!shown.isVisible());
        }
        t.dialogs().clear();
        Form17* details = qvtest::regenerateFromTheMenu(a, 7);
        QVERIFY(details);

        const QStringList fields{"Quantity", "StockNo",  "Description", "Unit",       "Price",    "Gross_",
                                 "PriceTaxed", "N4",     "N3",          "TotalPrice", "TotalPriceTaxed", "Tax",
                                 "Tax1",     "Tax2",     "Tax1Diff",    "Tax2Diff",   "Profit",   "RefNumber",
                                 "StockTaken", "Customer"};
        // Each row becomes one text with its values parted by blanks. An empty value leaves its
        // blank standing: two blanks after "Gift wrap" are a missing unit, and the blank at the
        // end is the empty Customer, although the stored lines name C9.
        QStringList rows;
        for (const QVariantMap& row : t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"))) {
            QStringList values;
            for (const QString& f : fields)
                values << row.value(f).toString();
            rows << values.join(QLatin1Char(' '));
        }
        // Each line's profit and tax differences are the ones stored with it.
        const QStringList expected{
            "3 T1 Tea box 3.3333 3.3333 3.83 3.83 0 10 11 1.49 1 0.49 0.002 -0.003 4.5 7 0 ",
            "0 G1 Gift wrap  1.5 1.5 1.5 -1.5 0 0 0 0 0 0 0 0 0 7 0 ",
            "2.5 C1 Cake kg 1.99 1.99 2.29 2.29 0 4.98 5.73 0.75 0.75 0 -0.004 0 2.475 7 0 ",
            "-1 M1 Mug  4 4 4.5 -4.5 0 -4 -4.5 -0.5 -0.5 0 0 0 -1.5 7 0 "};
        // Amounts are worked out again from the rounded unit price. Tea: 3.3333 plus 1.50 / 3 tax
        // is 3.83 taxed; 3 x 3.83 is 11.49, less 10.00 before tax leaves a tax of 1.49 where 1.50
        // was stored, and with the first tax at 1.00 the second becomes 0.49. Cake: 1.99 plus 0.30
        // is 2.29, and 2.5 of it make 5.73 after rounding.
        QCOMPARE(rows, expected);

        const RuntimeState& s = a.state();
        // The totals are sums of the rounded lines: 11.49 + 0 + 5.73 - 4.50 is 12.72, before tax
        // 10.00 + 0 + 4.98 - 4.00 is 10.98, and with the first tax alone 11.00 + 0 + 5.73 - 4.50
        // is 12.23.
        QCOMPARE(s.RunningTotal, 12.72);
        QCOMPARE(s.RunningExclTax, 10.98);
        QCOMPARE(s.RunningInclTax1, 12.23);
        // The differences add up with their signs: 0.002 from Tea and -0.004 from Cake give
        // -0.002, and Tea alone brings the -0.003 below.
        QCOMPARE(s.Tax1DiffTotal, -0.002);
        QCOMPARE(s.Tax2DiffTotal, -0.003);
        // The text is taken by value because replace changes it in place.
        const auto money = [&](QString v) { return v.replace(QLatin1Char('.'), symbol); };
        Form55& pc = a.form<Form55>();
        QCOMPARE(pc.RunningTotalInclTaxDisplay->text(), money(QStringLiteral("12.72")));
        QCOMPARE(pc.RunningTotalExclTaxDisplay->text(), money(QStringLiteral("10.98")));
        // The profit is the sum of those stored with the lines, 4.5 + 2.475 - 1.5 = 5.475; the
        // line of quantity 0 has none. It keeps its third decimal, unlike the totals.
        QCOMPARE(pc.RunningProfit->text(), money(QStringLiteral("5.475")));
        QCOMPARE(details->SaleTotalInclTax->text(), money(QStringLiteral("12.72")));
        QCOMPARE(details->SaleTotalExclTax->text(), money(QStringLiteral("10.98")));
        QCOMPARE(details->AmountDue->text(), money(QStringLiteral("12.72")));
        QCOMPARE(details->NetAmount->text(), money(QStringLiteral("10.98")));
        QCOMPARE(t.db(DataFile::Stock).scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = 'Tea'")).toDouble(), 10.0);
    }

    void simultaneousSalesRefuseRegeneration()
    {
        qvtest::TestApp t;
        // A single open row under STN 2 is enough for the refusal. It has to be there before the
        // button is pressed, since the answer is given on that click.
        t.insertRow(DataFile::LocalTmp, QStringLiteral("Temporary"), {{"STN", 2}, {"Description", "Tea"}});
        Form14& menu = t.app().form<Form14>();
        t.app().show(menu);
        QTest::mouseClick(menu.Command4, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1246});
        // The list does not open at all, unlike the refusal of a type, which comes after a sale
        // was chosen and leaves the list in view.
        QVERIFY(menu.Frame8->isHidden());
    }
};

QV_TEST(RegenerateTest)
#include "RegenerateTest.moc"
