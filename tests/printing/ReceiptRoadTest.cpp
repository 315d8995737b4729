// Receipts of sales made on the till's road: the demo shop, the colour touch screen, the
// Price Computer and Transaction Details' OK, read back from the recording printer, the
// preview and the Sales Schedule's journal, under both decimal symbols.

#include "PrintingFixture.h"
#include "checkout/Form17.h"
#include "checkout/TransComplete.h"
#include "printing/Form21.h"
#include "printing/PrintPreview.h"
#include "printing/TransactionPrinting.h"
#include "registers/Form11.h"
#include "road/RoadFixture.h"
#include "sale/items/Form56.h"
#include "sale/items/ScheduleJournal.h"
#include "sale/tools/Form15.h"
#include "support/DecimalSymbols.h"
#include "support/MenuSteps.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace qv;
using namespace road;
using printfix::find;
using printfix::setSetting;

namespace {

// An 80 mm roll: nothing may be drawn beyond it.
constexpr double RollWidth = 80 * 57;

const QString WineCode = QStringLiteral("7700000000031");
const QString TinCode = QStringLiteral("7700000000048");

// Items added to the demo shop: a wine with both taxes (10.00 excluding tax, tax 1 10 %,
// tax 2 5 %) and an untaxed tea tin listed at 10.00.
void addItems(qvtest::TestApp& t)
{
    const auto add = [&](const char* name, const QString& code, const char* stockNo, double price, double tax1,
                         double tax2) {
        t.addItem({{QStringLiteral("Item"), QString::fromLatin1(name)},
                   {QStringLiteral("Group"), QStringLiteral("Drinks")},
                   {QStringLiteral("BarcodeNo"), code},
                   {QStringLiteral("StockNo"), QString::fromLatin1(stockNo)},
                   {QStringLiteral("Unit"), QStringLiteral("each")},
                   {QStringLiteral("PriceExclTax"), price},
                   {QStringLiteral("PriceInclTax"), price * (1 + tax1 / 100 + tax2 / 100)},
                   {QStringLiteral("TaxRate"), tax1},
                   {QStringLiteral("Tax2Rate"), tax2},
                   {QStringLiteral("Cost"), price / 2},
                   {QStringLiteral("StockCount"), 50.0},
                   {QStringLiteral("LowStockAlarm"), 5.0}});
    };
    add("Red Wine", WineCode, "W001", 10.0, 10.0, 5.0);
    add("Tea Tin", TinCode, "T900", 10.0, 0.0, 0.0);
}

// The demo shop as a shop sets it up for printing, started and logged in: the settings
// the pages store, the receipts recorded instead of printed.
ColourTouchScreen& openTill(qvtest::TestApp& t, const QString& symbol, const QVariantMap& settings = {})
{
    fillShop(t);
    setDecimalSymbol(t, symbol);
    addItems(t);
    setSetting(t, QStringLiteral("PrintByDefault"), 1);
    setSetting(t, QStringLiteral("UseSecondTax"), 1);
    setSetting(t, QStringLiteral("CashSaleToRollPrinter"), 1);
    for (auto it = settings.begin(); it != settings.end(); ++it)
        setSetting(t, it.key(), it.value());
    printingSession(t.app()).recordOnly = true;
    ColourTouchScreen& screen = startUp(t);
    QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
    confirmFloat(t);
    return screen;
}

// The roll in the discount format, its columns laid out on an 80 mm roll.
const QVariantMap DiscountFormat{{QStringLiteral("RollDiscountFormat"), 1},
                                 {QStringLiteral("RollItemColumnMm"), 2},
                                 {QStringLiteral("RollQtyColumnMm"), 30},
                                 {QStringLiteral("RollPriceColumnMm"), 45},
                                 {QStringLiteral("RollDiscountColumnMm"), 58},
                                 {QStringLiteral("RollTotalColumnMm"), 71}};

// A scan and the quantity accepted on the Price Computer.
bool sell(qvtest::TestApp& t, TouchScreenWindow& screen, const QString& code, const QString& quantity)
{
    scan(screen, code);
    Form55* pc = priceComputer(t);
    if (!pc)
        return false;
    acceptWithQuantity(*pc, quantity);
    return !priceComputer(t);
}

// Done [F12] on the sale screen: Transaction Details.
Form17* done(qvtest::TestApp& t, TouchScreenWindow& screen)
{
    QTest::keyClick(screen.Text18, Qt::Key_F12);
    Form17* details = t.app().loadedForm<Form17>();
    return details && details->isVisible() ? details : nullptr;
}

// An amount typed over a box's text, as an operator does.
void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// A scan whose price is changed on the Price Computer's F5 window before the quantity is
// accepted.
bool sellAtPrice(qvtest::TestApp& t, TouchScreenWindow& screen, const QString& code, const QString& quantity,
                 const QString& newPrice)
{
    scan(screen, code);
    Form55* pc = priceComputer(t);
    if (!pc)
        return false;
    pc->LineQuantity->setFocus();
    pc->LineQuantity->selectAll();
    QTest::keyClicks(pc->LineQuantity, quantity);
    QTest::keyClick(pc->LineQuantity, Qt::Key_F5);
    Form15* price = t.app().loadedForm<Form15>();
    if (!price || !price->isVisible())
        return false;
    if (!price->Check1->isChecked())
        QTest::mouseClick(price->Check1, Qt::LeftButton, {}, QPoint(6, price->Check1->height() / 2));
    typeInto(price->Text4, newPrice);
    QTest::mouseClick(price->Command1, Qt::LeftButton);
    if (!pc->isVisible())
        return false;
    QTest::mouseClick(pc->Image1, Qt::LeftButton);
    return !priceComputer(t);
}

// Transaction Details' Preview: what it drew, the preview closed again.
CanvasItemList preview(qvtest::TestApp& t, Form17& details)
{
    QTest::mouseClick(details.Command16, Qt::LeftButton);
    PrintPreview* p = t.app().loadedForm<PrintPreview>();
    if (!p || !p->isVisible())
        return {};
    const CanvasItemList items = p->canvas().items();
    QTest::mouseClick(p->Command1, Qt::LeftButton);
    return items;
}

// OK, then Enter on Transaction Complete: the sale is done and the till goes on.
bool complete(qvtest::TestApp& t, Form17& details)
{
    QTest::mouseClick(details.Command3, Qt::LeftButton);
    TransComplete* confirmation = t.app().loadedForm<TransComplete>();
    if (!confirmation || !confirmation->isVisible())
        return false;
    QTest::keyClick(confirmation, Qt::Key_Return);
    return !t.app().loadedForm<TransComplete>() && manager(t);
}

CanvasItemList onlyCopy(qvtest::TestApp& t)
{
    const auto& recorded = printingSession(t.app()).recorded;
    return recorded.size() == 1 ? recorded.front().items : CanvasItemList{};
}

// The y of the last line showing `text` (a journal shows its column titles above).
double yOf(const CanvasItemList& items, const QString& text)
{
    double y = -1;
    for (const CanvasItem& it : items)
        if (it.kind == CanvasItem::Kind::Text && it.text == text)
            y = it.pos.y();
    return y;
}

// The texts on the (last) line of `text`, left to right.
QStringList lineOf(const CanvasItemList& items, const QString& text)
{
    const double y = yOf(items, text);
    std::vector<const CanvasItem*> cells;
    for (const CanvasItem& it : items)
        if (it.kind == CanvasItem::Kind::Text && it.pos.y() == y && !it.text.trimmed().isEmpty())
            cells.push_back(&it);
    std::sort(cells.begin(), cells.end(), [](const CanvasItem* a, const CanvasItem* b) { return a->pos.x() < b->pos.x(); });
    QStringList out;
    for (const CanvasItem* c : cells)
        out << c->text;
    return out;
}

// The item showing `text` on the line of `label`.
const CanvasItem* cellOn(const CanvasItemList& items, const QString& label, const QString& text)
{
    const double y = yOf(items, label);
    for (const CanvasItem& it : items)
        if (it.kind == CanvasItem::Kind::Text && it.pos.y() == y && it.text == text)
            return &it;
    return nullptr;
}

bool anyText(const CanvasItemList& items, const QString& part)
{
    for (const CanvasItem& it : items)
        if (it.kind == CanvasItem::Kind::Text && it.text.contains(part))
            return true;
    return false;
}

} // namespace

class ReceiptRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void changeIsPrintedUnderTheScreensCaption_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("roll");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("change");
        // Two wines at 23.00 and a tea tin at 10.00: 33.00 due.
        for (const QString symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            const QByteArray s = symbol == QLatin1String(".") ? "point" : "comma";
            for (const bool roll : {true, false}) {
                const QByteArray r = roll ? ", roll" : ", A4";
                QTest::newRow(s + r + ", paid over") << symbol << roll << "40" << "7.00";
                QTest::newRow(s + r + ", paid exactly") << symbol << roll << "33" << "0.00";
            }
        }
    }

    // A cash sale paid over or exactly: the roll receipt, the A4 invoice and the preview
    // print the change under "Change", the caption Transaction Details shows beside it,
    // never "Owing". A line with both taxes adds up on paper: 20.00 plus 3.00 of tax is
    // 23.00 including tax.
    void changeIsPrintedUnderTheScreensCaption()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, roll);
        QFETCH(QString, cash);
        QFETCH(QString, change);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openTill(t, symbol,
                                             {{QStringLiteral("CashSaleToRollPrinter"), roll ? 1 : 0},
                                              {QStringLiteral("RollTotalsInclTax"), 1}});
        const auto m = [&](const char* v) { return inForm(QString::fromLatin1(v), symbol); };
        QVERIFY(sell(t, screen, WineCode, QStringLiteral("2")));
        QVERIFY(sell(t, screen, TinCode, QStringLiteral("1")));
        Form17* details = done(t, screen);
        QVERIFY(details);
        QCOMPARE(details->AmountDue->text(), m("33.00"));
        typeInto(details->CashTendered, cash);
        QCOMPARE(details->Label2->text(), QStringLiteral("Change"));
        QCOMPARE(details->OwingOrChange->text(), inForm(change, symbol));

        const CanvasItemList shown = preview(t, *details);
        QVERIFY(complete(t, *details));
        const CanvasItemList paper = onlyCopy(t);
        QVERIFY(!paper.empty());

        for (const CanvasItemList* items : {&paper, &shown}) {
            const char* where = items == &paper ? "paper" : "preview";
            QVERIFY2(find(*items, QStringLiteral("Change")), where);
            QCOMPARE(yOf(*items, inForm(change, symbol)), yOf(*items, QStringLiteral("Change")));
            QVERIFY2(!anyText(*items, QStringLiteral("Owing")), where);
            // The wine's row: its amount including tax is the amount excluding tax plus
            // both its taxes.
            const QStringList wine = lineOf(*items, QStringLiteral("Red Wine"));
            QVERIFY2(wine.size() >= 3, where);
            if (roll)
                QCOMPARE(wine.last(), m("23.00"));
            else
                QCOMPARE(wine.mid(wine.size() - 3), (QStringList{m("20.00"), m("3.00"), m("23.00")}));
        }
    }

    void euroNoteOnlyWhereConvertedAmountsPrint_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<bool>("printed");
        const QString note = QStringLiteral("EURO values for Information Only.");
        QTest::newRow("no converted amounts") << QVariantMap{} << note << false;
        QTest::newRow("euro layout") << QVariantMap{{QStringLiteral("EuroPrinting"), 1}} << note << true;
        QTest::newRow("conversion of the amount due")
            << QVariantMap{{QStringLiteral("PrintCurrencyConversion"), 1}} << note << true;
        QTest::newRow("the shop's own footer")
            << QVariantMap{{QStringLiteral("CommonFooter2"), QStringLiteral("See you soon")}}
            << QStringLiteral("See you soon") << true;
    }

    // The shipped third footer speaks of euro values: it is printed where the receipt
    // carries converted amounts, and a text of the shop's own always.
    void euroNoteOnlyWhereConvertedAmountsPrint()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QString, footer);
        QFETCH(bool, printed);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openTill(t, QStringLiteral("."), settings);
        QVERIFY(sell(t, screen, TinCode, QStringLiteral("1")));
        Form17* details = done(t, screen);
        QVERIFY(details);
        typeInto(details->CashTendered, QStringLiteral("10"));
        QVERIFY(complete(t, *details));
        QCOMPARE(bool(find(onlyCopy(t), footer)), printed);
    }

    void titleTypedForOneSaleStaysWithIt_data()
    {
        QTest::addColumn<bool>("roll");
        QTest::newRow("roll") << true;
        QTest::newRow("A4") << false;
    }

    // A title and three footers typed in Title and Footers for one sale print on that
    // sale's receipt; the next sale of the same type, after the transaction manager,
    // prints the defaults of its type again.
    void titleTypedForOneSaleStaysWithIt()
    {
        QFETCH(bool, roll);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openTill(t, QStringLiteral("."),
                                             { { QStringLiteral("CashSaleToRollPrinter"), roll ? 1 : 0 },
                                               { QStringLiteral("CommonFooter2"), QStringLiteral("See you soon") } });
        const QStringList typed { QStringLiteral("PARTY ORDER"), QStringLiteral("Collect at the back door"),
                                  QStringLiteral("Deposit of 20 paid"), QStringLiteral("Ask for Sam") };
        const QStringList defaults { QStringLiteral("CASH SALE"), QStringLiteral("Received with thanks."),
                                     QStringLiteral("Thank you for your custom. Please call again."),
                                     QStringLiteral("See you soon") };

        QVERIFY(sell(t, screen, TinCode, QStringLiteral("1")));
        Form17* details = done(t, screen);
        QVERIFY(details);
        QTest::mouseClick(details->Command5, Qt::LeftButton);
        Form21* titles = t.app().loadedForm<Form21>();
        QVERIFY(titles && titles->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), titles->Text8);
        typeInto(titles->Text8, typed[0]);
        typeInto(titles->Text7, typed[1]);
        typeInto(titles->Text1, typed[2]);
        titles->Text2->setFocus();
        titles->Text2->selectAll();
        QTest::keyClick(titles->Text2, Qt::Key_Backspace);
        QTest::keyClicks(titles->Text2, typed[3]);
        QTest::mouseClick(titles->Command1, Qt::LeftButton);
        QVERIFY(details->isEnabled());
        typeInto(details->CashTendered, QStringLiteral("10"));
        QVERIFY(complete(t, *details));
        const CanvasItemList first = onlyCopy(t);
        QVERIFY(!first.empty());
        for (const QString& text : typed)
            QVERIFY2(anyText(first, text), qPrintable(text));

        // The next sale, of the same type.
        QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
        QVERIFY(sell(t, screen, TinCode, QStringLiteral("2")));
        details = done(t, screen);
        QVERIFY(details);
        typeInto(details->CashTendered, QStringLiteral("20"));
        QVERIFY(complete(t, *details));
        const auto& recorded = printingSession(t.app()).recorded;
        QCOMPARE(recorded.size(), size_t(2));
        const CanvasItemList& next = recorded.back().items;
        for (const QString& text : typed)
            QVERIFY2(!anyText(next, text), qPrintable(text));
        for (const QString& text : defaults)
            QVERIFY2(anyText(next, text), qPrintable(text));
        // The window offers the defaults too, when opened for the sale after.
        QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
        QVERIFY(sell(t, screen, TinCode, QStringLiteral("1")));
        details = done(t, screen);
        QVERIFY(details);
        QTest::mouseClick(details->Command5, Qt::LeftButton);
        titles = t.app().loadedForm<Form21>();
        QVERIFY(titles && titles->isVisible());
        QCOMPARE((QStringList { titles->Text8->text(), titles->Text7->text(), titles->Text1->text(),
                                titles->Text2->toPlainText() }),
                 defaults);
    }

    void decimalQuantityPrintsAsShown_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("roll");
        for (const QString symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            const QByteArray s = symbol == QLatin1String(".") ? "point" : "comma";
            QTest::newRow(s + ", roll") << symbol << true;
            QTest::newRow(s + ", A4") << symbol << false;
        }
    }

    // Half a kilo of cheese at 12.40 and two wines sold, paid and then regenerated from the
    // Main Menu for a reprint: the quantity prints as the Price Computer showed it, in the
    // decimal symbol of the amounts beside it, on the receipt, in its preview and on the
    // reprint; the regenerated sale's running profit is the profit the sale stored (the
    // items' costs, not their whole prices), and stays so when the item's cost has changed
    // since.
    void decimalQuantityPrintsAsShown()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, roll);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openTill(t, symbol,
                                             {{QStringLiteral("CashSaleToRollPrinter"), roll ? 1 : 0},
                                              {QStringLiteral("RollTotalsInclTax"), 1},
                                              {QStringLiteral("RollPriceColumnMm"), 45}});
        App& a = t.app();
        const QString cheeseCode = QStringLiteral("7700000000055");
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Cheddar")},
                   {QStringLiteral("Group"), QStringLiteral("Drinks")},
                   {QStringLiteral("BarcodeNo"), cheeseCode},
                   {QStringLiteral("StockNo"), QStringLiteral("K100")},
                   {QStringLiteral("Unit"), QStringLiteral("kg")},
                   {QStringLiteral("PriceExclTax"), 12.40},
                   {QStringLiteral("PriceInclTax"), 12.40},
                   {QStringLiteral("Cost"), 7.16},
                   {QStringLiteral("StockCount"), 20.0}});
        const auto m = [&](const char* v) { return inForm(QString::fromLatin1(v), symbol); };
        QVERIFY(sell(t, screen, cheeseCode, m("0.5")));
        QVERIFY(sell(t, screen, WineCode, QStringLiteral("2")));
        QCOMPARE(openLines(t).first().value(QStringLiteral("Quantity")).toDouble(), 0.5);
        Form17* details = done(t, screen);
        QVERIFY(details);
        typeInto(details->CashTendered, QStringLiteral("60"));
        const CanvasItemList shown = preview(t, *details);
        QVERIFY(complete(t, *details));
        const CanvasItemList paper = onlyCopy(t);

        // Roll: item, quantity, unit, unit price, total; A4: number, item, quantity, unit and
        // the totals before and after tax.
        for (const CanvasItemList* items : {&paper, &shown}) {
            const char* where = items == &paper ? "paper" : "preview";
            const QStringList cheese = lineOf(*items, QStringLiteral("Cheddar"));
            QVERIFY2(cheese.contains(m("0.5")), qPrintable(where + QStringLiteral(": ") + cheese.join(QLatin1Char('|'))));
            if (roll)
                QVERIFY2(cheese.contains(m("12.40")), qPrintable(cheese.join(QLatin1Char('|'))));
            QVERIFY2(cheese.contains(m("6.20")), qPrintable(cheese.join(QLatin1Char('|'))));
            if (symbol == QLatin1String(","))
                QVERIFY2(!cheese.contains(QStringLiteral("0.5")), qPrintable(cheese.join(QLatin1Char('|'))));
        }

        // The stored sale: its profit is its lines', 0.5 x (12.40 - 7.16) + 2 x (10 - 5).
        const QVariantMap summary = t.row(DataFile::Sales, QStringLiteral("Summary"));
        const double storedProfit = summary.value(QStringLiteral("Profit")).toDouble();
        QCOMPARE(storedProfit, 12.62);
        const qint32 ref = summary.value(QStringLiteral("RefNumber")).toInt();

        // The cheese costs more now; the reprint still shows what the sale made.
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"Cost\" = 11 WHERE \"Item\" = 'Cheddar'"));
        QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
        printingSession(a).recorded.clear();
        details = qvtest::regenerateFromTheMenu(a, ref);
        QVERIFY(details);
        QCOMPARE(a.state().RunningProfit, storedProfit);
        QCOMPARE(a.form<Form55>().RunningProfit->text(), m("12.62"));
        double openProfit = 0;
        for (const QVariantMap& row : openLines(t))
            openProfit += row.value(QStringLiteral("Profit")).toDouble();
        QCOMPARE(openProfit, storedProfit);
        QCOMPARE(details->AmountDue->text(), m("29.20"));

        QTest::mouseClick(details->Command3, Qt::LeftButton);
        const CanvasItemList reprint = onlyCopy(t);
        QVERIFY(!reprint.empty());
        const QStringList cheese = lineOf(reprint, QStringLiteral("Cheddar"));
        QVERIFY2(cheese.contains(m("0.5")) && cheese.contains(m("6.20")), qPrintable(cheese.join(QLatin1Char('|'))));
        // Nothing was sold again: the stock is as the sale left it.
        QCOMPARE(stockOf(t, QStringLiteral("Cheddar")), 19.5);
    }

    void discountFormatPrintsTheListedPriceOnPaper_data()
    {
        qvtest::bothDecimalSymbols();
    }

    // The discount format at checkout: a tea tin listed at 10.00, its price changed to 8.00
    // on the Price Computer and sold twice, prints the listed price 10.00, the discount
    // 4.00 and the total 16.00 on paper, as the preview shows it.
    void discountFormatPrintsTheListedPriceOnPaper()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        QVariantMap settings = DiscountFormat;
        settings.insert(QStringLiteral("RollTotalsInclTax"), 1);
        ColourTouchScreen& screen = openTill(t, symbol, settings);
        const auto m = [&](const char* v) { return inForm(QString::fromLatin1(v), symbol); };
        QVERIFY(sellAtPrice(t, screen, TinCode, QStringLiteral("2"), m("8.00")));

        Form17* details = done(t, screen);
        QVERIFY(details);
        typeInto(details->CashTendered, QStringLiteral("20"));
        const CanvasItemList shown = preview(t, *details);
        QVERIFY(complete(t, *details));
        const CanvasItemList paper = onlyCopy(t);

        const QStringList line{QStringLiteral("Tea Tin"), QStringLiteral("2"), m("10.00"), m("4.00"), m("16.00")};
        QCOMPARE(lineOf(shown, QStringLiteral("Tea Tin")), line);
        QCOMPARE(lineOf(paper, QStringLiteral("Tea Tin")), line);
    }

    void paperSaysWhatTheFilesSay_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("roll");
        for (const QString symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            const QByteArray s = symbol == QLatin1String(".") ? "point" : "comma";
            QTest::newRow(s + ", roll in the discount format") << symbol << true;
            QTest::newRow(s + ", A4") << symbol << false;
        }
    }

    // Two sales one after the other: each receipt prints every line stored under its sale
    // with the quantity and the amount including tax stored, and the amount due its summary
    // holds; the tea tin whose price was changed keeps its listed price and discount on the
    // roll. The second receipt carries none of the first sale's lines.
    void paperSaysWhatTheFilesSay()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, roll);
        QVariantMap settings{{QStringLiteral("CashSaleToRollPrinter"), roll ? 1 : 0},
                             {QStringLiteral("RollTotalsInclTax"), 1}};
        if (roll)
            settings.insert(DiscountFormat);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openTill(t, symbol, settings);
        const auto money = [&](double v) { return inForm(QString::number(v, 'f', 2), symbol); };

        for (const int sale : {1, 2}) {
            if (sale == 1) {
                QVERIFY(sell(t, screen, WineCode, QStringLiteral("2")));
                QVERIFY(sellAtPrice(t, screen, TinCode, QStringLiteral("3"), inForm(QStringLiteral("8.00"), symbol)));
            } else {
                // After a sale the transaction manager comes up; its OK opens the next.
                QVERIFY(manager(t));
                QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
                QVERIFY(sell(t, screen, WineCode, QStringLiteral("1")));
            }
            Form17* details = done(t, screen);
            QVERIFY(details);
            typeInto(details->CashTendered, QStringLiteral("100"));
            QVERIFY(complete(t, *details));
            const auto& recorded = printingSession(t.app()).recorded;
            QCOMPARE(recorded.size(), std::size_t(sale));
            const CanvasItemList& paper = recorded.back().items;

            const QVariantMap summary = t.rows(DataFile::Sales, QStringLiteral("Summary")).last();
            const QList<QVariantMap> stored = t.rows(DataFile::Sales, QStringLiteral("Transactions"),
                                                     QStringLiteral("RefNumber = ?"),
                                                     {summary.value(QStringLiteral("RefNumber"))});
            QCOMPARE(stored.size(), sale == 1 ? 2 : 1);
            for (const QVariantMap& row : stored) {
                const QString item = row.value(QStringLiteral("Description")).toString();
                const QStringList line = lineOf(paper, item);
                QVERIFY2(line.size() >= 3, qPrintable(item));
                const QString quantity = QString::number(row.value(QStringLiteral("Quantity")).toDouble());
                QVERIFY2(line.contains(quantity), qPrintable(line.join(QLatin1Char('|'))));
                QCOMPARE(line.last(), money(row.value(QStringLiteral("TotalPrice")).toDouble()
                                            + row.value(QStringLiteral("Tax")).toDouble()));
            }
            if (sale == 1 && roll)
                QCOMPARE(lineOf(paper, QStringLiteral("Tea Tin")),
                         (QStringList{QStringLiteral("Tea Tin"), QStringLiteral("3"), money(10), money(6), money(24)}));
            if (sale == 2)
                QVERIFY(!find(paper, QStringLiteral("Tea Tin")));
            QVERIFY2(find(paper, money(summary.value(QStringLiteral("TotalTaxed")).toDouble())),
                     qPrintable(summary.value(QStringLiteral("TotalTaxed")).toString()));
        }
    }

    void journalGetsTheSaleTotals_data()
    {
        qvtest::bothDecimalSymbols();
    }

    // The Sales Schedule's journal closes each completed sale with its totals: the net,
    // the amount due, the amount received and the change, whether or not it printed.
    void journalGetsTheSaleTotals()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openTill(t, symbol, {{QStringLiteral("PrintByDefault"), 0}});
        const auto m = [&](const char* v) { return inForm(QString::fromLatin1(v), symbol); };
        QVERIFY(sell(t, screen, WineCode, QStringLiteral("1")));
        Form56* schedule = t.app().loadedForm<Form56>();
        QVERIFY(schedule);
        const CanvasItemList& journal = schedule->journal().canvas().items();
        QVERIFY(!find(journal, QStringLiteral("Net")));
        Form17* details = done(t, screen);
        QVERIFY(details);
        typeInto(details->CashTendered, QStringLiteral("20"));
        QVERIFY(complete(t, *details));
        QVERIFY(printingSession(t.app()).recorded.empty()); // printing was off

        const QStringList net = lineOf(journal, QStringLiteral("Net"));
        QVERIFY(!net.isEmpty());
        QCOMPARE(net.last(), m("11.50"));
        QCOMPARE(lineOf(journal, QStringLiteral("Total")), (QStringList{QStringLiteral("Total"), m("11.50")}));
        QCOMPARE(lineOf(journal, QStringLiteral("Received")), (QStringList{QStringLiteral("Received"), m("20.00")}));
        QCOMPARE(lineOf(journal, QStringLiteral("Change")), (QStringList{QStringLiteral("Change"), m("8.50")}));
        // The amount due in light red, the change in light blue.
        const CanvasItem* due = cellOn(journal, QStringLiteral("Total"), m("11.50"));
        const CanvasItem* change = cellOn(journal, QStringLiteral("Change"), m("8.50"));
        QVERIFY(due && change);
        QCOMPARE(due->color, ScheduleJournal::paletteColour(12));
        QCOMPARE(change->color, ScheduleJournal::paletteColour(9));
        QCOMPARE(schedule->windowTitle(), t.app().text(223));
    }

    void rollReceiptFitsAnEightyMillimetreRoll_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("demoShop");
        QTest::newRow("demo shop, point") << QStringLiteral(".") << true;
        QTest::newRow("demo shop, comma") << QStringLiteral(",") << true;
        QTest::newRow("new folder, point") << QStringLiteral(".") << false;
        QTest::newRow("new folder, comma") << QStringLiteral(",") << false;
    }

    // The roll columns a new data folder and the demo shop start with print a readable
    // receipt on an 80 mm roll: every line shows its item, quantity, price and total,
    // and nothing is drawn beyond either edge of the roll.
    void rollReceiptFitsAnEightyMillimetreRoll()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, demoShop);
        qvtest::TestApp t;
        TouchScreenWindow* screen = nullptr;
        if (!demoShop) {
            // A new folder set up to sell from the colour touch screen, nothing else set.
            t.installLanguageFiles();
            t.app().data().createAll();
            Settings& set = t.app().settings();
            set.setValue(QStringLiteral("StartupMode"), QStringLiteral("TouchScreen"));
            set.store(QStringLiteral("Global3"));
            set.setValue(QStringLiteral("ColourTouchScreenOn"), true);
            set.store(QStringLiteral("Local"));
            t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = 1"));
            setDecimalSymbol(t, symbol);
            addItems(t);
            setSetting(t, QStringLiteral("PrintByDefault"), 1);
            setSetting(t, QStringLiteral("CashSaleToRollPrinter"), 1);
            printingSession(t.app()).recordOnly = true;
            screen = &startUpScreen(t);
            QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
            confirmFloat(t);
        } else {
            screen = &openTill(t, symbol);
        }
        QVERIFY(sell(t, *screen, WineCode, QStringLiteral("12")));
        QVERIFY(sell(t, *screen, TinCode, QStringLiteral("1")));
        if (demoShop)
            QVERIFY(sell(t, *screen, QStringLiteral("4000000000112"), QStringLiteral("3"))); // English Breakfast
        Form17* details = done(t, *screen);
        QVERIFY(details);
        typeInto(details->CashTendered, QStringLiteral("500"));
        QVERIFY(complete(t, *details));
        const auto m = [&](const char* v) { return inForm(QString::fromLatin1(v), symbol); };
        const CanvasItemList paper = onlyCopy(t);
        QVERIFY(!paper.empty());
        QCOMPARE(lineOf(paper, QStringLiteral("Red Wine")),
                 (QStringList{QStringLiteral("Red Wine"), QStringLiteral("12"), m("10.00"), m("120.00")}));
        QCOMPARE(lineOf(paper, QStringLiteral("Tea Tin")),
                 (QStringList{QStringLiteral("Tea Tin"), QStringLiteral("1"), m("10.00"), m("10.00")}));
        if (demoShop)
            QCOMPARE(lineOf(paper, QStringLiteral("English Breakfast")).size(), 4);
        for (const CanvasItem& it : paper) {
            if (it.kind != CanvasItem::Kind::Text || it.text.trimmed().isEmpty())
                continue;
            QVERIFY2(it.pos.x() >= 0 && it.pos.x() + it.width() <= RollWidth,
                     qPrintable(it.text + QStringLiteral(" at ") + QString::number(it.pos.x() / 57) + QStringLiteral(" mm")));
        }
        // The cells of an item line stand apart, the longest name included.
        for (const char* item : {"Red Wine", "Tea Tin", "English Breakfast"}) {
            const double y = yOf(paper, QString::fromLatin1(item));
            if (y < 0)
                continue;
            std::vector<const CanvasItem*> cells;
            for (const CanvasItem& it : paper)
                if (it.kind == CanvasItem::Kind::Text && it.pos.y() == y && !it.text.trimmed().isEmpty())
                    cells.push_back(&it);
            std::sort(cells.begin(), cells.end(), [](auto* a, auto* b) { return a->pos.x() < b->pos.x(); });
            for (size_t i = 1; i < cells.size(); ++i)
                QVERIFY2(cells[i - 1]->pos.x() + cells[i - 1]->width() <= cells[i]->pos.x(), item);
        }
    }

    void refundSlipPrintsDetailsOnlyWhenGiven_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("roll");
        QTest::addColumn<QString>("typed");
        for (const QString symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            const QByteArray s = symbol == QLatin1String(".") ? "point" : "comma";
            for (const bool roll : {true, false}) {
                const QByteArray r = roll ? ", roll" : ", A4";
                QTest::newRow(s + r + ", no details") << symbol << roll << QString();
                QTest::newRow(s + r + ", details") << symbol << roll << QStringLiteral("Faulty cork");
            }
        }
    }

    // A wine brought back (a quantity of -1): the refund slip prints the details typed on
    // Transaction Details under their caption, and no empty details line when none were
    // typed. The next sale prints as before.
    void refundSlipPrintsDetailsOnlyWhenGiven()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, roll);
        QFETCH(QString, typed);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openTill(t, symbol, {{QStringLiteral("CashSaleToRollPrinter"), roll ? 1 : 0}});
        QVERIFY(sell(t, screen, WineCode, QStringLiteral("-1")));
        Form17* details = done(t, screen);
        QVERIFY(details);
        QCOMPARE(details->AmountDue->text(), inForm(QStringLiteral("-11.50"), symbol));
        if (!typed.isEmpty())
            typeInto(details->TransactionDetailsText, typed);
        QVERIFY(complete(t, *details));
        const CanvasItemList paper = onlyCopy(t);
        QVERIFY(!paper.empty());
        const QString caption = t.app().text(677) + QStringLiteral(":");
        QStringList detailLines;
        for (const CanvasItem& it : paper)
            if (it.kind == CanvasItem::Kind::Text && it.text.startsWith(caption))
                detailLines << it.text.simplified();
        if (typed.isEmpty())
            QVERIFY2(detailLines.isEmpty(), qPrintable(detailLines.join(QLatin1Char('|'))));
        else
            QCOMPARE(detailLines, QStringList{caption + QLatin1Char(' ') + typed});
    }

    void invoiceToAnAccountCustomerCarriesTheCustomer_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("charge");
        QTest::newRow("charge, point") << QStringLiteral(".") << true;
        QTest::newRow("charge, comma") << QStringLiteral(",") << true;
        QTest::newRow("cash sale, point") << QStringLiteral(".") << false;
        QTest::newRow("cash sale, comma") << QStringLiteral(",") << false;
    }

    // A customer handed over by the register's OK ticks "Print Customer?" and heads the
    // payments text with "Customer 12 Brown: "; Cancel unticks it and takes the head away.
    // The invoice (or the receipt) then prints the customer, and the stored payments text
    // of a cash sale carries the head.
    void invoiceToAnAccountCustomerCarriesTheCustomer()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, charge);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openTill(t, symbol);
        t.insertRow(DataFile::Customer, QStringLiteral("Customers"),
                    {{QStringLiteral("CustNo"), QStringLiteral("12")},
                     {QStringLiteral("MrMrs"), QStringLiteral("Mr")},
                     {QStringLiteral("Surname"), QStringLiteral("Brown")},
                     {QStringLiteral("City"), QStringLiteral("Springfield")},
                     {QStringLiteral("Balance"), 0.0},
                     {QStringLiteral("N10"), 1}});
        const QString head = QStringLiteral("Customer 12 Brown: ");
        QVERIFY(sell(t, screen, WineCode, QStringLiteral("1")));
        Form17* details = done(t, screen);
        QVERIFY(details);

        QTest::mouseClick(details->Command12, Qt::LeftButton);
        Form11* reg = t.app().loadedForm<Form11>();
        QVERIFY(reg && reg->isVisible());
        QTest::mouseClick(reg->Command1, Qt::LeftButton);
        QVERIFY(details->isEnabled());
        QVERIFY(details->Check2->isChecked());
        QVERIFY2(details->PaymentsText->text().startsWith(head), qPrintable(details->PaymentsText->text()));

        QTest::mouseClick(details->Command12, Qt::LeftButton);
        reg = t.app().loadedForm<Form11>();
        QVERIFY(reg && reg->isVisible());
        QTest::mouseClick(reg->Command7, Qt::LeftButton);
        QVERIFY(!details->Check2->isChecked());
        QVERIFY(!details->PaymentsText->text().contains(QStringLiteral("Brown")));

        if (charge) {
            // Charge (Invoice) in the type list brings up the register.
            details->TransactionType->setFocus();
            QTest::keyClick(details->TransactionType, Qt::Key_Down);
            QCOMPARE(details->TransactionType->currentText(), t.app().text(1031));
        } else {
            QTest::mouseClick(details->Command12, Qt::LeftButton);
        }
        reg = t.app().loadedForm<Form11>();
        QVERIFY(reg && reg->isVisible());
        QTest::mouseClick(reg->Command1, Qt::LeftButton);
        QVERIFY(details->Check2->isChecked());
        const QString payments = details->PaymentsText->text();
        QVERIFY(payments.startsWith(head));
        if (!charge)
            typeInto(details->CashTendered, QStringLiteral("20"));
        QVERIFY(complete(t, *details));

        const CanvasItemList paper = onlyCopy(t);
        QVERIFY(!paper.empty());
        const QVariantMap summary = t.row(DataFile::Sales, QStringLiteral("Summary"));
        QCOMPARE(summary.value(QStringLiteral("Customer")).toString(), QStringLiteral("12"));
        if (charge) {
            // The A4 invoice: the customer block and the payment details with its head.
            QVERIFY(find(paper, QStringLiteral("Mr Brown")));
            QVERIFY(find(paper, t.app().text(738) + QStringLiteral(" 12")));
            QVERIFY(find(paper, t.app().text(677) + QStringLiteral(": ") + payments));
        } else {
            QVERIFY(summary.value(QStringLiteral("Payments")).toString().startsWith(head));
            QVERIFY(find(paper, QStringLiteral("Customer: Mr Brown")));
            QVERIFY(find(paper, QStringLiteral("Customer 12")));
        }
    }
};

QV_TEST(ReceiptRoadTest)
#include "ReceiptRoadTest.moc"
