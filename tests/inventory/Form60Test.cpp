#include "InventoryFixture.h"
#include "core/GroupTitles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/NumericGuards.h"
#include "core/data/Settings.h"
#include "inventory/DemoShop.h"
#include "platform/Database.h"
#include "platform/SqliteStatements.h"
#include "shell/Form3.h"
#include "support/DecimalSymbols.h"
#include "support/ServerStore.h"
#include "support/TestRegistry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <sqlite3.h>

#include <memory>

using namespace qv;
using namespace qvtest;
using namespace invtest;

namespace {

QVariantMap itemNamed(TestApp& t, const QString& name)
{
    return t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("\"Item\" = ?"), {name});
}

} // namespace

class Form60Test : public QObject
{
    Q_OBJECT

private slots:
    // A new item typed by the operator: Add, the name, the cost, the profit of price A,
    // Add again. The record holds what the window gave it and flag 1 is free again.
    void addAnItemWithItsDefaults_data() { qvtest::bothDecimalSymbols(); }
    void addAnItemWithItsDefaults()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepareShop(t, symbol);
        qvtest::switchInterlockOn(t.app());
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("Cost"), 1.0}});
        t.insertRow(DataFile::Customer, QStringLiteral("Suppliers"), {{QStringLiteral("Company"), QStringLiteral("Acme")}});
        Form60& f = openInventory(t);
        QCOMPARE(f.Text1->text(), QStringLiteral("Apple"));

        QTest::keyClick(&f, Qt::Key_F12);
        QCOMPARE(f.state(), Form60::State::Adding);
        QVERIFY(holdsFlag1(t));
        QVERIFY(f.Text4->hasFocus());
        QCOMPARE(f.Text4->text(), shown(QStringLiteral("1.00"), symbol));
        typeInto(f.Text4, QStringLiteral("10"));
        QTest::keyClick(f.Text4, Qt::Key_Tab);
        QCOMPARE(f.Text4->text(), shown(QStringLiteral("10.00"), symbol));
        typeInto(f.Profit[0], QStringLiteral("50"));
        QCOMPARE(f.Excl[0]->text(), shown(QStringLiteral("15.00"), symbol));
        QCOMPARE(f.Incl[0]->text(), shown(QStringLiteral("16.80"), symbol)); // default tax 12 %
        typeInto(f.Text1, QStringLiteral("Banana's \"best\""));
        QCOMPARE(f.Text1->text(), QStringLiteral("Bananas best"));
        QTest::keyClick(&f, Qt::Key_F12);

        QCOMPARE(f.state(), Form60::State::Browsing);
        QVERIFY(!holdsFlag1(t));
        const QVariantMap r = itemNamed(t, QStringLiteral("Bananas best"));
        QCOMPARE(r.value("Cost").toDouble(), 10.0);
        QCOMPARE(r.value("PriceExclTax").toDouble(), 15.0);
        QCOMPARE(r.value("PriceInclTax").toDouble(), 16.8);
        QCOMPARE(r.value("Margin").toDouble(), 50.0);
        QCOMPARE(r.value("Unit").toString(), t.app().text(1088));
        QCOMPARE(r.value("Group").toString(), QStringLiteral("Group 1"));
        QCOMPARE(r.value("Supplier").toString(), QStringLiteral("Acme"));
        QCOMPARE(r.value("LowStockAlarm").toDouble(), 66.0);
        QCOMPARE(r.value("Reorder").toDouble(), 66.0);
        QCOMPARE(r.value("PriceCat").toDouble(), 1.0);
        QCOMPARE(r.value("TaxRateB").toDouble(), 12.0);
        QCOMPARE(r.value("YN4").toInt(), 1);
    }


    // In the demo shop a new item starts as the shop's own items are: the tax rate, minimum
    // stock, reorder level and profit of price A of the demo items. Prices B, C and Special
    // are marked up from the cost by their own profit boxes, which a new item leaves at 0.
    void demoShopNewItemLooksLikeItsItems()
    {
        TestApp t;
        QVERIFY(fillDemoShop(t.app()));
        // The start-up window's OK takes the shop's language and money format into the run.
        Form3& startUp = qvtest::showStartUp(t.app());
        QTest::mouseClick(startUp.Command1, Qt::LeftButton);
        QCOMPARE(t.app().state().LanguageIsDefault, qint16(1));
        // A till of a shop that keeps its shared tables on its server goes on by Remote,
        // to the demo items there.
        if (onServerStore())
            qvtest::chooseTheShopsData(startUp);
        QVERIFY(LoadGroupTitles(t.app()));
        const QVariantMap demo = itemNamed(t, QStringLiteral("Espresso"));
        Form60& f = openInventory(t);
        QTest::keyClick(&f, Qt::Key_F12);
        QCOMPARE(f.state(), Form60::State::Adding);
        for (int l = 0; l < 4; ++l)
            QCOMPARE(f.Tax1[l]->text(), QStringLiteral("10"));
        QCOMPARE(f.Text13->text(), QStringLiteral("10"));
        QCOMPARE(f.Text37->text(), QStringLiteral("20"));
        QCOMPARE(f.Profit[0]->text(), QStringLiteral("150"));
        QCOMPARE(f.Excl[0]->text(), QStringLiteral("2.50"));
        QCOMPARE(f.Incl[0]->text(), QStringLiteral("2.75"));
        for (int l = 1; l < 4; ++l) {
            QCOMPARE(f.Excl[l]->text(), QStringLiteral("1.00"));
            QCOMPARE(f.Incl[l]->text(), QStringLiteral("1.10"));
        }
        typeInto(f.Text1, QStringLiteral("Mocha"));
        QTest::keyClick(&f, Qt::Key_F12);
        const QVariantMap r = itemNamed(t, QStringLiteral("Mocha"));
        for (const char* field : {"TaxRate", "TaxRateB", "TaxRateC", "TaxRateS", "LowStockAlarm", "Reorder"})
            QCOMPARE(r.value(QLatin1String(field)).toDouble(), demo.value(QLatin1String(field)).toDouble());
        QCOMPARE(r.value("Margin").toDouble(), demo.value("Margin").toDouble());
    }

    // The cost reprices every level from its profit whatever the order of typing: typed
    // first, after a profit, before a profit, with AutoPrice off or on. A level whose profit
    // the operator never touched prices from the profit its box shows, never from the 1.00
    // the new item started with. The default profit of A is 66 %, every level taxed 12 %.
    void costTypedAfterAddRepricesEveryLevel_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("autoPrice");
        QTest::addColumn<QStringList>("typing"); // box, text, box, text ...
        QTest::addColumn<QStringList>("excl");   // A, B, C, Special as shown under "."
        QTest::addColumn<QStringList>("incl");
        QTest::addColumn<QList<double>>("margins");
        const QStringList untouched = {QStringLiteral("2.00"), QStringLiteral("2.00"), QStringLiteral("2.00")};
        const QStringList untouchedIncl = {QStringLiteral("2.24"), QStringLiteral("2.24"), QStringLiteral("2.24")};
        struct Order
        {
            const char* name;
            bool autoPrice;
            QStringList typing;
            QStringList excl;
            QStringList incl;
            QList<double> margins;
        };
        const QString cost = QStringLiteral("cost");
        const QString two = QStringLiteral("2");
        const Order orders[] = {
            {"cost alone", false, {cost, two}, QStringList{QStringLiteral("3.32")} + untouched,
             QStringList{QStringLiteral("3.72")} + untouchedIncl, {66, 0, 0, 0}},
            {"profit A, then cost", false, {QStringLiteral("profitA"), QStringLiteral("100"), cost, two},
             QStringList{QStringLiteral("4.00")} + untouched, QStringList{QStringLiteral("4.48")} + untouchedIncl, {100, 0, 0, 0}},
            {"cost, then profit A", false, {cost, two, QStringLiteral("profitA"), QStringLiteral("100")},
             QStringList{QStringLiteral("4.00")} + untouched, QStringList{QStringLiteral("4.48")} + untouchedIncl, {100, 0, 0, 0}},
            {"profit B, then cost", false, {QStringLiteral("profitB"), QStringLiteral("20"), cost, two},
             {QStringLiteral("3.32"), QStringLiteral("2.40"), QStringLiteral("2.00"), QStringLiteral("2.00")},
             {QStringLiteral("3.72"), QStringLiteral("2.69"), QStringLiteral("2.24"), QStringLiteral("2.24")}, {66, 20, 0, 0}},
            {"cost, then profit B", false, {cost, two, QStringLiteral("profitB"), QStringLiteral("20")},
             {QStringLiteral("3.32"), QStringLiteral("2.40"), QStringLiteral("2.00"), QStringLiteral("2.00")},
             {QStringLiteral("3.72"), QStringLiteral("2.69"), QStringLiteral("2.24"), QStringLiteral("2.24")}, {66, 20, 0, 0}},
            {"profit Special, then cost", false, {QStringLiteral("profitS"), QStringLiteral("40"), cost, two},
             {QStringLiteral("3.32"), QStringLiteral("2.00"), QStringLiteral("2.00"), QStringLiteral("2.80")},
             {QStringLiteral("3.72"), QStringLiteral("2.24"), QStringLiteral("2.24"), QStringLiteral("3.14")}, {66, 0, 0, 40}},
            // AutoPrice at category 2: B follows A marked up 5 %, C and Special 10 %.
            {"AutoPrice: profit A, then cost", true,
             {QStringLiteral("category"), two, QStringLiteral("profitA"), QStringLiteral("50"), cost, two},
             {QStringLiteral("3.00"), QStringLiteral("3.15"), QStringLiteral("3.30"), QStringLiteral("3.30")},
             {QStringLiteral("3.36"), QStringLiteral("3.53"), QStringLiteral("3.70"), QStringLiteral("3.70")}, {50, 57.5, 65, 65}},
            {"AutoPrice: cost, then profit A", true,
             {QStringLiteral("category"), two, cost, two, QStringLiteral("profitA"), QStringLiteral("50")},
             {QStringLiteral("3.00"), QStringLiteral("3.15"), QStringLiteral("3.30"), QStringLiteral("3.30")},
             {QStringLiteral("3.36"), QStringLiteral("3.53"), QStringLiteral("3.70"), QStringLiteral("3.70")}, {50, 57.5, 65, 65}},
            {"AutoPrice: cost alone", true, {cost, two},
             {QStringLiteral("3.32"), QStringLiteral("3.32"), QStringLiteral("3.32"), QStringLiteral("3.32")},
             {QStringLiteral("3.72"), QStringLiteral("3.72"), QStringLiteral("3.72"), QStringLiteral("3.72")}, {66, 66, 66, 66}},
        };
        for (const char* symbol : {".", ","}) {
            for (const Order& o : orders)
                QTest::addRow("%s, '%s'", o.name, symbol)
                    << QString::fromLatin1(symbol) << o.autoPrice << o.typing << o.excl << o.incl << o.margins;
        }
    }
    void costTypedAfterAddRepricesEveryLevel()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, autoPrice);
        QFETCH(QStringList, typing);
        QFETCH(QStringList, excl);
        QFETCH(QStringList, incl);
        QFETCH(QList<double>, margins);
        TestApp t;
        prepareShop(t, symbol);
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("DefaultAutoFill"), autoPrice ? 1 : 0}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("Cost"), 1.0}});
        Form60& f = openInventory(t);
        const QMap<QString, QWidget*> boxes = {{QStringLiteral("cost"), f.Text4},      {QStringLiteral("profitA"), f.Profit[0]},
                                               {QStringLiteral("profitB"), f.Profit[1]}, {QStringLiteral("profitS"), f.Profit[3]},
                                               {QStringLiteral("category"), f.Combo2}};
        QTest::keyClick(&f, Qt::Key_F12);
        QCOMPARE(f.state(), Form60::State::Adding);
        QCOMPARE(f.Check14->isChecked(), autoPrice);
        for (qsizetype i = 0; i + 1 < typing.size(); i += 2) {
            typeInto(boxes.value(typing[i]), typing[i + 1]);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        typeInto(f.Text1, QStringLiteral("Scone"));
        for (int l = 0; l < 4; ++l) {
            QCOMPARE(f.Excl[l]->text(), shown(excl[l], symbol));
            QCOMPARE(f.Incl[l]->text(), shown(incl[l], symbol));
        }
        QTest::keyClick(&f, Qt::Key_F12);
        QCOMPARE(f.state(), Form60::State::Browsing);

        const QVariantMap r = itemNamed(t, QStringLiteral("Scone"));
        QCOMPARE(r.value("Cost").toDouble(), 2.0);
        for (int l = 0; l < 4; ++l) {
            const auto& fields = PriceFormulas::fieldsOf(PriceFormulas::Level(l));
            QCOMPARE(r.value(QLatin1String(fields.excl)).toDouble(), excl[l].toDouble());
            QCOMPARE(r.value(QLatin1String(fields.incl)).toDouble(), incl[l].toDouble());
            QCOMPARE(r.value(QLatin1String(fields.margin)).toDouble(), margins[l]);
        }

        // The next item starts afresh: a cost alone prices each level from the profit it shows.
        QTest::keyClick(&f, Qt::Key_F12);
        typeInto(f.Text4, QStringLiteral("3"));
        QTest::keyClick(f.Text4, Qt::Key_Tab);
        for (int l = 0; l < 4; ++l) {
            const std::optional<double> profit = readTypedNumber(t.app(), f.Profit[l]->text());
            QVERIFY2(profit, qPrintable(f.Profit[l]->text()));
            QCOMPARE(f.Excl[l]->text(), formatMoney(t.app(), 3 * (1 + *profit / 100)));
        }
        QTest::keyClick(&f, Qt::Key_F2);
        QCOMPARE(f.state(), Form60::State::Browsing);
    }

    // Storing without a name is refused and the window stays adding; storing an edit
    // without one likewise; F3 and F5 do nothing meanwhile.
    void storeWithoutNameIsRefused()
    {
        TestApp t;
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("Cost"), 2.0}});
        Form60& f = openInventory(t);
        QTest::keyClick(&f, Qt::Key_F12);
        QTest::keyClick(&f, Qt::Key_F3);
        QTest::keyClick(&f, Qt::Key_F5);
        QTest::keyClick(&f, Qt::Key_F12);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1280});
        QCOMPARE(f.state(), Form60::State::Adding);
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("Inventory")).size(), 1);
        QTest::keyClick(&f, Qt::Key_F2); // cancel the addition
        QCOMPARE(f.state(), Form60::State::Browsing);
        QCOMPARE(f.Text1->text(), QStringLiteral("Apple"));

        t.dialogs().clear();
        QTest::keyClick(&f, Qt::Key_F2);
        QCOMPARE(f.state(), Form60::State::Editing);
        typeInto(f.Text1, QString());
        QTest::keyClick(&f, Qt::Key_F2);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1277});
        QCOMPARE(f.state(), Form60::State::Editing);
    }

    // An edit is stored by Save and abandoned by Cancel; the stock moved meanwhile by a
    // sale on another station is not written back over.
    void editStoredOrAbandoned()
    {
        TestApp t;
        prepareShop(t);
        qvtest::switchInterlockOn(t.app());
        const qint64 id = t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("Cost"), 2.0},
                                     {QStringLiteral("PriceExclTax"), 3.0}, {QStringLiteral("PriceInclTax"), 3.36},
                                     {QStringLiteral("TaxRate"), 12.0}, {QStringLiteral("StockCount"), 5.0}});
        Form60& f = openInventory(t);
        QTest::mouseClick(f.CancelAdd, Qt::LeftButton);
        QVERIFY(holdsFlag1(t));
        typeInto(f.Text1, QStringLiteral("Pear"));
        QTest::mouseClick(f.AddNew, Qt::LeftButton); // cancel the edit
        QVERIFY(!holdsFlag1(t));
        QCOMPARE(itemNamed(t, QStringLiteral("Apple")).value("Item").toString(), QStringLiteral("Apple"));
        QCOMPARE(f.Text1->text(), QStringLiteral("Apple"));

        QTest::keyClick(&f, Qt::Key_F2);
        typeInto(f.Text1, QStringLiteral("Pear"));
        typeInto(f.Text28, QStringLiteral("Fruit"));
        QTest::keyClick(&f, Qt::Key_F2);
        QVERIFY(!holdsFlag1(t));
        const QVariantMap r = t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {id});
        QCOMPARE(r.value("Item").toString(), QStringLiteral("Pear"));
        QCOMPARE(r.value("Category").toString(), QStringLiteral("Fruit"));
        QCOMPARE(r.value("PriceExclTax").toDouble(), 3.0);
        QCOMPARE(r.value("Margin").toDouble(), 50.0);
    }

    // Deleting: the only item of the group list is refused; the last item of a query list
    // goes and the placeholder takes its place, in the first group.
    void deleteAndPlaceholder()
    {
        TestApp t;
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("Cost"), 2.0}});
        Form60& f = openInventory(t);
        QTest::keyClick(&f, Qt::Key_F3);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1329});
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("Inventory")).size(), 1);

        t.addItem({{QStringLiteral("Item"), QStringLiteral("Bolt")}, {QStringLiteral("Cost"), 12.0}});
        f.Combo4->setCurrentIndex(f.Combo4->findText(t.app().text(624)));
        f.Combo5->setCurrentIndex(f.Combo5->findText(QStringLiteral(">")));
        typeInto(f.Text36, QStringLiteral("10"));
        QTest::mouseClick(f.Command19, Qt::LeftButton);
        QCOMPARE(f.Text1->text(), QStringLiteral("Bolt"));
        t.dialogs().clear();
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::keyClick(&f, Qt::Key_F3);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1247});
        const QList<QVariantMap> rows = t.rows(DataFile::Stock, QStringLiteral("Inventory"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).value("Item").toString(), QStringLiteral("Dummy"));
        QCOMPARE(rows.at(1).value("BarcodeNo").toString(), QStringLiteral("1"));
        QCOMPARE(rows.at(1).value("Group").toString(), QStringLiteral("Group 1"));
        QCOMPARE(rows.at(1).value("Notes").toString(), t.app().text(1089));
        QCOMPARE(f.Text1->text(), QStringLiteral("Dummy"));

        // Answering No deletes nothing.
        t.dialogs().answers.enqueue(Answer::No);
        f.Command7_Click();
        QTest::keyClick(&f, Qt::Key_F3);
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("Inventory")).size(), 2);
    }

    void deleteRefusedByALockedFileKeepsTheItem_data()
    {
        QTest::addColumn<QByteArray>("lock");
        // Another station writing to the stock file, and one holding it whole (a backup
        // or the maintenance program): neither lets the delete through.
        QTest::newRow("write lock") << QByteArray("BEGIN IMMEDIATE");
        QTest::newRow("exclusive lock") << QByteArray("BEGIN EXCLUSIVE");
    }

    // A delete the stock file refuses deletes nothing: message 1283, and the window stays
    // on the item it had, so that F3 deletes it once the file is free again.
    void deleteRefusedByALockedFileKeepsTheItem()
    {
        QFETCH(QByteArray, lock);
        TestApp t;
        prepareShop(t);
        for (const char* item : { "Apple", "Bolt", "Cherry" })
            t.addItem({ { QStringLiteral("Item"), QLatin1String(item) }, { QStringLiteral("Cost"), 2.0 } });
        Form60& f = openInventory(t);
        QTest::mouseClick(f.Command9, Qt::LeftButton);
        QCOMPARE(f.Text1->text(), QStringLiteral("Bolt"));

        // On the shop's server a write holds the rows it wrote, not the table: the other
        // station's write holds the item shown, and the whole stock is held as Utility's
        // tasks hold it; the refused delete waits out the server's lock time first.
        std::unique_ptr<Database> other;
        if (onServerStore()) {
            other = std::make_unique<Database>(serverAddress(t.app().state()));
            other->open();
            other->begin();
            if (lock == "BEGIN IMMEDIATE")
                other->exec(QStringLiteral("UPDATE \"Inventory\" SET \"Notes\" = 'counted' WHERE \"Item\" = 'Bolt'"));
            else
                other->exec(QStringLiteral("LOCK TABLE \"Inventory\" IN EXCLUSIVE MODE"));
        } else {
            other = std::make_unique<Database>(t.db(DataFile::Stock).path());
            other->open();
            QCOMPARE(sqlite3_exec(nativeHandle(*other), lock.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            if (lock == "BEGIN IMMEDIATE")
                other->exec(QStringLiteral("UPDATE \"Inventory\" SET \"Notes\" = 'counted' WHERE \"Item\" = 'Apple'"));
        }
        t.dialogs().clear();
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::keyClick(&f, Qt::Key_F3);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int> { 1247, 1283 }));
        QVERIFY(!holdsFlag1(t));
        QCOMPARE(f.Text1->text(), QStringLiteral("Bolt"));
        QCOMPARE(f.Text4->text(), QStringLiteral("2.00"));
        if (onServerStore())
            other->rollback();
        else
            sqlite3_exec(nativeHandle(*other), "ROLLBACK", nullptr, nullptr, nullptr);
        other.reset();
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("Inventory")).size(), 3);

        // The file free again, F3 deletes the item shown.
        t.dialogs().clear();
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::keyClick(&f, Qt::Key_F3);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int> { 1247 });
        QStringList left;
        for (const QVariantMap& row : t.rows(DataFile::Stock, QStringLiteral("Inventory")))
            left << row.value(QStringLiteral("Item")).toString();
        QCOMPARE(left, (QStringList { QStringLiteral("Apple"), QStringLiteral("Cherry") }));
    }

    // Four-level pricing with AutoPrice, price category 2 (B marked up 5 %), A taxed 12 + 3,
    // B taxed 12: each level's price including tax comes from its own excl price and rates.
    void autoFillByProfitAndByPrice_data() { qvtest::bothDecimalSymbols(); }
    void autoFillByProfitAndByPrice()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepareShop(t, symbol);
        // Each level has its own tax rate, so that a level priced with another's rate shows.
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("DefaultAutoFill"), 1}, {QStringLiteral("YN4"), 1},
                                                       {QStringLiteral("Tax2Def"), 3.0}, {QStringLiteral("TaxDefC"), 6.0},
                                                       {QStringLiteral("TaxDefS"), 20.0}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("Cost"), 1.0}});
        Form60& f = openInventory(t);
        QTest::keyClick(&f, Qt::Key_F12);
        QVERIFY(f.Check14->isChecked());
        typeInto(f.Combo2, QStringLiteral("2"));
        typeInto(f.Text4, QStringLiteral("10"));
        typeInto(f.Profit[0], QStringLiteral("50"));
        QCOMPARE(f.Excl[0]->text(), shown(QStringLiteral("15.00"), symbol));
        QCOMPARE(f.Incl[0]->text(), shown(QStringLiteral("17.25"), symbol)); // 12 + 3 added, not compounded
        // Category 2 marks A's 15.00 up by 5 % for B and 10 % for C and Special; each level's
        // price including tax comes from its own rates (B 12 %, C 6 %, Special 20 %).
        struct Level
        {
            int level;
            const char* profit;
            const char* excl;
            const char* incl;
            const char* exclField;
            const char* inclField;
            double storedExcl;
            double storedIncl;
        };
        const Level levels[] = {{1, "57.5", "15.75", "17.64", "PriceExclTaxB", "PriceInclTaxB", 15.75, 17.64},
                                {2, "65", "16.50", "17.49", "PriceExclTaxC", "PriceInclTaxC", 16.5, 17.49},
                                {3, "65", "16.50", "19.80", "SpecExcl", "SpecIncl", 16.5, 19.8}};
        for (const Level& l : levels) {
            QCOMPARE(f.Profit[l.level]->text(), shown(QLatin1String(l.profit), symbol));
            QCOMPARE(f.Excl[l.level]->text(), shown(QLatin1String(l.excl), symbol));
            QCOMPARE(f.Incl[l.level]->text(), shown(QLatin1String(l.incl), symbol));
        }

        // Typing the price instead: the same prices at every level.
        QTest::mouseClick(f.Option2, Qt::LeftButton);
        QVERIFY(f.Input[0]->isVisible());
        typeInto(f.Input[0], QStringLiteral("14")); // another price first: the levels follow each one
        typeInto(f.Input[0], QStringLiteral("15"));
        for (const Level& l : levels) {
            QCOMPARE(f.Excl[l.level]->text(), shown(QLatin1String(l.excl), symbol));
            QCOMPARE(f.Incl[l.level]->text(), shown(QLatin1String(l.incl), symbol));
        }
        typeInto(f.Text1, QStringLiteral("Pear"));
        QTest::keyClick(&f, Qt::Key_F12);
        const QVariantMap r = itemNamed(t, QStringLiteral("Pear"));
        QCOMPARE(r.value("PriceInclTax").toDouble(), 17.25);
        for (const Level& l : levels) {
            QCOMPARE(r.value(QLatin1String(l.exclField)).toDouble(), l.storedExcl);
            QCOMPARE(r.value(QLatin1String(l.inclField)).toDouble(), l.storedIncl);
        }
        QCOMPARE(r.value("PriceCat").toDouble(), 2.0);
    }

    // A price typed including tax: the excl price is worked back with the level's rates;
    // leaving the box puts the excl price into it and unticks "Tax in Price?".
    void priceIncludingTax()
    {
        TestApp t;
        prepareShop(t);
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("StockPriceEntry"), 1}, {QStringLiteral("InclTaxInPrice"), 1},
                                                       {QStringLiteral("Tax2Def"), 3.0}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("Cost"), 1.0}});
        Form60& f = openInventory(t);
        QTest::keyClick(&f, Qt::Key_F12);
        QVERIFY(f.Option2->isChecked());
        QVERIFY(f.TaxInPrice[0]->isChecked());
        typeInto(f.Input[0], QStringLiteral("17.25"));
        QCOMPARE(f.Excl[0]->text(), QStringLiteral("15.00"));
        QCOMPARE(f.Incl[0]->text(), QStringLiteral("17.25"));
        QTest::keyClick(f.Input[0], Qt::Key_Tab);
        QCOMPARE(f.Input[0]->text(), QStringLiteral("15.00"));
        QVERIFY(!f.TaxInPrice[0]->isChecked());
        QCOMPARE(f.Incl[0]->text(), QStringLiteral("17.25"));
    }

    // A cost left at 0 becomes the smallest amount the money format shows.
    void zeroCostTakesTheSmallestAmount_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("cost");
        QTest::newRow("two decimals") << QStringLiteral("###,##0.00") << QStringLiteral("0.01");
        QTest::newRow("whole") << QStringLiteral("0") << QStringLiteral("1");
        QTest::newRow("four decimals") << QStringLiteral("###,##0.0000") << QStringLiteral("0.0001");
    }
    void zeroCostTakesTheSmallestAmount()
    {
        QFETCH(QString, format);
        QFETCH(QString, cost);
        TestApp t;
        prepareShop(t, QStringLiteral("."), format);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("Cost"), 1.0}});
        Form60& f = openInventory(t);
        QTest::keyClick(&f, Qt::Key_F12);
        typeInto(f.Text4, QStringLiteral("0"));
        QTest::keyClick(f.Text4, Qt::Key_Tab);
        QCOMPARE(f.Text4->text(), cost);
    }

    // The 35 entries of the last item come back with Repeat Previous.
    void repeatPrevious()
    {
        TestApp t;
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("Cost"), 1.0}});
        Form60& f = openInventory(t);
        QTest::keyClick(&f, Qt::Key_F12);
        QVERIFY(!f.Command29->isEnabled());
        typeInto(f.Text4, QStringLiteral("4"));
        typeInto(f.Text1, QStringLiteral("Bolt"));
        typeInto(f.Text8, QStringLiteral("555"));
        typeInto(f.Text28, QStringLiteral("Hardware"));
        QTest::keyClick(&f, Qt::Key_F12);
        QTest::keyClick(&f, Qt::Key_F12);
        QVERIFY(f.Command29->isEnabled());
        QCOMPARE(f.Text1->text(), QString());
        QTest::mouseClick(f.Command29, Qt::LeftButton);
        QCOMPARE(f.Text1->text(), QStringLiteral("Bolt"));
        QCOMPARE(f.Text8->text(), QStringLiteral("555"));
        QCOMPARE(f.Text28->text(), QStringLiteral("Hardware"));
        QCOMPARE(f.Text4->text(), QStringLiteral("4.00"));
        QVERIFY(t.dialogs().messageNumbers().contains(1355));
        QVERIFY(!f.Command29->isEnabled());
    }

    // An item added by keys alone, as an operator does at the keyboard: F12, then at each
    // box the keyboard reaches its entry typed and Enter (or Tab) on to the next, through
    // every box a new item needs, prices and taxes of every level among them, to Add, whose
    // Enter stores the item with every entry. No other button is reached on the way (Links,
    // Browse) and no frame opens over the boxes.
    void addAnItemByKeysAlone_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("byPrice");
        QTest::addColumn<bool>("secondTax");
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<double>>("excl"); // A, B, C, Special stored
        QTest::addColumn<QList<double>>("incl");
        // Cost 4.50; every level taxed 12 %, Special 5 % (typed); with a second tax, 4 % on
        // A (typed). By profit: 50, 10, 20 and 30 %; by price: 9.50, 8, 7 and 6.
        for (const char* symbol : {".", ","}) {
            QTest::addRow("profits, Enter, '%s'", symbol) << QString::fromLatin1(symbol) << false << false
                                                          << int(Qt::Key_Return) << QList<double>{6.75, 4.95, 5.4, 5.85}
                                                          << QList<double>{7.56, 5.54, 6.05, 6.14};
            QTest::addRow("prices, Enter, '%s'", symbol) << QString::fromLatin1(symbol) << true << false
                                                         << int(Qt::Key_Enter) << QList<double>{9.5, 8, 7, 6}
                                                         << QList<double>{10.64, 8.96, 7.84, 6.3};
            QTest::addRow("profits, second tax, Tab, '%s'", symbol)
                << QString::fromLatin1(symbol) << false << true << int(Qt::Key_Tab)
                << QList<double>{6.75, 4.95, 5.4, 5.85} << QList<double>{7.83, 5.54, 6.05, 6.14};
        }
    }
    void addAnItemByKeysAlone()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, byPrice);
        QFETCH(bool, secondTax);
        QFETCH(int, key);
        QFETCH(QList<double>, excl);
        QFETCH(QList<double>, incl);
        TestApp t;
        prepareShop(t, symbol);
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("StockPriceEntry"), byPrice ? 1 : 0},
                                                       {QStringLiteral("YN4"), secondTax ? 1 : 0}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("Cost"), 1.0}});
        t.insertRow(DataFile::Customer, QStringLiteral("Suppliers"), {{QStringLiteral("Company"), QStringLiteral("Acme")}});
        t.insertRow(DataFile::Customer, QStringLiteral("Suppliers"), {{QStringLiteral("Company"), QStringLiteral("Zenith")}});
        Form60& f = openInventory(t);
        QTest::keyClick(&f, Qt::Key_F12);
        QCOMPARE(f.state(), Form60::State::Adding);

        QMap<QWidget*, QString> entries{
            {f.Text4, shown(QStringLiteral("4.50"), symbol)}, {f.Combo1, QStringLiteral("Group 2")},
            {f.Text1, QStringLiteral("Kettle")}, {f.Text3, QStringLiteral("Steel kettle")},
            {f.Text28, QStringLiteral("Kitchen")}, {f.Text8, QStringLiteral("5000000000017")},
            {f.Combo9, QStringLiteral("Zenith")}, {f.Text5, QStringLiteral("each")}, {f.Text20, QStringLiteral("On order")},
            {f.Text9, QStringLiteral("N")}, {f.Text12, QStringLiteral("7")}, {f.Text13, QStringLiteral("2")},
            {f.Text37, QStringLiteral("3")}, {f.Text16, QStringLiteral("6")}, {f.Combo2, QStringLiteral("2")},
            {f.Tax1[3], QStringLiteral("5")}};
        if (f.Text2->isEnabled())
            entries.insert(f.Text2, QStringLiteral("K-1"));
        for (int i = 0; i < 5; ++i)
            entries.insert(f.UserText[i], QStringLiteral("user %1").arg(i + 1));
        const QStringList levels = byPrice ? QStringList{shown(QStringLiteral("9.50"), symbol), QStringLiteral("8"),
                                                         QStringLiteral("7"), QStringLiteral("6")}
                                           : QStringList{QStringLiteral("50"), QStringLiteral("10"), QStringLiteral("20"),
                                                         QStringLiteral("30")};
        for (int l = 0; l < 4; ++l)
            entries.insert(byPrice ? f.Input[l] : f.Profit[l], levels[l]);
        if (secondTax)
            entries.insert(f.Tax2[0], QStringLiteral("4"));

        QList<QWidget*> reached;
        for (int step = 0; step < 100; ++step) {
            QWidget* k = QApplication::focusWidget();
            QVERIFY2(k, "no box holds the keyboard");
            if (k == f.AddNew)
                break;
            QWidget* box = qobject_cast<QComboBox*>(k->parentWidget()) ? k->parentWidget() : k;
            QVERIFY2(!qobject_cast<QAbstractButton*>(box),
                     qPrintable(QStringLiteral("the keys reached the button %1").arg(box->objectName())));
            QVERIFY2(!reached.contains(box), qPrintable(QStringLiteral("%1 reached twice").arg(box->objectName())));
            reached << box;
            if (entries.contains(box))
                typeInto(box, entries.value(box));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        }
        QCOMPARE(QApplication::focusWidget(), f.AddNew);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            QVERIFY2(reached.contains(it.key()), qPrintable(QStringLiteral("%1 was never reached").arg(it.key()->objectName())));
        for (QWidget* over : {static_cast<QWidget*>(f.Frame5), static_cast<QWidget*>(f.Frame11), static_cast<QWidget*>(f.Frame8)})
            QVERIFY2(!over->isVisible(), qPrintable(over->objectName()));
        QCOMPARE(f.state(), Form60::State::Adding);

        QTest::keyClick(f.AddNew, Qt::Key_Return);
        QCOMPARE(f.state(), Form60::State::Browsing);
        const QVariantMap r = itemNamed(t, QStringLiteral("Kettle"));
        QCOMPARE(r.value("Cost").toDouble(), 4.5);
        const std::pair<const char*, QWidget*> texts[] = {
            {"Group", f.Combo1}, {"LongDescript", f.Text3}, {"Category", f.Text28}, {"BarcodeNo", f.Text8},
            {"Supplier", f.Combo9}, {"Unit", f.Text5}, {"Notes", f.Text20}, {"T1", f.Text9}};
        for (const auto& [field, box] : texts)
            QCOMPARE(r.value(QLatin1String(field)).toString(), entries.value(box));
        if (entries.contains(f.Text2))
            QCOMPARE(r.value("StockNo").toString(), QStringLiteral("K-1"));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(r.value(QStringLiteral("UserDef%1A").arg(i + 1)).toString(), QStringLiteral("user %1").arg(i + 1));
        QCOMPARE(r.value("StockCount").toDouble(), 7.0);
        QCOMPARE(r.value("LowStockAlarm").toDouble(), 2.0);
        QCOMPARE(r.value("Reorder").toDouble(), 3.0);
        QCOMPARE(r.value("BC3").toDouble(), 6.0);
        QCOMPARE(r.value("PriceCat").toDouble(), 2.0);
        for (int l = 0; l < 4; ++l) {
            const auto& fields = PriceFormulas::fieldsOf(PriceFormulas::Level(l));
            QCOMPARE(r.value(QLatin1String(fields.excl)).toDouble(), excl[l]);
            QCOMPARE(r.value(QLatin1String(fields.incl)).toDouble(), incl[l]);
            QCOMPARE(r.value(QLatin1String(fields.tax1)).toDouble(), l == 3 ? 5.0 : 12.0);
            QCOMPARE(r.value(QLatin1String(fields.tax2)).toDouble(), secondTax && l == 0 ? 4.0 : 0.0);
        }
    }

    // An edit walked by Enter ends on the button that stores the edit, not on Add (which
    // abandons it while editing), opening no frame on the way: its Enter stores what was
    // typed.
    void editByEnterEndsOnItsStore()
    {
        TestApp t;
        prepareShop(t);
        const qint64 id = t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("Cost"), 2.0},
                                     {QStringLiteral("PriceExclTax"), 3.0}, {QStringLiteral("PriceInclTax"), 3.36},
                                     {QStringLiteral("TaxRate"), 12.0}});
        Form60& f = openInventory(t);
        QTest::keyClick(&f, Qt::Key_F2);
        QCOMPARE(f.state(), Form60::State::Editing);
        QVERIFY(f.Text4->hasFocus());
        for (int step = 0; step < 100 && QApplication::focusWidget() != f.CancelAdd; ++step) {
            QWidget* k = QApplication::focusWidget();
            QVERIFY(k && k != f.AddNew);
            if (k == f.Text28)
                typeInto(f.Text28, QStringLiteral("Fruit"));
            QTest::keyClick(k, Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), f.CancelAdd);
        QVERIFY(!f.Frame5->isVisible() && !f.Frame11->isVisible());
        QTest::keyClick(f.CancelAdd, Qt::Key_Return);
        QCOMPARE(f.state(), Form60::State::Browsing);
        const QVariantMap r = t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {id});
        QCOMPARE(r.value("Category").toString(), QStringLiteral("Fruit"));
        QCOMPARE(r.value("PriceExclTax").toDouble(), 3.0);
    }

    // Navigation stays inside the list; the below-cost price turns yellow.
    void navigationAndBelowCostWarning()
    {
        TestApp t;
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("A1")}, {QStringLiteral("Cost"), 5.0},
                   {QStringLiteral("PriceExclTaxB"), 4.0}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("A2")}, {QStringLiteral("Cost"), 5.0},
                   {QStringLiteral("PriceExclTaxB"), 4.0}, {QStringLiteral("UseSpecialB"), 1}});
        Form60& f = openInventory(t);
        QCOMPARE(f.Text1->text(), QStringLiteral("A1"));
        QVERIFY(f.Excl[1]->styleSheet().contains(paletteColourName(14)));
        QTest::mouseClick(f.Command8, Qt::LeftButton);
        QCOMPARE(f.Text1->text(), QStringLiteral("A1"));
        QTest::mouseClick(f.Command9, Qt::LeftButton);
        QCOMPARE(f.Text1->text(), QStringLiteral("A2"));
        QVERIFY(!f.Excl[1]->styleSheet().contains(paletteColourName(14)));
        QTest::mouseClick(f.Command9, Qt::LeftButton);
        QCOMPARE(f.Text1->text(), QStringLiteral("A2"));
    }

    // The parent link holds only with a parent and a quantity; the links frame opened
    // during an edit stays open afterwards, and a change made there while browsing is
    // stored when the window moves on.
    void parentLink()
    {
        TestApp t;
        prepareShop(t);
        const qint64 id = t.addItem({{QStringLiteral("Item"), QStringLiteral("A1")}, {QStringLiteral("Parent1"), QStringLiteral("Box")},
                                     {QStringLiteral("ParentQty1"), 6.0}, {QStringLiteral("ParentEnable1"), 1}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Box")}});
        Form60& f = openInventory(t);
        QVERIFY(f.Label46->isVisible());
        QVERIFY(!f.Command27->isEnabled());
        QTest::keyClick(&f, Qt::Key_F2);
        QTest::mouseClick(f.Command27, Qt::LeftButton);
        QVERIFY(f.Frame5->isVisible());
        QTest::keyClick(&f, Qt::Key_F12); // cancel the edit
        QVERIFY(f.Frame5->isVisible());
        QVERIFY(f.ActivateLink->isChecked());
        typeInto(f.ParentQty1, QStringLiteral("0"));
        QVERIFY(!f.ActivateLink->isChecked());
        QTest::mouseClick(f.Command9, Qt::LeftButton);
        const QVariantMap r = t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {id});
        QCOMPARE(r.value("ParentEnable1").toInt(), 0);
        QCOMPARE(r.value("ParentQty1").toDouble(), 0.0);
    }

private:
    static QString paletteColourName(int index);
};

QString Form60Test::paletteColourName(int index)
{
    return paletteColour(index).name();
}

QV_TEST(Form60Test)
#include "Form60Test.moc"
