#include "checkout/Form17.h"
#include "core/ExitProgram.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "platform/Database.h"
#include "sale/items/Form56.h"
#include "sale/schedule/ScheduleSaleMode.h"
#include "sale/selector/Form4.h"
#include "core/data/DataPaths.h"
#include "platform/SqliteStatements.h"
#include "support/DecimalSymbols.h"
#include "support/OtherStation.h"
#include "support/ServerStore.h"
#include "support/ShopSteps.h"
#include "support/StoredSale.h"
#include "support/TestRegistry.h"
#include "ScreensFixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

using namespace qv;
using namespace qvtest;
using namespace screens;

namespace {

// The touch screen up as the shop starts, then its Stocklist key: the Stock Selector is
// the sale screen.
Form4& openSelector(TestApp& t)
{
    touchwin::open<Touch2>(t);
    keyAtKeyboard(Qt::Key_F10);
    Form4* f = t.app().loadedForm<Form4>();
    if (!f)
        qFatal("F10 did not open the Stock Selector");
    return *f;
}

QString selectedValue(const Form4& f)
{
    const int row = f.selectedValue();
    return row < 0 ? QString() : f.values().at(row);
}

// Another station holding the whole stock as a backup or the maintenance program holds
// it, in a process of its own on `folder`: the stock file's exclusive lock, or on the
// shop's server the inventory table's, so that no other station can read it. It says
// "holding", and lets go once a line arrives on its input.
int stockHolder(const QStringList& arguments)
{
    std::unique_ptr<App> station = stationOn(arguments.value(0));
    Database& db = databaseFor(*station, QStringLiteral("Inventory"));
    db.open();
    if (db.onServer()) {
        db.begin();
        db.exec(QStringLiteral("LOCK TABLE \"Inventory\" IN ACCESS EXCLUSIVE MODE"));
    } else if (sqlite3_exec(nativeHandle(db), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return 2;
    }
    std::fputs("holding\n", stdout);
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    return 0; // the lock goes with the process
}

} // namespace

QV_TEST_HELPER(stockHolder, stockHolder)

class Form4Test : public QObject
{
    Q_OBJECT

private slots:
    void saleMadeOnTheStockSelector_data()
    {
        qvtest::bothDecimalSymbols();
    }

    // A whole sale on the Stock Selector: a value found by typing its beginning into the
    // search box and sold with Enter, a code scanned into the entry box (its details
    // showing before Enter), a price-group step with F6, and Done to Transaction Details.
    void saleMadeOnTheStockSelector()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        addPricedItem(t, QStringLiteral("Apple"), QStringLiteral("1001"), 1, 1.1, 10, 0,
                      {{QStringLiteral("PriceExclTaxB"), 0.9}, {QStringLiteral("PriceInclTaxB"), 0.99}});
        addPricedItem(t, QStringLiteral("Banana"), QStringLiteral("2002"), 2, 2.2, 10, 0,
                      {{QStringLiteral("PriceExclTaxB"), 1.8}, {QStringLiteral("PriceInclTaxB"), 1.98}});
        App& a = t.app();
        RuntimeState& s = a.state();
        Form4& f = openSelector(t);
        auto* touch = qobject_cast<Touch2*>(s.ActiveTouchScreen.data());
        QVERIFY(f.isVisible());
        QVERIFY(!touch->isVisible());
        QCOMPARE(s.SaleScreenMode, qint16(4));
        QCOMPARE(keyboard(), static_cast<QWidget*>(f.Text18));
        QCOMPARE(f.values(), (QStringList{QStringLiteral("Apple"), QStringLiteral("Banana")}));
        QCOMPARE(f.Label16->text(), QStringLiteral("Apple")); // the first value is shown

