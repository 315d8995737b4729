#include "sale/touch/ItemButtonRecord.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"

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
    const double price = readTypedNumber(app, priceInclTaxText).value_or(0.0);
    return itemNumber + QLatin1Char(' ') + itemName + QLatin1Char(' ') + app.state().CurrencySymbol + formatMoney(app, price)
        + QLatin1Char(' ') + unit + QStringLiteral(" - ") + app.text(1332) + QStringLiteral(": ") + stockCount;
}

QString boxText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    return value.toString();
}

} // namespace qv
