// Sales one after another on the till's road, each begun as an operator begins it (Enter
// on Transaction Complete, the transaction manager's OK): every sale is stored under a
// number of its own, the next one, whatever road the sale before took, and its printed
// receipt lists its own lines and no others. Under both decimal symbols.

#include "checkout/Form17.h"
#include "checkout/TransComplete.h"
#include "shell/Form14.h"
#include "shell/Form7.h"
#include "core/IPBox.h"
#include "core/Passwords.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/ScriptedDialogs.h"
#include "printing/TransactionPrinting.h"
#include "registers/Form11.h"
#include "sale/items/Form55.h"
#include "sale/touch/ColourTouchScreen.h"
#include "support/DecimalSymbols.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "RoadFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace qv;
using namespace road;

namespace {

// The items each sale of the table sells, one each, by barcode.
const QMap<QString, QString>& barcodes()
{
    static const QMap<QString, QString> codes{
        {QStringLiteral("Espresso"), QStringLiteral("4000000000013")},
        {QStringLiteral("Earl Grey"), QStringLiteral("4000000000129")},
        {QStringLiteral("Croissant"), QStringLiteral("4000000000211")},
        {QStringLiteral("Latte"), QStringLiteral("4000000000044")},
        {QStringLiteral("Still Water"), QStringLiteral("4000000000419")},
        {QStringLiteral("Peppermint"), QStringLiteral("4000000000143")},
        {QStringLiteral("Green Tea"), QStringLiteral("4000000000136")},
        {QStringLiteral("Chocolate Bar"), QStringLiteral("4000000000334")},
        {QStringLiteral("Orange Juice"), QStringLiteral("4000000000433")},
        {QStringLiteral("Banana Bread"), QStringLiteral("4000000000242")},
        {QStringLiteral("Cinnamon Roll"), QStringLiteral("4000000000259")},
        {QStringLiteral("Apple Juice"), QStringLiteral("4000000000440")},
        {QStringLiteral("Granola Bar"), QStringLiteral("4000000000341")},
    };
    return codes;
}

QWidget* keyboard()
{
    QCoreApplication::processEvents();
    return QApplication::focusWidget();
}

// A demo shop that prints every sale (to the recording printer) and has one account
// customer.
ColourTouchScreen& openShop(qvtest::TestApp& t, const QString& symbol, const std::function<void()>& setUp = {})
{
    fillShop(t);
    setDecimalSymbol(t, symbol);
    if (setUp)
        setUp();
    Settings& set = t.app().settings();
    const auto [table, field] = set.location(QStringLiteral("PrintByDefault"));
    set.storeField(table, field, 1);
    printingSession(t.app()).recordOnly = true;
    t.insertRow(DataFile::Customer, QStringLiteral("Customers"),
                {{QStringLiteral("CustNo"), QStringLiteral("C7")},
                 {QStringLiteral("Surname"), QStringLiteral("Jones")},
                 {QStringLiteral("N10"), 1},
                 {QStringLiteral("Balance"), 0.0}});
    ColourTouchScreen& screen = startUp(t);
    Form7* m = manager(t);
    if (!m)
        qFatal("the transaction manager did not come up");
    m->noticePauses = false;
    QTest::mouseClick(m->Command1, Qt::LeftButton);
    confirmFloat(t);
    return screen;
}

// The transaction manager's OK, as the operator presses it to begin the next sale.
void managerOk(qvtest::TestApp& t)
{
    Form7* m = manager(t);
    QVERIFY(m);
    m->noticePauses = false;
    QTest::mouseClick(m->Command1, Qt::LeftButton);
    QVERIFY(!manager(t));
}

// Each item scanned into whatever holds the keyboard and accepted on the Price Computer
// with Enter (a negative quantity typed over the one shown makes a refund line). In Auto
// entry the Price Computer accepts the line itself.
void sell(qvtest::TestApp& t, const QStringList& items, const QString& quantity = QStringLiteral("1"))
{
    for (const QString& item : items) {
        const qsizetype before = openLines(t).size();
        QWidget* entry = keyboard();
        QVERIFY2(qobject_cast<QLineEdit*>(entry), qPrintable(item));
        QTest::keyClicks(entry, barcodes().value(item));
        QTest::keyClick(entry, Qt::Key_Return);
        if (Form55* pc = priceComputer(t)) {
            QCOMPARE(pc->LineItem->text(), item);
            pc->LineQuantity->selectAll();
            QTest::keyClicks(pc->LineQuantity, quantity);
            QTest::keyClick(pc->LineQuantity, Qt::Key_Return);
        } else {
            QCOMPARE(quantity, QStringLiteral("1"));
        }
        QVERIFY2(!priceComputer(t), qPrintable(item));
        QCOMPARE(openLines(t).size(), before + 1);
        QCOMPARE(openLines(t).last().value(QStringLiteral("Description")).toString(), item);
    }
}

// Done [F12] where the keyboard is: Transaction Details comes up.
Form17* done(qvtest::TestApp& t)
{
    QTest::keyClick(keyboard(), Qt::Key_F12);
    Form17* details = t.app().loadedForm<Form17>();
    return details && details->isVisible() ? details : nullptr;
}

void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// OK on Transaction Details, then Enter on Transaction Complete; returns the number its
// caption gives the sale.
int complete(qvtest::TestApp& t, Form17& details)
{
    QTest::mouseClick(details.Command3, Qt::LeftButton);
    TransComplete* doneBox = t.app().loadedForm<TransComplete>();
    if (!doneBox || !doneBox->isVisible())
        return -1;
    const QStringList words = doneBox->windowTitle().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int number = -1;
    for (const QString& w : words) {
        bool ok = false;
        const int n = w.toInt(&ok);
        if (ok)
            number = n;
    }
    QTest::keyClick(keyboard(), Qt::Key_Return);
    return t.app().loadedForm<TransComplete>() ? -1 : number;
}

enum class Pay { Cash, Card, Split, Charge };

// A whole sale: the items sold, Done, the tender, OK, Enter and the manager's OK for the
// next one. Returns the number shown on Transaction Complete.
int sale(qvtest::TestApp& t, const QStringList& items, Pay pay, const QString& quantity = QStringLiteral("1"))
{
    sell(t, items, quantity);
    Form17* details = done(t);
    if (!details)
        return -1;
    switch (pay) {
    case Pay::Cash: typeInto(details->CashTendered, QStringLiteral("100")); break;
    case Pay::Card: QTest::mouseClick(details->CardTendered, Qt::LeftButton); break; // the amount due
    case Pay::Split: {
        // 1.00 in cash, the rest on the card.
        const QString symbol = t.app().settings().text(QStringLiteral("DecimalSymbol"));
        typeInto(details->CashTendered, QStringLiteral("1"));
        typeInto(details->CardTendered,
                 QString::number(details->value(details->AmountDue) - 1, 'f', 2).replace(QLatin1Char('.'), symbol));
        break;
    }
    case Pay::Charge: {
        details->TransactionType->setFocus();
        QTest::keyClick(details->TransactionType, Qt::Key_Down);
        Form11* customers = t.app().loadedForm<Form11>();
        if (!customers || !customers->isVisible())
            return -1;
        QTest::mouseClick(customers->Command1, Qt::LeftButton);
        break;
    }
    }
    const int number = complete(t, *details);
    managerOk(t);
    return number;
}

// The Main Menu [F4], Regenerate Transaction, the list entry `row` and its OK, then OK on
// the reprint, Enter on Transaction Complete and the manager's OK.
void reprint(qvtest::TestApp& t, int row)
{
    QTest::keyClick(keyboard(), Qt::Key_F4);
    Form14* menu = t.app().loadedForm<Form14>();
    QVERIFY(menu && menu->isVisible());
    QTest::mouseClick(menu->Command4, Qt::LeftButton);
    QVERIFY(menu->List1->count() > row);
    menu->List1->setCurrentRow(row);
    const int number = menu->List1->currentItem()->text().toInt();
    QTest::mouseClick(menu->Command22, Qt::LeftButton);
    Form17* details = t.app().loadedForm<Form17>();
    QVERIFY(details && details->isVisible());
    QCOMPARE(complete(t, *details), number);
    managerOk(t);
}

// The item names each printed copy lists, copy by copy.
QList<QStringList> printedItems(qvtest::TestApp& t)
{
    QList<QStringList> out;
    for (const RecordedCopy& copy : printingSession(t.app()).recorded) {
        QStringList items;
        for (const CanvasItem& item : copy.items)
            if (item.kind == CanvasItem::Kind::Text && barcodes().contains(item.text.trimmed()))
                items << item.text.trimmed();
        out << items;
    }
    return out;
}

// The stored sales in the order they were stored: number and the items of its lines.
QList<QPair<int, QStringList>> storedSales(qvtest::TestApp& t)
{
    QList<QPair<int, QStringList>> out;
    for (const QVariantMap& summary : t.rows(DataFile::Sales, QStringLiteral("Summary"))) {
        const int ref = summary.value(QStringLiteral("RefNumber")).toInt();
        QStringList items;
        for (const QVariantMap& line :
             t.rows(DataFile::Sales, QStringLiteral("Transactions"), QStringLiteral("\"RefNumber\" = ?"), {ref}))
            items << line.value(QStringLiteral("Description")).toString();
        out << qMakePair(ref, items);
    }
    return out;
}

using Sales = QList<QPair<int, QStringList>>;

// The Main Menu [F4], Reset Serial No with the administrator's password and `entry`
// typed into its input box, then the menu's Close back to the sale screen. Returns the
// prompt the input box showed.
QString resetSerialNumber(qvtest::TestApp& t, const QString& entry)
{
    App& a = t.app();
    QTest::keyClick(keyboard(), Qt::Key_F4);
    Form14* menu = a.loadedForm<Form14>();
    if (!menu || !menu->isVisible())
        return {};
    // The administrator's password the shop set.
    a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("AdminPW"), Passwords::hash(QStringLiteral("Boss")));
    QTimer::singleShot(0, &a, [&a] {
        if (IPBox* box = a.loadedForm<IPBox>()) {
            box->Text1->setText(QStringLiteral("Boss"));
            box->Command1_Click();
        }
    });
    t.dialogs().inputs.enqueue(entry);
    QTest::mouseClick(menu->Image3, Qt::LeftButton);
    QString prompt;
    for (const ScriptedDialogs::Call& call : t.dialogs().calls)
        if (call.kind == ScriptedDialogs::Call::Input)
            prompt = call.prompt;
    QTest::mouseClick(menu->Command1, Qt::LeftButton);
    if (manager(t))
        managerOk(t);
    return prompt;
}