        // Typed search, then Select with the entry box empty: the value's record is sold.
        f.Text14->setFocus();
        QTest::keyClicks(f.Text14, QStringLiteral("BA"));
        QCOMPARE(selectedValue(f), QStringLiteral("Banana"));
        QCOMPARE(f.Label16->text(), QStringLiteral("Banana"));
        QCOMPARE(f.Label22->text(), money(QStringLiteral("2.20"), symbol));
        QTest::keyClick(f.Text14, Qt::Key_Return);
        Form55& pc = a.form<Form55>();
        QVERIFY(pc.isVisible());
        QCOMPARE(pc.LineItem->text(), QStringLiteral("Banana"));
        QCOMPARE(keyboard(), static_cast<QWidget*>(pc.LineQuantity));
        keyAtKeyboard(Qt::Key_Return);
        QCOMPARE(openLines(t).size(), 1);
        QVERIFY(f.isVisible() && f.isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(f.Text18));
        QCOMPARE(f.Text16->text(), money(QStringLiteral("2.20"), symbol));
        // The last line's price, as the Price Computer accepted it.
        QCOMPARE(f.Label31->text(), pc.LineTotalInclTax->text());
        QVERIFY(f.Label27->isHidden());

        // Auto / Man here: the schedule, the journal behind, says the same.
        Form56* journal = a.loadedForm<Form56>();
        QVERIFY(journal);
        for (int i = 0; i < 2; ++i) {
            const QString before = f.Command4->text();
            QTest::mouseClick(f.Command4, Qt::LeftButton);
            QVERIFY(f.Command4->text() != before);
            QCOMPARE(journal->saleMode().Command4->text(), f.Command4->text());
            QCOMPARE(keyboard(), static_cast<QWidget*>(f.Text18));
        }

        // A scan: the details follow the keystrokes, Enter sells.
        typeAtKeyboard(QStringLiteral("1001"), false);
        QCOMPARE(f.Label16->text(), QStringLiteral("Apple"));
        QCOMPARE(f.Label15->text(), QStringLiteral("1001"));
        keyAtKeyboard(Qt::Key_Return);
        QVERIFY(pc.isVisible());
        QCOMPARE(pc.LineItem->text(), QStringLiteral("Apple"));
        QVERIFY(f.Text18->text().isEmpty());
        keyAtKeyboard(Qt::Key_Return);
        QCOMPARE(openLines(t).size(), 2);

