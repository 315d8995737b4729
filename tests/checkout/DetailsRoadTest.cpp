// Transaction Details on the till's road: the demo shop started as a shop starts it, the
// lines scanned into the touch screen's entry box, Done [F12], the payment taken, and the
// next sale begun as an operator begins it (Enter on Transaction Complete, the manager's
// OK). What the window shows, what is stored and what the till and the accounts then say.

#include "checkout/Form17.h"
#include "checkout/Form18.h"
#include "checkout/Form58.h"
#include "checkout/TransComplete.h"
#include "core/data/LanguageTexts.h"
#include "printing/TransactionPrinting.h"
#include "sale/tools/Form15.h"
#include "shell/Form14.h"
#include "shell/Form7.h"
#include "core/Passwords.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "registers/Form11.h"
#include "sale/items/Form55.h"
#include "sale/touch/ColourTouchScreen.h"
#include "support/DecimalSymbols.h"
#include "support/CanvasTexts.h"
#include "support/PseudoTerminal.h"
#include "support/Stacking.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "road/RoadFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>

using namespace qv;
using namespace road;

namespace {

// Demo shop barcodes: Croissant 2.20 and Pain au Chocolat 2.50 carry no tax; Espresso
// 1.80 carries 10 % (1.98).
const QString croissant = QStringLiteral("4000000000211");
const QString painAuChocolat = QStringLiteral("4000000000228");
const QString espresso = QStringLiteral("4000000000013");

// What holds the keyboard once the event loop has run, as the next key finds it.
QWidget* keyboard()
{
    QCoreApplication::processEvents();
    return QApplication::focusWidget();
}

template <class F>
F* shown(qvtest::TestApp& t)
{
    QCoreApplication::processEvents();
    F* f = t.app().loadedForm<F>();
    return f && f->isVisible() ? f : nullptr;
}

// A setting stored as its page stores it, before the program starts.
void storeSetting(qvtest::TestApp& t, const char* name, const QVariant& value)
{
    Settings& set = t.app().settings();
    const auto [table, field] = set.location(QString::fromLatin1(name));
    set.storeField(table, field, value);
}

// The demo shop under `symbol`, `setUp` run on its settings, started: Local, the manager's
// OK, the float confirmed; the touch screen's entry box holds the keyboard.
ColourTouchScreen& openShop(qvtest::TestApp& t, const QString& symbol, const std::function<void()>& setUp = {})
{
    fillShop(t);
    setDecimalSymbol(t, symbol);
    if (setUp)
        setUp();
    ColourTouchScreen& screen = startUp(t);
    QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
    if (!confirmFloat(t) || keyboard() != screen.Text18)
        qFatal("the first sale did not open on the touch screen");
    return screen;
}

// A customer of the register; returns its row.
qint64 addCustomer(qvtest::TestApp& t, const QString& number, const QString& surname, int sequence,
                   double normalDiscount = 0)
{
    return t.insertRow(DataFile::Customer, QStringLiteral("Customers"),
                       {{QStringLiteral("CustNo"), number},
                        {QStringLiteral("Surname"), surname},
                        {QStringLiteral("N10"), sequence},
                        {QStringLiteral("NormalDC"), normalDiscount},
                        {QStringLiteral("N9"), 100000.0},
                        {QStringLiteral("Balance"), 0.0}});
}

// The register's customer Jones (C7), with a standard discount of 10 %.
qint64 addJones(qvtest::TestApp& t)
{
    return addCustomer(t, QStringLiteral("C7"), QStringLiteral("Jones"), 1, 10);
}

// Each code typed at the keyboard and Enter, its line taken with Enter on the Price
// Computer (the quantity typed over first when given).
bool sell(qvtest::TestApp& t, const QList<QPair<QString, QString>>& lines)
{
    for (const auto& [code, quantity] : lines) {
        QWidget* entry = keyboard();
        QTest::keyClicks(entry, code);
        QTest::keyClick(entry, Qt::Key_Return);
        Form55* pc = priceComputer(t);
        if (!pc || keyboard() != pc->LineQuantity)
            return false;
        if (!quantity.isEmpty()) {
            pc->LineQuantity->selectAll();
            QTest::keyClicks(pc->LineQuantity, quantity);
        }
        QTest::keyClick(keyboard(), Qt::Key_Return);
        if (priceComputer(t))
            return false;
    }
    return true;
}

// Done [F12] typed at the keyboard: Transaction Details, or null.
Form17* done(qvtest::TestApp& t)
{
    QTest::keyClick(keyboard(), Qt::Key_F12);
    return shown<Form17>(t);
}

// An amount typed into a box as the operator types it: the whole text replaced.
void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// A croissant sold, Done, and its 2.20 typed as the card tender: Transaction Details, or null.
Form17* cardTendered(qvtest::TestApp& t)
{
    if (!sell(t, {{croissant, QString()}}))
        return nullptr;
    Form17* details = done(t);
    if (details)
        typeInto(details->CardTendered, QStringLiteral("2.20"));
    return details;
}

// Cash typed and OK: Transaction Complete is up.
bool payCash(qvtest::TestApp& t, Form17& details, const QString& cash)
{
    typeInto(details.CashTendered, cash);
    QTest::mouseClick(details.Command3, Qt::LeftButton);
    return shown<TransComplete>(t) && !t.app().loadedForm<Form17>();
}

// Enter on Transaction Complete, then the manager's OK when it comes up: the next sale
// waits at the touch screen's entry box.
bool nextSale(qvtest::TestApp& t, ColourTouchScreen& screen)
{
    if (!shown<TransComplete>(t))
        return false;
    QTest::keyClick(keyboard(), Qt::Key_Return);
    if (Form7* m = manager(t))
        QTest::mouseClick(m->Command1, Qt::LeftButton);
    return keyboard() == screen.Text18 && screen.isEnabled();
}

// A money text as the installation shows it, read back as a number.
double value(QString text, const QString& symbol)
{
    return text.replace(symbol, QStringLiteral(".")).toDouble();
}

QString money(const char* dotted, const QString& symbol)
{
    return inForm(QString::fromLatin1(dotted), symbol);
}

double till(qvtest::TestApp& t, const char* field)
{
    return t.db(DataFile::Prefs)
        .scalar(QStringLiteral("SELECT \"%1\" FROM \"Global3\"").arg(QLatin1String(field)))
        .toDouble();
}

QList<QVariantMap> summaries(qvtest::TestApp& t)
{
    return t.rows(DataFile::Sales, QStringLiteral("Summary"));
}

// Charge (Invoice) chosen in the type list: the customer register comes up; DataNext
// walks to the customer named `surname`, whose OK hands it to the sale.
void chooseCharge(qvtest::TestApp& t, Form17& details, const QString& surname)
{
    details.TransactionType->setFocus();
    QTest::keyClick(details.TransactionType, Qt::Key_Down);
    QCOMPARE(details.TransactionType->currentText(), t.app().text(1031));
    Form11* customers = shown<Form11>(t);
    QVERIFY(customers);
    for (int i = 0; i < 5 && customers->Text1->text() != surname; ++i)
        QTest::mouseClick(customers->DataNext, Qt::LeftButton);
    QCOMPARE(customers->Text1->text(), surname);
    QTest::mouseClick(customers->Command1, Qt::LeftButton);
    QVERIFY(details.isEnabled());
    QCOMPARE(details.ReceivedAmount->text(), details.AmountDue->text());
}


} // namespace

class DetailsRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void figuresAreNamedInTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* language : {"German", "French", "Italian", "Portuguese", "Spanish"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }

    // In each translation, on the sale's way: F9's not-in-stock form names its group box
    // in the language; Transaction Details names the sale's totals before tax (before
    // and after the discount) with no word of the total including tax, so that the two
    // kinds of figure are told apart.
    void figuresAreNamedInTheLanguage()
    {
        QFETCH(QString, language);
        qvtest::TestApp t;
        openShop(t, QStringLiteral("."), [&] { t.chooseLanguage(language); });
        App& a = t.app();
        QVERIFY(a.text(641) != LanguageTexts::builtInText(641));
        QVERIFY(sell(t, {{espresso, QString()}}));

        QTest::keyClick(keyboard(), Qt::Key_F9);
        Form15* notInStock = shown<Form15>(t);
        QVERIFY(notInStock);
        auto* group = notInStock->findChild<QLabel*>(QStringLiteral("Label25"));
        QVERIFY(group && group->isVisible());
        QCOMPARE(group->text(), a.text(641));
        QTest::mouseClick(notInStock->Command2, Qt::LeftButton);
        QVERIFY(!shown<Form15>(t));

        Form17* details = done(t);
        QVERIFY(details);
        const auto caption = [&](const char* name) {
            auto* label = details->findChild<QLabel*>(QString::fromLatin1(name));
            return label ? label->text() : QString();
        };
        const auto words = [](const QString& text) {
            QStringList out;
            for (const QString& w : text.split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts))
                out << w.toLower();
            return out;
        };
        const QStringList withTax = words(caption("Label1"));
        QVERIFY(!withTax.isEmpty());
        for (const char* beforeTax : {"Label3", "Label6"}) {
            const QString shownText = caption(beforeTax);
            QVERIFY(!shownText.isEmpty());
            for (const QString& w : words(shownText))
                QVERIFY2(!withTax.contains(w), qPrintable(QStringLiteral("%1 \"%2\" shares a word with \"%3\"")
                                                              .arg(QLatin1String(beforeTax), shownText, caption("Label1"))));
        }
    }

    void quickSellCompletesAtOnce_data() { qvtest::bothDecimalSymbols(); }

    // With QuickSell on, Done pays the amount owing in cash and completes the sale without
    // waiting at Transaction Details; the next sale goes the same way.
    void quickSellCompletesAtOnce()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, symbol, [&] {
            storeSetting(t, "QuickSell", true);
            storeSetting(t, "AlwaysShowOwingRounded", true);
        });
        QVERIFY(sell(t, {{espresso, QStringLiteral("2")}}));
        QTest::keyClick(keyboard(), Qt::Key_F12);
        QTRY_VERIFY(shown<TransComplete>(t));
        QVERIFY(!t.app().loadedForm<Form17>());
        QCOMPARE(summaries(t).size(), 1);
        QCOMPARE(summaries(t).value(0).value(QStringLiteral("CashPd")).toDouble(), 3.96);
        QCOMPARE(summaries(t).value(0).value(QStringLiteral("TotalTaxed")).toDouble(), 3.96);
        QCOMPARE(till(t, "N1"), 3.96);

        QVERIFY(nextSale(t, screen));
        QVERIFY(sell(t, {{croissant, QString()}}));
        QTest::keyClick(keyboard(), Qt::Key_F12);
        QTRY_VERIFY(shown<TransComplete>(t));
        QCOMPARE(summaries(t).size(), 2);
        QCOMPARE(till(t, "N1"), 6.16);
        QVERIFY(nextSale(t, screen));
    }

    void standardDiscountFromTheRegister_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("restricted");
        QTest::newRow("point, price changing free") << QStringLiteral(".") << false;
        QTest::newRow("comma, price changing free") << QStringLiteral(",") << false;
        QTest::newRow("point, price changing restricted") << QStringLiteral(".") << true;
        QTest::newRow("comma, price changing restricted") << QStringLiteral(",") << true;
    }

    // The register's OK for a customer with a standard discount of 10 opens the discount
    // calculator at once with 10 % worked out, asking no password; with price changing
    // restricted the entry is locked ("Manual Discounting Disabled") and OK gives the
    // standard discount.
    void standardDiscountFromTheRegister()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, restricted);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, symbol, [&] {
            addJones(t);
            storeSetting(t, "RestrictPriceChanging", restricted);
            storePassword(t.app(), StoredPassword::Admin, QStringLiteral("boss"));
        });
        QVERIFY(sell(t, {{croissant, QStringLiteral("5")}}));
        Form17* details = done(t);
        QVERIFY(details);
        QCOMPARE(details->AmountDue->text(), money("11.00", symbol));
        QTest::mouseClick(details->Command12, Qt::LeftButton);
        Form11* customers = shown<Form11>(t);
        QVERIFY(customers);
        QCOMPARE(customers->Text1->text(), QStringLiteral("Jones"));
        t.dialogs().clear();
        QTest::mouseClick(customers->Command1, Qt::LeftButton);

        Form58* calculator = shown<Form58>(t);
        QVERIFY(calculator);
        QVERIFY(t.dialogs().calls.isEmpty()); // no password asked
        QVERIFY(!details->isEnabled());
        QCOMPARE(calculator->CustomerStandardDiscount->text(), money("10.00", symbol));
        QCOMPARE(calculator->DiscountAmount->text(), money("1.10", symbol));
        QCOMPARE(calculator->NetTotalEntry->text(), money("9.90", symbol));
        QCOMPARE(calculator->Label11->isVisible(), restricted);
        QCOMPARE(calculator->NetTotalEntry->isEnabled(), !restricted);
        QCOMPARE(calculator->Option2->isEnabled(), !restricted);
        QCOMPARE(keyboard(), restricted ? static_cast<QWidget*>(calculator->Command1)
                                        : static_cast<QWidget*>(calculator->NetTotalEntry));
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QVERIFY(!t.app().loadedForm<Form58>());
        QVERIFY(details->isEnabled());
        QCOMPARE(details->SaleDiscount->text(), money("-1.10", symbol));
        QCOMPARE(details->AmountDue->text(), money("9.90", symbol));
        QCOMPARE(keyboard(), details->CashTendered);

        QVERIFY(payCash(t, *details, QStringLiteral("10")));
        const QVariantMap summary = summaries(t).value(0);
        QCOMPARE(summary.value(QStringLiteral("Discount")).toDouble(), -1.1);
        QCOMPARE(summary.value(QStringLiteral("TotalTaxed")).toDouble(), 9.9);
        QCOMPARE(summary.value(QStringLiteral("Customer")).toString(), QStringLiteral("C7"));
        QVERIFY(nextSale(t, screen));
    }

    // The register's OK hands a customer with a standard discount to the sale: the
    // discount calculator comes up in front of Transaction Details, which stays in sight
    // over the sales journal, so that the sale it discounts is in view; the calculator's
    // OK gives Transaction Details the keyboard back.
    void discountCalculatorComesUpOverTheSale()
    {
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, QStringLiteral("."), [&] {
            addJones(t);
        });
        qvtest::Stacking stacking;
        QVERIFY(sell(t, {{croissant, QStringLiteral("5")}}));
        Form17* details = done(t);
        QVERIFY(details);
        QTest::mouseClick(details->Command12, Qt::LeftButton);
        Form11* customers = shown<Form11>(t);
        QVERIFY(customers);
        QTest::mouseClick(customers->Command1, Qt::LeftButton);
        Form58* calculator = shown<Form58>(t);
        QVERIFY(calculator);
        QVERIFY(details->isVisible());
        const QStringList order = stacking.names();
        QVERIFY2(order.endsWith(QStringLiteral("Form58")), qPrintable(order.join(QLatin1Char(' '))));
        const qsizetype detailsAt = order.lastIndexOf(QStringLiteral("Form17"));
        QVERIFY2(detailsAt == order.size() - 2, qPrintable(order.join(QLatin1Char(' '))));
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(calculator));
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QVERIFY(!t.app().loadedForm<Form58>());
        QCOMPARE(keyboard(), details->CashTendered);
        QVERIFY(payCash(t, *details, QStringLiteral("10")));
        QVERIFY(nextSale(t, screen));
    }

    void customerShownFromTheMenuGoesToNoSale_data() { qvtest::bothDecimalSymbols(); }

    // The customer register opened from the Main Menu is a back-office window: money taken
    // on the account of a customer with a 10 % standard discount, then its OK, gives the
    // sale screen back and hands nobody to the sale that follows. The walk-in sale, paid
    // with a click in the cash box and Enter, is stored whole for nobody, with no discount
    // and no question about one, and its receipt says the same.
    void customerShownFromTheMenuGoesToNoSale()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, symbol, [&] {
            addJones(t);
            storeSetting(t, "SalesPrintingOn", 1);
            storeSetting(t, "CashSaleToRollPrinter", 1);
        });
        printingSession(t.app()).recordOnly = true;
        QTest::keyClick(keyboard(), Qt::Key_F4);
        Form14* menu = shown<Form14>(t);
        QVERIFY(menu);
        QTest::mouseClick(menu->Image4, Qt::LeftButton);
        Form11* customers = shown<Form11>(t);
        QVERIFY(customers);
        QCOMPARE(customers->Text1->text(), QStringLiteral("Jones"));
        QTest::mouseClick(customers->Command16, Qt::LeftButton);
        QVERIFY(customers->Frame6->isVisible());
        typeInto(customers->Text27, money("5.00", symbol));
        QTest::mouseClick(customers->Command11, Qt::LeftButton);
        QVERIFY(!customers->Frame6->isVisible());
        QTest::mouseClick(customers->Command1, Qt::LeftButton);
        QVERIFY(!shown<Form11>(t));
        QCOMPARE(keyboard(), screen.Text18);

        QVERIFY(sell(t, {{croissant, QString()}}));
        Form17* details = done(t);
        QVERIFY(details);
        QTest::mouseClick(details->CashTendered, Qt::LeftButton); // the amount owing
        QCOMPARE(details->CashTendered->text(), money("2.20", symbol));
        t.dialogs().clear();
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QVERIFY2(shown<TransComplete>(t), qPrintable(t.dialogs().messageNumbers().isEmpty()
                                                         ? QStringLiteral("no message")
                                                         : t.app().text(t.dialogs().messageNumbers().last())));
        QVERIFY(!t.dialogs().messageNumbers().contains(1303));
        const QVariantMap summary = summaries(t).value(0);
        QCOMPARE(summary.value(QStringLiteral("Customer")).toString(), QString());
        QCOMPARE(summary.value(QStringLiteral("Discount")).toDouble(), 0.0);
        QCOMPARE(summary.value(QStringLiteral("TotalTaxed")).toDouble(), 2.2);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions")).value(0).value(QStringLiteral("Customer")).toString(),
                 QString());
        const QStringList printed = qvtest::printedTexts(t.app());
        QVERIFY(!printed.isEmpty());
        QVERIFY2(printed.filter(QStringLiteral("Jones")).isEmpty() && !printed.contains(QStringLiteral("C7")),
                 qPrintable(printed.join(QLatin1Char('|'))));
        QVERIFY2(printed.contains(money("2.20", symbol)), qPrintable(printed.join(QLatin1Char('|'))));
        QVERIFY2(printed.filter(QLatin1Char('-') + money("0.22", symbol)).isEmpty(), qPrintable(printed.join(QLatin1Char('|'))));
        // The money taken on the account stays there.
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers")).value(QStringLiteral("Balance")).toDouble(), 5.0);
        QVERIFY(nextSale(t, screen));
    }

    void despatchedTickedAtEntry_data() { qvtest::bothDecimalSymbols(); }

    // "Despatched?" is ticked at every entry and stored with the lines; on a refund the
    // box reads "Received" (the goods come back).
    void despatchedTickedAtEntry()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, symbol);
        QVERIFY(sell(t, {{croissant, QString()}}));
        Form17* details = done(t);
        QVERIFY(details);
        QVERIFY(details->Check4->isChecked());
        QCOMPARE(details->Check4->text(), t.app().text(805));
        QVERIFY(payCash(t, *details, money("2.20", symbol)));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions"), QStringLiteral("\"Despatched\" = 1")).size(), 1);

        QVERIFY(nextSale(t, screen));
        QVERIFY(sell(t, {{croissant, QStringLiteral("-1")}}));
        details = done(t);
        QVERIFY(details);
        QCOMPARE(details->AmountDue->text(), money("-2.20", symbol));
        QCOMPARE(details->Check4->text(), QStringLiteral("Received"));
        QVERIFY(details->Check4->isChecked());
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QVERIFY(shown<TransComplete>(t));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions"), QStringLiteral("\"Despatched\" = 1")).size(), 2);
        QVERIFY(nextSale(t, screen));
    }

    // While the card types are listed, nothing else of the window can be used: the
    // charges, the customers, the printers, the convertor, the keypad and the preview
    // wait too; the panel's Cancel gives back exactly what was open before.
    void cardListLocksTheWindow()
    {
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, QStringLiteral("."));
        Form17* details = cardTendered(t);
        QVERIFY(details);
        const QList<QWidget*> others{details->Frame2,    details->Command12, details->Command9,  details->Command13,
                                     details->Command17, details->Command16, details->Command5,  details->Command6,
                                     details->Command3,  details->Check2,    details->Check3,    details->CashTendered};
        QList<bool> before;
        for (QWidget* w : others)
            before << w->isEnabled();
        QVERIFY(details->Command13->isEnabled() && details->Command16->isEnabled() && details->Frame2->isEnabled());

        QTest::mouseClick(details->Command11, Qt::LeftButton);
        QVERIFY(details->CardTypeList->isVisible());
        for (QWidget* w : others)
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QTest::mouseClick(details->CardTypeList->viewport(), Qt::LeftButton, {},
                          details->CardTypeList->visualItemRect(details->CardTypeList->item(7)).center());
        QVERIFY(details->ValidateCardPanel->isVisible());
        QTest::keyClick(keyboard(), Qt::Key_Escape);
        QVERIFY(!details->ValidateCardPanel->isVisible());
        for (int i = 0; i < others.size(); ++i)
            QVERIFY2(others[i]->isEnabled() == before[i], qPrintable(others[i]->objectName()));
        QCOMPARE(details->CardTenderDetails->text(), QStringLiteral("Visa "));

        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QVERIFY(shown<TransComplete>(t));
        QCOMPARE(summaries(t).value(0).value(QStringLiteral("CCPd")).toDouble(), 2.2);
        QVERIFY(nextSale(t, screen));
    }

    // Job costing, chosen on the transaction manager: completing it stores no sale and
    // leaves the till alone; its lines go. Back in Sales, the next sale is stored as the
    // first sale.
    void jobCostingStoresNoSale()
    {
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, QStringLiteral("."));
        QTest::keyClick(keyboard(), Qt::Key_F5);
        Form7* m = manager(t);
        QVERIFY(m);
        m->noticePauses = false;
        QTest::mouseClick(m->Option4, Qt::LeftButton);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY(!manager(t));
        QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
        QVERIFY(sell(t, {{croissant, QString()}}));
        Form17* details = done(t);
        QVERIFY(details);
        QVERIFY(!details->TransactionType->isEnabled());
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QVERIFY(shown<TransComplete>(t));
        QVERIFY(summaries(t).isEmpty());
        QVERIFY(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).isEmpty());
        QCOMPARE(till(t, "Turnover"), 0.0);

        QTest::keyClick(keyboard(), Qt::Key_Return);
        m = manager(t);
        QVERIFY(m);
        m->noticePauses = false;
        QTest::mouseClick(m->Option1, Qt::LeftButton);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
        QVERIFY(sell(t, {{croissant, QString()}}));
        details = done(t);
        QVERIFY(details && details->TransactionType->isEnabled());
        QVERIFY(payCash(t, *details, QStringLiteral("5")));
        QCOMPARE(summaries(t).size(), 1);
        QCOMPARE(till(t, "Turnover"), 2.2);
        QVERIFY(nextSale(t, screen));
    }

    void cardListByKeyboard_data()
    {
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("chosen"); // empty: Escape leaves the list
        QTest::newRow("first type, Enter at once") << 0 << QStringLiteral("American Express");
        QTest::newRow("arrows to Visa, Enter") << 7 << QStringLiteral("Visa");
        QTest::newRow("Escape on the list") << 3 << QString();
    }

    // The card types are chosen with the keys alone: the list holds the keyboard, the
    // arrows move along it and Enter takes the marked type to the number panel, whose
    // number and Enter document the card. Escape on the list leaves it as the panel's
    // Cancel does: no type, the window open again, the sale completed with its OK.
    void cardListByKeyboard()
    {
        QFETCH(int, downs);
        QFETCH(QString, chosen);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, QStringLiteral("."));
        Form17* details = cardTendered(t);
        QVERIFY(details);
        QTest::mouseClick(details->Command11, Qt::LeftButton);
        QVERIFY(details->CardTypeList->isVisible());
        QCOMPARE(keyboard(), details->CardTypeList);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(keyboard(), Qt::Key_Down);

        if (chosen.isEmpty()) {
            QTest::keyClick(keyboard(), Qt::Key_Escape);
            QVERIFY(!details->CardTypeList->isVisible());
            QVERIFY(!details->ValidateCardPanel->isVisible());
            QVERIFY(details->isVisible());
            QVERIFY(details->Command3->isEnabled() && details->Frame2->isEnabled() && details->Command6->isEnabled());
            QCOMPARE(keyboard(), details->CardTenderDetails);
            QVERIFY(details->CardTenderDetails->text().trimmed().isEmpty());
        } else {
            QTest::keyClick(keyboard(), Qt::Key_Return);
            QVERIFY(!details->CardTypeList->isVisible());
            QVERIFY(details->ValidateCardPanel->isVisible());
            QCOMPARE(keyboard(), details->CardNumber);
            QCOMPARE(details->CardTenderDetails->text(), chosen);
            QTest::keyClicks(keyboard(), QStringLiteral("4111111111111111"));
            QTest::keyClick(keyboard(), Qt::Key_Return);
            QVERIFY(!details->ValidateCardPanel->isVisible());
            QVERIFY(details->Command3->isEnabled());
            QCOMPARE(details->CardTenderDetails->text(), chosen + QStringLiteral(" ************1111 "));
        }
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QVERIFY(shown<TransComplete>(t));
        const QVariantMap stored = summaries(t).value(0);
        QCOMPARE(stored.value(QStringLiteral("CCPd")).toDouble(), 2.2);
        if (!chosen.isEmpty())
            QVERIFY2(stored.value(QStringLiteral("CCDetails")).toString().contains(chosen + QStringLiteral(" ************1111")),
                     qPrintable(stored.value(QStringLiteral("CCDetails")).toString()));
        QVERIFY(nextSale(t, screen));
    }

    void eftposAmountSentAsMoney_data() { qvtest::bothDecimalSymbols(); }

    // An EFTPOS amount typed as "025" and Enter: the question and the terminal get the
    // amount as money, 25.00; once approved the payment, Discount [F9] with it, is locked
    // and Enter completes. Without a terminal the EFTPOS box, its details and its label
    // stay shut.
    void eftposAmountSentAsMoney()
    {
        QFETCH(QString, symbol);
        qvtest::PseudoTerminal terminal;
        QVERIFY(!terminal.path().isEmpty());
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, symbol, [&] {
            storeSetting(t, "SendToEftpos", true);
            // A USB terminal is named by its device path.
            t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global3\" SET \"CommPort\" = ?"), {terminal.path()});
            t.app().settings().load();
        });
        QVERIFY(sell(t, {{painAuChocolat, QStringLiteral("10")}}));
        Form17* details = done(t);
        QVERIFY(details);
        QVERIFY(details->EftposTendered->isEnabled());
        QVERIFY(details->EftposTenderDetails->isEnabled());
        QVERIFY(details->findChild<QLabel*>(QStringLiteral("Label21"))->isEnabled());
        typeInto(details->EftposTendered, QStringLiteral("025"));
        t.dialogs().clear();
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1305, 1308}));
        QVERIFY2(t.dialogs().calls.value(0).message.text.contains(QLatin1Char(' ') + money("25.00", symbol) + QLatin1Char('.')),
                 qPrintable(t.dialogs().calls.value(0).message.text));
        QVERIFY(t.dialogs().calls.value(1).message.text.contains(QLatin1Char(' ') + money("25.00", symbol) + QLatin1Char('.')));
        QCOMPARE(terminal.read(5), money("25.00", symbol).toLatin1());
        QCOMPARE(terminal.read(1, 200), QByteArray());
        QCOMPARE(details->EftposTendered->text(), money("25.00", symbol));
        QVERIFY(!details->Command1->isEnabled());
        QVERIFY(!details->EftposTendered->isEnabled());
        QTest::keyClick(keyboard(), Qt::Key_F9);
        QVERIFY(!t.app().loadedForm<Form58>());
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QVERIFY(shown<TransComplete>(t));
        QCOMPARE(summaries(t).value(0).value(QStringLiteral("EFTPOSPd")).toDouble(), 25.0);

        QVERIFY(nextSale(t, screen));
        t.app().settings().setValue(QStringLiteral("SendToEftpos"), false);
        QVERIFY(sell(t, {{croissant, QString()}}));
        details = done(t);
        QVERIFY(details);
        QVERIFY(!details->EftposTendered->isEnabled());
        QVERIFY(!details->EftposTenderDetails->isEnabled());
        QVERIFY(!details->findChild<QLabel*>(QStringLiteral("Label21"))->isEnabled());
        QVERIFY(payCash(t, *details, money("2.20", symbol)));
        QVERIFY(nextSale(t, screen));
    }

    // The Invoice Refund option asks for the customer to be credited: the register comes
    // up, and its OK credits that account.
    void invoiceRefundChoosesTheCustomer()
    {
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, QStringLiteral("."), [&] {
            addCustomer(t, QStringLiteral("C7"), QStringLiteral("Jones"), 1);
        });
        QVERIFY(sell(t, {{croissant, QStringLiteral("-2")}}));
        Form17* details = done(t);
        QVERIFY(details);
        QVERIFY(details->Frame5->isVisible());
        QTest::mouseClick(details->Option2, Qt::LeftButton);
        Form11* customers = shown<Form11>(t);
        QVERIFY(customers);
        QVERIFY(!details->isEnabled());
        QTest::mouseClick(customers->Command1, Qt::LeftButton);
        QVERIFY(details->isEnabled());
        QVERIFY(details->Option2->isChecked());
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QVERIFY(shown<TransComplete>(t));
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers")).value(QStringLiteral("Balance")).toDouble(), 4.4);
        QCOMPARE(till(t, "N6"), -4.4);
        QCOMPARE(till(t, "N1"), 0.0);
        QVERIFY(nextSale(t, screen));
    }

    void jobCostingShowsTheAmountReceived_data() { qvtest::bothDecimalSymbols(); }

    // Job costing, chosen on the transaction manager: Transaction Details is captioned
    // as a job costing with its number and station, and shows the amount due as received.
    void jobCostingShowsTheAmountReceived()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        fillShop(t);
        setDecimalSymbol(t, symbol);
        ColourTouchScreen& screen = startUp(t);
        Form7* m = manager(t);
        QVERIFY(m);
        QTest::mouseClick(m->Option4, Qt::LeftButton);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        confirmFloat(t);
        QCOMPARE(keyboard(), screen.Text18);
        QVERIFY(sell(t, {{croissant, QStringLiteral("3")}}));
        Form17* details = done(t);
        QVERIFY(details);
        const RuntimeState& s = t.app().state();
        QCOMPARE(details->windowTitle(), QStringLiteral("Job Costing Details %1 Stn %2 - %3")
                                             .arg(s.CurrentRefNumber)
                                             .arg(s.CurrentStn)
                                             .arg(s.CurrentSimulDetail));
        QCOMPARE(details->TransactionType->placeholderText(), QStringLiteral("Job Costing"));
        QCOMPARE(details->AmountDue->text(), money("6.60", symbol));
        QCOMPARE(details->ReceivedAmount->text(), money("6.60", symbol));
        QCOMPARE(details->OwingOrChange->text(), money("0.00", symbol));
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QVERIFY(shown<TransComplete>(t));
        QVERIFY(summaries(t).isEmpty());
        QVERIFY(nextSale(t, screen));
    }

    void surchargeWarnedAndGiven_data() { qvtest::bothDecimalSymbols(); }

    // A net total typed above the gross is a surcharge: warning 1254, then it is given.
    void surchargeWarnedAndGiven()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, symbol);
        QVERIFY(sell(t, {{croissant, QStringLiteral("5")}}));
        Form17* details = done(t);
        QVERIFY(details);
        QTest::keyClick(keyboard(), Qt::Key_F9);
        Form58* calculator = shown<Form58>(t);
        QVERIFY(calculator);
        QCOMPARE(keyboard(), calculator->NetTotalEntry);
        QTest::keyClicks(keyboard(), money("12.50", symbol));
        QCOMPARE(calculator->DiscountAmount->text(), money("-1.50", symbol));
        t.dialogs().clear();
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1254});
        QVERIFY(!t.app().loadedForm<Form58>());
        QCOMPARE(details->SaleDiscount->text(), money("1.50", symbol));
        QCOMPARE(details->AmountDue->text(), money("12.50", symbol));
        QVERIFY(payCash(t, *details, money("12.50", symbol)));
        QCOMPARE(summaries(t).value(0).value(QStringLiteral("TotalTaxed")).toDouble(), 12.5);
        QVERIFY(nextSale(t, screen));
    }

    void autoDiscountSkipsUnusedSteps_data()
    {
        QTest::addColumn<QList<double>>("thresholds");
        QTest::addColumn<QList<double>>("percents");
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("discount");
        const QList<double> three{50, 100, 200, 0, 0}, threePercents{2, 5, 10, 0, 0};
        QTest::newRow("three steps, above the first") << three << threePercents << 60.0 << 1.2;
        QTest::newRow("three steps, above the last") << three << threePercents << 250.0 << 25.0;
        QTest::newRow("three steps, at a threshold") << three << threePercents << 100.0 << 2.0;
        QTest::newRow("three steps, below them all") << three << threePercents << 40.0 << 0.0;
        QTest::newRow("one step") << QList<double>{20, 0, 0, 0, 0} << QList<double>{5, 0, 0, 0, 0} << 40.0 << 2.0;
        QTest::newRow("no step") << QList<double>{0, 0, 0, 0, 0} << QList<double>{0, 0, 0, 0, 0} << 40.0 << 0.0;
        QTest::newRow("five steps") << QList<double>{50, 100, 200, 500, 1000} << QList<double>{2, 5, 7.5, 10, 15}
                                    << 600.0 << 60.0;
        // A step from 0 with a percentage is in use: every sale above 0 reaches it.
        QTest::newRow("a step from 0") << QList<double>{300, 100, 0, 0, 0} << QList<double>{2, 5, 0, 0, 1} << 500.0
                                       << 5.0;
    }

    // The auto-discount steps: the highest-numbered step in use whose threshold the gross
    // is above gives its percentage; a step with neither threshold nor percentage is not
    // in use.
    void autoDiscountSkipsUnusedSteps()
    {
        QFETCH(QList<double>, thresholds);
        QFETCH(QList<double>, percents);
        QFETCH(double, gross);
        QFETCH(double, discount);
        QCOMPARE(Form58::autoDiscount(gross, thresholds.constData(), percents.constData()), discount);
    }

    // The same through the calculator's Auto-discount option, with three steps filled.
    void autoDiscountThroughTheCalculator()
    {
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, QStringLiteral(","), [&] {
            t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("DCYN"), 1},
                                                           {QStringLiteral("DCDoll1"), 5.0},
                                                           {QStringLiteral("DCPerc1"), 2.0},
                                                           {QStringLiteral("DCDoll2"), 10.0},
                                                           {QStringLiteral("DCPerc2"), 5.0},
                                                           {QStringLiteral("DCDoll3"), 100.0},
                                                           {QStringLiteral("DCPerc3"), 10.0}});
        });
        QVERIFY(sell(t, {{croissant, QStringLiteral("5")}}));
        Form17* details = done(t);
        QVERIFY(details);
        QTest::keyClick(keyboard(), Qt::Key_F9);
        Form58* calculator = shown<Form58>(t);
        QVERIFY(calculator);
        QTest::mouseClick(calculator->Option3, Qt::LeftButton);
        QCOMPARE(calculator->DiscountAmount->text(), QStringLiteral("0,55"));
        QTest::mouseClick(calculator->Command1, Qt::LeftButton);
        QCOMPARE(details->AmountDue->text(), QStringLiteral("10,45"));
        QVERIFY(payCash(t, *details, QStringLiteral("10,45")));
        QCOMPARE(summaries(t).value(0).value(QStringLiteral("Discount")).toDouble(), -0.55);
        QVERIFY(nextSale(t, screen));
    }

    // Two customers under one number: the charge goes to the account of the customer the
    // register handed over, not to the first with that number.
    void chargeToTheCustomerHandedOver()
    {
        qvtest::TestApp t;
        qint64 brown = 0, green = 0;
        ColourTouchScreen& screen = openShop(t, QStringLiteral("."), [&] {
            brown = addCustomer(t, QStringLiteral("12"), QStringLiteral("Brown"), 1);
            green = addCustomer(t, QStringLiteral("12"), QStringLiteral("Green"), 2);
        });
        QVERIFY(sell(t, {{croissant, QStringLiteral("5")}}));
        Form17* details = done(t);
        QVERIFY(details);
        chooseCharge(t, *details, QStringLiteral("Green"));
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QVERIFY(shown<TransComplete>(t));
        const auto balance = [&](qint64 row) {
            return t.row(DataFile::Customer, QStringLiteral("Customers"), QStringLiteral("rowid = ?"), {row})
                .value(QStringLiteral("Balance"))
                .toDouble();
        };
        QCOMPARE(balance(green), -11.0);
        QCOMPARE(balance(brown), 0.0);
        const QVariantMap posting = t.row(DataFile::Customer, QStringLiteral("InvoiceRecord"));
        QCOMPARE(posting.value(QStringLiteral("CustomerSurname")).toString(), QStringLiteral("Green"));
        QCOMPARE(posting.value(QStringLiteral("Balance")).toDouble(), -11.0);
        QVERIFY(nextSale(t, screen));
    }

    void tillTaxIsTheTaxCharged_data() { qvtest::bothDecimalSymbols(); }

    // Ten espressos (19.80 with 1.80 of tax) charged to a customer with a standard
    // discount of 10 %, taken on the discount calculator: the till counts the tax the
    // summary stores (after the discount), and the till window's takings view shows it;
    // after a next sale without discount, the two still agree.
    void tillTaxIsTheTaxCharged()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, symbol, [&] {
            addJones(t);
        });
        QVERIFY(sell(t, {{espresso, QStringLiteral("10")}}));
        Form17* details = done(t);
        QVERIFY(details);
        details->TransactionType->setFocus();
        QTest::keyClick(details->TransactionType, Qt::Key_Down);
        Form11* customers = shown<Form11>(t);
        QVERIFY(customers);
        QTest::mouseClick(customers->Command1, Qt::LeftButton);
        Form58* calculator = shown<Form58>(t);
        QVERIFY(calculator);
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QVERIFY(details->isEnabled());
        QVERIFY(value(details->SaleDiscount->text(), symbol) < 0);
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QVERIFY(shown<TransComplete>(t));
        const double charged = summaries(t).value(0).value(QStringLiteral("NetTax")).toDouble();
        QVERIFY(charged > 0 && charged < 1.8);
        QCOMPARE(till(t, "N7"), charged);
        QVERIFY(nextSale(t, screen));

        QVERIFY(sell(t, {{espresso, QString()}}));
        details = done(t);
        QVERIFY(details);
        QVERIFY(payCash(t, *details, QStringLiteral("5")));
        QVERIFY(nextSale(t, screen));
        double stored = 0;
        for (const QVariantMap& s : summaries(t))
            stored += s.value(QStringLiteral("NetTax")).toDouble();
        QCOMPARE(till(t, "N7"), std::round(stored * 10000) / 10000);

        QTest::keyClick(keyboard(), Qt::Key_F4);
        Form14* menu = shown<Form14>(t);
        QVERIFY(menu);
        QTest::mouseClick(menu->Image2, Qt::LeftButton);
        Form18* tillWindow = shown<Form18>(t);
        QVERIFY(tillWindow);
        QTest::mouseClick(tillWindow->Command3, Qt::LeftButton);
        QCOMPARE(tillWindow->Text10->text(), inForm(QString::number(stored, 'f', 2), symbol));
        QTest::mouseClick(tillWindow->Command3, Qt::LeftButton);
        QTest::mouseClick(tillWindow->Command2, Qt::LeftButton);
        QVERIFY(!tillWindow->isVisible());
    }

    void tillHoldsWhatCameIn_data() { qvtest::bothDecimalSymbols(); }

    // A float of 100, a cash sale (5.00 given for 2.20), a card sale of 5.00, a charge of
    // 11.00 and later the account paid: the till balance is the money that came in, 118.20;
    // the charge counts in the turnover (and the invoice takings) but not in the balance
    // until it is paid. The till window's boxes say the same, also when the float is typed.
    void tillHoldsWhatCameIn()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        fillShop(t);
        setDecimalSymbol(t, symbol);
        addCustomer(t, QStringLiteral("C7"), QStringLiteral("Jones"), 1);
        ColourTouchScreen& screen = startUp(t);
        QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
        Form18* tillWindow = shown<Form18>(t);
        QVERIFY(tillWindow);
        QTest::mouseClick(tillWindow->Command4, Qt::LeftButton);
        QCOMPARE(keyboard(), tillWindow->StartBalance);
        QTest::keyClicks(keyboard(), QStringLiteral("100"));
        QCOMPARE(tillWindow->TillBalance->text(), money("100.00", symbol));
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QVERIFY(!tillWindow->isVisible());
        QCOMPARE(keyboard(), screen.Text18);

        QVERIFY(sell(t, {{croissant, QString()}}));
        Form17* details = done(t);
        QVERIFY(details);
        QVERIFY(payCash(t, *details, QStringLiteral("5")));
        QVERIFY(nextSale(t, screen));

        QVERIFY(sell(t, {{painAuChocolat, QStringLiteral("2")}}));
        details = done(t);
        QVERIFY(details);
        typeInto(details->CardTendered, QStringLiteral("5"));
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QVERIFY(shown<TransComplete>(t));
        QVERIFY(nextSale(t, screen));

        QVERIFY(sell(t, {{croissant, QStringLiteral("5")}}));
        details = done(t);
        QVERIFY(details);
        chooseCharge(t, *details, QStringLiteral("Jones"));
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QVERIFY(shown<TransComplete>(t));
        QVERIFY(nextSale(t, screen));
        QCOMPARE(till(t, "TillBalance"), 107.2);

        // The account paid at the register, reached from the Main Menu.
        QTest::keyClick(keyboard(), Qt::Key_F4);
        Form14* menu = shown<Form14>(t);
        QVERIFY(menu);
        QTest::mouseClick(menu->Image4, Qt::LeftButton);
        Form11* customers = shown<Form11>(t);
        QVERIFY(customers);
        QTest::mouseClick(customers->Command16, Qt::LeftButton);
        typeInto(customers->Text27, QStringLiteral("11"));
        QTest::mouseClick(customers->Command11, Qt::LeftButton);
        QVERIFY(!customers->Frame6->isVisible());
        QTest::mouseClick(customers->Command7, Qt::LeftButton);
        QCOMPARE(keyboard(), screen.Text18);

        QCOMPARE(till(t, "Turnover"), 29.2);
        QCOMPARE(till(t, "N1"), 2.2);
        QCOMPARE(till(t, "N3"), 5.0);
        QCOMPARE(till(t, "N5"), 11.0);
        QCOMPARE(till(t, "N6"), 11.0);
        QCOMPARE(till(t, "TillBalance"), 118.2);
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers")).value(QStringLiteral("Balance")).toDouble(), 0.0);

        // The till window from the Main Menu shows it, and keeps it when the float is typed.
        QTest::keyClick(keyboard(), Qt::Key_F4);
        menu = shown<Form14>(t);
        QVERIFY(menu);
        QTest::mouseClick(menu->Image2, Qt::LeftButton);
        tillWindow = shown<Form18>(t);
        QVERIFY(tillWindow);
        QCOMPARE(tillWindow->TillBalance->text(), money("118.20", symbol));
        QTest::mouseClick(tillWindow->Command4, Qt::LeftButton);
        typeInto(tillWindow->StartBalance, QStringLiteral("100"));
        QCOMPARE(tillWindow->TillBalance->text(), money("118.20", symbol));
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QVERIFY(!tillWindow->isVisible());
        QCOMPARE(till(t, "TillBalance"), 118.2);
    }
};

QV_TEST(DetailsRoadTest)
#include "DetailsRoadTest.moc"
