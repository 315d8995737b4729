#pragma once

// The colour touch screens driven as windows: a TestApp with the language texts, group
// titles and settings the screen reads, and helpers to open a screen as the log-in does.

#include "core/data/App.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "sale/touch/ColourTouchScreen.h"
#include "support/TestApp.h"
#include "TouchLogicFixture.h"

#include <QLineEdit>
#include <QStringList>

namespace touchwin {

// Texts of the touch screen, the status bar and the Price Computer; 40 group titles
// "G01" .. "G40"; price level A for the station; Man mode; stock levels not kept.
inline void prepare(qvtest::TestApp& t)
{
    qvtest::prepareSaleScreen(t);
    qv::App& a = t.app();
    const std::pair<int, const char*> texts[] = {
        {1277, "The entry cannot be processed."}, {1301, "A sale is open."}, {1302, "Leave the program?"},
        {1001, "Ref No"}, {2005, "Mode"}, {2006, "Data"}, {1017, "Remote"}, {679, "Local"}, {1111, "Rounding"},
        {330, "Quick sell"}, {2001, "On"}, {2002, "Off"}, {807, "Printer"}, {2003, "Roll"}, {2004, "A4"},
        {649, "Stock levels"}, {1022, "Mode:"}, {680, "Sales"}, {681, "Job Costing"}, {987, "Quantity"},
        {639, "Sale lines"}, {413, "Slowest"}, {1454, "Auto or Man help"}, {1455, "Grid help"},
        {1456, "Grid tip"}, {1563, "Current Settings - click for more"}};
    for (const auto& [n, text] : texts)
        a.language().setText(n, QString::fromUtf8(text));
    qv::RuntimeState& s = a.state();
    s.LanguageIsDefault = 1;
    s.ColourTouchScreen = 1;
    s.SaleScreenMode = 1;
    s.TouchScreenFont = QStringLiteral("Arial");
    s.CurrentStn = 1;
    s.CurrentSimulDetail = QStringLiteral("Table 4");
    s.TransactionKind = 1;
    s.CurrentUserName = QStringLiteral("Ann");
    s.SpeedLevel = QStringLiteral("0");
    s.TransManagerMode = QStringLiteral("Man");
    for (int i = 0; i < 40; ++i)
        s.GroupTitles[size_t(i)] = QStringLiteral("G%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    s.CurrentTouchGroup = s.GroupTitles[0];
    s.GroupJustLoaded = 1;
    qv::Settings& settings = a.settings();
    const auto [table, field] = settings.location(QStringLiteral("StationPriceGroup"));
    settings.storeField(table, field, a.text(869));
    settings.storeField(QStringLiteral("Global3"), QStringLiteral("AutoBarCode"), 0);
    settings.storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), 0);
    // The last transaction was number 4: the first line sold takes 5.
    t.db(qv::DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = 4"));
}

// Loads the screen, makes it the active touch screen and shows it, as the log-in does.
template<class Screen>
Screen& open(qvtest::TestApp& t)
{
    Screen& screen = t.app().form<Screen>();
    t.app().state().ActiveTouchScreen = &screen;
    t.app().show(screen);
    return screen;
}

// The captions of the item buttons that show an item, in page order.
inline QStringList shownItems(const qv::TouchScreenWindow& screen)
{
    QStringList out;
    for (int slot = 0; slot < screen.itemButtonCount(); ++slot) {
        const QString c = screen.itemCaption(slot);
        if (!c.isEmpty())
            out << c;
    }
    return out;
}

// An open-sale line of station slot `stn`.
inline void addOpenLine(qvtest::TestApp& t, int stn, const QString& item, double quantity, double price)
{
    t.insertRow(qv::DataFile::LocalTmp, QStringLiteral("Temporary"),
                {{QStringLiteral("STN"), stn},
                 {QStringLiteral("StockNo"), QStringLiteral("N-") + item},
                 {QStringLiteral("Description"), item},
                 {QStringLiteral("Quantity"), quantity},
                 {QStringLiteral("Price"), price},
                 {QStringLiteral("PriceTaxed"), price * 1.1},
                 {QStringLiteral("TotalPrice"), price * quantity},
                 {QStringLiteral("TotalPriceTaxed"), price * quantity * 1.1},
                 {QStringLiteral("RefNumber"), 5}});
}

} // namespace touchwin