        // F6: price B, in the caption and the details; the next scan sells at it.
        keyAtKeyboard(Qt::Key_F6);
        QCOMPARE(s.CurrentPriceGroup, QStringLiteral("Price B"));
        QVERIFY(f.windowTitle().contains(QStringLiteral("Price B")));
        QVERIFY(f.Frame8->isHidden());
        typeAtKeyboard(QStringLiteral("2002"), false);
        QCOMPARE(f.Label22->text(), money(QStringLiteral("1.98"), symbol));
        keyAtKeyboard(Qt::Key_Return);
        QCOMPARE(pc.LineUnitPriceInclTax->text(), money(QStringLiteral("1.98"), symbol));
        keyAtKeyboard(Qt::Key_Return);
        const QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(2).value(QStringLiteral("PriceTaxed")).toDouble(), 1.98);
        QCOMPARE(t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("Item = ?"), {QStringLiteral("Banana")})
                     .value(QStringLiteral("StockCount"))
                     .toDouble(),
                 48.0);

        // Done: Transaction Details with the running totals; the selector waits behind.
        keyAtKeyboard(Qt::Key_F12);
        Form17* details = a.loadedForm<Form17>();
        QVERIFY(details && details->isVisible());
        QCOMPARE(details->SaleTotalInclTax->text(), money(QStringLiteral("5.28"), symbol));
        QVERIFY(!f.isEnabled());
        QCOMPARE(s.SuppressAutoReturn, qint16(1));
        QCOMPARE(s.CurrentItem.name, QStringLiteral("0"));
        Form56* schedule = a.loadedForm<Form56>();
        QVERIFY(schedule && schedule->ScheduleScanBox->isHidden());
    }

    // Two records with the same supplier: the value stands twice; ">" and "<" step
    // between the two records and stop at either end.
    void steppingStopsAtTheEnds()
    {
        TestApp t;
        prepare(t);
        addPricedItem(t, QStringLiteral("Nails"), QStringLiteral("1"), 1, 1, 0, 0, {{QStringLiteral("Supplier"), QStringLiteral("Acme")}});
        addPricedItem(t, QStringLiteral("Screws"), QStringLiteral("2"), 1, 1, 0, 0, {{QStringLiteral("Supplier"), QStringLiteral("Acme")}});
        addPricedItem(t, QStringLiteral("Glue"), QStringLiteral("3"), 1, 1, 0, 0);
        Form4& f = openSelector(t);
        f.List1->setCurrentRow(4); // supplier
        QCOMPARE(f.searchField(), QStringLiteral("Supplier"));
        QCOMPARE(f.values(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Acme")}));
        QCOMPARE(f.Label16->text(), QStringLiteral("Nails"));
        QTest::mouseClick(f.Command9, Qt::LeftButton);
        QCOMPARE(f.Label16->text(), QStringLiteral("Screws"));
        QTest::mouseClick(f.Command9, Qt::LeftButton);
        QCOMPARE(f.Label16->text(), QStringLiteral("Screws"));
        keyAtKeyboard(Qt::Key_Left);
        QCOMPARE(f.Label16->text(), QStringLiteral("Nails"));
        keyAtKeyboard(Qt::Key_Left);
        QCOMPARE(f.Label16->text(), QStringLiteral("Nails"));

        // A field that no record fills gives an empty list.
        f.List1->setCurrentRow(3); // script
        QVERIFY(f.values().isEmpty());
        QVERIFY(f.Label16->text().isEmpty());
    }

    // A stock larger than the list reads at once: the list opens on its first values and
    // reads on as it is scrolled down; a search for a value not read yet brings it with its
    // neighbours, and scrolling up from there reads back to the first value. Every value
    // stands once per record, in case-blind order, ties (equal but for case, or equal)
    // kept in order across the places where one read ends and the next begins.
    void largeListIsReadAsScrolledOrSearched()
    {
        TestApp t;
        prepare(t);
        QStringList names;
        for (int i = 0; i < 1300; ++i)
            names << QStringLiteral("Item %1").arg((i * 7) % 1300, 4, 10, QLatin1Char('0'));
        // Equal values and values equal but for case where a read may end.
        for (const char* extra : {"item 0399", "ITEM 0399", "Item 0399", "item 0400", "Item 0400", "item 0799",
                                  "Item 0800", "ITEM 0800"})
            names << QString::fromLatin1(extra);
        Database& stock = t.db(DataFile::Stock);
        stock.begin();
        for (int i = 0; i < names.size(); ++i)
            stock.exec(QStringLiteral("INSERT INTO \"Inventory\" (\"Group\", \"Item\", \"BarcodeNo\", \"StockNo\", "
                                      "\"PriceInclTax\") VALUES ('G01', ?, ?, ?, 1)"),
                       {names.at(i), QStringLiteral("B%1").arg(i), QStringLiteral("S%1").arg(i)});
        stock.commit();
        // The list's order: case-blind, then by case, then as the records were stored.
        QList<int> order(names.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = QString::compare(names.at(a), names.at(b), Qt::CaseInsensitive);
            return c != 0 ? c < 0 : QString::compare(names.at(a), names.at(b), Qt::CaseSensitive) < 0;
        });
        QStringList expected;
        for (int i : order)
            expected << names.at(i);

        Form4& f = openSelector(t);
        QCOMPARE(f.values().value(0), expected.first());
        QCOMPARE(f.Label16->text(), expected.first());
        QVERIFY2(f.values().size() < expected.size(), "the whole list was read at opening");
        QCOMPARE(expected.mid(0, f.values().size()), f.values());
        // Down to the end, as End in the list takes it there again and again.
        for (int guard = 0; guard < 20 && f.values().size() < expected.size(); ++guard)
            QTest::keyClick(f.List2, Qt::Key_End);
        QCOMPARE(f.values(), expected);

        // A search far down after a fresh opening of the list (the item field chosen again).
        f.List1->setCurrentRow(1);
        f.List1->setCurrentRow(0);
        QVERIFY(f.values().size() < expected.size());
        f.Text14->setFocus();
        QTest::keyClicks(f.Text14, QStringLiteral("item 12"));
        QCOMPARE(selectedValue(f), QStringLiteral("Item 1200"));
        QCOMPARE(f.Label16->text(), QStringLiteral("Item 1200"));
        QCOMPARE(f.Label15->text(), QStringLiteral("B%1").arg(names.indexOf(QStringLiteral("Item 1200"))));
        QVERIFY(!f.values().contains(expected.first()));
        QTest::keyClick(f.Text14, Qt::Key_Backspace);
        QTest::keyClick(f.Text14, Qt::Key_Backspace);
        QTest::keyClicks(f.Text14, QStringLiteral("0399"));
        QCOMPARE(selectedValue(f), QStringLiteral("ITEM 0399")); // the first of its case-blind equals
        QTest::keyClicks(f.Text14, QStringLiteral("x"));
        QCOMPARE(f.selectedValue(), -1);
        // Up to the first value, as Home in the list takes it there again and again.
        for (int guard = 0; guard < 20 && f.values().first() != expected.first(); ++guard)
            QTest::keyClick(f.List2, Qt::Key_Home);
        QCOMPARE(expected.mid(0, f.values().size()), f.values());
        for (int guard = 0; guard < 20 && f.values().size() < expected.size(); ++guard)
            QTest::keyClick(f.List2, Qt::Key_End);
        QCOMPARE(f.values(), expected);

        // A value that three records carry (the name compares without regard to case):
        // ">" and "<" step through them in the order they were stored and stop at the ends.
        f.Text14->clear();
        QTest::keyClicks(f.Text14, QStringLiteral("item 0400"));
        QCOMPARE(selectedValue(f), QStringLiteral("Item 0400"));
        QStringList records;
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).compare(QLatin1String("item 0400"), Qt::CaseInsensitive) == 0)
                records << QStringLiteral("B%1").arg(i);
        QCOMPARE(records.size(), 3);
        QCOMPARE(f.Label15->text(), records.at(0));
        for (const int step : {1, 2, 2}) {
            QTest::mouseClick(f.Command9, Qt::LeftButton);
            QCOMPARE(f.Label15->text(), records.at(step));
        }
        QTest::mouseClick(f.Command10, Qt::LeftButton);
        QCOMPARE(f.Label15->text(), records.at(1));
    }

    // The search box selects the first value beginning with the typed text whatever the
    // letter case, and nothing when no value does.
    void searchBoxIgnoresCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::newRow("lower") << "ap" << "apple";
        QTest::newRow("upper") << "AP" << "apple";
        QTest::newRow("longer") << "apr" << "Apricot";
        QTest::newRow("none") << "zz" << "";
    }

    void searchBoxIgnoresCase()
    {
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        TestApp t;
        prepare(t);
        for (const char* name : {"Banana", "Apricot", "apple"})
            addPricedItem(t, QString::fromLatin1(name), QString::fromLatin1(name).toUpper(), 1, 1, 0);
        Form4& f = openSelector(t);
        QCOMPARE(f.values(), (QStringList{QStringLiteral("apple"), QStringLiteral("Apricot"), QStringLiteral("Banana")}));
        QCOMPARE(f.Label16->text(), QStringLiteral("apple"));
        f.Text14->setFocus();
        QTest::keyClicks(f.Text14, typed);
        QCOMPARE(selectedValue(f), selected);
        // The details are the record of the value found; a search that found none shows
        // none (not the item shown before), and its Enter sells nothing.
        QCOMPARE(f.Label16->text(), selected);
        QTest::keyClick(f.Text14, Qt::Key_Return);
        Form55* pc = t.app().loadedForm<Form55>();
        if (selected.isEmpty()) {
            QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1265});
            QVERIFY(!pc || !pc->isVisible());
        } else {
            QVERIFY(t.dialogs().calls.isEmpty());
            QVERIFY(pc && pc->isVisible());
            QCOMPARE(pc->LineItem->text(), selected);
        }
    }

    void searchThatCannotReadOffersNothing_data() { qvtest::bothDecimalSymbols(); }

    // Another station holds the stock (a file locked whole, a table locked on the
    // server) while the operator types into the search box: the search cannot read, and
    // says so in the shop's words; the item shown before is offered no more (no value
    // chosen, no details) and Enter sells nothing. The stock free again, the typed text
    // finds its item, Enter sells it at its price, and the sale goes on to Done.
    void searchThatCannotReadOffersNothing()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        addAppleAndBanana(t);
        App& a = t.app();
        Form4& f = openSelector(t);
        QCOMPARE(f.Label16->text(), QStringLiteral("Apple"));
        f.Text14->setFocus();

        std::unique_ptr<QProcess> holder = startTestHelper(QStringLiteral("stockHolder"), {t.folder()});
        QVERIFY(waitForLine(*holder, "holding"));
        t.dialogs().clear();
        QTest::keyClicks(f.Text14, QStringLiteral("B"));
        const QList<ScriptedDialogs::Call> told = t.dialogs().calls;
        QCOMPARE(told.size(), 1);
        const QString text = told.first().message.text;
        QVERIFY2(told.first().message.number != 1277 && !text.contains(a.text(1277)), qPrintable(text));
        QVERIFY2(text.startsWith(a.text(onServerStore() ? 2902 : 2160)), qPrintable(text));
        QCOMPARE(f.selectedValue(), -1);
        QVERIFY(f.Label16->text().isEmpty());
        QVERIFY(f.Label22->text().isEmpty());
        t.dialogs().clear();
        QTest::keyClick(f.Text14, Qt::Key_Return);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1265});
        Form55* pc = a.loadedForm<Form55>();
        QVERIFY(!pc || !pc->isVisible());

        holder->write("go\n");
        QVERIFY(holder->waitForFinished(10000));
        QCOMPARE(holder->exitCode(), 0);
        QVERIFY(openLines(t).isEmpty());

        // The operator clicks into the search box again (its text is selected) and types.
        t.dialogs().clear();
        QTest::mouseClick(f.Text14, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(keyboard(), static_cast<QWidget*>(f.Text14));
        QTest::keyClicks(f.Text14, QStringLiteral("Ba"));
        QCOMPARE(f.Text14->text(), QStringLiteral("Ba"));
        QVERIFY(t.dialogs().calls.isEmpty());
        QCOMPARE(selectedValue(f), QStringLiteral("Banana"));
        QCOMPARE(f.Label16->text(), QStringLiteral("Banana"));
        QCOMPARE(f.Label22->text(), money(QStringLiteral("2.20"), symbol));
        QTest::keyClick(f.Text14, Qt::Key_Return);
        pc = a.loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QCOMPARE(pc->LineItem->text(), QStringLiteral("Banana"));
        keyAtKeyboard(Qt::Key_Return);
        const QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value(QStringLiteral("Description")).toString(), QStringLiteral("Banana"));
        QCOMPARE(lines.first().value(QStringLiteral("PriceTaxed")).toDouble(), 2.2);
        keyAtKeyboard(Qt::Key_F12);
        Form17* details = a.loadedForm<Form17>();
        QVERIFY(details && details->isVisible());
        QCOMPARE(details->SaleTotalInclTax->text(), money(QStringLiteral("2.20"), symbol));
    }

    // The sale-lines grid follows the sale: after each accepted line it holds every line
    // with the last one current, its amounts under the decimal symbol, the other columns
    // hidden. The help tooltips name the search field in force; the guided help shows the
    // selector's text for its topic.
    void saleGridTooltipsAndHelp()
    {
        TestApp t;
        prepare(t, QStringLiteral(","));
        addAppleAndBanana(t);
        App& a = t.app();
        RuntimeState& s = a.state();
        for (const auto& [n, text] : {std::pair{1492, "Previous"}, std::pair{1493, "Next"}, std::pair{1495, "Schedule tip"},
                                      std::pair{1601, "Selling"}, std::pair{1746, "Choose a field."},
                                      std::pair{1858, "Then a value."}})
            a.language().setText(n, QString::fromUtf8(text));
        Touch2& touch = touchwin::open<Touch2>(t);
        qvtest::switchTooltips(a, true);
        touchwin::startGuidedHelpFrom(t, touch, 1601);
        keyAtKeyboard(Qt::Key_F10);
        QVERIFY(a.loadedForm<Form4>());
        Form4& f = *a.loadedForm<Form4>();
        QVERIFY(f.DBGrid1->isVisible());
        QCOMPARE(f.DBGrid1->model()->rowCount(), 0);
        QVERIFY(f.Frame1000->isVisible());
        QVERIFY(f.Frame1000->findChild<QPlainTextEdit*>()->toPlainText().startsWith(QStringLiteral("Choose a field.\n\nThen a value.")));

        for (const QString& code : {QStringLiteral("1001"), QStringLiteral("2002")}) {
            typeAtKeyboard(code);
            keyAtKeyboard(Qt::Key_Return);
        }
        QCOMPARE(keyboard(), static_cast<QWidget*>(f.Text18));
        const QAbstractItemModel& lines = *f.DBGrid1->model();
        QCOMPARE(lines.rowCount(), 2);
        QCOMPARE(f.DBGrid1->currentIndex().row(), 1);
        QCOMPARE(lines.index(1, 5).data().toString(), QStringLiteral("Banana"));
        QVERIFY(f.DBGrid1->isColumnHidden(1) && !f.DBGrid1->isColumnHidden(5));
        auto* money8 = qobject_cast<QStyledItemDelegate*>(f.DBGrid1->itemDelegateForColumn(8));
        QVERIFY(money8);
        const QString shown = money8->displayText(lines.index(1, 8).data(), QLocale());
        QVERIFY2(shown.endsWith(QStringLiteral("2,20")), qPrintable(shown));

        f.List1->setCurrentRow(1); // barcode number
        for (QWidget* w : {static_cast<QWidget*>(f.Command10), static_cast<QWidget*>(f.Command9),
                           static_cast<QWidget*>(f.Command7)}) {
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(w, &enter);
        }
        QCOMPARE(f.Command10->toolTip(), QStringLiteral("Previous ") + f.List1->item(1)->text());
        QCOMPARE(f.Command9->toolTip(), QStringLiteral("Next ") + f.List1->item(1)->text());
        QCOMPARE(f.Command7->toolTip(), QStringLiteral("Schedule tip"));

        // Leaving the window hides the panel; coming back shows it again.
        keyAtKeyboard(Qt::Key_F10);
        QVERIFY(!f.isVisible());
        QVERIFY(f.Frame1000->isHidden());
        keyAtKeyboard(Qt::Key_F10);
        QVERIFY(f.isVisible());
        QVERIFY(f.Frame1000->isVisible());
    }

    // Nothing to sell: Enter in the empty entry box does nothing, Select with no value
    // shows 1265, an unknown code 1297 (kept selected), Done without a line 1265.
    void refusals()
    {
        TestApp t;
        prepare(t);
        Form4& f = openSelector(t);
        keyAtKeyboard(Qt::Key_Return);
        QVERIFY(t.dialogs().calls.isEmpty());
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1265});
        typeAtKeyboard(QStringLiteral("999"));
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1265, 1297}));
        QCOMPARE(f.Text18->selectedText(), QStringLiteral("999"));
        keyAtKeyboard(Qt::Key_F12);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1265, 1297, 1265}));
        QVERIFY(f.isEnabled());
        QVERIFY(!t.app().loadedForm<Form17>() || !t.app().loadedForm<Form17>()->isVisible());
    }

    // TouchScreen [F10] (and Esc, and the close box) goes back to the touch screen; at
    // the lowest speed level the selector is unloaded and its next opening loads it
    // afresh. Schedule [F11] opens the schedule with its entry and a way back here.
    // The exit picture on the selector leaves through the program's orderly exit (the
    // counter, every window, the automatic backup), as the touch screen's does.
    void exitPictureEndsTheProgramInOrder()
    {
        TestApp t;
        prepare(t);
        Form4& f = openSelector(t);
        int quits = 0;
        exitHooks(t.app()).startUtility = [](App&) { return true; };
        exitHooks(t.app()).quit = [&quits] { ++quits; };
        t.dialogs().answers.enqueue(Answer::Yes); // leave?
        t.dialogs().answers.enqueue(Answer::No);  // run Utility?
        QTest::mouseClick(f.Image4, Qt::LeftButton);
        exitHooks(t.app()) = {};
        QCOMPARE(quits, 1);
        QVERIFY(!t.app().isLoaded<Form4>());
    }

    void leavingTheSelector()
    {
        TestApp t;
        prepare(t);
        addPricedItem(t, QStringLiteral("Apple"), QStringLiteral("1001"), 1, 1.1, 10);
        App& a = t.app();
        RuntimeState& s = a.state();
        Form4& f = openSelector(t);
        auto* touch = qobject_cast<Touch2*>(s.ActiveTouchScreen.data());
        keyAtKeyboard(Qt::Key_F10);
        QVERIFY(f.isHidden());
        QVERIFY(touch->isVisible() && touch->isEnabled());
        QCOMPARE(s.SaleScreenMode, qint16(1));
        QCOMPARE(s.StockSelectorLeft, qint16(1));
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch->Text18));

        keyAtKeyboard(Qt::Key_F10);
        QCOMPARE(keyboard(), static_cast<QWidget*>(f.Text18));
        closeBox(f);
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch->Text18));

        // The slowest speed chosen in the preferences, reached from the transaction
        // manager: the selector is unloaded as it is left, and comes again afresh.
        Form5& general = touchwin::preferencesFromManager(t, *touch);
        general.Combo3->setCurrentIndex(general.Combo3->findText(a.text(413)));
        QTest::mouseClick(general.OkButton, Qt::LeftButton);
        Form7* manager = road::manager(t);
        QVERIFY(manager);
        QTest::mouseClick(manager->Command1, Qt::LeftButton);
        QCOMPARE(s.SpeedLevel, a.text(413));
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch->Text18));
        keyAtKeyboard(Qt::Key_F10);
        QVERIFY(f.isVisible());
        keyAtKeyboard(Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(!a.isLoaded<Form4>());
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch->Text18));

        keyAtKeyboard(Qt::Key_F10);
        Form4* again = a.loadedForm<Form4>();
        QVERIFY(again && again->isVisible());
        QCOMPARE(again->values(), QStringList{QStringLiteral("Apple")});
        keyAtKeyboard(Qt::Key_F11);
        Form56* schedule = a.loadedForm<Form56>();
        QVERIFY(schedule && schedule->isVisible());
        QVERIFY(again->isHidden());
        QVERIFY(schedule->ScheduleScanBox->isVisible());
        QCOMPARE(schedule->Command1->text(), a.text(131));
        QCOMPARE(s.SaleScreenMode, qint16(4));
        QCOMPARE(s.SuppressAutoReturn, qint16(1));
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
    }
};

QV_TEST(Form4Test)
#include "Form4Test.moc"
