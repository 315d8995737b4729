#pragma once

// The till's road driven through the real windows offscreen: the start-up window, Local,
// the transaction manager's OK and the colour touch screen on the demo shop, with what a
// shop does on it: a group button, an item button, a scan typed into the entry box and
// Enter, the Price Computer's quantity and accept.

#include "checkout/Form18.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "inventory/DemoShop.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "sale/touch/ColourTouchScreen.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace road {

// The shipped language files and the demo shop in the test's folder.
inline void fillShop(qvtest::TestApp& t)
{
    t.installLanguageFiles();
    if (!qv::fillDemoShop(t.app()))
        qFatal("the demo shop was not filled");
}

// The installation's decimal symbol, stored as the settings page stores it.
inline void setDecimalSymbol(qvtest::TestApp& t, const QString& symbol)
{
    qv::Settings& set = t.app().settings();
    const auto [table, field] = set.location(QStringLiteral("DecimalSymbol"));
    set.storeField(table, field, symbol);
}

// The start-up window, its OK and Local (Remote where the tills share the shop's server):
// the touch screen the settings choose, with the transaction manager in front of it.
inline qv::TouchScreenWindow& startUpScreen(qvtest::TestApp& t)
{
    qv::Form3& startUp = qvtest::showStartUp(t.app());
    startUp.Command1_Click();
    qvtest::chooseTheShopsData(startUp);
    auto* screen = qobject_cast<qv::TouchScreenWindow*>(t.app().state().ActiveTouchScreen.data());
    if (!screen)
        qFatal("Local did not open a touch screen");
    return *screen;
}

// The same on a shop whose settings choose the colour touch screen.
inline qv::ColourTouchScreen& startUp(qvtest::TestApp& t)
{
    auto* screen = qobject_cast<qv::ColourTouchScreen*>(&startUpScreen(t));
    if (!screen)
        qFatal("Local did not open the colour touch screen");
    return *screen;
}

// After the first log-in of a run the till window is in front for the float, holding the
// keyboard: Enter, typed there as the operator would, is its OK. Returns whether it was.
inline bool confirmFloat(qvtest::TestApp& t)
{
    qv::Form18* till = t.app().loadedForm<qv::Form18>();
    QCoreApplication::processEvents();
    if (!till || !till->isVisible() || QApplication::focusWidget() != till->Command2)
        return false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    return !till->isVisible();
}

// The transaction manager in front of the touch screen; null when it is not up.
inline qv::Form7* manager(qvtest::TestApp& t)
{
    qv::Form7* m = t.app().loadedForm<qv::Form7>();
    return m && m->isVisible() ? m : nullptr;
}

// Starts on the demo shop as a shop does: start-up, Local, then the transaction
// manager's OK (free access logs in and opens a sale).
inline qv::ColourTouchScreen& startOnDemoShop(qvtest::TestApp& t)
{
    fillShop(t);
    qv::ColourTouchScreen& screen = startUp(t);
    qv::Form7* m = manager(t);
    if (!m || screen.isEnabled())
        qFatal("the transaction manager did not come up in front of the touch screen");
    QTest::mouseClick(m->Command1, Qt::LeftButton);
    return screen;
}

inline int slotOf(const qv::TouchScreenWindow& screen, const QString& item)
{
    for (int slot = 0; slot < screen.itemButtonCount(); ++slot)
        if (screen.itemCaption(slot) == item)
            return slot;
    return -1;
}

inline int groupButtonOf(const qv::TouchScreenWindow& screen, const QString& title)
{
    for (int k = 0; k < screen.groupButtonCount(); ++k)
        if (screen.groupButton(k) && screen.groupButton(k)->caption() == title)
            return k;
    return -1;
}

// Presses the group button of `title`; false when the page has none.
inline bool pressGroup(qv::TouchScreenWindow& screen, const QString& title)
{
    const int k = groupButtonOf(screen, title);
    if (k < 0)
        return false;
    QTest::mouseClick(screen.groupButton(k), Qt::LeftButton);
    return true;
}

// Presses the item button showing `item`; false when no button shows it.
inline bool pressItem(qv::TouchScreenWindow& screen, const QString& item)
{
    const int slot = slotOf(screen, item);
    if (slot < 0)
        return false;
    QTest::mouseClick(screen.itemButton(slot), Qt::LeftButton);
    return true;
}

// A code typed into the entry box as a scanner types it, then Enter.
inline void scan(qv::TouchScreenWindow& screen, const QString& code)
{
    screen.Text18->setFocus();
    QTest::keyClicks(screen.Text18, code);
    QTest::keyClick(screen.Text18, Qt::Key_Return);
}

// The Price Computer when it is up for a line.
inline qv::Form55* priceComputer(qvtest::TestApp& t)
{
    qv::Form55* pc = t.app().loadedForm<qv::Form55>();
    return pc && pc->isVisible() ? pc : nullptr;
}

// Types the quantity over the one shown and accepts the line.
inline void acceptWithQuantity(qv::Form55& pc, const QString& quantity)
{
    pc.LineQuantity->setFocus();
    pc.LineQuantity->selectAll();
    QTest::keyClicks(pc.LineQuantity, quantity);
    QTest::mouseClick(pc.Image1, Qt::LeftButton);
}

inline double stockOf(qvtest::TestApp& t, const QString& item)
{
    return t.db(qv::DataFile::Stock)
        .scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"), {item})
        .toDouble();
}

// A sale an earlier run left open in slot `stn`, as the open-sale file holds it: one
// line of `item` (barcode `code`) at `price` without tax, under number `ref`.
inline void parkedLine(qvtest::TestApp& t, int stn, const QString& detail, const QString& item, const QString& code,
                       double price, int ref)
{
    t.insertRow(qv::DataFile::LocalTmp, QStringLiteral("Temporary"),
                {{QStringLiteral("STN"), stn},
                 {QStringLiteral("SimulDetail"), detail},
                 {QStringLiteral("StockNo"), code},
                 {QStringLiteral("Description"), item},
                 {QStringLiteral("Quantity"), 1},
                 {QStringLiteral("Unit"), QStringLiteral("each")},
                 {QStringLiteral("Gross_"), price},
                 {QStringLiteral("Price"), price},
                 {QStringLiteral("Tax"), 0},
                 {QStringLiteral("Tax1"), 0},
                 {QStringLiteral("TotalPrice"), price},
                 {QStringLiteral("TotalPriceTaxed"), price},
                 {QStringLiteral("RefNumber"), ref}});
}

inline QList<QVariantMap> openLines(qvtest::TestApp& t)
{
    return t.rows(qv::DataFile::LocalTmp, QStringLiteral("Temporary"));
}

// A number written as the installation writes it: "1.66" becomes "1,66" under ",".
inline QString inForm(const QString& dotted, const QString& symbol)
{
    QString out = dotted;
    return out.replace(QLatin1Char('.'), symbol);
}

} // namespace road
