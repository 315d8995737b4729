#include "sale/touch/ItemButtonRecord.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "platform/NumberText.h"

#include <bit>

namespace qv {

ItemButtonTable::ItemButtonTable(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ItemButtonTable"));
}

ItemButtonTable& ItemButtonTable::of(App& app)
{
    if (auto* table = app.findChild<ItemButtonTable*>(QStringLiteral("ItemButtonTable"), Qt::FindDirectChildrenOnly))
        return *table;
    return *new ItemButtonTable(&app);
}

void ItemButtonTable::ResetRunQtyXToZero()
{
    for (ItemButtonSlot& s : m_slots)
        s.RunQty = 0;
}

QString ItemButtonTable::tooltipText(App& app, const QString& itemNumber, const QString& itemName,
                                     const QString& priceInclTaxText, const QString& unit, const QString& stockCount)
{
    return ItemButtonTexts::of(app).tooltip(itemNumber, itemName, priceInclTaxText, unit, stockCount);
}

ItemButtonTexts ItemButtonTexts::of(App& app)
{
    ItemButtonTexts t;
    t.normalFormat = app.state().NormalFormat;
    t.decimalSymbol = qv::decimalSymbol(app);
    t.currencySymbol = app.state().CurrencySymbol;
    t.stockLabel = app.text(1332);
    return t;
}

QString ItemButtonTexts::price(double value) const
{
    return NumberText::format(value, normalFormat, decimalSymbol);
}

QString ItemButtonTexts::tooltip(const QString& itemNumber, const QString& itemName, const QString& priceInclTaxText,
                                 const QString& unit, const QString& stockCount, std::optional<double> formattedFrom) const
{
    const double value = NumberText::read(priceInclTaxText, decimalSymbol).value_or(0.0);
    // Formatting is a function of the value: the same value (to the bit, so that -0 and 0
    // are told apart) gives the same text again.
    const bool same = formattedFrom && std::bit_cast<quint64>(*formattedFrom) == std::bit_cast<quint64>(value);
    const QString shown = same ? priceInclTaxText : price(value);
    return itemNumber + QLatin1Char(' ') + itemName + QLatin1Char(' ') + currencySymbol + shown + QLatin1Char(' ') + unit
        + QStringLiteral(" - ") + stockLabel + QStringLiteral(": ") + stockCount;
}

QString boxText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    return value.toString();
}

} // namespace qv