// A sale stored before, as a run that gave numbers out twice left it: its summary and
// one line of `item`.
void storedBefore(qvtest::TestApp& t, int ref, const QString& item, double price, const QString& moment)
{
    t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                {{QStringLiteral("RefNumber"), ref}, {QStringLiteral("Type"), QStringLiteral("Cash Sale")},
                 {QStringLiteral("TotalTaxed"), price}, {QStringLiteral("TotalPriceTaxed"), price},
                 {QStringLiteral("CashPd"), price}, {QStringLiteral("Recd"), price},
                 {QStringLiteral("UserName"), QString()}, {QStringLiteral("SaleDate"), moment}});
    t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                {{QStringLiteral("RefNumber"), ref}, {QStringLiteral("Quantity"), 1}, {QStringLiteral("Price"), price},
                 {QStringLiteral("TotalPrice"), price}, {QStringLiteral("PriceTaxed"), price},
                 {QStringLiteral("Description"), item}, {QStringLiteral("StockNo"), barcodes().value(item)},
                 {QStringLiteral("UserName"), QString()}, {QStringLiteral("SaleDate"), moment}});
}

// The change counter in a data file's header moves, as after any write, so that the
// program's connection reads the file's pages again.
void bumpChangeCounter(QFile& file)
{
    file.seek(24);
    QByteArray counter = file.read(4);
    counter[3] = char(counter[3] + 1);
    file.seek(24);
    file.write(counter);
}

