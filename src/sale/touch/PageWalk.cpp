#include "sale/touch/PageWalk.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "sale/items/SaleLine.h"
#include "sale/touch/ItemButtonPanel.h"
#include "sale/touch/ItemButtonRecord.h"
#include "sale/touch/ItemButtons.h"
#include "sale/touch/ItemQuery.h"
#include "core/data/DatabaseFailure.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/SqliteStatements.h"

#include <exception>
#include <stdexcept>

namespace qv {

namespace {

// The name of the item most recently chosen, when it is one: a text that is not empty.
// No value, an empty text or the number 0 never match a caption, not even an empty one.
bool isSoldItem(const QString& currentItemName, const QString& caption)
{
    return !currentItemName.isEmpty() && caption == currentItemName;
}

// "Items of this page could not be read from the inventory and are missing from its
// buttons."
constexpr int UnreadPageText = 2721;

// The records read whole for a page serve its fill only: the reads after it (the tooltip
// of an item sold, a press) read the record as it is then.
struct DropWholeRows
{
    explicit DropWholeRows(ItemQuery& query)
        : query(query)
    {}
    ~DropWholeRows() { query.dropWholeRows(); }
    DropWholeRows(const DropWholeRows&) = delete;
    DropWholeRows& operator=(const DropWholeRows&) = delete;
    ItemQuery& query;
};

} // namespace

PageWalk::PageWalk(App& app, ItemQuery& query, ItemButtonPanel& panel, ItemButtons& buttons)
    : m_app(app)
    , m_query(query)
    , m_panel(panel)
    , m_buttons(buttons)
{
}

QString PageWalk::screenCaption(App& app)
{
    const RuntimeState& st = app.state();
    const QString head = st.AppTitle + QStringLiteral(" - ") + st.CurrentTouchGroup + QStringLiteral(". ")
        + st.CurrentPriceGroup + QStringLiteral(". ");
    const QString stn = app.text(676) + QLatin1Char(' ') + QString::number(st.CurrentStn) + QStringLiteral(" ... ")
        + st.CurrentSimulDetail;
    // Whether stock is kept is what accepting a line goes by, not a copy taken earlier.
    if (SaleLine::stockLevelsKept(app))
        return head + stn;
    if (st.JobCostingMode == 1)
        return head + app.text(1224);
    return head + app.text(1207) + QStringLiteral(". ") + stn;
}

int PageWalk::groupTitleNumber(int buttonNumber, const QString& pageCaption, bool largeButtons)
{
    const int k = buttonNumber - 60;
    const int buttons = largeButtons ? 10 : 20;
    if (k < 0 || k >= buttons)
        return 0;
    const bool page2 = pageCaption != QLatin1String("&1");
    return k + 1 + (page2 ? buttons : 0);
}

void PageWalk::ChooseGroup(const std::optional<QString>& title)
{
    RuntimeState& st = m_app.state();
    st.GroupJustLoaded = 1;
    step([&] { BlankAllButtons(); });
    if (title)
        st.CurrentTouchGroup = *title;
}

void PageWalk::ChoosePriceLevel(const QString& level)
{
    RuntimeState& st = m_app.state();
    st.CurrentPriceGroup = level;
    st.GroupJustLoaded = 1;
}

void PageWalk::BlankAllButtons()
{
    for (int slot = 0; slot < m_panel.itemButtonCount(); ++slot)
        step([&] { m_panel.setItemCaption(slot, QString()); });
}

void PageWalk::ClearFormItems()
{
    for (int slot = 0; slot < m_panel.itemButtonCount(); ++slot)
        m_panel.setItemCaption(slot, QString());
}

void PageWalk::LoadSelectedTable()
{
    RuntimeState& st = m_app.state();
    st.ResumeToTouchScreen = 0;
    ItemButtonTable::of(m_app).ResetRunQtyXToZero();
    m_panel.setPreviousPageEnabled(true);
    m_panel.setNextPageEnabled(true);
    m_panel.setBusyPointer(true);

    const PriceLevel level = priceLevelOf(m_app, st.CurrentPriceGroup);
    m_query.bindItemNumber(st.UseStockNumbers == 1);
    m_query.bindPriceBoxes(level);
    st.ButtonLoadMode = 1;
    step([&] { m_panel.setScreenCaption(screenCaption(m_app)); });
    // Only a walk that fills the page leaves buttons empty where a read fails; the refresh
    // after a sale keeps the page as it was.
    const bool filling = st.GroupJustLoaded == 1;
    m_unread.reset();
    try {
        m_query.bindUseSpecial(level);
        // The group's list and the page's records are read under one lock.
        const ReadBurst burst(m_query.database());
        if (filling) {
            // The page's records come whole with the list, one more than the page holds
            // telling whether a further page follows; they serve this fill only.
            const DropWholeRows dropped(m_query);
            m_query.open(st.CurrentTouchGroup, m_panel.itemButtonCount() + 1);
            if (m_query.inGroup())
                LoadSelectedTableNext();
        } else {
            // The refresh after a line fills no button: the list the page was filled from
            // serves it while the group stays, read again at the group's next load (the
            // next sale's at the latest), where an item another station added since shows.
            if (!m_query.rewind(st.CurrentTouchGroup))
                m_query.open(st.CurrentTouchGroup);
            if (m_query.inGroup())
                LoadSelectedTableNext();
        }
    } catch (const DbError& e) {
        // A failed query leaves the buttons filled so far, and the operator is told.
        m_unread = e;
    } catch (const std::exception& e) {
        logDroppedFailure(e);
    }
    st.ButtonLoadMode = 0;
    st.GroupJustLoaded = 0;
    m_panel.setBusyPointer(false);
    if (filling) {
        tellUnread();
    } else if (m_unread) {
        logDroppedFailure(*m_unread);
        m_unread.reset();
    }
}

void PageWalk::readStep(const std::function<void()>& read)
{
    try {
        read();
    } catch (const DbError& e) {
        if (!m_unread)
            m_unread = e;
    } catch (const std::exception& e) {
        logDroppedFailure(e);
    }
}

void PageWalk::readRecord()
{
    // The record is read whole before its button is filled: each box of it read on its own
    // would pass a record that cannot be read for one without values, and the button would
    // stay empty without a word.
    readStep([&] { m_query.field(QStringLiteral("Item")); });
}

void PageWalk::tellUnread()
{
    if (!m_unread)
        return;
    const DbError failure = *m_unread;
    m_unread.reset();
    m_app.messageText(describeFailure(m_app, m_app.text(UnreadPageText), failure), Icon::Exclamation, Buttons::Ok, {},
                      UnreadPageText);
}

void PageWalk::endWalk(bool forward)
{
    RuntimeState& st = m_app.state();
    st.ButtonLoadMode = 0;
    m_panel.setBusyPointer(false);
    if (forward)
        m_panel.setNextPageEnabled(false);
    else
        m_panel.setPreviousPageEnabled(false);
    st.GroupJustLoaded = 0;
}

void PageWalk::endAtFullPage(bool forward)
{
    // Pressing the arrow with no further item would blank the page and show nothing.
    bool further = false;
    readStep([&] {
        if (!(forward ? m_query.moveNext() : m_query.movePrevious()))
            return;
        further = m_query.inGroup();
        if (further && forward)
            m_query.movePrevious();
        else if (further)
            m_query.moveNext();
    });
    if (!further)
        endWalk(forward);
}

void PageWalk::LoadSelectedTableNext()
{
    RuntimeState& st = m_app.state();
    const int count = m_panel.itemButtonCount();
    const ItemButtons::PageSettings page = m_buttons.pageSettings();
    for (int slot = 0; slot < count; ++slot) {
        // A walk that only refreshes the page after a sale (`GroupJustLoaded` 0) gives the
        // button of the item just sold a fresh tooltip (stock count of now, price of its
        // slot) and ends there. A walk that fills the page (a group, a level, a page) fills
        // every button, the sold item's too: stopping there would leave it and every later
        // button with the prices of the level before.
        bool soldHere = false;
        if (st.GroupJustLoaded != 1)
            step([&] { soldHere = isSoldItem(st.CurrentItem.name, m_panel.itemCaption(slot)); });
        if (soldHere) {
            // The refresh's one read of the inventory: one that fails is the refresh's,
            // told as the load's (the tooltip stays as it was).
            readStep([&] {
                if (!m_query.findFirstItem(st.CurrentItem.name))
                    return; // the item is gone: its old tooltip stays
                ItemButtonSlot& s = ItemButtonTable::of(m_app).slot(slot);
                s.ButtonTooltipTexts = page.texts.tooltip(
                    boxText(m_query.value(QStringLiteral("Text96"))), boxText(m_query.value(QStringLiteral("Text91"))),
                    s.record.ButtonPriceInclTax, boxText(m_query.value(QStringLiteral("Text92"))),
                    boxText(m_query.value(QStringLiteral("Text97"))));
            });
            return;
        }
        if (st.GroupJustLoaded == 1) {
            readRecord();
            step([&] { m_buttons.Fill(slot, page); });
        }
        if (slot == count - 1) {
            // A full page: the cursor stays on the last button's record, unless the group
            // ends with it; then the arrow goes off as after a short page.
            if (st.GroupJustLoaded == 1)
                endAtFullPage(true);
            return;
        }
        bool inGroup = false;
        readStep([&] {
            m_query.moveNext();
            inGroup = m_query.inGroup();
        });
        if (!inGroup) {
            endWalk(true);
            return;
        }
    }
}

void PageWalk::LoadSelectedTablePrevious()
{
    const int count = m_panel.itemButtonCount();
    const ItemButtons::PageSettings page = m_buttons.pageSettings();
    for (int slot = 0; slot < count; ++slot) {
        readRecord();
        step([&] { m_buttons.Fill(slot, page); });
        if (slot == count - 1) {
            endAtFullPage(false);
            return;
        }
        bool inGroup = false;
        readStep([&] {
            m_query.movePrevious();
            inGroup = m_query.inGroup();
        });
        if (!inGroup) {
            endWalk(false);
            return;
        }
    }
}

void PageWalk::Command88_Click()
{
    turnPage(true);
}

void PageWalk::Command87_Click()
{
    turnPage(false);
}

void PageWalk::turnPage(bool forward)
{
    RuntimeState& st = m_app.state();
    m_unread.reset();
    try {
        if (forward)
            m_panel.setPreviousPageEnabled(true);
        else
            m_panel.setNextPageEnabled(true);
        ClearFormItems();
        st.GroupJustLoaded = 1;
        st.ButtonLoadMode = 1;
        m_panel.setBusyPointer(true);
        const ReadBurst burst(m_query.database());
        if (!(forward ? m_query.moveNext() : m_query.movePrevious()))
            throw std::runtime_error("no current record");
        if (m_query.inGroup()) {
            if (forward)
                LoadSelectedTableNext();
            else
                LoadSelectedTablePrevious();
            ItemButtonTable::of(m_app).ResetRunQtyXToZero();
        }
    } catch (const DbError& e) {
        if (!m_unread)
            m_unread = e;
    } catch (const std::exception&) {
        m_panel.beep();
    }
    st.GroupJustLoaded = 0;
    st.ButtonLoadMode = 0;
    m_panel.setBusyPointer(false);
    tellUnread();
}

} // namespace qv
