#pragma once

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "road/RoadFixture.h"
#include "sale/touch/TouchScreenWindow.h"
#include "shell/Form7.h"
#include "sale/items/Form55.h"
#include "support/LogInSteps.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVariant>

#include <functional>
#include <utility>
#include <QSqlQuery>

// A station ready to sell: money in "0.00", Ann logged in on the touch screen, station
// slot 1 under the details "Table 4" whose first line takes transaction number 5, stock
// levels kept, Auto-return ticked so that the sale screen is returned to after each line.
namespace salefixture {

// The station's settings as its settings pages store them: stock levels kept or not, no
// automatic barcodes, Auto-return ticked, group 1 shown, and the last transaction number 4
// (the first line of the next one takes 5).
inline void storeStation(qvtest::TestApp& t, bool stockLevels = true)
{
    t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), stockLevels ? 1 : 0);
    t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("AutoBarCode"), 0);
    t.dbOf(qv::DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = 1, \"Group01\" = '1', \"RefNumber\" = 4"));
}

// The station's log-in as its settings pages store it: the operator chosen by name from
// the shop's users, Ann the first of them; simultaneous transactions on, so that the
// transaction manager takes a table's details; the touch screen as the start screen.
inline void storeLogIn(qvtest::TestApp& t)
{
    qvtest::storeLogInByName(t, QStringLiteral("Ann"));
    const auto [table, field] = t.app().settings().location(QStringLiteral("StartupMode"));
    t.app().settings().storeField(table, field, t.app().text(1068));
}

// Where the operator's next keys go.
inline QWidget* keyboard()
{
    QCoreApplication::processEvents();
    return QApplication::focusWidget();
}

// At the transaction manager: Trans Manager, New and the table's details "Table 4" typed
// for the new transaction.
inline void newTransaction(qv::Form7& m)
{
    QTest::mouseClick(m.Command7, Qt::LeftButton);
    QTest::mouseClick(m.Command4, Qt::LeftButton);
    QCoreApplication::processEvents();
    if (!m.Text3->isVisible() || !m.Text3->isEnabled() || !m.Text3->hasFocus())
        qFatal("New did not give the details box the keyboard");
    QTest::keyClicks(m.Text3, QStringLiteral("Table 4"));
}

// At the transaction manager: the open transaction `stn` chosen from the number box's list.
inline void chooseTransaction(qv::Form7& m, int stn)
{
    const int listed = m.Combo1->findText(QString::number(stn));
    if (listed < 0)
        qFatal("the manager does not list transaction %d", stn);
    if (!m.Combo1->isVisible() || !m.Combo1->isEnabled())
        qFatal("the manager's number box is not open to the operator");
    m.Combo1->setFocus();
    m.Combo1->setCurrentIndex(listed);
    emit m.Combo1->activated(listed);
}

// The station logged in as a shop does it: the start-up window's OK and Local bring up the
// touch screen with the transaction manager in front; Ann is chosen, `atManager` is done
// (by default a new transaction opened under the details "Table 4"), the manager's OK
// hands over and the float is confirmed on the till window. The start's notices are
// answered as the scripted dialogs answer them; what a test records begins after the log-in.
inline qv::TouchScreenWindow& logIn(qvtest::TestApp& t, const std::function<void(qv::Form7&)>& atManager = newTransaction)
{
    const qsizetype recorded = t.dialogs().calls.size();
    qv::TouchScreenWindow& screen = road::startUpScreen(t);
    qv::Form7* m = road::manager(t);
    if (!m)
        qFatal("the transaction manager did not come up for the log-in");
    m->noticePauses = false;
    QCoreApplication::processEvents();
    if (!m->isActiveWindow())
        qFatal("the transaction manager does not hold the keyboard for the log-in");
    qvtest::chooseUser(*m, QStringLiteral("Ann"));
    atManager(*m);
    QTest::mouseClick(m->Command1, Qt::LeftButton);
    if (!road::confirmFloat(t))
        qFatal("the till window did not take the float after the log-in");
    t.dialogs().calls.erase(t.dialogs().calls.begin() + recorded, t.dialogs().calls.end());
    return screen;
}

