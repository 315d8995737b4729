/*
 * Takes a typed or scanned code to an inventory record and copies that record into the
 * `CurrentItem` of the runtime state. LookUpEntryCode drives it: the find places the query on a
 * record, SelectItemChoice may lead it to another one with the same barcode, the item's scanning
 * mode is applied, and ScannerF1 then copies the fields. All of these work on the query's current
 * record, so the choice has to be settled before any field is copied. Apart from the lookup,
 * holdFailedCode lets a rejected code stay in its entry box until the next printable key replaces
 * it.
 */
#include "sale/touch/ScannedItem.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/Statement.h"
#include "sale/touch/ItemButtonRecord.h"
#include "sale/touch/ItemQuery.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>

#include <exception>

namespace qv {

namespace {

// A value read from the record replaces the current one; a field that could not be read
// (no record, no such field) leaves it.
void take(QString& target, const QVariant& value)
{
    if (value.isValid())
        target = value.toString();
}

void takeText(QString& target, const QVariant& value)
{
    if (value.isValid())
        target = boxText(value);
}

// A numeric field goes over as a number; an empty one as 0, never the value before.
void takeNumber(double& target, const QVariant& value)
{
    if (value.isValid())
        target = variantNumber(value);
}

} // namespace

void ScannerF1(App& app, const ItemQuery& query)
{
    RuntimeState& st = app.state();
    SaleItem& item = st.CurrentItem;
    // The default argument is evaluated where `guarded` is called, so `step` is given the place of
    // the field group concerned and not one shared line inside this lambda.
    const auto guarded = [](auto&& f, const std::source_location& where = std::source_location::current()) {
        step(f, where);
    };

    guarded([&] {
        takeText(item.group, query.field(QStringLiteral("Group")));
        takeText(item.category, query.field(QStringLiteral("Category")));
    });
    guarded([&] { take(item.name, query.field(QStringLiteral("Item"))); });

    guarded([&] {
        const PriceLevel level = priceLevelOf(app, st.CurrentPriceGroup);
        // The record's own flag puts the special prices in force at whatever level is current.
        const bool special = variantFlag(query.value(QStringLiteral("Check1"))) || level == PriceLevel::Special;
        QString excl, incl, rate1, rate2;
        if (special) {
            excl = QStringLiteral("SpecExcl");
            incl = QStringLiteral("SpecIncl");
            rate1 = QStringLiteral("TaxRateS");
            rate2 = QStringLiteral("Tax2RateS");
        } else if (level == PriceLevel::A || level == PriceLevel::B || level == PriceLevel::C) {
            // Level A has the bare field names, the others a letter at the end: level B reads
            // `PriceExclTaxB` and `Tax2RateB`, level A `PriceExclTax` and `Tax2Rate`.
            const QString suffix = level == PriceLevel::A ? QString() : level == PriceLevel::B ? QStringLiteral("B")
                                                                                             : QStringLiteral("C");
            excl = QStringLiteral("PriceExclTax") + suffix;
            incl = QStringLiteral("PriceInclTax") + suffix;
            rate1 = QStringLiteral("TaxRate") + suffix;
            rate2 = QStringLiteral("Tax2Rate") + suffix;
        } else {
            return; // a price level this system does not know: the prices stay
        }
        takeNumber(item.priceExclTax, query.field(excl));
        takeNumber(item.priceInclTax, query.field(incl));
        takeNumber(item.tax1Rate, query.field(rate1));
        takeNumber(item.tax2Rate, query.field(rate2));
    });
    // Worked out from the price before tax and the first tax rate alone, in percent: 10.00 at a
    // rate of 15 gives 11.50. It must come after the prices and rates are taken, and it also runs
    // when the level was unknown, then from the values that stayed.
    item.priceInclTax1 = item.priceExclTax * (1 + item.tax1Rate / 100);

    guarded([&] { take(item.unit, query.field(QStringLiteral("Unit"))); });
    guarded([&] {
        take(item.number, query.field(st.UseStockNumbers == 1 ? QStringLiteral("StockNo") : QStringLiteral("BarcodeNo")));
    });
    guarded([&] { takeNumber(item.cost, query.field(QStringLiteral("Cost"))); });
    guarded([&] {
        takeNumber(item.stockCount, query.field(QStringLiteral("StockCount")));
        takeNumber(item.lowStockAlarm, query.field(QStringLiteral("LowStockAlarm")));
    });
}

// ---- Select Item ---------------------------------------------------------------------------

SelectItemChoice::SelectItemChoice(ItemQuery& query, const QString& code, qint64 foundRowId)
{
    // The third column tells whether the row has the barcode itself. The `rowid` condition keeps
    // the found record in the list even when it was found by its stock number and its barcode
    // differs; such a row is listed with `sharesCode` false. The values bind in the order of the
    // question marks: code, code, row id.
    QSqlQuery q = query.database().exec(
        QStringLiteral("SELECT rowid, %2, %3 = ? FROM %1 WHERE %3 = ? OR rowid = ? ORDER BY %4")
            .arg(quoteIdentifier(query.tableName()), quoteIdentifier(QStringLiteral("Item")),
                 quoteIdentifier(QStringLiteral("BarcodeNo")), query.orderBy()),
        {code, code, foundRowId});
    while (nextRow(q)) {
        const qint64 id = q.value(0).toLongLong();
        // The size before the row is added is the index the row is about to get, so the found
        // record starts as the selected one.
        if (id == foundRowId)
            m_index = int(m_entries.size());
        m_entries.push_back({id, boxText(q.value(1)), q.value(2).toInt() == 1});
    }
}

QString SelectItemChoice::SelectName() const
{
    return m_entries.empty() ? QString() : m_entries[size_t(m_index)].item;
}

qint64 SelectItemChoice::rowId() const
{
    // -1 stands for an empty list; LookUpEntryCode then stays on the record it found.
    return m_entries.empty() ? -1 : m_entries[size_t(m_index)].rowId;
}

void SelectItemChoice::SelectFirst()
{
    // Rows without the code are passed over; when none has it, the selection stays where it was.
    for (int i = 0; i < int(m_entries.size()); ++i)
        if (m_entries[size_t(i)].sharesCode) {
            m_index = i;
            return;
        }
}

void SelectItemChoice::SelectLast()
{
    for (int i = int(m_entries.size()) - 1; i >= 0; --i)
        if (m_entries[size_t(i)].sharesCode) {
            m_index = i;
            return;
        }
}

void SelectItemChoice::SelectNext()
{
    // There is no wrap at the end. With three entries of which the first and third share the code,
    // a step from index 0 goes to 2, and a further one stays at 2.
    for (int i = m_index + 1; i < int(m_entries.size()); ++i)
        if (m_entries[size_t(i)].sharesCode) {
            m_index = i;
            return;
        }
}

void SelectItemChoice::SelectPrevious()
{
    for (int i = m_index - 1; i >= 0; --i)
        if (m_entries[size_t(i)].sharesCode) {
            m_index = i;
            return;
        }
}

// ---- The lookup ----------------------------------------------------------------------------

LookUpResult LookUpEntryCode(App& app, ItemQuery& query, const QString& code, const EntryCodeHooks& hooks)
{
    if (code.isEmpty())
        return LookUpResult::Nothing;
    RuntimeState& st = app.state();

    // An inventory that cannot be read is said so, naming its file: the code stays in the
    // box for another try.
    const auto unread = [&app](const DbError& e) {
        app.messageText(describeFailure(app, app.text(UnreadItemText), e), Icon::Exclamation, Buttons::Ok, {},
                        UnreadItemText);
        return LookUpResult::NotFound;
    };
    bool found = false;
    try {
        // A barcode that matches only without regard to case is no match: the code may
        // still be a stock number. The record found is read whole by the find itself.
        found = query.findExact(QStringLiteral("BarcodeNo"), code) || query.findExact(QStringLiteral("StockNo"), code);
    } catch (const DbError& e) {
        return unread(e);
    } catch (const std::exception&) {
        // The inventory could not be read (a failing disk or share): the operator is told
        // the scan was not taken and scans again.
        app.message(UnreadItemText, Icon::Exclamation);
        return LookUpResult::NotFound;
    }
    if (!found) {
        app.message(1297, Icon::Exclamation);
        return LookUpResult::NotFound;
    }

    try {
        if (variantFlag(query.field(QStringLiteral("CommonBC")))) {
            // This `found` is a row id and hides the outer flag of the same name.
            const qint64 found = query.currentRowId();
            SelectItemChoice choice(query, code, found);
            // The flag is 0 when the hook starts and is cleared again after it; the outcome is
            // read from `choice`, not from the flag.
            st.SelectItemChosen = 0;
            if (hooks.chooseItem)
                hooks.chooseItem(choice);
            st.SelectItemChosen = 0;
            // The query has to follow the choice, because the mode switches and ScannerF1 read its
            // current record.
            if (choice.rowId() >= 0 && choice.rowId() != found)
                query.moveToRecord(choice.rowId());
        }
    } catch (const DbError& e) {
        return unread(e);
    } catch (const std::exception&) {
        app.message(UnreadItemText, Icon::Exclamation);
        return LookUpResult::NotFound;
    }

    // The item's own scanning mode, at most one switch.
    bool forceAuto = false;
    bool forceMan = false;
    // A failed read is only logged: a switch not yet read counts as off, and the sale of the item
    // goes on.
    try {
        forceAuto = variantFlag(query.field(QStringLiteral("ParentEnable9")));
        forceMan = variantFlag(query.field(QStringLiteral("ParentEnable10")));
    } catch (const std::exception& e) {
        logDroppedFailure(e);
    }
    // The caption on show decides whether a toggle is due, so an item whose mode is already in
    // force changes nothing. With both switches set, the caption picks the branch that applies.
    // The forced flag is set before the hook, which can therefore see it.
    if (forceAuto && hooks.autoManCaption == app.text(68)) {
        st.AutoModeForced = 1;
        if (hooks.toggleTransManagerMode)
            hooks.toggleTransManagerMode();
    } else if (forceMan && hooks.autoManCaption == app.text(27)) {
        st.ManModeForced = 1;
        if (hooks.toggleTransManagerMode)
            hooks.toggleTransManagerMode();
    }

    try {
        takeNumber(st.CurrentItem.cost, query.field(QStringLiteral("Cost")));
    } catch (const std::exception& e) {
        logDroppedFailure(e);
    }
    ScannerF1(app, query);
    return LookUpResult::ShowPriceComputer;
}

namespace {

// Watches an entry box for the first key after a failed code (holdFailedCode).
class FailedCodeHold : public QObject
{
public:
    FailedCodeHold(QLineEdit* box)
        : QObject(box)
        , m_box(box)
        , m_code(box->text())
    {
        // The name is what holdFailedCode finds an earlier hold by.
        setObjectName(QStringLiteral("FailedCodeHold"));
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            // Arrows, Shift or Backspace give no printable text and leave the hold waiting.
            if (!typed.isEmpty() && typed.at(0).isPrint()) {
                // Only an untouched code is cleared. After a failed 12345, typing 7 leaves just 7;
                // if the operator first deleted the 5, the text differs and the 7 is added to
                // 1234.
                if (m_box->text() == m_code)
                    m_box->clear();
                m_box->removeEventFilter(this);
                // The object is still inside its own event handler here, so it can't be deleted at
                // once; with the filter removed first, no later key reaches it meanwhile.
                deleteLater();
            }
        }
        // The key is passed on, so the box receives it after the clearing.
        return false;
    }

private:
    QPointer<QLineEdit> m_box;
    QString m_code;
};

} // namespace

void holdFailedCode(QLineEdit* box)
{
    if (!box)
        return;
    // A hold left from an earlier failure goes first, so one box never has two holds with
    // different codes. Deleting a null result does nothing.
    delete box->findChild<QObject*>(QStringLiteral("FailedCodeHold"), Qt::FindDirectChildrenOnly);
    // The box is the parent of the new hold and deletes it if no key ever ends it.
    if (!box->text().isEmpty())
        new FailedCodeHold(box);
}

} // namespace qv
