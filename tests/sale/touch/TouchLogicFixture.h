#pragma once

// A touch screen without the window, for the item-button logic tests: a panel that
// records what the logic does to its buttons, and the item query, item buttons and page
// walk over it, on a TestApp with the language texts and money format in place.

#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "sale/touch/ItemButtonPanel.h"
#include "sale/touch/ItemButtons.h"
#include "sale/touch/ItemQuery.h"
#include "sale/touch/PageWalk.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include <optional>

namespace qvtest {

class FakeItemButtonPanel : public qv::ItemButtonPanel
{
public:
    explicit FakeItemButtonPanel(int count)
        : captions(count)
        , tooltips(count)
        , pictureTooltips(count)
        , looks(count)
    {
    }

    int itemButtonCount() const override { return int(captions.size()); }
    QString itemCaption(int slot) const override { return captions.at(slot); }
    void setItemCaption(int slot, const QString& caption) override { captions[slot] = caption; }
    void setItemTooltip(int slot, const QString& tooltip) override { tooltips[slot] = tooltip; }
    void setPictureTooltip(int slot, const QString& tooltip) override { pictureTooltips[slot] = tooltip; }
    void setItemLook(int slot, const qv::ItemButtonLook& look) override
    {
        looks[slot] = look;
        ++lookCalls;
    }
    void setPreviousPageEnabled(bool enabled) override { previousEnabled = enabled; }
    void setNextPageEnabled(bool enabled) override { nextEnabled = enabled; }
    void setScreenCaption(const QString& caption) override { screenCaption = caption; }
    void setBusyPointer(bool b) override { busy = b; }
    void beep() override { ++beeps; }

    // The captions that are not empty, in page order.
    QStringList shown() const
    {
        QStringList out;
        for (const QString& c : captions)
            if (!c.isEmpty())
                out << c;
        return out;
    }

    QStringList captions;
    QStringList tooltips;
    QStringList pictureTooltips;
    QList<std::optional<qv::ItemButtonLook>> looks;
    int lookCalls = 0;
    bool previousEnabled = false;
    bool nextEnabled = false;
    QString screenCaption;
    bool busy = false;
    int beeps = 0;
};

// One touch screen's logic: its item query, its panel, its item buttons and its pages.
struct TouchLogic
{
    TouchLogic(qv::App& app, int buttons)
        : query(app)
        , panel(buttons)
        , items(app, query, panel)
        , pages(app, query, panel, items)
    {
    }
    qv::ItemQuery query;
    FakeItemButtonPanel panel;
    qv::ItemButtons items;
    qv::PageWalk pages;
};

// What the shop stores before the start that the item buttons go by: its money settings
// (by default "$" and "0.00"), the station's price level (a language text: 869 is A) and
// whether the buttons show stock numbers instead of barcodes.
struct SaleScreenStart {
    ShopLocale shop;
    int priceLevel = 869;
    bool stockNumbers = false;
};

// A TestApp ready for the sale screen: the language texts in place, `start` stored as the
// settings pages store it, then started as every start does (the till program's name the
// windows' title).
inline void prepareSaleScreen(TestApp& t, const SaleScreenStart& start = {})
{
    qv::LanguageTexts& texts = t.app().language();
    const std::pair<int, const char*> used[] = {{27, "&Auto"},   {68, "&Man"},        {676, "Trans No"},
                                                {740, "Special"}, {869, "Price A"},    {870, "Price B"},
                                                {871, "Price C"}, {1207, "Inventory levels not maintained"},
                                                {1224, "JOB COSTING"}, {1297, "No item has this barcode or inventory number."},
                                                {1332, "Stock"}};
    for (const auto& [n, text] : used)
        texts.setText(n, QString::fromUtf8(text));
    qv::Settings& set = t.app().settings();
    const std::pair<const char*, QVariant> stored[] = {{"StationPriceGroup", t.app().text(start.priceLevel)},
                                                       {"ShowInventoryNumbers", start.stockNumbers}};
    for (const auto& [name, value] : stored) {
        const auto [table, field] = set.location(QLatin1String(name));
        set.storeField(table, field, value);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Quorva"));
    startAsTheShop(t.app(), start.shop);
}

// Adds `count` items named "<prefix>001", "<prefix>002" ... to a group; returns their
// names in the order the item query shows them (by name).
inline QStringList addItems(TestApp& t, const QString& group, int count, const QString& prefix,
                            const QVariantMap& extra = {})
{
    QStringList names;
    for (int i = 1; i <= count; ++i) {
        const QString name = prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        QVariantMap fields = extra;
        fields.insert(QStringLiteral("Item"), name);
        fields.insert(QStringLiteral("Group"), group);
        fields.insert(QStringLiteral("StockNo"), name);
        fields.insert(QStringLiteral("BarcodeNo"), QStringLiteral("B") + name);
        t.addItem(fields);
        names << name;
    }
    return names;
}

// Loads a group as its group button does: the group chosen (captions emptied,
// `GroupJustLoaded` 1), then its page loaded.
inline void pressGroup(qv::App&, TouchLogic& screen, const QString& group)
{
    screen.pages.ChooseGroup(group);
    screen.pages.LoadSelectedTable();
}

} // namespace qvtest