// On a station logged in: the transaction manager called up with F5 where the keyboard
// is, `atManager` done there and its OK back to the sale.
inline void throughManager(qvtest::TestApp& t, const std::function<void(qv::Form7&)>& atManager)
{
    QTest::keyClick(keyboard(), Qt::Key_F5);
    qv::Form7* m = road::manager(t);
    if (!m)
        qFatal("F5 did not bring up the transaction manager");
    m->noticePauses = false;
    atManager(*m);
    QTest::mouseClick(m->Command1, Qt::LeftButton);
}

// The Price Computer's display time in Auto mode, in milliseconds, as the General page
// stores it; the next start takes it into the run.
inline void storeDisplayTime(qvtest::TestApp& t, int ms)
{
    const auto [table, field] = t.app().settings().location(QStringLiteral("PriceComputerDelayMs"));
    t.app().settings().storeField(table, field, QString::number(ms));
}

// The station's settings as above, then the run started and the station logged in.
inline void station(qvtest::TestApp& t, bool stockLevels = true)
{
    storeStation(t, stockLevels);
    storeLogIn(t);
    logIn(t);
}

// The shop's money in "0.00" and "$" taken in by a start, then the station as above.
inline void prepare(qvtest::TestApp& t, bool stockLevels = true)
{
    qvtest::startAsTheShop(t.app());
    station(t, stockLevels);
}

// `code` typed as a scanner types it, with its Return, where the keyboard is: on the sale
// screen's entry box this brings up the Price Computer with the item of that code.
inline void scan(const QString& code)
{
    QWidget* entry = keyboard();
    if (!entry)
        qFatal("no window holds the keyboard for the scan");
    QTest::keyClicks(entry, code);
    QTest::keyClick(entry, Qt::Key_Return);
}

// The item `name` scanned as a scanner types it into the sale screen's entry box, which
// brings up the Price Computer with it: the item as the inventory window stores it, under
// the code "N-" + name, at 10.00 excluding tax, 11.00 including 10 % tax 1, cost 6.00,
// sold "each", in "Group 1", category "Cat"; a new item with `stock` in hand and the
// low-stock alarm given, an item the test stored keeping its own.
inline void handOver(qvtest::TestApp& t, const QString& name, double stock = 10, double lowStock = 0)
{
    const QString code = QStringLiteral("N-") + name;
    const QVariantMap item{{QStringLiteral("Item"), name},
                           {QStringLiteral("StockNo"), code},
                           {QStringLiteral("BarcodeNo"), code},
                           {QStringLiteral("PriceExclTax"), 10.0},
                           {QStringLiteral("PriceInclTax"), 11.0},
                           {QStringLiteral("TaxRate"), 10.0},
                           {QStringLiteral("Tax2Rate"), 0.0},
                           {QStringLiteral("Unit"), QStringLiteral("each")},
                           {QStringLiteral("StockCount"), stock},
                           {QStringLiteral("LowStockAlarm"), lowStock},
                           {QStringLiteral("Cost"), 6.0},
                           {QStringLiteral("Group"), QStringLiteral("Group 1")},
                           {QStringLiteral("Category"), QStringLiteral("Cat")}};
    qv::Database& stockFile = t.db(qv::DataFile::Stock);
    if (stockFile.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Inventory\" WHERE \"Item\" = ?"), {name}).toInt() == 0) {
        t.addItem(item);
    } else {
        QStringList sets;
        QVariantList values;
        for (auto it = item.cbegin(); it != item.cend(); ++it) {
            if (it.key() == QLatin1String("StockCount") || it.key() == QLatin1String("LowStockAlarm"))
                continue;
            sets << QStringLiteral("\"%1\" = ?").arg(it.key());
            values << it.value();
        }
        values << name;
        stockFile.exec(QStringLiteral("UPDATE \"Inventory\" SET ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE \"Item\" = ?"),
                       values);
    }
    scan(code);
}

inline double stockOf(qvtest::TestApp& t, const QString& item)
{
    return t.db(qv::DataFile::Stock)
        .scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"), {item})
        .toDouble();
}

inline int openLines(qvtest::TestApp& t)
{
    return t.db(qv::DataFile::LocalTmp).scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\"")).toInt();
}

// The Price Computer up with the scanned item, `quantity` typed over its quantity.
inline qv::Form55& open(qvtest::TestApp& t, const QString& quantity)
{
    qv::Form55& pc = t.app().form<qv::Form55>();
    pc.LineQuantity->setFocus();
    pc.LineQuantity->selectAll();
    QTest::keyClicks(pc.LineQuantity, quantity);
    return pc;
}

} // namespace salefixture
