#pragma once

// A completed sale of three lines with two taxes and a discount, stored as the checkout
// stores it, and the settings the transaction prints read.
//
//   Widget  2 x 10.00, tax 1 (10 %) 2.00, tax 2 (5 %) 1.00, total 23.00
//   Gadget  1 x 40.00 (listed at 50.00 incl tax, sold 4.00 below), taxes 4.00 and 2.00, total 46.00
//   Bag     1 x  5.00, no tax (the last line carries no tax)
//   Discount -10.00 excluding tax; amount due 62.62; 70.00 received in cash; change 7.38.

#include "core/data/App.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/PrintCanvas.h"
#include "printing/TransactionPrint.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>

namespace printfix {

constexpr qint32 Ref = 41;
constexpr int Stn = 1;

inline void setSetting(qvtest::TestApp& t, const QString& name, const QVariant& value)
{
    qv::Settings& s = t.app().settings();
    const auto [table, field] = s.location(name);
    s.storeField(table, field, value);
}

// The shop's settings the transaction prints read and its customer, the run started in the
// shop's English with its money in "0.00" and "$".
inline void prepare(qvtest::TestApp& t, QChar decimal = QLatin1Char('.'))
{
    t.installLanguageFiles();
    setSetting(t, QStringLiteral("DecimalSymbol"), QString(decimal));
    setSetting(t, QStringLiteral("SalesPrintingOn"), 1);
    setSetting(t, QStringLiteral("CashSaleToRollPrinter"), 1);
    setSetting(t, QStringLiteral("UseSecondTax"), 1);
    setSetting(t, QStringLiteral("Tax1Name"), QStringLiteral("GST"));
    setSetting(t, QStringLiteral("RollFontSize"), 9);
    setSetting(t, QStringLiteral("RollFontName"), QStringLiteral("Arial"));
    setSetting(t, QStringLiteral("RollLeftMarginMm"), 2);
    setSetting(t, QStringLiteral("RollItemColumnMm"), 2);
    setSetting(t, QStringLiteral("RollQtyColumnMm"), 40);
    setSetting(t, QStringLiteral("RollPriceColumnMm"), 55);
    setSetting(t, QStringLiteral("RollTotalColumnMm"), 72);
    setSetting(t, QStringLiteral("RollDiscountColumnMm"), 63);
    setSetting(t, QStringLiteral("RollAdvanceRows"), QStringLiteral("2"));
    setSetting(t, QStringLiteral("RollPrinterIndexA"), 0);
    setSetting(t, QStringLiteral("RollPrinterIndexB"), 1);
    setSetting(t, QStringLiteral("A4PrinterIndexA"), 0);
    setSetting(t, QStringLiteral("A4PrinterIndexB"), 1);
    setSetting(t, QStringLiteral("PrintCompanyDetails"), 1);
    setSetting(t, QStringLiteral("CompanyName"), QStringLiteral("Corner Shop"));
    setSetting(t, QStringLiteral("CompanyAddress1"), QStringLiteral("1 Main St"));
    setSetting(t, QStringLiteral("CompanyPhone"), QStringLiteral("555 0100"));

    t.insertRow(qv::DataFile::Customer, QStringLiteral("Customers"),
                {{QStringLiteral("CustNo"), QStringLiteral("C7")},
                 {QStringLiteral("MrMrs"), QStringLiteral("Ms")},
                 {QStringLiteral("Surname"), QStringLiteral("Rivera")},
                 {QStringLiteral("Company"), QStringLiteral("Rivera Bakery")},
                 {QStringLiteral("City"), QStringLiteral("Springfield")}});
    qvtest::ShopLocale shop;
    shop.language = QStringLiteral("English");
    qvtest::startAsTheShop(t.app(), shop);
}

struct Line
{
    const char* stockNo;
    const char* name;
    double qty, price, tax1, tax2, n4, n3;
};

inline const Line lines[] = {
    {"W1", "Widget", 2, 10, 2, 1, 11.5, 0},
    {"G1", "Gadget", 1, 40, 4, 2, 50, 4},
    {"B1", "Bag", 1, 5, 0, 0, 5, 0},
};

inline QVariantMap lineFields(const Line& l)
{
    const double tp = l.qty * l.price;
    const double t = l.tax1 + l.tax2;
    return {{QStringLiteral("StockNo"), QString::fromLatin1(l.stockNo)},
            {QStringLiteral("Description"), QString::fromLatin1(l.name)},
            {QStringLiteral("Quantity"), l.qty},
            {QStringLiteral("Unit"), QStringLiteral("ea")},
            {QStringLiteral("Price"), l.price},
            {QStringLiteral("TotalPrice"), tp},
            {QStringLiteral("Tax"), t},
            {QStringLiteral("Tax1"), l.tax1},
            {QStringLiteral("Tax2"), l.tax2}};
}

// The sale as the checkout's commit stores it.
inline void storeSale(qvtest::TestApp& t)
{
    for (const Line& l : lines) {
        QVariantMap f = lineFields(l);
        f[QStringLiteral("RefNumber")] = Ref;
        f[QStringLiteral("PriceTaxed")] = l.qty * l.price + l.tax1 + l.tax2;
        f[QStringLiteral("TotalPriceTaxed")] = l.qty * l.price + l.tax1 + l.tax2;
        t.insertRow(qv::DataFile::Sales, QStringLiteral("Transactions"), f);
    }
    t.insertRow(qv::DataFile::Sales, QStringLiteral("Summary"),
                {{QStringLiteral("RefNumber"), Ref},
                 {QStringLiteral("Type"), t.app().text(985)},
                 {QStringLiteral("UserName"), QStringLiteral("Ann")},
                 {QStringLiteral("Customer"), QStringLiteral("C7")},
                 {QStringLiteral("TotalPriceTaxed"), 74.0},
                 {QStringLiteral("Tax1"), 6.0},
                 {QStringLiteral("Tax2"), 3.0},
                 {QStringLiteral("Gross_"), 65.0},
                 {QStringLiteral("Discount"), -10.0},
                 {QStringLiteral("Other"), 0.0},
                 {QStringLiteral("CashOut"), 0.0},
                 {QStringLiteral("TotalTaxed"), 62.62},
                 {QStringLiteral("Recd"), 70.0},
                 {QStringLiteral("Payments"), QStringLiteral("Cash 70.00")},
                 {QStringLiteral("N10"), 0}});
}

// Texts drawn, and the first item of a text.
inline const qv::CanvasItem* find(const qv::CanvasItemList& items, const QString& text, int nth = 0)
{
    for (const qv::CanvasItem& it : items)
        if (it.kind == qv::CanvasItem::Kind::Text && it.text == text && nth-- == 0)
            return &it;
    return nullptr;
}

inline QStringList texts(const qv::CanvasItemList& items)
{
    QStringList out;
    for (const qv::CanvasItem& it : items)
        if (it.kind == qv::CanvasItem::Kind::Text)
            out << it.text;
    return out;
}

// "1,234.50" with the decimal symbol of the test.
inline QString money(const QString& dotted, QChar decimal)
{
    QString s = dotted;
    if (decimal == QLatin1Char(','))
        s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

} // namespace printfix

// Checks that `text` is drawn ending at x (right-aligned) or starting at x.
#define QV_RIGHT_AT(items, text, xpos)                                                                                 \
    do {                                                                                                            \
        const qv::CanvasItem* it_ = printfix::find(items, text);                                                    \
        QVERIFY2(it_, qPrintable(QStringLiteral("missing: ") + (text)));                                           \
        QCOMPARE(qRound(it_->pos.x() + it_->width()), qRound(double(xpos)));                                            \
    } while (0)
// The time a print carries, "hh:mm, dd MMM yyyy" from the clock: taken when the Sales
// Schedule printed the sale's headings, or by the print itself when it did not. The item
// reading `prefix` + such a time + `suffix`, its time not before `since` (to the minute)
// nor after now; null when there is none.
inline const qv::CanvasItem* timeStamped(const qv::CanvasItemList& items, const QDateTime& since,
                                         const QString& prefix = {}, const QString& suffix = {})
{
    const QDateTime from(since.date(), QTime(since.time().hour(), since.time().minute()));
    const QDateTime now = QDateTime::currentDateTime();
    for (const qv::CanvasItem& it : items) {
        if (it.kind != qv::CanvasItem::Kind::Text || !it.text.startsWith(prefix) || !it.text.endsWith(suffix))
            continue;
        const QString time = it.text.mid(prefix.size(), it.text.size() - prefix.size() - suffix.size());
        const QDateTime at = QLocale::c().toDateTime(time, QStringLiteral("hh:mm, dd MMM yyyy"));
        if (at.isValid() && at >= from && at <= now)
            return &it;
    }
    return nullptr;
}

#define QV_LEFT_AT(items, text, xpos)                                                                                  \
    do {                                                                                                            \
        const qv::CanvasItem* it_ = printfix::find(items, text);                                                    \
        QVERIFY2(it_, qPrintable(QStringLiteral("missing: ") + (text)));                                           \
        QCOMPARE(qRound(it_->pos.x()), qRound(double(xpos)));                                                         \
    } while (0)
