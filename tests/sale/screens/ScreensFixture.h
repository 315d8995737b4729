#pragma once

// The other sale screens driven as windows: a colour touch screen logged in as the
// transaction manager leaves it, Auto-return on, and helpers that work at whatever holds
// the keyboard, as a cashier or a scanner does.

#include "core/data/App.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

namespace screens {

// The touch-screen texts plus those of the windows here; stock levels kept, Auto-return
// ticked, the decimal symbol as given.
inline void prepare(qvtest::TestApp& t, const QString& decimalSymbol = QStringLiteral("."))
{
    touchwin::prepare(t);
    qv::App& a = t.app();
    const std::pair<int, const char*> texts[] = {
        {204, "Not In Stock Item"}, {325, "Change Price"}, {331, "Touc&hPad"}, {1265, "Please choose an item first."},
        {645, "Item"}, {644, "Barcode No"}, {643, "Stock No"}, {646, "Script"}, {638, "Supplier"},
        {1069, "Stock Selector"}, {1070, "Sales Schedule"}, {1098, "Inventory levels not maintained"},
        {131, "Stock&Selector [F11]"}, {25, "&TouchScreen [F11]"}, {1049, "Auto"}, {683, "No stock control"}};
    for (const auto& [n, text] : texts)
        a.language().setText(n, QString::fromUtf8(text));
    qv::Settings& settings = a.settings();
    const auto [table, field] = settings.location(QStringLiteral("DecimalSymbol"));
    settings.storeField(table, field, decimalSymbol);
    settings.storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), 1);
    t.dbOf(qv::DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = 1, \"Group01\" = '1'"));
}

// A money text under the decimal symbol in force ("12.50" -> "12,50").
inline QString money(const QString& dotted, const QString& decimalSymbol)
{
    QString out = dotted;
    return out.replace(QLatin1Char('.'), decimalSymbol);
}

// The event loop runs between a hand-over and the next key, as it does at the till.
inline QWidget* keyboard()
{
    QCoreApplication::processEvents();
    return QApplication::focusWidget();
}

inline void typeAtKeyboard(const QString& text, bool enter = true)
{
    QWidget* w = keyboard();
    QVERIFY2(w, "nothing holds the keyboard");
    QTest::keyClicks(w, text);
    if (enter)
        QTest::keyClick(w, Qt::Key_Return);
}

inline void keyAtKeyboard(Qt::Key key)
{
    QWidget* w = keyboard();
    QVERIFY2(w, "nothing holds the keyboard");
    QTest::keyClick(w, key);
}

// The operator's close box (or Alt+F4): a close that reaches the window spontaneously,
// as the window system delivers it.
inline void closeBox(QWidget& window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(&window, &close);
    QCoreApplication::processEvents();
}

// Replaces a box's text the way an operator does: focus, select all, type.
inline void retype(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

inline QList<QVariantMap> openLines(qvtest::TestApp& t)
{
    return t.rows(qv::DataFile::LocalTmp, QStringLiteral("Temporary"));
}

// An inventory item at `excl` excluding tax with tax-1 rate `rate1` (and tax-2 `rate2`).
inline qint64 addPricedItem(qvtest::TestApp& t, const QString& name, const QString& barcode, double excl, double incl,
                            double rate1, double rate2 = 0, const QVariantMap& extra = {})
{
    QVariantMap f = extra;
    f.insert(QStringLiteral("Item"), name);
    if (!f.contains(QStringLiteral("Group")))
        f.insert(QStringLiteral("Group"), QStringLiteral("G01"));
    f.insert(QStringLiteral("BarcodeNo"), barcode);
    if (!f.contains(QStringLiteral("StockNo")))
        f.insert(QStringLiteral("StockNo"), QStringLiteral("S-") + name);
    f.insert(QStringLiteral("PriceExclTax"), excl);
    f.insert(QStringLiteral("PriceInclTax"), incl);
    f.insert(QStringLiteral("TaxRate"), rate1);
    f.insert(QStringLiteral("Tax2Rate"), rate2);
    if (!f.contains(QStringLiteral("StockCount")))
        f.insert(QStringLiteral("StockCount"), 50);
    return t.addItem(f);
}

// The two items the sale screens' tests sell: Apple (1001) at 1.00 excluding tax and
// 1.10 including it, Banana (2002) at 2.00 and 2.20, both taxed at 10 %.
inline void addAppleAndBanana(qvtest::TestApp& t)
{
    addPricedItem(t, QStringLiteral("Apple"), QStringLiteral("1001"), 1, 1.1, 10);
    addPricedItem(t, QStringLiteral("Banana"), QStringLiteral("2002"), 2, 2.2, 10);
}

} // namespace screens
