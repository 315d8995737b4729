#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace qv {

class App;

// What a press of an item button hands to the Price Computer, taken when the button was
// filled: prices at the level then in force, item number, unit, cost, low-stock level and
// tax-1 rate. The stock count and the tax-2 rate are read afresh at the press. Numbers
// are kept as numbers (an empty field as 0), so that no decimal symbol comes between the
// record and the Price Computer.
struct ItemButtonRecord
{
    double ButtonPriceExclTax = 0;
    QString ButtonUnit;
    QString ButtonPriceInclTax; // formatted with NormalFormat
    QString ButtonItemNumber;
    double ButtonLowStockAlarm = 0;
    double ButtonCost = 0;
    double ButtonTaxRate = 0;   // percent
};

// One slot of the item-button table: the record and the three texts kept beside it, the
// run quantity of the button, and what the slot was filled for.
struct ItemButtonSlot
{
    ItemButtonRecord record;
    QString ButtonTooltipTexts;
    QString ButtonGroups;
    QString ButtonCategories;
    double RunQty = 0;

    // The item name the slot was filled with, the screen that filled it and whether the
    // special price was taken. A press sells the slot only for the same screen and caption,
    // so a button whose slot another screen has since overwritten sells nothing.
    QString filledItem;
    const void* filledBy = nullptr;
    bool specialPrice = false;
};

// The one item-button table of the program: 62 slots, shared by the four touch screens
// (only one is in use at a time). It lives as long as the App that owns it.
class ItemButtonTable : public QObject
{
    Q_OBJECT
public:
    static constexpr int SlotCount = 62;

    // The table of this application, created empty on first use.
    static ItemButtonTable& of(App& app);

    ItemButtonSlot& slot(int index) { return m_slots.at(size_t(index)); }
    const ItemButtonSlot& slot(int index) const { return m_slots.at(size_t(index)); }

    // The group load and the paging arrows clear the run quantities.
    void ResetRunQtyXToZero();

    // The tooltip of an item button: item number, name, currency symbol with the price
    // including tax (a NormalFormat text read back and formatted again), unit, and the
    // stock count after language text 1332: "123 Milk $2.50 litre - Stock: 40".
    static QString tooltipText(App& app, const QString& itemNumber, const QString& itemName,
                               const QString& priceInclTaxText, const QString& unit, const QString& stockCount);

private:
    explicit ItemButtonTable(QObject* parent);
    std::array<ItemButtonSlot, SlotCount> m_slots;
};

// What the texts of an item button take from the settings and the run-time state (money
// format, decimal symbol, currency symbol, the stock label of the tooltip), read once for a
// page of buttons: nothing can change them while a page is filled.
struct ItemButtonTexts
{
    static ItemButtonTexts of(App& app);

    QString normalFormat;
    QChar decimalSymbol = QLatin1Char('.');
    QString currencySymbol;
    QString stockLabel; // language text 1332

    // A price as the buttons keep it: formatted with NormalFormat.
    QString price(double value) const;
    // The tooltip, as ItemButtonTable::tooltipText composes it. `formattedFrom`, when
    // given, is the value `priceInclTaxText` was formatted from by price(): a text that
    // reads back as that value is formatted again into itself, so it is used as it stands.
    QString tooltip(const QString& itemNumber, const QString& itemName, const QString& priceInclTaxText,
                    const QString& unit, const QString& stockCount, std::optional<double> formattedFrom = {}) const;
};

// A field value as the item query shows it in a box: text unformatted, "40" for 40.0,
// empty for no value.
QString boxText(const QVariant& value);

} // namespace qv
