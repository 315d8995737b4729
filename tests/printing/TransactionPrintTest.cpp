/*
 * Runs sales printing through the till's own calls and compares what would reach the paper, text
 * by text and place by place. A test starts a till, sets its printing settings, stores a sale or
 * resumes an open one, then prints, previews or draws it. In record-only mode the copies land in
 * the printing session's `recorded` list, from which the checks read the drawn items. The
 * settings, run-time state and recorded copies belong to the app, so the steps that start the till
 * come before recording is switched on and the print is called.
 */
#include "PrintingFixture.h"
#include "TillSteps.h"

#include "checkout/Form17.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "printing/PrintPreview.h"
#include "printing/Form21.h"
#include "printing/TransactionDrawing.h"
#include "printing/TransactionPrinting.h"
#include "core/WizardPanel.h"
#include "settings/PreferencePage.h"
#include "settings/Prefs3.h"
#include "printing/ReportLayouts.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/GuidedHelp.h"
#include "support/ServerStore.h"
#include "support/TestRegistry.h"

#include <QLineEdit>
#include <QPrinterInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

using namespace qv;
using namespace qvtest;
using namespace printfix;

namespace {

// Takes the first recorded copy by value, so the items stay valid when the session's list is
// cleared for a second print. With nothing recorded the result is an empty list, in which no text
// is found.
CanvasItemList onlyCopy(TestApp& t)
{
    const auto& rec = printingSession(t.app()).recorded;
    return rec.empty() ? CanvasItemList{} : rec.front().items;
}

// The y of the text's line.
double yOf(const CanvasItemList& items, const QString& text, int nth = 0)
{
    // `nth` counts from 0 among equal texts: 1 asks for the second "62.62" on a page. A text that
    // is not there gives -1, which differs from the line of a text drawn on the page.
    const CanvasItem* it = find(items, text, nth);
    return it ? it->pos.y() : -1;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in `_data` supplies the rows for the slot
// of the same name, which then runs once for a row. The test slots build a TestApp of their own,
// so settings, stored sales and recorded copies do not pass from one to the next.
class TransactionPrintTest : public QObject
{
    Q_OBJECT

private slots:
    void rollReceiptPrintsTheStoredSale_data()
    {
        // The receipt is printed once with a decimal point and once with a comma. The same
        // expected amounts serve both rows, because the test writes them with a point and has them
        // converted.
        QTest::addColumn<QChar>("decimal");
        QTest::newRow("point") << QChar(QLatin1Char('.'));
        QTest::newRow("comma") << QChar(QLatin1Char(','));
    }
    void rollReceiptPrintsTheStoredSale()
    {
        QFETCH(QChar, decimal);
        // Taken before the till starts, so the time printed on the receipt cannot lie before it;
        // timeStamped uses it to pick out that text.
        const QDateTime since = QDateTime::currentDateTime();
        TestApp t;
        prepare(t, decimal);
        storeSale(t);
        // The copies are kept in `recorded` instead of going to a printer, so the test needs none
        // installed. Set this before PrintTransaction, or the list read afterwards stays empty.
        printingSession(t.app()).recordOnly = true;

        const PrintOutcome out = PrintTransaction(t.app(), Ref, {});
        QVERIFY(out.ok);
        QCOMPARE(out.copiesSent, 1);
        const auto items = onlyCopy(t);
        // Expected amounts are written here with a point and turned into the form of the row's
        // decimal sign, so "10.00" is looked for as the receipt should show it.
        auto m = [&](const char* s) { return money(QString::fromLatin1(s), decimal); };
        // Roll columns in millimetres at 57 twips each: the left edge, then the right edges of
        // quantity, unit price and line total. The total, for example, ends at 72 * 57 = 4104
        // twips.
        const double L = 2 * 57, Q = 40 * 57, P = 55 * 57, C = 72 * 57;

        // Header: the company, then the title with the reference number on its line.
        QV_LEFT_AT(items, QStringLiteral("Corner Shop"), L);
        QVERIFY(find(items, QStringLiteral("Corner Shop"))->font().bold);
        QV_LEFT_AT(items, QStringLiteral("CASH SALE   "), L);
        // The title is looked up with its three trailing spaces because they are part of the drawn
        // text; the reference number is a separate item that has to share its y.
        QCOMPARE(yOf(items, QStringLiteral("Ref No 41")), yOf(items, QStringLiteral("CASH SALE   ")));
        const CanvasItem* printedAt = timeStamped(items, since);
        QVERIFY(printedAt);
        QCOMPARE(qRound(printedAt->pos.x()), qRound(L));

        // Lines: every line of the sale, in order, cells at their columns.
        QV_LEFT_AT(items, QStringLiteral("Widget"), L);
        QV_RIGHT_AT(items, QStringLiteral("2"), Q);
        QV_RIGHT_AT(items, m("10.00"), P);
        QV_RIGHT_AT(items, m("20.00"), C);
        // Cells are separate items, so an equal y is what shows that an amount belongs to the line
        // of its description. The order of the lines is checked in the same way, by a growing y.
        QCOMPARE(yOf(items, m("20.00")), yOf(items, QStringLiteral("Widget")));
        QVERIFY(yOf(items, QStringLiteral("Gadget")) > yOf(items, QStringLiteral("Widget")));
        QVERIFY(yOf(items, QStringLiteral("Bag")) > yOf(items, QStringLiteral("Gadget")));
        QVERIFY(!find(items, QStringLiteral("Other station")));

        // Totals: gross, discount, net, the net's tax split by the sale's taxes, the
        // amount due bold and underlined, received and change.
        QCOMPARE(yOf(items, m("65.00")), yOf(items, QStringLiteral("Gross")));
        QV_RIGHT_AT(items, m("65.00"), C);
        QV_RIGHT_AT(items, m("-10.00"), C);
        QCOMPARE(yOf(items, m("55.00")), yOf(items, QStringLiteral("Net")));
        // The lines carry 9.00 of tax on 65.00. A discount of 10.00 takes off 10 * 9 / 65 = 1.38,
        // leaving 7.62, which is split 2 to 1 like the tax of the lines: 5.08 and 2.54.
        QCOMPARE(yOf(items, m("5.08")), yOf(items, QStringLiteral("  plus GST")));
        QCOMPARE(yOf(items, m("2.54")), yOf(items, QStringLiteral("  plus VAT")));
        // 55.00 net and 7.62 of tax make 62.62. From 70.00 received that leaves the 7.38 of change
        // checked below.
        const CanvasItem* due = find(items, m("62.62"));
        QVERIFY(due && due->font().bold && due->font().underline);
        QCOMPARE(due->pos.y(), yOf(items, QStringLiteral("Total")));
        QCOMPARE(yOf(items, m("70.00")), yOf(items, QStringLiteral("Received")));
        QCOMPARE(yOf(items, m("7.38")), yOf(items, QStringLiteral("Change")));
        QV_LEFT_AT(items, QStringLiteral("Received with thanks."), L);
        QVERIFY(find(items, QStringLiteral("Received with thanks."))->font().bold);
        QVERIFY(find(items, QStringLiteral("Received Cash 70.00")));
        // Paper feed: RollAdvanceRows + 1 lines of a single space.
        int spaces = 0;
        for (const CanvasItem& it : items)
            spaces += it.text == QStringLiteral(" ") ? 1 : 0;
        // Three feed lines correspond to a RollAdvanceRows of 2 in the settings this test runs
        // with; a change of that setting changes this count.
        QCOMPARE(spaces, 3);
        // Nothing was stored or deleted by printing.
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
    }

    void rollReceiptInTheDiscountFormat()
    {
        TestApp t;
        prepare(t);
        setSetting(t, QStringLiteral("RollDiscountFormat"), 1);
        storeSale(t);
        // The listed prices passed in the request are taken from the open sale, so that sale has
        // to be resumed before the request is built. Recording is switched on after it, since the
        // start clears the run.
        resumeOpenSaleAsAnn(t);
        printingSession(t.app()).recordOnly = true;
        PrintRequest request;
        // The print is of the stored sale `Ref`, while the prices before discount come from the
        // open lines of slot `Stn`. Both are made from the fixture's lines, so they match line for
        // line.
        request.listedPrices = listedPrices(openSaleLines(t.app(), Stn));
        request.printCustomer = true;
        QVERIFY(PrintTransaction(t.app(), Ref, request).ok);
        const auto items = onlyCopy(t);

        // The title carries the customer's company; the customer block stands at the
        // quantity column beside the shop's block.
        QV_LEFT_AT(items, QStringLiteral("CASH SALE: Rivera Bakery"), 2 * 57);
        QV_LEFT_AT(items, QStringLiteral("Customer: Ms Rivera"), 40 * 57);
        // An equal y for the customer's first line and the company name shows that the two blocks
        // stand side by side and not one below the other.
        QCOMPARE(yOf(items, QStringLiteral("Customer: Ms Rivera")), yOf(items, QStringLiteral("Corner Shop")));
        // Gadget: listed at 50.00, 4.00 off, 46.00 in total; Widget has no discount cell.
        QCOMPARE(yOf(items, QStringLiteral("50.00")), yOf(items, QStringLiteral("Gadget")));
        QV_RIGHT_AT(items, QStringLiteral("50.00"), 55 * 57);
        QV_RIGHT_AT(items, QStringLiteral("4.00"), 63 * 57);
        QV_RIGHT_AT(items, QStringLiteral("46.00"), 72 * 57);
        // Widget's unit price appears with tax in this format: 20.00 plus 3.00 of tax is 23.00,
        // and for a quantity of 2 that makes 11.50.
        QCOMPARE(yOf(items, QStringLiteral("11.50")), yOf(items, QStringLiteral("Widget")));
        // A line without a discount leaves its cell blank instead of printing a zero. The search
        // is for the whole text, so the "50.00" on the page does not count as a match.
        QVERIFY(!find(items, QStringLiteral("0.00")));
        // Totals with tax: the tax is shown included, in one text.
        QVERIFY(find(items, QStringLiteral("  (includes $5.08 GST; $2.54 VAT)")));
    }

    void invoicePrintsHeaderLinesAndTotals()
    {
        TestApp t;
        prepare(t);
        // Switching the roll printer off for cash sales is what selects the invoice layout; the
        // print call itself is the same as for the roll.
        setSetting(t, QStringLiteral("CashSaleToRollPrinter"), 0);
        // Fixes the base for the font sizes checked below: the title at 1.5 times 10 has to come
        // out as 15.
        setSetting(t, QStringLiteral("PrinterFontSize"), 10);
        storeSale(t);
        printingSession(t.app()).recordOnly = true;
        PrintRequest request;
        request.printCustomer = true;
        QVERIFY(PrintTransaction(t.app(), Ref, request).ok);
        const auto items = onlyCopy(t);
        // The invoice has margins of its own: the left edge at 9 * 57 = 513 twips and the
        // right-hand header column at 150 * 57 = 8550.
        const double L = 9 * 57, R = 150 * 57;

        // Header: company at 200 twips, the title at 1.5 times the size, bold, with the
        // reference at the right-hand column on its line; the customer block.
        const CanvasItem* company = find(items, QStringLiteral("Corner Shop"));
        QVERIFY(company);
        QCOMPARE(company->pos.y(), 200.0);
        QCOMPARE(company->font().size, 12.0);
        const CanvasItem* title = find(items, QStringLiteral("CASH SALE"));
        QVERIFY(title && title->font().bold);
        QCOMPARE(title->font().size, 15.0);
        QV_LEFT_AT(items, QStringLiteral("CASH SALE"), L);
        QV_LEFT_AT(items, QStringLiteral("Ref No 41"), R);
        QCOMPARE(yOf(items, QStringLiteral("Ref No 41")), title->pos.y());
        // The label is taken from the language texts by number, so the check follows the wording
        // in use; only the user name is fixed.
        QV_LEFT_AT(items, t.app().text(1081) + QStringLiteral(" Ann"), R);
        QVERIFY(find(items, QStringLiteral("Ms Rivera")));
        QCOMPARE(yOf(items, t.app().text(738) + QStringLiteral(" C7")), yOf(items, QStringLiteral("Ms Rivera")));
        QVERIFY(find(items, QStringLiteral("Springfield"))->font().bold);

        // Lines: the printer Sales layout (columns 1-4, 12, 15, 18).
        QV_LEFT_AT(items, QStringLiteral("Gadget"), 43 * 57);
        QCOMPARE(yOf(items, QStringLiteral("46.00")), yOf(items, QStringLiteral("Gadget")));
        QV_RIGHT_AT(items, QStringLiteral("46.00"), 184 * 57);
        // 23.00 is Widget's line total with tax, 20.00 plus 3.00. It shares its right edge with
        // Gadget's 46.00, which shows that the column is aligned on the right.
        QV_RIGHT_AT(items, QStringLiteral("23.00"), 184 * 57);

        // Totals: gross, discount and net; the discount's tax is split by the sale's
        // taxes, so the net total equals the amount due although the last line is untaxed.
        const double netY = yOf(items, QStringLiteral("Net"));
        QCOMPARE(yOf(items, QStringLiteral("62.62")), netY);
        QV_RIGHT_AT(items, QStringLiteral("62.62"), 184 * 57);
        // The discount row includes tax here: 10.00 plus its 1.38 of tax gives 11.38. Taken from a
        // gross of 74.00 it leaves the 62.62 of the net row.
        QCOMPARE(yOf(items, QStringLiteral("-11.38")), yOf(items, QStringLiteral("Discount")));
        // The amount appears twice, first on the net row and then on the total row, so index 1 is
        // needed to reach the second.
        QCOMPARE(yOf(items, QStringLiteral("62.62"), 1), yOf(items, QStringLiteral("Total")));
        QCOMPARE(yOf(items, QStringLiteral("7.38")), yOf(items, QStringLiteral("Change")));
        // The tax split of the net: 9.00 of tax less the discount's 1.38, by 2 to 1.
        QVERIFY(find(items, QStringLiteral("Tax $5.08 GST; $2.54 VAT")));
        QVERIFY(find(items, QStringLiteral("Thank you for your custom. Please call again.")));
    }

    void euroLayoutAddsTheConvertedAmounts()
    {
        TestApp t;
        // The first currency of the currency convertor's table, which the start takes into the run.
        t.writeSettingsRow(QStringLiteral("conversion"), {{QStringLiteral("Curr1"), QStringLiteral("EUR")},
                                                          {QStringLiteral("Conv1"), 2.0}});
        prepare(t);
        setSetting(t, QStringLiteral("EuroPrinting"), 1);
        // Without the second tax the whole 7.62 stands on the GST line, which gives a single tax
        // amount to convert.
        setSetting(t, QStringLiteral("UseSecondTax"), 0);
        setSetting(t, QStringLiteral("RollEuroTotalColumnMm"), 90);
        storeSale(t);
        printingSession(t.app()).recordOnly = true;
        QVERIFY(PrintTransaction(t.app(), Ref, {}).ok);
        auto items = onlyCopy(t);
        // Roll: every amount with its converted twin on the same line.
        QV_RIGHT_AT(items, QStringLiteral("EUR"), 90 * 57);
        QCOMPARE(yOf(items, QStringLiteral("40.00")), yOf(items, QStringLiteral("Widget")));
        QV_RIGHT_AT(items, QStringLiteral("40.00"), 90 * 57);
        QCOMPARE(yOf(items, QStringLiteral("110.00")), yOf(items, QStringLiteral("Net")));
        QCOMPARE(yOf(items, QStringLiteral("7.62")), yOf(items, QStringLiteral("  plus GST")));
        // The tax is converted before rounding: 55 * 9 / 65 = 7.6154, doubled and rounded to
        // 15.23. Doubling the printed 7.62 would give 15.24.
        QCOMPARE(yOf(items, QStringLiteral("15.23")), yOf(items, QStringLiteral("  plus GST")));
        // The total is converted from the rounded amount due, 62.62 * 2 = 125.24, unlike the tax
        // above. From the unrounded sum it would be 125.23.
        QCOMPARE(yOf(items, QStringLiteral("125.24")), yOf(items, QStringLiteral("Total")));

        // Invoice: the euro columns of the printer Sales layout (11 to 17).
        setSetting(t, QStringLiteral("CashSaleToRollPrinter"), 0);
        // onlyCopy reads the front of the list, so without this the invoice checks would look at
        // the roll receipt printed before.
        printingSession(t.app()).recorded.clear();
        QVERIFY(PrintTransaction(t.app(), Ref, {}).ok);
        items = onlyCopy(t);
        QV_RIGHT_AT(items, QStringLiteral("23.00"), 157 * 57); // incl tax, local (column 15)
        QCOMPARE(yOf(items, QStringLiteral("40.00")), yOf(items, QStringLiteral("Widget")));
        QV_RIGHT_AT(items, QStringLiteral("40.00"), 131 * 57); // excl tax, converted (column 12)
        QCOMPARE(yOf(items, QStringLiteral("62.62")), yOf(items, QStringLiteral("Net")));
        QV_RIGHT_AT(items, QStringLiteral("62.62"), 157 * 57);
        // The net row holds both amounts: 62.62 with tax in local money, and 110.00, which is the
        // 55.00 without tax at the rate of 2.
        QCOMPARE(yOf(items, QStringLiteral("110.00")), yOf(items, QStringLiteral("Net")));
    }

    void journalTotalsUseTheScreenLayoutAndColours()
    {
        TestApp t;
        prepare(t);
        resumeOpenSaleAsAnn(t);
        // An open sale has no stored summary yet, so the discount, the amount due and the money
        // received are handed over here; the lines come from the resumed sale. The discount is
        // negative and without tax.
        OpenSaleFigures f;
        f.discountExclTax = -10;
        f.amountDue = 62.62;
        f.amountDueBeforeRounding = 62.62;
        f.received = 70;
        const TransactionPrint sale = openTransaction(t.app(), f);
        // A screen canvas of 12000 by 9000 twips takes the drawing directly. No print is started,
        // so there is no recorded copy, and the items are read from the canvas itself.
        PrintCanvas journal = PrintCanvas::screen(QSizeF(12000, 9000));
        drawInvoiceTotals(t.app(), journal, sale, PrintMedium::Journal);
        const auto& items = journal.items();
        // The gross row always on the journal; amounts at the screen layout's columns.
        QCOMPARE(yOf(items, QStringLiteral("74.00")), yOf(items, QStringLiteral("Gross")));
        const double scale = reportLayouts(t.app()).ScreenLayoutScale();
        // The right edge of an amount is cut to whole twips after scaling, while the label's left
        // edge in the next check is not; the expected value has to cut in the same way.
        QV_RIGHT_AT(items, QStringLiteral("74.00"), std::trunc(149 * 57 * scale));
        QV_LEFT_AT(items, QStringLiteral("Net"), 9 * 57 * scale);
        const CanvasItem* due = find(items, QStringLiteral("62.62"), 1);
        QVERIFY(due);
        // Colours tell the totals apart on the journal: red for the amount due and its label, blue
        // for the change, black for the rest of what is checked here.
        QCOMPARE(due->color, QColor(0xFF, 0x00, 0x00));
        QCOMPARE(find(items, QStringLiteral("Total"))->color, QColor(0xFF, 0x00, 0x00));
        QCOMPARE(find(items, QStringLiteral("7.38"))->color, QColor(0x00, 0x00, 0xFF));
        QCOMPARE(find(items, QStringLiteral("Received"))->color, QColor(0, 0, 0));
    }

    void aRegeneratedTransactionShowsBothDates()
    {
        const QDateTime since = QDateTime::currentDateTime();
        TestApp t;
        prepare(t);
        storeSale(t);
        // Gives the stored sale a date of its own, so that the sale's date and the time of the
        // reprint cannot be confused. It has to come before regenerate, which reads the sale back
        // into the till.
        t.db(DataFile::Sales).exec(QStringLiteral("UPDATE \"Summary\" SET SaleDate = '2026-03-05 09:30:00'"));
        regenerate(t, Ref);
        // Switched on after regenerate because the till's start inside that step clears the
        // run-time state.
        printingSession(t.app()).recordOnly = true;
        QVERIFY(PrintTransaction(t.app(), Ref, {}).ok);
        const auto items = onlyCopy(t);
        QV_LEFT_AT(items, QStringLiteral("05 Mar 2026"), 2 * 57);
        const CanvasItem* reprinted = timeStamped(items, since, QStringLiteral("Reprinted: "));
        QVERIFY(reprinted);
        // The original date stands above the reprint line; timeStamped finds the latter by its
        // prefix and a time not before `since`.
        QVERIFY(reprinted->pos.y() > yOf(items, QStringLiteral("05 Mar 2026")));
    }

    void copiesGoToTheChosenPrinters_data()
    {
        QTest::addColumn<int>("destination");
        QTest::addColumn<int>("copiesBefore");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QList<int>>("printers");
        QTest::addColumn<int>("destinationAfter");
        QTest::newRow("A") << 1 << 0 << 1 << QList<int>{0} << 1;
        QTest::newRow("B, two copies") << 2 << 0 << 2 << QList<int>{1, 1} << 2;
        QTest::newRow("both, two copies") << 3 << 0 << 2 << QList<int>{0, 1} << 3;
        // With both printers chosen the copies alternate, beginning with A. State 3 means that A
        // is next and 4 that B is next, so three copies go to 0, 1, 0 and leave 4, while two
        // copies come back to 3.
        QTest::newRow("both, three copies") << 3 << 0 << 3 << QList<int>{0, 1, 0} << 4;
        // The single earlier copy goes to A and moves the state from 3 to 4; the next print
        // therefore starts on index 1 and puts the state back to 3.
        QTest::newRow("next print starts on B") << 3 << 1 << 1 << QList<int>{1} << 3;
        // A request for no copies is treated as a request for one.
        QTest::newRow("copies 0 prints one") << 1 << 0 << 0 << QList<int>{0} << 1;
    }
    void copiesGoToTheChosenPrinters()
    {
        QFETCH(int, destination);
        QFETCH(int, copiesBefore);
        QFETCH(int, copies);
        QFETCH(QList<int>, printers);
        QFETCH(int, destinationAfter);
        TestApp t;
        prepare(t);
        // Comes before the sale is stored and recording is switched on, as it starts the till. It
        // leaves a mug sale open in Transaction Details, which is not the sale printed below.
        choosePrinters(t, destination);
        storeSale(t);
        printingSession(t.app()).recordOnly = true;
        PrintRequest request;
        if (copiesBefore > 0) {
            // An earlier print on both printers that ended on A.
            request.copies = copiesBefore;
            QVERIFY(PrintTransaction(t.app(), Ref, request).ok);
            // The earlier copy is dropped from the list but the printer state stays, since how the
            // second print carries on from it is what this row tests.
            printingSession(t.app()).recorded.clear();
        }
        request.copies = copies;
        const PrintOutcome out = PrintTransaction(t.app(), Ref, request);
        QVERIFY(out.ok);
        QList<int> chosen;
        for (const RecordedCopy& c : printingSession(t.app()).recorded) {
            // A copy recorded without a printer counts as -1, which matches no expected index and
            // so fails the comparison.
            chosen << c.printerIndex.value_or(-1);
            QVERIFY(find(c.items, QStringLiteral("Widget")));
        }
        QCOMPARE(chosen, printers);
        QCOMPARE(int(t.app().state().PrintDestination), destinationAfter);
        // Each copy is a document of its own, and the sale is not stored again.
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions")).size(), 3);
    }

    void togglePrintersCyclesOffABBoth()
    {
        TestApp t;
        prepare(t);
        setSetting(t, QStringLiteral("SalesPrintingOn"), 0);
        // A run starts with no printer chosen.
        QCOMPARE(int(t.app().state().PrintDestination), 0);
        const QStringList labels{QStringLiteral("Printer A selected"), QStringLiteral("Printer B selected"),
                                 t.app().text(1067), t.app().text(746)};
        const QList<int> destinations{1, 2, 3, 0};
        for (int i = 0; i < 4; ++i) {
            // One call moves one step through 1, 2, 3 and 0. The first step turns sales printing
            // on and the last turns it off, so the flag and the colour depend on `i < 3`.
            const DestinationDisplay d = TogglePrinters(t.app());
            QCOMPARE(d.label, labels[i]);
            QCOMPARE(int(t.app().state().PrintDestination), destinations[i]);
            QCOMPARE(t.app().settings().flag(QStringLiteral("SalesPrintingOn")), i < 3);
            QCOMPARE(d.colour, i < 3 ? 9 : 12);
        }
        // Both printers propose two copies; switching off sets one again.
        TogglePrinters(t.app());
        QCOMPARE(TogglePrinters(t.app()).copies, std::nullopt);
        QCOMPARE(TogglePrinters(t.app()).copies, std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(TogglePrinters(t.app()).copies, std::optional<QString>(QStringLiteral("1")));
    }

    void nothingPrintsWhilePrintingIsOff()
    {
        TestApp t;
        prepare(t);
        setSetting(t, QStringLiteral("SalesPrintingOn"), 0);
        storeSale(t);
        printingSession(t.app()).recordOnly = true;
        // Printing that is switched off is not a failure: the outcome is ok, yet no copy is
        // recorded and the operator sees no message.
        QVERIFY(PrintTransaction(t.app(), Ref, {}).ok);
        QVERIFY(printingSession(t.app()).recorded.empty());
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    // A transaction that cannot be read for printing is told, and why, in the shop's
    // language: no sale stored under its number, or the remote sales file gone.
    void aTransactionThatCannotBeReadIsReported_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("remoteGone");
        // The empty name leaves the till in its built-in language. With both causes of failure,
        // the three names make six rows.
        for (const char* language : {"", "German", "French"}) {
            QTest::addRow("%s: no sale under the number", language) << QString::fromLatin1(language) << false;
            QTest::addRow("%s: the remote sales file gone", language) << QString::fromLatin1(language) << true;
        }
    }
    void aTransactionThatCannotBeReadIsReported()
    {
        QFETCH(QString, language);
        QFETCH(bool, remoteGone);
        // In this case the sales are not read from the folder, so taking the folder's file away
        // would not bring about the failure under test.
        if (remoteGone && onServerStore())
            QSKIP("a shop on its server keeps its sales there, whatever sales folder the settings name");
        TestApp t;
        prepare(t);
        if (!language.isEmpty()) {
            t.chooseLanguage(language);
            // Makes sure that the chosen language really has its own wording for this message. If
            // it fell back to the built-in text, the later comparison would pass without showing a
            // translation.
            QVERIFY(t.app().text(2232) != LanguageTexts::builtInText(2232));
        }
        const QString remote = t.path(QStringLiteral("remote"));
        // The folder is made but no Sales.db is put in it, so the remote place can be reached
        // while the file itself is missing.
        QVERIFY(QDir().mkpath(remote));
        if (remoteGone)
            connectWithNetworking(
                t.app(), {{QStringLiteral("YN6"), 1}, {QStringLiteral("SalesRecordsLocation"), remote}}, true);
        printingSession(t.app()).recordOnly = true;
        const PrintOutcome out = PrintTransaction(t.app(), 999, {});
        QVERIFY(!out.ok);
        // One message is expected, with no second one for the underlying cause; the cause is part
        // of its text, as compared below.
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2232});
        const QString why = remoteGone ? t.app().text(2160) + QLatin1Char(' ')
                + QDir::toNativeSeparators(QDir(remote).filePath(QStringLiteral("Sales.db"))) + QLatin1Char(' ')
                + t.app().text(2173)
                                       : t.app().text(2516).arg(999);
        // The message takes the sale's number first and the reason second. For a sale that was not
        // found the reason names the number 999 again; for a missing file it names the full path
        // in the system's own notation.
        QCOMPARE(t.dialogs().calls.last().message.text, t.app().text(2232).arg(999).arg(why));
        // The attempt to read must not leave a new sales file behind, as an empty one would hide
        // the fact that the real one is gone.
        QVERIFY(!QFileInfo::exists(QDir(remote).filePath(QStringLiteral("Sales.db"))));
    }

    // Without an installed printer a print goes to the data folder's Printouts: when that
    // folder cannot be made the sale stays stored and the message says why in the shop's
    // language.
    void aPrintoutFolderThatCannotBeMadeIsTold_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QString();
        QTest::newRow("German") << QStringLiteral("German");
        QTest::newRow("Spanish") << QStringLiteral("Spanish");
    }
    void aPrintoutFolderThatCannotBeMadeIsTold()
    {
        QFETCH(QString, language);
        // With a printer installed the print would go there and the Printouts folder would not be
        // needed.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("printers are installed on this machine");
        TestApp t;
        prepare(t);
        if (!language.isEmpty())
            t.chooseLanguage(language);
        // Holds in both directions: the English row has to show the built-in text and the other
        // rows a different one.
        QCOMPARE(t.app().text(2518) == LanguageTexts::builtInText(2518), language.isEmpty());
        storeSale(t);
        const QString folder = t.path(QStringLiteral("Printouts"));
        // A plain file under the folder's name keeps the folder from being made, on any system and
        // without changing access rights.
        QFile blocking(folder);
        QVERIFY(blocking.open(QIODevice::WriteOnly));
        blocking.close();
        const PrintOutcome out = PrintTransaction(t.app(), Ref, {});
        QVERIFY(!out.ok);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2230});
        const QString text = t.dialogs().calls.last().message.text;
        QVERIFY2(text.contains(t.app().text(2518).arg(QDir::toNativeSeparators(folder))), qPrintable(text));
        // The reason must come from the language texts, so this fixed English wording may not
        // appear in the message, in the English row either.
        QVERIFY2(!text.contains(QStringLiteral("Cannot create")), qPrintable(text));
        // The file in the way is still a file: the print neither removed nor replaced it.
        QVERIFY(QFileInfo(folder).isFile());
    }

    void previewDrawsTheOpenSaleWithItsOwnRounding()
    {
        TestApp t;
        prepare(t);
        setSetting(t, QStringLiteral("CashSaleToRollPrinter"), 0);
        resumeOpenSaleAsAnn(t);
        Form17& details = t.app().form<Form17>();
        // Transaction Details has to be on screen, as it is the window that the preview disables
        // while open and gives back on closing.
        t.app().show(details);
        OpenSaleFigures f;
        f.discountExclTax = -10;
        f.amountDue = 62.60;               // rounded down in cash
        f.amountDueBeforeRounding = 62.62; // the sale on screen
        f.received = 70;
        // The amounts differ by 62.60 - 62.62 = -0.02, which the preview has to show on a rounding
        // row of its own, with 62.60 as the total.
        PreviewTransaction(t.app(), f);

        PrintPreview* preview = t.app().loadedForm<PrintPreview>();
        QVERIFY(preview && preview->isVisible());
        QVERIFY(preview->Command4->isHidden());
        QVERIFY(preview->width() <= 1024 && preview->height() <= 768);
        QVERIFY(!details.isEnabled());
        const auto& items = preview->canvas().items();
        QVERIFY(find(items, QStringLiteral("Widget")));
        // The line of slot 2 lies in the same table as the open sale, so its absence shows that
        // the lines were chosen by slot.
        QVERIFY(!find(items, QStringLiteral("Other station")));
        QCOMPARE(yOf(items, QStringLiteral("-0.02")), yOf(items, QStringLiteral("Rounding")));
        QCOMPARE(yOf(items, QStringLiteral("62.60")), yOf(items, QStringLiteral("Total")));
        // Nothing stored by a preview.
        QVERIFY(t.rows(DataFile::Sales, QStringLiteral("Summary")).isEmpty());

        QTest::mouseClick(preview->Command1, Qt::LeftButton);
        // The closed preview is deleted later through the event queue. Sending the deferred
        // deletes here carries that out at once, so the next check finds it gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!t.app().loadedForm<PrintPreview>());
        QVERIFY(details.isEnabled());
    }

    // Change opens the Printing 1 page standing alone; a layout changed there and
    // confirmed with OK shows on the preview at once.
    void previewChangeRedrawsWithTheNewLayout()
    {
        TestApp t;
        prepare(t);
        resumeOpenSaleAsAnn(t);
        Form17& details = t.app().form<Form17>();
        t.app().show(details);
        OpenSaleFigures f;
        f.amountDue = 62.62;
        f.amountDueBeforeRounding = 62.62;
        PreviewTransaction(t.app(), f);
        PrintPreview* preview = t.app().loadedForm<PrintPreview>();
        QVERIFY(preview && preview->isVisible());
        const CanvasItem* before = find(preview->canvas().items(), QStringLiteral("Widget"));
        QVERIFY(before);
        // Still the roll layout, as the cash sale setting was left alone: Widget starts at 2 * 57
        // = 114 twips. The place is read before the redraw, which replaces the items.
        QCOMPARE(before->pos.x(), 2 * 57.0);

        QTest::mouseClick(preview->Command2, Qt::LeftButton);
        // A QPointer becomes null when the page is deleted, and OK below causes the page to go.
        QPointer<Prefs3> page = t.app().loadedForm<Prefs3>();
        QVERIFY(page && page->isVisible());
        // Marks that the page was opened from the preview. While it is set the buttons to other
        // pages are off, and OK leads back to the preview, which clears it.
        QCOMPARE(int(t.app().state().PrefsFromPreview), 1);
        QVERIFY(!page->pageButton(PreferencePage::Page::Prefs2)->isEnabled());
        page->TabStrip1->setCurrentIndex(1); // Roll Prints
        page->Text203->setFocus();
        // The old value is selected so that the typed 6 replaces it and is not added to it.
        page->Text203->selectAll();
        QTest::keyClicks(page->Text203, QStringLiteral("6"));
        QTest::mouseClick(page->OkButton, Qt::LeftButton);
        // The page goes once it has sent the operator back.
        QVERIFY(!t.app().isLoaded<Prefs3>());
        QCOMPARE(int(t.app().state().PrefsFromPreview), 0);
        QVERIFY(preview->isVisible());
        const CanvasItem* after = find(preview->canvas().items(), QStringLiteral("Widget"));
        QVERIFY(after);
        QCOMPARE(after->pos.x(), 6 * 57.0);
        // A second Widget would mean that the redraw had added to the old items instead of
        // starting from an empty canvas.
        QCOMPARE(find(preview->canvas().items(), QStringLiteral("Widget"), 1), nullptr); // drawn once
    }

    // The guided-help panels of the preview and of Title and Footers show their steps
    // while the wizard runs; the preview's topic has steps of its own.
    void guidePanelsOfThePrintWindows()
    {
        TestApp t;
        prepare(t);
        App& a = t.app();
        // The topic is given by the number of its text, which is why the panel's caption is
        // compared with text 1624.
        startGuidedHelp(t, 1624);
        PrintPreview& preview = a.form<PrintPreview>();
        a.show(preview);
        QVERIFY(preview.Frame1000->isVisible());
        QCOMPARE(preview.Frame1000->caption(), a.text(1624));
        QCOMPARE(preview.Frame1000->stepText(), wizardParagraphs(a, {1675, 1676, 1677, 1678, 1679}));
        const float width = preview.Frame1000->twipWidth();
        QTest::mouseClick(preview.Frame1000->Image1000, Qt::LeftButton);
        QCOMPARE(preview.Frame1000->twipWidth(), width); // no resizing here
        // Closing the panel ends the whole guided help, not just this window's panel, so the
        // wizard has to be started again for the next topic.
        QTest::mouseClick(preview.Frame1000->Command1001, Qt::LeftButton);
        QVERIFY(!preview.Frame1000->isVisible());
        QCOMPARE(int(a.state().WizardActive), 0);

        startGuidedHelp(t, 1602);
        // The same window is shown again under another topic. Its steps have to be filled on
        // showing, or those of topic 1624 would still stand there.
        a.show(preview);
        QCOMPARE(preview.Frame1000->stepText(), wizardParagraphs(a, {1675, 1680, 1681}));

        Form21& titles = a.form<Form21>();
        // The wizard is still running from the preview, so this window joins the same topic
        // without a new start.
        a.show(titles);
        QVERIFY(titles.Frame1000->isVisible());
        QCOMPARE(titles.Frame1000->caption(), a.text(1602));
        QCOMPARE(titles.Frame1000->stepText(), wizardParagraphs(a, {1798, 1799, 1800, 1801, 1802, 1803, 1804}));
    }

    void titlesAndFootersWindow()
    {
        TestApp t;
        prepare(t);
        Form21& w = t.app().form<Form21>();
        // Filling by type works before the window is shown. Here it puts the type's name in both
        // title fields and the standing note in the third.
        w.FillByType(TransactionType::Refund);
        QCOMPARE(w.Text8->text(), QStringLiteral("Refund"));
        QCOMPARE(w.Text7->text(), QStringLiteral("Refund"));
        QCOMPARE(w.Text2->toPlainText(), QStringLiteral("EURO values for Information Only."));
        w.FillByType(TransactionType::CashSale);
        QCOMPARE(w.Text8->text(), QStringLiteral("CASH SALE"));

        // The operator's own texts, confirmed with OK, survive a change of type and print.
        t.app().show(w);
        w.Text8->clear();
        QTest::keyClicks(w.Text8, QStringLiteral("SPECIAL ORDER"));
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // Once this flag is set FillByType leaves the texts alone, so the call for Charge below
        // does not put "INVOICE" in place of the operator's title.
        QCOMPARE(int(t.app().state().CustomTitlesSet), 1);
        w.FillByType(TransactionType::Charge);
        QCOMPARE(w.Text8->text(), QStringLiteral("SPECIAL ORDER"));

        storeSale(t);
        printingSession(t.app()).recordOnly = true;
        QVERIFY(PrintTransaction(t.app(), Ref, {}).ok);
        // The custom title replaces "CASH SALE" on the roll and gets the same three trailing
        // spaces.
        QVERIFY(find(onlyCopy(t), QStringLiteral("SPECIAL ORDER   ")));

        // Reset: the defaults of the type in force, and the next type change fills again.
        t.app().show(w);
        QTest::mouseClick(w.Command2, Qt::LeftButton);
        QVERIFY(w.isVisible());
        // The type last asked for was Charge. It was remembered although the custom texts were
        // kept, so the reset gives its "INVOICE" and not the "CASH SALE" of the first fill.
        QCOMPARE(w.Text8->text(), QStringLiteral("INVOICE"));
        QCOMPARE(int(t.app().state().CustomTitlesSet), 0);
        w.FillByType(TransactionType::JobCosting);
        QCOMPARE(w.Text8->text(), QStringLiteral("QUOTATION"));
        QVERIFY(w.width() <= 1024 && w.height() <= 768);
    }
    void f2PrintsTheOpenSaleAsAnOrder_data()
    {
        QTest::addColumn<bool>("roll");
        QTest::newRow("A4") << false;
        QTest::newRow("roll") << true;
    }
    void f2PrintsTheOpenSaleAsAnOrder()
    {
        QFETCH(bool, roll);
        const QDateTime since = QDateTime::currentDateTime();
        TestApp t;
        prepare(t);
        setSetting(t, QStringLiteral("OrderPrintPrices"), 1);
        setSetting(t, QStringLiteral("OrderToRollPrinter"), roll ? 1 : 0);
        Touch2& screen = resumeOpenSaleAsAnn(t);
        // Words that differ from the till's own show that the column titles are read from the
        // language at the time of printing. They are set after the start and before F2.
        t.app().language().setText(645, QStringLiteral("Artikel"));
        t.app().language().setText(636, QStringLiteral("Menge"));
        t.app().language().setText(620, QStringLiteral("Summe"));
        printingSession(t.app()).recordOnly = true;
        // Queued before the key press because a question about the printer would be answered while
        // F2 is being handled.
        t.dialogs().choices.enqueue(0); // the printer, when the system has any
        QTest::keyClick(screen.Text18, Qt::Key_F2);

        QCOMPARE(printingSession(t.app()).recorded.size(), size_t(1));
        const auto items = onlyCopy(t);
        const double L = roll ? 2 * 57 : 9 * 57;
        // The title is made of the open sale's slot number and its table name, 1 and "Table 4".
        QV_LEFT_AT(items, QStringLiteral("Transaction 1, Table 4"), L);
        QVERIFY(find(items, QStringLiteral("Transaction 1, Table 4"))->font().bold);
        QV_LEFT_AT(items, QStringLiteral("Ordered Items"), L);
        QVERIFY(!find(items, QStringLiteral("Ordered Items"))->font().bold);
        QVERIFY(!find(items, QStringLiteral("Other station")));
        if (roll) {
            // The column titles are the language's.
            QV_LEFT_AT(items, QStringLiteral("Artikel"), 2 * 57);
            QV_RIGHT_AT(items, QStringLiteral("Menge"), 40 * 57);
            QV_RIGHT_AT(items, QStringLiteral("$ Summe"), 72 * 57);
            QVERIFY(!find(items, QStringLiteral("Qty")));
            QV_LEFT_AT(items, QStringLiteral("Widget"), 2 * 57);
            QV_RIGHT_AT(items, QStringLiteral("2"), 40 * 57);
            QV_RIGHT_AT(items, QStringLiteral("11.50"), 72 * 57); // unit price with tax
        } else {
            QV_LEFT_AT(items, QStringLiteral("Widget"), 43 * 57);
            QV_RIGHT_AT(items, QStringLiteral("20.00"), 131 * 57); // line total without tax
            QV_RIGHT_AT(items, QStringLiteral("3.00"), 157 * 57);
            // The order uses the invoice's columns with other contents: the last one holds the
            // unit price with tax, 23.00 / 2 = 11.50, where the invoice has the line total.
            QV_RIGHT_AT(items, QStringLiteral("11.50"), 184 * 57);
        }
        QVERIFY(yOf(items, QStringLiteral("Bag")) > yOf(items, QStringLiteral("Widget")));
        const CanvasItem* footer = timeStamped(items, since, {}, QStringLiteral(", Ann"));
        QVERIFY(footer);
        QCOMPARE(qRound(footer->pos.x()), qRound(L));
        // The time the Sales Schedule printed over the sale's lines.
        const QString orderedAt = footer->text.chopped(QStringLiteral(", Ann").size());
        // Taking ", Ann" off the footer leaves the time alone. The schedule has to show exactly
        // the same text, so paper and screen agree on when the order was made.
        QVERIFY(t.app().form<Form56>().ScheduleCanvas->canvas().texts().contains(orderedAt));
        // The sale is left as it was.
        QCOMPARE(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).size(), 4);
    }
};

QV_TEST(TransactionPrintTest)

#include "TransactionPrintTest.moc"