// The page of the sales file that holds its last stored lines, zeroed as a failing disk
// leaves a file: the lines before that page still read, those on it do not. `mend` puts
// the page back as the shop's repair would.
struct DamagedLinePage
{
    QString path;
    qint64 offset = -1;
    QByteArray original;
    int linePages = 0;

    explicit DamagedLinePage(qvtest::TestApp& t)
    {
        Database& sales = t.db(DataFile::Sales);
        path = sales.path();
        const int pageSize = sales.scalar(QStringLiteral("PRAGMA page_size")).toInt();
        const QString leaves = QStringLiteral("FROM dbstat WHERE name = 'Transactions' AND pagetype = 'leaf'");
        linePages = sales.scalar(QStringLiteral("SELECT COUNT(*) ") + leaves).toInt();
        const qint64 last = sales.scalar(QStringLiteral("SELECT pageno ") + leaves + QStringLiteral(" ORDER BY path DESC LIMIT 1"))
                                .toLongLong();
        QFile file(path);
        if (last < 2 || !file.open(QIODevice::ReadWrite))
            return;
        offset = (last - 1) * pageSize;
        file.seek(offset);
        original = file.read(pageSize);
        file.seek(offset);
        file.write(QByteArray(pageSize, '\0'));
        bumpChangeCounter(file);
    }

