#include "sale/touch/ItemButtons.h"

#include "core/GroupTitles.h"
#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "sale/touch/ItemButtonPanel.h"
#include "sale/touch/ItemButtonRecord.h"
#include "sale/touch/ItemQuery.h"
#include "platform/Controls.h"

#include <QDir>

#include <cmath>
#include <exception>
#include <optional>

namespace qv {

namespace {

bool isEmptyBox(const QVariant& v)
{
    return boxText(v).trimmed().isEmpty();
}

} // namespace

ItemButtons::ItemButtons(App& app, ItemQuery& query, ItemButtonPanel& panel)
    : m_app(app)
    , m_query(query)
    , m_panel(panel)
    , m_table(ItemButtonTable::of(app))
{
    const auto box = [&](const char* name) { return query.boxIndex(QLatin1String(name)); };
    m_box = {box("Text1"),  box("Text2"),  box("Text3"),  box("Text4"),  box("Text5"),  box("Text6"),  box("Text7"),
             box("Text81"), box("Text82"), box("Text91"), box("Text92"), box("Text93"), box("Text94"), box("Text95"),
             box("Text96"), box("Text97"), box("Text98"), box("Check1"), box("Check2")};
}

std::optional<QColor> ItemButtons::paletteColourOfBox(const QVariant& value)
{
    const auto n = storedNumber(value);
    if (!n)
        return std::nullopt;
    const double rounded = std::round(*n);
    if (rounded < 0 || rounded > 15)
        return std::nullopt;
    return paletteColour(int(rounded));
}

QColor ItemButtons::defaultBackColour(App& app)
{
    const qint32 c = app.state().DefaultButtonBackColour;
    return c == 0 ? QColor() : QColor::fromRgb(QRgb(quint32(c)));
}

ItemButtons::Next ItemButtons::Click(int slot)
{
    if (m_app.state().ButtonLoadMode == 1) {
        Fill(slot);
        return Next::Nothing;
    }
    return Sell(slot);
}

ItemButtons::PageSettings ItemButtons::pageSettings() const
{
    PageSettings page;
    page.texts = ItemButtonTexts::of(m_app);
    page.specialLevel = priceLevelOf(m_app, m_app.state().CurrentPriceGroup) == PriceLevel::Special;
    return page;
}

void ItemButtons::Fill(int slot)
{
    Fill(slot, pageSettings());
}

void ItemButtons::Fill(int slot, const PageSettings& page)
{
    if (slot < 0 || slot >= m_panel.itemButtonCount() || slot >= ItemButtonTable::SlotCount)
        return;
    ItemButtonSlot& s = m_table.slot(slot);
    ItemButtonRecord& r = s.record;
    // The slot starts empty, so that a field this record lacks (an empty price at the
    // level) is 0 and never what the slot held for the item before. The run quantity
    // belongs to the page, not to the record.
    r = ItemButtonRecord{};
    s.ButtonTooltipTexts.clear();
    s.ButtonGroups.clear();
    s.ButtonCategories.clear();
    s.filledItem.clear();
    s.filledBy = nullptr;
    s.specialPrice = false;

    // Look: back colour, text colour, picture.
    ItemButtonLook look;
    step([&] {
        const QVariant t2 = m_query.value(m_box.text5);
        if (isEmptyBox(t2))
            look.backColour = defaultBackColour(m_app);
        else
            look.backColour = paletteColourOfBox(t2); // not a palette number: unchanged
    });
    step([&] {
        const QVariant t5 = m_query.value(m_box.text7);
        if (isEmptyBox(t5))
            look.textColour = QColor(Qt::black);
        else
            look.textColour = paletteColourOfBox(t5);
    });
    step([&] {
        const QString path = boxText(m_query.value(m_box.text6)).trimmed();
        if (!path.isEmpty() && variantFlag(m_query.value(m_box.check2))) {
            QString file = QDir::fromNativeSeparators(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
            if (QDir::isRelativePath(file)) {
                const QString start = m_app.state().StartFolder.isEmpty() ? m_app.dataFolder() : m_app.state().StartFolder;
                file = QDir(start).filePath(file);
            }
            look.picture = ItemButtonLook::Picture::Front;
            look.picturePath = file;
        } else {
            look.picture = ItemButtonLook::Picture::Behind;
        }
    });
    step([&] { m_panel.setItemLook(slot, look); });

    // Caption. The name, the item number and the unit go into the tooltip too; a read that
    // failed here is tried again there.
    QString caption;
    bool captionRead = false;
    bool numberRead = false;
    bool unitRead = false;
    step([&] {
        caption = boxText(m_query.value(m_box.text91));
        captionRead = true;
        m_panel.setItemCaption(slot, caption);
        s.filledItem = caption;
        s.filledBy = &m_panel;
    });

    // Prices of the level, or the special price when the level's use-special flag is set.
    // At the Special level every price box is bound to the special price already.
    bool useSpecialBoxes = false;
    step([&] { useSpecialBoxes = variantFlag(m_query.value(m_box.check1)); });
    s.specialPrice = useSpecialBoxes || page.specialLevel;
    const int exclBox = useSpecialBoxes ? m_box.text1 : m_box.text95;
    const int inclBox = useSpecialBoxes ? m_box.text2 : m_box.text93;
    const int rateBox = useSpecialBoxes ? m_box.text82 : m_box.text81;
    // A field that holds no number leaves the 0 the slot started with.
    step([&] { r.ButtonPriceExclTax = storedNumber(m_query.value(exclBox)).value_or(0.0); });
    step([&] {
        r.ButtonUnit = boxText(m_query.value(m_box.text92));
        unitRead = true;
    });
    std::optional<double> priceInclTax;
    step([&] {
        const double price = storedNumber(m_query.value(inclBox)).value_or(0.0);
        r.ButtonPriceInclTax = page.texts.price(price);
        priceInclTax = price;
    });
    step([&] { r.ButtonTaxRate = storedNumber(m_query.value(rateBox)).value_or(0.0); });

    // The rest of the slot.
    step([&] {
        r.ButtonItemNumber = boxText(m_query.value(m_box.text96));
        numberRead = true;
    });
    step([&] { r.ButtonLowStockAlarm = storedNumber(m_query.value(m_box.text98)).value_or(0.0); });
    step([&] { s.ButtonGroups = boxText(m_query.value(m_box.text94)); });
    step([&] { s.ButtonCategories = boxText(m_query.value(m_box.text4)); });
    step([&] { r.ButtonCost = storedNumber(m_query.value(m_box.text3)).value_or(0.0); });

    // Tooltip text.
    step([&] {
        const QString number = numberRead ? r.ButtonItemNumber : boxText(m_query.value(m_box.text96));
        const QString name = captionRead ? caption : boxText(m_query.value(m_box.text91));
        const QString unit = unitRead ? r.ButtonUnit : boxText(m_query.value(m_box.text92));
        s.ButtonTooltipTexts = page.texts.tooltip(number, name, r.ButtonPriceInclTax, unit,
                                                  boxText(m_query.value(m_box.text97)), priceInclTax);
    });
}

bool ItemButtons::slotIsCurrent(int slot) const
{
    if (slot < 0 || slot >= m_panel.itemButtonCount() || slot >= ItemButtonTable::SlotCount)
        return false;
    const QString caption = m_panel.itemCaption(slot);
    const ItemButtonSlot& s = m_table.slot(slot);
    return !caption.isEmpty() && s.filledBy == &m_panel && s.filledItem == caption;
}

ItemButtons::Next ItemButtons::Sell(int slot)
{
    if (!slotIsCurrent(slot))
        return Next::Nothing;
    const QString caption = m_panel.itemCaption(slot);
    const ItemButtonSlot& s = m_table.slot(slot);
    const ItemButtonRecord& r = s.record;

    // The two values read at the press, from the record of that name.
    QVariant stockCount;
    QVariant tax2Rate;
    try {
        if (!m_query.findFirstItem(caption))
            return Next::Nothing; // renamed or deleted since the page was loaded
        stockCount = m_query.value(QStringLiteral("Text97"));
        // A special price goes with the special tax-2 rate, as it does for a scanned item.
        tax2Rate = s.specialPrice ? m_query.field(QStringLiteral("Tax2RateS")) : m_query.value(QStringLiteral("Text810"));
    } catch (const std::exception&) {
        return Next::Nothing;
    }

    // The price including tax is the one the button shows: its text is read back, so that
    // the line sells at the price the operator pressed.
    SaleItem& item = m_app.state().CurrentItem;
    item.cost = r.ButtonCost;
    item.name = caption;
    item.priceExclTax = r.ButtonPriceExclTax;
    item.unit = r.ButtonUnit;
    item.priceInclTax = readTypedNumber(m_app, r.ButtonPriceInclTax).value_or(0.0);
    item.number = r.ButtonItemNumber;
    item.stockCount = variantNumber(stockCount);
    item.lowStockAlarm = r.ButtonLowStockAlarm;
    item.group = s.ButtonGroups;
    item.category = s.ButtonCategories;
    item.priceInclTax1 = r.ButtonPriceExclTax * (1 + r.ButtonTaxRate / 100);
    item.tax2Rate = variantNumber(tax2Rate);
    return Next::ShowPriceComputer;
}

void ItemButtons::MouseOverButton(int slot)
{
    if (slot < 0 || slot >= m_panel.itemButtonCount())
        return;
    m_panel.setItemTooltip(slot, slotIsCurrent(slot) ? m_table.slot(slot).ButtonTooltipTexts : QString());
}

void ItemButtons::MouseOverPicture(int slot)
{
    if (slot < 0 || slot >= m_panel.itemButtonCount())
        return;
    if (slotIsCurrent(slot))
        m_panel.setPictureTooltip(slot, m_table.slot(slot).ButtonTooltipTexts);
    else
        m_panel.setItemTooltip(slot, QString());
}

} // namespace qv