    void mend()
    {
        QFile file(path);
        if (offset < 0 || !file.open(QIODevice::ReadWrite))
            return;
        file.seek(offset);
        file.write(original);
        bumpChangeCounter(file);
    }
};

} // namespace

class NumberingRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void eachSaleTakesTheNextNumber_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("road");
        // The sales stored, in the order they are stored: each number and its items.
        QTest::addColumn<Sales>("stored");
        // The item lists of the printed copies, in order.
        QTest::addColumn<QList<QStringList>>("printed");
        const QStringList first{QStringLiteral("Espresso"), QStringLiteral("Earl Grey")};
        const QStringList last{QStringLiteral("Granola Bar")};
        for (const QString symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            const QByteArray s = symbol == QLatin1String(".") ? "point: " : "comma: ";
            const auto row = [&](const char* road, const QList<QStringList>& middle, const QList<int>& numbers) {
                Sales stored;
                QList<QStringList> all{first};
                all << middle << last;
                for (int i = 0; i < all.size(); ++i)
                    stored << qMakePair(numbers.at(i), all.at(i));
                QTest::newRow(s + road) << symbol << QString::fromLatin1(road) << stored << all;
            };
            row("cash", {{QStringLiteral("Croissant")}}, {1, 2, 3});
            row("card", {{QStringLiteral("Croissant")}}, {1, 2, 3});
            row("split", {{QStringLiteral("Latte"), QStringLiteral("Still Water")}}, {1, 2, 3});
            row("refund", {{QStringLiteral("Peppermint")}}, {1, 2, 3});
            row("charge", {{QStringLiteral("Green Tea")}}, {1, 2, 3});
            // The cancelled sale took number 2 at its first line and gives it back to nobody.
            row("cancel then sale", {{QStringLiteral("Orange Juice")}}, {1, 3, 4});
            // Banana Bread is left open in its slot with number 2; a new slot sells
            // Cinnamon Roll as 3; the resumed slot completes as 2.
            row("resumed slot", {{QStringLiteral("Cinnamon Roll")}, {QStringLiteral("Banana Bread")}}, {1, 3, 2, 4});
            row("reprint then sale", {{QStringLiteral("Apple Juice")}}, {1, 2, 3});
        }
    }

    // A first cash sale, then the road, then a last cash sale, each begun as an operator
    // begins it: each takes the next number, and what is stored and printed under a
    // number is that sale's and no other's.
    void eachSaleTakesTheNextNumber()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, road);
        QFETCH(Sales, stored);
        QFETCH(QList<QStringList>, printed);
        qvtest::TestApp t;
        openShop(t, symbol);
        QList<int> shown;

        shown << sale(t, {QStringLiteral("Espresso"), QStringLiteral("Earl Grey")}, Pay::Cash);
        if (road == QLatin1String("cash")) {
            shown << sale(t, {QStringLiteral("Croissant")}, Pay::Cash);
        } else if (road == QLatin1String("card")) {
            shown << sale(t, {QStringLiteral("Croissant")}, Pay::Card);
        } else if (road == QLatin1String("split")) {
            shown << sale(t, {QStringLiteral("Latte"), QStringLiteral("Still Water")}, Pay::Split);
        } else if (road == QLatin1String("refund")) {
            shown << sale(t, {QStringLiteral("Peppermint")}, Pay::Cash, QStringLiteral("-1"));
        } else if (road == QLatin1String("charge")) {
            shown << sale(t, {QStringLiteral("Green Tea")}, Pay::Charge);
        } else if (road == QLatin1String("cancel then sale")) {
            sell(t, {QStringLiteral("Chocolate Bar")});
            Form17* details = done(t);
            QVERIFY(details);
            QTest::mouseClick(details->Command6, Qt::LeftButton); // Yes to "cancel?"
            QVERIFY(!t.app().loadedForm<Form17>());
            if (manager(t))
                managerOk(t);
            shown << sale(t, {QStringLiteral("Orange Juice")}, Pay::Cash);
        } else if (road == QLatin1String("resumed slot")) {
            sell(t, {QStringLiteral("Banana Bread")});
            QTest::keyClick(keyboard(), Qt::Key_F5);
            Form7* m = manager(t);
            QVERIFY(m);
            QTest::mouseClick(m->Command4, Qt::LeftButton); // New
            managerOk(t);
            shown << sale(t, {QStringLiteral("Cinnamon Roll")}, Pay::Cash);
            // The manager offers the open slot: its OK brings Banana Bread back.
            QCOMPARE(openLines(t).size(), 1);
            QVERIFY(openLines(t).isEmpty() || openLines(t).first().value(QStringLiteral("RefNumber")).toInt() == 2);
            Form17* details = done(t);
            QVERIFY(details);
            typeInto(details->CashTendered, QStringLiteral("100"));
            shown << complete(t, *details);
            managerOk(t);
        } else if (road == QLatin1String("reprint then sale")) {
            reprint(t, 0);
            QCOMPARE(printingSession(t.app()).recorded.size(), size_t(2));
            printingSession(t.app()).recorded.pop_back(); // the reprint, read back below
            shown << sale(t, {QStringLiteral("Apple Juice")}, Pay::Cash);
        }
        shown << sale(t, {QStringLiteral("Granola Bar")}, Pay::Cash);

        QList<int> numbers;
        for (const auto& s : stored)
            numbers << s.first;
        QCOMPARE(shown, numbers);
        QCOMPARE(storedSales(t), stored);
        QCOMPARE(printedItems(t), printed);
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("RefNumber")).toInt(),
                 *std::max_element(numbers.begin(), numbers.end()));
        QVERIFY(openLines(t).isEmpty());
    }

    void numberComesFromTheCounter_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("counter");     // the last number given out, as the shop's data holds it
        QTest::addColumn<int>("lastStored");  // the last stored sale's number, -1: none
        QTest::addColumn<int>("parkedRef");   // the number of a sale parked in slot 1, -1: none
        QTest::addColumn<int>("number");      // the number the road's lines take
        QTest::addColumn<int>("counterAfter");
        QTest::addColumn<int>("jobAfter");    // the job-costing counter, 7 before
        QTest::addColumn<int>("next");        // the number of the cash sale after it

        QTest::newRow("first sale") << "sale" << 40 << -1 << -1 << 41 << 41 << 7 << 42;
        QTest::newRow("after stored 40") << "sale" << 40 << 40 << -1 << 41 << 41 << 7 << 42;
        // A counter behind the stored sales never gives a stored number out again.
        QTest::newRow("counter behind the stored sales") << "sale" << 30 << 40 << -1 << 41 << 41 << 7 << 42;
        QTest::newRow("job costing") << "job" << 40 << 40 << -1 << 8 << 40 << 8 << 41;
        // A reprint is the stored sale under its own number; the counter does not move.
        QTest::newRow("reprint of the last stored") << "reprint" << 40 << 40 << -1 << 40 << 40 << 7 << 41;
        QTest::newRow("reprint, counter ahead") << "reprint" << 41 << 40 << -1 << 40 << 41 << 7 << 42;
        // A resumed sale keeps its own number even when the counter moved on.
        QTest::newRow("resumed keeps its number") << "resumed" << 40 << 40 << 17 << 17 << 40 << 7 << 41;
    }

    // The number each kind of sale takes, from the counter in the shop's data, the stored
    // sales and the sale parked in the slot, each reached as the operator reaches it: a
    // sale at the touch screen, Job Costing on the transaction manager, a reprint through
    // Regenerate, a parked sale resumed by the manager's OK. The cash sale after it takes
    // the next number.
    void numberComesFromTheCounter()
    {
        QFETCH(QString, road);
        QFETCH(int, counter);
        QFETCH(int, lastStored);
        QFETCH(int, parkedRef);
        QFETCH(int, number);
        QFETCH(int, counterAfter);
        QFETCH(int, jobAfter);
        QFETCH(int, next);
        qvtest::TestApp t;
        openShop(t, QStringLiteral("."), [&] {
            t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = ?, \"N4\" = 7"), {counter});
            if (lastStored >= 0)
                storedBefore(t, lastStored, QStringLiteral("Croissant"), 2.2, QStringLiteral("2026-12-14 09:00:00"));
            if (parkedRef >= 0)
                parkedLine(t, 1, QString(), QStringLiteral("Latte"), barcodes().value(QStringLiteral("Latte")), 3.2, parkedRef);
        });
        const auto global = [&t](const char* field) {
            return t.row(DataFile::Prefs, QStringLiteral("Global")).value(QString::fromLatin1(field)).toInt();
        };

        if (road == QLatin1String("reprint")) {
            reprint(t, 0);
            QCOMPARE(storedSales(t).size(), 1);
        } else {
            if (road == QLatin1String("job")) {
                QTest::keyClick(keyboard(), Qt::Key_F5);
                Form7* m = manager(t);
                QVERIFY(m);
                m->noticePauses = false;
                QTest::mouseClick(m->Option4, Qt::LeftButton);
                managerOk(t);
            }
            // The resumed sale's Latte came back with the manager's OK at the start.
            const qsizetype before = openLines(t).size();
            QCOMPARE(before, parkedRef >= 0 ? 1 : 0);
            sell(t, {QStringLiteral("Espresso")});
            QCOMPARE(openLines(t).last().value(QStringLiteral("RefNumber")).toInt(), number);
            Form17* details = done(t);
            QVERIFY(details);
            if (road != QLatin1String("job"))
                typeInto(details->CashTendered, QStringLiteral("100"));
            const int shown = complete(t, *details);
            if (road != QLatin1String("job"))
                QCOMPARE(shown, number);
            if (road == QLatin1String("job")) {
                Form7* m = manager(t);
                QVERIFY(m);
                m->noticePauses = false;
                QTest::mouseClick(m->Option1, Qt::LeftButton);
            }
            managerOk(t);
        }
        QCOMPARE(global("RefNumber"), counterAfter);
        QCOMPARE(global("N4"), jobAfter);
        QVERIFY(openLines(t).isEmpty());

        QCOMPARE(sale(t, {QStringLiteral("Granola Bar")}, Pay::Cash), next);
        QCOMPARE(global("RefNumber"), next);
        QCOMPARE(global("N4"), jobAfter);
    }

    // A reprint prints the sale chosen, and the sale after it takes the next number.
    void aReprintPrintsItsOwnSaleOnly_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void aReprintPrintsItsOwnSaleOnly()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        openShop(t, symbol);
        QCOMPARE(sale(t, {QStringLiteral("Espresso")}, Pay::Cash), 1);
        QCOMPARE(sale(t, {QStringLiteral("Croissant"), QStringLiteral("Latte")}, Pay::Card), 2);
        reprint(t, 1);
        QCOMPARE(sale(t, {QStringLiteral("Apple Juice")}, Pay::Cash), 3);
        QCOMPARE(printedItems(t), (QList<QStringList>{{QStringLiteral("Espresso")},
                                                      {QStringLiteral("Croissant"), QStringLiteral("Latte")},
                                                      {QStringLiteral("Croissant"), QStringLiteral("Latte")},
                                                      {QStringLiteral("Apple Juice")}}));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 3);
    }

    void aReprintKeepsTheEntryMode_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("auto_");
        QTest::addColumn<bool>("cancelled"); // the selection left with its Cancel, nothing reprinted
        QTest::newRow("manual, reprint, point") << QStringLiteral(".") << false << false;
        QTest::newRow("manual, reprint, comma") << QStringLiteral(",") << false << false;
        QTest::newRow("manual, selection cancelled") << QStringLiteral(".") << false << true;
        QTest::newRow("automatic, reprint") << QStringLiteral(".") << true << false;
    }

    // Regenerate posts the stored lines in automatic entry; once the reprint is done (or
    // the selection cancelled) the sale screens are back in the entry mode the operator
    // had: after manual entry a scan brings up the Price Computer for its quantity again.
    void aReprintKeepsTheEntryMode()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, auto_);
        QFETCH(bool, cancelled);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, symbol);
        const QString mode = t.app().text(auto_ ? 27 : 68);
        if (auto_) {
            QTest::mouseClick(screen.Command84, Qt::LeftButton);
            QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
        }
        QCOMPARE(screen.Command84->text(), mode);
        QCOMPARE(sale(t, {QStringLiteral("Espresso")}, Pay::Cash), 1);
        if (cancelled) {
            QTest::keyClick(keyboard(), Qt::Key_F4);
            Form14* menu = t.app().loadedForm<Form14>();
            QVERIFY(menu && menu->isVisible());
            QTest::mouseClick(menu->Command4, Qt::LeftButton);
            QVERIFY(menu->Frame8->isVisible());
            QTest::mouseClick(menu->Command21, Qt::LeftButton);
            QTest::mouseClick(menu->Command1, Qt::LeftButton);
        } else {
            reprint(t, 0);
        }
        QCOMPARE(screen.Command84->text(), mode);
        QCOMPARE(t.app().state().TransManagerMode, QString::fromLatin1(auto_ ? "Auto" : "Man"));
        QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
        // The next scan: in manual entry the Price Computer waits for the quantity.
        QTest::keyClicks(keyboard(), barcodes().value(QStringLiteral("Croissant")));
        QTest::keyClick(keyboard(), Qt::Key_Return);
        if (!auto_) {
            Form55* pc = priceComputer(t);
            QVERIFY(pc);
            QCOMPARE(keyboard(), static_cast<QWidget*>(pc->LineQuantity));
            pc->LineQuantity->selectAll();
            QTest::keyClicks(pc->LineQuantity, QStringLiteral("3"));
            QTest::keyClick(pc->LineQuantity, Qt::Key_Return);
        }
        QTRY_VERIFY(!priceComputer(t));
        QCOMPARE(openLines(t).size(), 1);
        QCOMPARE(openLines(t).first().value(QStringLiteral("Quantity")).toDouble(), auto_ ? 1.0 : 3.0);
        Form17* details = done(t);
        QVERIFY(details);
        typeInto(details->CashTendered, QStringLiteral("100"));
        QCOMPARE(complete(t, *details), 2);
        managerOk(t);
        QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
    }

    // Reset Serial No asks for the number of the next transaction and refuses one that is
    // already used, saying which is the highest; a number above it numbers the next sale.
    void resetSerialNumberRefusesAUsedNumber_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("next");
        QTest::newRow("the last number") << QStringLiteral("2") << 3;
        QTest::newRow("a number below it") << QStringLiteral("1") << 3;
        QTest::newRow("the next number") << QStringLiteral("3") << 3;
        QTest::newRow("further on") << QStringLiteral("10") << 10;
    }
    void resetSerialNumberRefusesAUsedNumber()
    {
        QFETCH(QString, entry);
        QFETCH(int, next);
        qvtest::TestApp t;
        openShop(t, QStringLiteral("."));
        App& a = t.app();
        QCOMPARE(sale(t, {QStringLiteral("Espresso")}, Pay::Cash), 1);
        QCOMPARE(sale(t, {QStringLiteral("Croissant")}, Pay::Cash), 2);
        t.dialogs().clear();

        const QString prompt = resetSerialNumber(t, entry);
        QCOMPARE(prompt, a.text(1266));
        QVERIFY2(prompt.contains(QStringLiteral("next transaction")) && !prompt.contains(QStringLiteral("last")),
                 qPrintable(prompt));
        if (entry.toInt() <= 2) {
            QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1323});
            QVERIFY(t.dialogs().calls.last().message.text.endsWith(QStringLiteral(" 2.")));
        } else {
            QVERIFY(t.dialogs().messageNumbers().isEmpty());
        }
        QCOMPARE(sale(t, {QStringLiteral("Latte")}, Pay::Cash), next);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary"), QStringLiteral("\"RefNumber\" = ?"), {next}).size(), 1);
    }

    // Two sales stored under one number (as runs before every sale took its own left
    // them): Regenerate lists each, and the reprint of each prints its own line only.
    // The next sale takes a number above every stored one.
    // A reprint whose stored sale cannot be read whole (a damaged sales file) posts none
    // of its lines: the operator is told why, naming the file, and stays at the list; the
    // sale screen is as it was. The sales file takes nothing more in this run, even mended
    // under the running program: the next sale stays open.
    void aReprintOfAnUnreadableSaleSaysWhyAndChangesNothing_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void aReprintOfAnUnreadableSaleSaysWhyAndChangesNothing()
    {
        if (qvtest::onServerStore())
            QSKIP("the sale is made unreadable by damaging a page of the folder's sales file");
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        ColourTouchScreen& screen = openShop(t, symbol);
        App& a = t.app();
        QStringList many;
        for (int i = 0; i < 4; ++i)
            many << barcodes().keys();
        QCOMPARE(sale(t, many, Pay::Card), 1);
        DamagedLinePage damaged(t);
        QVERIFY(damaged.linePages >= 2);
        const qsizetype printed = printedItems(t).size();

        QTest::keyClick(keyboard(), Qt::Key_F4);
        Form14* menu = a.loadedForm<Form14>();
        QVERIFY(menu && menu->isVisible());
        QTest::mouseClick(menu->Command4, Qt::LeftButton);
        QCOMPARE(menu->List1->count(), 1);
        menu->List1->setCurrentRow(0);
        t.dialogs().calls.clear();
        QTest::mouseClick(menu->Command22, Qt::LeftButton);

        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1244});
        QVERIFY(t.dialogs().calls.first().message.text.contains(QDir::toNativeSeparators(damaged.path) + QLatin1Char(' ')
                                                                + a.text(2162)));
        QVERIFY(t.dialogs().calls.first().message.text.contains(QDir::toNativeSeparators(damaged.path)));
        Form17* details = a.loadedForm<Form17>();
        QVERIFY(!details || !details->isVisible());
        QVERIFY(openLines(t).isEmpty());
        QCOMPARE(a.state().RunningTotal, 0.0);
        QVERIFY(menu->isVisible() && menu->Frame8->isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(menu->List1));

        QTest::mouseClick(menu->Command21, Qt::LeftButton);
        QTest::mouseClick(menu->Command1, Qt::LeftButton);
        QVERIFY(screen.isVisible() && screen.isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
        damaged.mend();
        t.dialogs().calls.clear();
        sell(t, {QStringLiteral("Apple Juice")}, QStringLiteral("1"));
        Form17* next = done(t);
        QVERIFY(next);
        typeInto(next->CashTendered, QStringLiteral("100"));
        QCOMPARE(complete(t, *next), -1);
        QVERIFY(t.dialogs().messageNumbers().contains(2190));
        QVERIFY(next->isVisible());
        QCOMPARE(openLines(t).size(), 1);
        QCOMPARE(printedItems(t).size(), printed);
    }

    void storedSalesSharingANumberReprintApart_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void storedSalesSharingANumberReprintApart()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        storedBefore(t, 1, QStringLiteral("Espresso"), 1.98, QStringLiteral("2026-03-04T10:30:00"));
        storedBefore(t, 1, QStringLiteral("Croissant"), 2.42, QStringLiteral("2026-03-04T10:31:00"));
        storedBefore(t, 2, QStringLiteral("Latte"), 3.41, QStringLiteral("2026-03-04T10:32:00"));
        openShop(t, symbol);

        QTest::keyClick(keyboard(), Qt::Key_F4);
        Form14* menu = t.app().loadedForm<Form14>();
        QVERIFY(menu);
        QTest::mouseClick(menu->Command4, Qt::LeftButton);
        QStringList listed;
        QStringList totals;
        for (int i = 0; i < menu->List1->count(); ++i) {
            listed << menu->List1->item(i)->text();
            menu->List1->setCurrentRow(i);
            menu->List1_Click();
            totals << menu->Label14->text();
        }
        QCOMPARE(listed, (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(totals, (QStringList{inForm(QStringLiteral("1.98"), symbol), inForm(QStringLiteral("2.42"), symbol),
                                      inForm(QStringLiteral("3.41"), symbol)}));
        QTest::mouseClick(menu->Command21, Qt::LeftButton);
        QTest::mouseClick(menu->Command1, Qt::LeftButton);
        if (manager(t))
            managerOk(t);

        reprint(t, 1);
        reprint(t, 0);
        QCOMPARE(printedItems(t), (QList<QStringList>{{QStringLiteral("Croissant")}, {QStringLiteral("Espresso")}}));
        QCOMPARE(sale(t, {QStringLiteral("Apple Juice")}, Pay::Cash), 3);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 4);
    }
};

QV_TEST(NumberingRoadTest)
#include "NumberingRoadTest.moc"
