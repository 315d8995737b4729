/*
 * Moves inventory rows between the open record list in m_list and the boxes of the window, and
 * takes the window through its browsing, adding and editing states. Browsing buttons go through
 * navigate(), which writes pending changes, moves the list and fills the boxes with showRecord().
 * An addition or an edit takes interlock flag 1 into m_editFlag, unlocks the boxes, and ends
 * either in a cancel or in storeCurrent() followed by finishStore(). The state, the held flag, the
 * locked boxes and the button captions have to change together, because the same two buttons
 * start, store and cancel depending on m_state.
 */
#include "inventory/Form60.h"

#include "core/data/App.h"
#include "core/data/Palette.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/StockCount.h"
#include "inventory/Form60Shared.h"
#include "inventory/InventoryRecord.h"
#include "platform/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <tuple>

namespace qv {

using form60::kUserFields;
using form60::setComboText;

// ---- Showing records ------------------------------------------------------------------------

void Form60::openList(const QString& filter, const QVariantList& params, const QString& orderBy)
{
    // The three arguments are kept so that the same list can be read again later with
    // openList(m_filter, m_params, m_orderBy). Such a call hands in the members themselves, and
    // the assignments then change nothing.
    m_filter = filter;
    m_params = params;
    m_orderBy = orderBy;
    Database& db = databaseFor(a(), QStringLiteral("Inventory"));
    // The old recordset is destroyed before the new one is asked for. If opening the table throws,
    // m_list stays empty, which is why the other methods test m_list before they use it.
    m_list.reset();
    m_list.emplace(Recordset::table(db, m_table, filter, params, orderBy));
    if (m_gridModel)
        Form60DBGrid1ColumnsStuff();
}

bool Form60::listIsEmpty()
{
    // A list that was never opened, or whose opening failed, counts as empty, so a caller needs no
    // test of its own for that.
    return !m_list || m_list->RecordCount() == 0;
}

void Form60::showRecord()
{
    // Without a current row the boxes are emptied along the same path that fills them: field()
    // then hands out an invalid QVariant, which becomes empty text.
    const bool none = !m_list || m_list->isEOF() || m_list->isBOF();
    auto field = [this, none](const char* name) { return none ? QVariant() : m_list->field(QLatin1String(name)); };
    auto text = [&field](const char* name) { return field(name).toString(); };
    // A NULL column gives an empty box while a stored 0 shows as a number, so the two can be told
    // apart. The way back in writeBoxesInto() decides for each field whether an emptied box means
    // 0 or NULL.
    auto number = [this, &field](const char* name) {
        const QVariant v = field(name);
        return v.isNull() || !v.isValid() ? QString() : plain(variantNumber(v));
    };
    {
        // The boxes are filled as the program's, not the operator's, also when a read fails
        // half way.
        const QScopedValueRollback filling(m_updating, m_updating + 1);
        setComboText(Combo1, text("Group"));
        Text1->setText(text("Item"));
        Text3->setText(text("LongDescript"));
        Text28->setText(text("Category"));
        Text8->setText(text("BarcodeNo"));
        Text2->setText(text("StockNo"));
        setComboText(Combo9, text("Supplier"));
        Text5->setText(text("Unit"));
        Text20->setText(text("Notes"));
        Text9->setText(text("T1"));
        Text4->setText(number("Cost"));
        Text12->setText(number("StockCount"));
        Text13->setText(number("LowStockAlarm"));
        Text37->setText(number("Reorder"));
        Text16->setText(number("BC3"));
        // The stock value is only shown here. A store does not read this box back: it works the
        // value out again from the cost and the count.
        Text38->setText(none ? QString() : money(variantNumber(field("StockValue"))));
        setComboText(Combo2, number("PriceCat"));
        Text41->setText(number("BC1"));
        Text46->setText(number("BC2"));
        for (int i = 0; i < 5; ++i)
            UserText[i]->setText(text(kUserFields[i]));
        Check17->setChecked(variantFlag(field("YN3")));
        Check19->setChecked(variantFlag(field("ParentEnable9")));
        Check20->setChecked(variantFlag(field("ParentEnable10")));
        // The index is the price level, with 0 for the first and then B, C and Special. The
        // special-price flag exists for the first three levels only, hence the test of l < 3
        // below.
        const char* exemptFields[4] = {"TaxExempt", "TaxExemptB", "TaxExemptC", "TaxExemptSpec"};
        const char* specialFields[3] = {"UseSpecial", "UseSpecialB", "UseSpecialC"};
        for (int l = 0; l < 4; ++l) {
            const auto& f = PriceFormulas::fieldsOf(PriceFormulas::Level(l));
            Exempt[l]->setChecked(variantFlag(field(exemptFields[l])));
            Tax1[l]->setText(number(f.tax1));
            Tax2[l]->setText(number(f.tax2));
            if (l < 3)
                UseSpecial[l]->setChecked(variantFlag(field(specialFields[l])));
        }
        Check4->setChecked(variantFlag(field("Special")));
        Parent1->setText(text("Parent1"));
        ParentQty1->setText(number("ParentQty1"));
        ActivateLink->setChecked(variantFlag(field("ParentEnable1")));
        CommonBC->setChecked(variantFlag(field("CommonBC")));
        Text47->setText(text("T4"));
        Text48->setText(text("T3"));
        Check18->setChecked(variantFlag(field("YN1")));
        setComboText(Combo10, text("T2"));
        setComboText(Combo11, text("T5"));
        Label46->setVisible(variantFlag(field("ParentEnable1")));
        // The count is remembered twice: as stored, and as the text the box shows. When an edit is
        // saved, storeCurrent() compares the text to see whether the box was touched, and takes
        // the difference from the stored number.
        m_shownCount = field("StockCount");
        m_shownCountText = Text12->text();
        // Filling the boxes is no change by the operator, so writeBrowseChanges() must find
        // nothing to write for the record just shown.
        m_browseDirty = false;
    }
    // The prices are not stored in the boxes above: the panel shows them from the record.
    if (!none)
        UpdatePricingPanel();
    colourStock();
}

void Form60::colourStock()
{
    // A box that gives no number counts as 0 in this method, so an empty record is neither a
    // negative value nor low on stock.
    const double value = num(Text38).value_or(0);
    Text38->setStyleSheet(value < 0 ? QStringLiteral("color: %1").arg(paletteColour(12).name())
                                    : QStringLiteral("color: %1").arg(paletteColour(9).name()));
    const double stock = num(Text12).value_or(0);
    const double low = num(Text13).value_or(0);
    // The comparison is strict: a count of 3 with an alarm level of 5 gets the background, a count
    // of 5 with the same level does not. The empty style sheet takes away the background left by
    // the record shown before.
    Text12->setStyleSheet(stock < low ? QStringLiteral("background-color: %1").arg(paletteColour(14).name()) : QString());
}

// A move of the list and the record it lands on shown. A record that cannot be read is
// told, naming the data file, and the window stays on the record it shows; where the list
// cannot be put back on that record, the boxes show none rather than a record the list
// does not stand on (an edit or a delete would take that other record).
void Form60::navigate(const std::function<void()>& move)
{
    // This has to come before the move, while the list still stands on the row that the changed
    // link fields belong to.
    writeBrowseChanges();
    clearAutomaticTicks(false);
    for (QCheckBox* c : TaxInPrice)
        c->setChecked(false);
    if (!m_list)
        return;
    // The row is noted before the move so that a failed read can return to it. The value -1 means
    // that no row was shown, and the way back below then fails at its first test.
    const qint64 shown = m_list->isEOF() || m_list->isBOF() ? -1 : m_list->currentRowId();
    try {
        move();
        // One field reads the whole row; the boxes then take it from the row read.
        if (!m_list->isEOF() && !m_list->isBOF())
            m_list->field(QStringLiteral("Item"));
    } catch (const DbError& e) {
        bool back = false;
        try {
            // The return counts only if the list really stands on the old row afterwards.
            // Otherwise the list is taken off its rows, so that the emptied boxes and the list
            // agree that no record is current.
            back = shown >= 0 && m_list->moveToRowId(shown) && m_list->currentRowId() == shown;
            if (!back)
                m_list->setAbsolutePosition(-1);
        } catch (const DbError& again) {
            logDroppedFailure(again);
        }
        if (!back)
            step([this] { showRecord(); });
        // The message comes after the list and the boxes have been brought into agreement, since
        // the window waits behind it.
        a().messageText(describeFailure(a(), e), Icon::Exclamation);
        return;
    }
    showRecord();
}

void Form60::Command7_Click()
{
    navigate([this] { m_list->MoveFirst(); });
}

void Form60::Command6_Click()
{
    navigate([this] { m_list->MoveLast(); });
}

void Form60::Command8_Click()
{
    // Stepping back from the first row leaves the list before its start. MoveFirst() brings it
    // back, so the button stops at the first record instead of showing empty boxes.
    navigate([this] {
        m_list->MovePrevious();
        if (m_list->isBOF())
            m_list->MoveFirst();
    });
}

void Form60::Command9_Click()
{
    // The mirror of the step back: a step past the last row returns to the last row.
    navigate([this] {
        m_list->MoveNext();
        if (m_list->isEOF())
            m_list->MoveLast();
    });
}

void Form60::OnErrMoveLast()
{
    // The list opened here has no filter and runs by group and item. The caption number 641 is the
    // one CommandDelete_Click() tests for when it refuses to delete the only row left.
    showListCaption(641);
    Text14->clear();
    for (QPushButton* b : {Command6, Command7, Command8, Command9})
        b->setEnabled(true);
    a().state().InventoryListMode = 1;
    step([this] {
        openList({}, {}, QStringLiteral("\"Group\", \"Item\""));
        m_list->MoveLast();
        Label34->setText(QString::number(m_list->RecordCount()));
        showRecord();
    });
    Combo1->setFocus();
}

void Form60::Command16_Click()
{
    // Reopening the list replaces the recordset and its current row, which an edit under way still
    // needs for its store, so this works while browsing only.
    if (m_state != State::Browsing)
        return;
    clearAutomaticTicks(false);
    if (Combo1->currentText().isEmpty() || !m_list || m_list->isEOF() || m_list->isBOF()) {
        a().message(1283, Icon::Exclamation);
        SortByGroup();
        return;
    }
    Combo1->setFocus();
    step([this] {
        writeBrowseChanges();
        // The row id is taken before the list is opened again, because the old recordset and its
        // position are gone after that. If the row is no longer in the list, deleted meanwhile or
        // no longer matching the filter, the last row is shown.
        const qint64 id = m_list->currentRowId();
        openList(m_filter, m_params, m_orderBy);
        if (!m_list->moveToRowId(id))
            m_list->MoveLast();
        showRecord();
    });
}

// Changes made while browsing (the links frame stays editable) are written when the window
// moves on, under flag 1 like every other change of the inventory.
void Form60::writeBrowseChanges()
{
    // Outside browsing there is nothing to do here: a store writes the same four link fields
    // through writeBoxesInto().
    if (!m_browseDirty || m_state != State::Browsing || !m_list || m_list->isEOF() || m_list->isBOF())
        return;
    // The mark is taken down before the write is tried, so one change leads to one attempt and, at
    // most, one message.
    m_browseDirty = false;
    const InterlockHold flag1(a(), 1);
    if (!flag1)
        return;
    try {
        m_list->Edit();
        m_list->setField(QStringLiteral("Parent1"), Parent1->text());
        m_list->setField(QStringLiteral("ParentQty1"), num(ParentQty1).value_or(0));
        m_list->setField(QStringLiteral("ParentEnable1"), ActivateLink->isChecked() ? 1 : 0);
        m_list->setField(QStringLiteral("CommonBC"), CommonBC->isChecked() ? 1 : 0);
        m_list->Update();
    } catch (const DbError&) {
        m_list->CancelUpdate();
        a().message(1277, Icon::Exclamation);
    }
}

// ---- Locking ----------------------------------------------------------------------------------

void Form60::setEntryLocked(bool locked)
{
    // Text boxes are made read-only rather than disabled, so their text can still be selected and
    // copied while browsing. The combo boxes, check boxes and frames further down are disabled
    // instead.
    const QList<QLineEdit*> texts{Text4, Text1, Text28, Text3, Text8, Text2, Text12, Text13, Text37, Text16, Text5,
                                  Text20, Text9, Text41, Text46};
    for (QLineEdit* box : texts)
        box->setReadOnly(locked);
    for (QLineEdit* box : UserText)
        box->setReadOnly(locked);
    for (QLineEdit* box : UserTitle)
        box->setReadOnly(locked);
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2, Combo9, Check1, Command27, Check17, Check19, Check20,
                                                      Frame6, Frame10})
        w->setEnabled(!locked);
    // The stock number can be typed only while Check1 is not ticked. With the tick, storeCurrent()
    // overwrites this box with the barcode.
    Text2->setEnabled(!locked && !Check1->isChecked());
    // This one works the other way round from the rest: it is available only while the entry is
    // locked.
    Check16->setEnabled(locked);
    if (locked) {
        Frame11->hide();
        // A store or a cancel with the order item cost frame still up gives the entry back.
        Frame8->hide();
        Frame4->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{AddNew, CancelAdd})
            w->setEnabled(true);
    }
}

void Form60::setBrowseControlsEnabled(bool enabled)
{
    // AddNew is in this list, yet it stores an addition and cancels an edit. Whoever calls this
    // with false therefore has to enable AddNew again afterwards, as startAdding() and
    // CancelAdd_Click() do.
    for (QWidget* w : std::initializer_list<QWidget*>{Command18, Check16, AddNew, CommandDelete, Check7, Command24,
                                                      Command23, CommandQuit, Frame3, Frame2, Command16, Command7,
                                                      Command8, Command9, Command6, Image12})
        w->setEnabled(enabled);
}

void Form60::markEditing(bool editing)
{
    // The empty style sheet also removes the colour that colourStock() gave the count box. Taking
    // the marks off must therefore come before showRecord(), which colours that box again.
    const QString sheet = editing ? QStringLiteral("background-color: %1").arg(paletteColour(14).name()) : QString();
    const QList<QWidget*> boxes{Text4, Text1, Text28, Text3, Text8, Text2, Text12, Text13, Text5, Text20, Text37,
                                Text16, Combo1, Combo9, Combo2};
    for (QWidget* w : boxes)
        w->setStyleSheet(sheet);
    for (QLineEdit* w : UserText)
        w->setStyleSheet(sheet);
}

// ---- Adding and editing ----------------------------------------------------------------------

void Form60::AddNew_Click()
{
    // The one button cancels an edit, starts an addition, and stores the addition.
    if (m_state == State::Editing)
        cancelEdit();
    else if (m_state == State::Browsing)
        startAdding();
    else
        storeAddition();
}

void Form60::cancelEdit()
{
    App& ap = a();
    // Cancel the edit: nothing of it is stored.
    Check17->setEnabled(false);
    Check19->setEnabled(false);
    Check20->setEnabled(false);
    AddNew->setText(ap.text(102));
    CancelAdd->setText(ap.text(103));
    m_state = State::Browsing;
    setEntryLocked(true);
    setBrowseControlsEnabled(true);
    markEditing(false);
    Option1->setChecked(true);
    // Showing the record again is what discards the entries: nothing typed has reached the row
    // before a store, so the boxes simply take the stored values back.
    step([this] { showRecord(); });
    m_editFlag.release();
    setDefaultButton(CommandQuit);
    playType();
}

void Form60::startAdding()
{
    App& ap = a();
    Settings& st = ap.settings();
    Check19->setEnabled(true);
    Check20->setEnabled(true);
    Command29->setEnabled(m_previousItemHeld);
    m_findMode = false;
    const bool priceEntry = st.flag(QStringLiteral("EnterSellingPriceAsPrice"));
    // Flag 1 is asked for before the state changes and before any box is cleared. When it is
    // refused, the window is still browsing and the boxes still hold the record.
    m_editFlag = InterlockHold(ap, 1);
    if (!m_editFlag)
        return;
    // Kept for CancelAdd_Click(), which returns to this row. The value -1 means there was none,
    // and the cancel then goes to the first row.
    m_rowBeforeAdd = m_list && !m_list->isEOF() && !m_list->isBOF() ? m_list->currentRowId() : -1;
    Check14->setChecked(false);
    m_state = State::Adding;
    setEntryLocked(false);
    (priceEntry ? static_cast<QRadioButton*>(Option2) : Option1)->setChecked(true);
    // Tax included in the price matters only when prices are typed, so the default counts only
    // with Option2 on. It is read after the option has been set on the line above.
    const bool taxIn = st.flag(QStringLiteral("PriceIncludesTaxByDefault")) && Option2->isChecked();
    for (QCheckBox* c : TaxInPrice)
        c->setChecked(taxIn);
    if (st.flag(QStringLiteral("AutoPriceByDefault")))
        Check14->setChecked(true);
    Command16->setEnabled(false);
    {
        // A new record: every box shows the table's default.
        QScopedValueRollback guard(m_updating, m_updating + 1);
        // findChildren() also returns the line edits inside editable combo boxes, whose parent is
        // the combo itself. The parent tests keep those from being cleared, and Text14, Text36 and
        // the user titles keep their text as well.
        for (QLineEdit* box : findChildren<QLineEdit*>()) {
            if (box != Text14 && box != Text36 && !UserTitle.empty() &&
                std::find(UserTitle.begin(), UserTitle.end(), box) == UserTitle.end() && box->parent() != Combo1 &&
                box->parent() != Combo2 && box->parent() != Combo9 && box->parent() != Combo3 &&
                box->parent() != Combo4 && box->parent() != Combo5 && box->parent() != Combo6)
                box->clear();
        }
        for (QCheckBox* c : {Check17, Check19, Check20, ActivateLink, CommonBC, Check18, Check4})
            c->setChecked(false);
        for (QCheckBox* c : Exempt)
            c->setChecked(false);
        for (QCheckBox* c : UseSpecial)
            c->setChecked(false);
        Combo10->setCurrentIndex(0);
        Combo11->setCurrentIndex(0);
        Text12->setText(QStringLiteral("0"));
        Text16->setText(QStringLiteral("0"));
        ParentQty1->setText(QStringLiteral("0"));
        Label46->hide();
    }
    if (Option2->isChecked()) {
        for (QLineEdit* box : Input)
            write(box, QStringLiteral("0"));
    }
    // The group of an earlier save is offered again, so a run of additions stays in one group.
    // Before the first save the first group title is used.
    if (m_combo1Status.isEmpty())
        m_combo1Status = ap.state().GroupTitles[0];
    setComboText(Combo1, m_combo1Status);
    Text1->clear();
    CommandDelete->setEnabled(false);
    CommandQuit->setEnabled(false);
    // This call also disables AddNew, Command18 and Check7, which are needed during an addition,
    // so the lines below must come after it to switch them on again.
    setBrowseControlsEnabled(false);
    AddNew->setEnabled(true);
    CancelAdd->setEnabled(true);
    Command18->setEnabled(true);
    Check16->setEnabled(false);
    Check7->setEnabled(true);

    write(Profit[0], plain(st.number(QStringLiteral("DefaultProfitPercent"))));
    // B, C and Special start at the cost itself, and their boxes say so: a profit box left
    // empty would leave its level out when the cost is typed, selling at the starting cost.
    for (int l = 1; l < 4; ++l)
        write(Profit[l], plain(0));
    // The setting names count the levels from 1, the arrays from 0: level 0 reads
    // DefaultTax1Rates1 and level 3 reads DefaultTax1Rates4.
    for (int l = 0; l < 4; ++l) {
        write(Tax1[l], plain(st.number(QStringLiteral("DefaultTax1Rates") + QString::number(l + 1))));
        write(Tax2[l], plain(st.number(QStringLiteral("DefaultTax2Rates") + QString::number(l + 1))));
    }
    Text13->setText(plain(st.number(QStringLiteral("DefaultMinStock"))));
    Text37->setText(plain(st.number(QStringLiteral("DefaultReorderLevel"))));
    Text5->setText(ap.text(InventoryRecord::NewItemUnitText));
    // The supplier box is refilled first, because the choice below may fall back on its first
    // entry when no supplier is kept from an earlier addition.
    refillSuppliers();
    setComboText(Combo9, !m_tempSupplier.isEmpty() ? m_tempSupplier : Combo9->itemText(0));
    AddNew->setText(ap.text(123));
    // An empty or unreadable text converts to 0, so price category 1 is offered until an addition
    // has been stored with a category above 0.
    setComboText(Combo2, m_combo2Temp.toDouble() > 0 ? m_combo2Temp : QStringLiteral("1"));
    Combo1->setStyleSheet(QStringLiteral("color: %1").arg(paletteColour(9).name()));
    CancelAdd->setText(ap.text(121));
    // The starting cost has to be in its box before the prices are worked out. With a cost of 1
    // and a profit of 0, the levels B, C and Special start at a price of 1 before tax.
    write(Text4, money(1));
    const double c = cost();
    writeNumber(Excl[0], PriceFormulas::priceFromProfit(c, num(Profit[0]).value_or(0)));
    if (Option1->isChecked() && !priceEntry)
        DuplicateText6Change();
    // The price before tax comes first, and the price with tax is then derived from it with the
    // level's own two rates. The rate boxes must therefore be filled before this loop.
    for (int l = 1; l < 4; ++l) {
        writeNumber(Excl[l], PriceFormulas::priceFromProfit(c, num(Profit[l]).value_or(0)));
        if (auto e = num(Excl[l]))
            writeNumber(Incl[l], PriceFormulas::inclFromExcl(*e, rate(Tax1[l]), rate(Tax2[l])));
    }
    Text4->setFocus();
    setDefaultButton(Command17);
}

void Form60::storeAddition()
{
    App& ap = a();
    // Storing the addition.
    Check19->setEnabled(false);
    Check20->setEnabled(false);
    // The entries are copied while the boxes still hold them. The next startAdding() sees
    // m_previousItemHeld and enables Command29, which puts them back.
    holdForRepeat();
    Command29->setEnabled(false);
    m_previousItemHeld = true;
    m_combo1Status = Combo1->currentText();
    // The item name is the one entry an addition cannot do without. The state stays Adding and the
    // flag stays held, so the operator can fill it in and save again.
    if (Text1->text().isEmpty()) {
        ap.message(1280, Icon::Information);
        Text1->setFocus();
        return;
    }
    // Prices of zero are allowed: the message only tells, and the store goes on. One level with a
    // price other than 0 is enough to leave it out, and a box without a number counts as 0.
    bool allZero = true;
    for (QLineEdit* box : Incl)
        allZero = allZero && num(box).value_or(0) == 0;
    if (allZero && ap.state().TooltipsAllowed)
        ap.message(1281, Icon::Information);
    // After a refusal the window is still adding, with the flag held and the entries in place, so
    // the same button tries the store again.
    if (!storeCurrent(true))
        return;
    // Kept only once the row is stored; startAdding() offers both again for the next item.
    m_combo2Temp = Combo2->currentText();
    m_tempSupplier = Combo9->currentText();
    finishStore();
    AddNew->setText(ap.text(102));
    CancelAdd->setText(ap.text(103));
    step([this] {
        // The list was read before the row existed in it. Reading it again puts the new row in its
        // sorted place, or leaves it out where it does not match the filter.
        openList(m_filter, m_params, m_orderBy);
        m_list->MoveFirst();
        m_list->MoveNext();
        if (m_list->isEOF())
            m_list->MoveLast();
        showRecord();
    });
    // With Check7 ticked, AddNew is both the default button and in focus, so one key press starts
    // the next addition.
    if (Check7->isChecked()) {
        setDefaultButton(AddNew);
        AddNew->setFocus();
    } else {
        setDefaultButton(CommandQuit);
    }
    playType();
}

void Form60::CancelAdd_Click()
{
    App& ap = a();
    Command29->setEnabled(false);
    clearAutomaticTicks(true);
    // What this button does depends on the state: it starts an edit from browsing, cancels an
    // addition, and otherwise stores the edit. AddNew_Click() is the counterpart and cancels the
    // edit.
    if (m_state == State::Browsing) {
        // During an edit AddNew is the button that cancels, so its caption changes here. Both
        // early returns below put text 102 back, since no edit has begun by then.
        AddNew->setText(ap.text(132));
        Check17->setEnabled(true);
        Check19->setEnabled(true);
        Check20->setEnabled(true);
        if (!m_list || m_list->isEOF() || m_list->isBOF()) {
            ap.message(1283, Icon::Exclamation);
            AddNew->setText(ap.text(102));
            return;
        }
        // The hold is kept in a member because the edit outlives this call: it ends in a later
        // click, through cancelEdit() or finishStore().
        m_editFlag = InterlockHold(ap, 1);
        if (!m_editFlag) {
            AddNew->setText(ap.text(102));
            return;
        }
        CancelAdd->setText(ap.text(122));
        m_state = State::Editing;
        setEntryLocked(false);
        setBrowseControlsEnabled(false);
        markEditing(true);
        if (ap.settings().flag(QStringLiteral("AutoPriceByDefault")))
            Check14->setChecked(true);
        if (ap.settings().flag(QStringLiteral("EnterSellingPriceAsPrice")))
            Option2->setChecked(true);
        Text4->setFocus();
        setDefaultButton(Command17);
        AddNew->setEnabled(true);
        CancelAdd->setEnabled(true);
        return;
    }
    if (m_state == State::Adding) {
        // Cancel the addition: the record shown before comes back.
        Check19->setEnabled(false);
        Check20->setEnabled(false);
        m_findMode = false;
        Option1->setChecked(true);
        Check7->setChecked(false);
        Combo1->setStyleSheet(QString());
        m_state = State::Browsing;
        setBrowseControlsEnabled(true);
        CommandQuit->setEnabled(true);
        m_editFlag.release();
        // The order of the tests matters: moveToRowId() is tried only with a real row id. With no
        // earlier row, or one that has gone since, the first row is shown.
        step([this] {
            if (m_list && (m_rowBeforeAdd < 0 || !m_list->moveToRowId(m_rowBeforeAdd)))
                m_list->MoveFirst();
            showRecord();
        });
        AddNew->setText(ap.text(102));
        CancelAdd->setText(ap.text(103));
        setEntryLocked(true);
        setDefaultButton(CommandQuit);
        return;
    }
    // Storing the edit.
    if (Text1->text().isEmpty()) {
        Check17->setEnabled(false);
        Check19->setEnabled(false);
        Check20->setEnabled(false);
        ap.message(1277, Icon::Information);
        Text1->setFocus();
        return;
    }
    if (!storeCurrent(false))
        return;
    Check17->setEnabled(false);
    Check19->setEnabled(false);
    Check20->setEnabled(false);
    m_findMode = false;
    m_combo1Status = Combo1->currentText();
    AddNew->setText(ap.text(102));
    CancelAdd->setText(ap.text(103));
    markEditing(false);
    finishStore();
    // Reading the stored row back also renews m_shownCount. Without that, the next edit would take
    // its change of the count from an outdated number.
    step([this] { showRecord(); });
    setDefaultButton(CommandQuit);
    playType();
}

// The boxes into the record, stored as one row. False (with the message shown and the
// window left as it was) when the database refuses it: nothing typed is lost.
bool Form60::storeCurrent(bool adding)
{
    // With Check1 ticked the barcode serves as the stock number too. The copy is made here, so it
    // replaces whatever Text2 held until now.
    if (Check1->isChecked())
        Text2->setText(Text8->text());
    // A cost that is a number is put into money form before it is stored. One that is not stays as
    // typed, and writeBoxesInto() then leaves the field as it was.
    if (auto c = num(Text4))
        write(Text4, money(*c));
    // A cost of 2.50 and a count of 4 show a value of 10. A count that is no number is taken as 0.
    Text38->setText(money(cost() * num(Text12).value_or(0)));
    // The count typed and the count stored, where the edit changed the count.
    std::optional<std::pair<double, double>> counted;
    try {
        Recordset& rs = *m_list;
        Database& db = rs.database();
        // An edit's fields, its change of the count and the stock value from both: all or
        // none. An addition in a transaction too: a row sent alone is stored by a server
        // that took it and stopped answering before it said so (the operator told that it
        // was not, the same Save then storing it twice), one in a transaction only by the
        // COMMIT sent after its answer came.
        Transaction write(db);
        if (adding)
            rs.AddNew();
        else
            rs.Edit();
        writeBoxesInto(rs, adding);
        writePriceFields(rs);
        rs.setField(QStringLiteral("YN4"), 1);
        rs.Update();
        if (adding) {
            // An addition already carries its count and stock value in the row itself, so it only
            // remains to set the list on the new row.
            rs.moveToRowId(rs.LastModified());
        } else {
            // The count as the operator changed it from the one shown, so that the sales of
            // other tills since then stay taken off; a save that left the box as it was
            // shown does not write the count at all.
            const qint64 id = rs.LastModified();
            // An example: the box showed 10, the operator types 12, and meanwhile 3 were sold
            // elsewhere, leaving 7 stored. The difference of 2 is added to the 7, giving 9, where
            // writing the typed 12 would bring the 3 sold back.
            if (Text12->text() != m_shownCountText) {
                // An emptied box means a count of 0. Text that is no number gives no value at all,
                // and the stored count then stays as it is.
                const std::optional<double> typed = Text12->text().isEmpty() ? std::optional<double>(0) : num(Text12);
                // The second comparison is by number, since the text can change without the count
                // changing, as from 10 to 10.0.
                if (typed && *typed != variantNumber(m_shownCount)) {
                    InventoryRecord::addToStock(db, id, *typed - variantNumber(m_shownCount), m_table);
                    // The count is read back inside the transaction, after the change, so that the
                    // typed and the resulting count can be told together: 12 and 9 in the example
                    // above.
                    counted = {*typed, variantNumber(db.scalar(
                                           QStringLiteral("SELECT \"StockCount\" FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)),
                                           {id}))};
                }
            }
            // This runs for an edit even when the count was not touched, because a new cost
            // changes the stock value too. It has to follow addToStock() to work with the new
            // count.
            InventoryRecord::revalueStock(db, {id}, m_table);
        }
        write.commit();
    } catch (const DbError& e) {
        // The transaction object is local to the try block, so it is gone before this line runs.
        // What remains is to drop the row that AddNew() or Edit() opened in the recordset.
        step([this] { m_list->CancelUpdate(); });
        // A server that does not answer is said to, after the window's own sentence: the
        // entries are not at fault, and the same Save works once it answers.
        if (e.unreachable())
            a().messageText(describeFailure(a(), a().text(1277), e), Icon::Exclamation, Buttons::Ok, {}, 1277);
        else
            a().message(1277, Icon::Exclamation);
        return false;
    }
    // Told once the edit is stored, never with its write open.
    if (counted)
        StockCount::tellStored(a(), counted->first, counted->second);
    return true;
}

void Form60::finishStore()
{
    // Both an addition and an edit end here, after storeCurrent() has returned true. The captions
    // and the showing of the record are left to the caller, as they differ between the two.
    clearAutomaticTicks(true);
    for (QCheckBox* c : TaxInPrice)
        c->setChecked(false);
    Combo1->setStyleSheet(QString());
    Command16->setEnabled(true);
    m_state = State::Browsing;
    setEntryLocked(true);
    setBrowseControlsEnabled(true);
    CancelAdd->setEnabled(true);
    Option1->setChecked(true);
    m_editFlag.release();
}

void Form60::writeBoxesInto(Recordset& rs, bool adding)
{
    const QString group1 = a().state().GroupTitles[0];
    auto text = [&rs](const char* f, const QString& v) { rs.setField(QLatin1String(f), v); };
    auto number = [&rs, this](const char* f, const QLineEdit* box, std::optional<double> emptied) {
        // An empty box stores the value given by the caller: 0 for LowStockAlarm, for instance,
        // but NULL for Cost, which passes std::nullopt. An edit can thus clear a cost and find the
        // box empty afterwards.
        if (box->text().isEmpty()) {
            rs.setField(QLatin1String(f), emptied ? QVariant(*emptied) : QVariant());
            return;
        }
        // A box whose text is no number leaves the field as it was.
        if (auto v = num(box))
            rs.setField(QLatin1String(f), *v);
    };
    // The first group title takes the place of an empty group, so the row is still listed under a
    // group.
    const QString group = Combo1->currentText().isEmpty() ? group1 : Combo1->currentText();
    text("Group", group);
    text("Item", Text1->text());
    text("LongDescript", Text3->text());
    text("Category", Text28->text());
    text("BarcodeNo", Text8->text());
    // An addition leaves the column of an empty box unset in the new row. An edit must write the
    // empty text, or a stock number the operator has deleted would stay in the record. The notes
    // below follow the same rule.
    if (!Text2->text().isEmpty() || !adding)
        text("StockNo", Text2->text());
    text("Supplier", Combo9->currentText());
    text("Unit", Text5->text());
    if (!Text20->text().isEmpty() || !adding)
        text("Notes", Text20->text());
    text("T1", Text9->text());
    number("Cost", Text4, std::nullopt);
    // An edit writes the count, and the stock value that follows it, after the record.
    if (adding)
        number("StockCount", Text12, 0);
    number("LowStockAlarm", Text13, 0);
    number("Reorder", Text37, 0);
    number("BC3", Text16, std::nullopt);
    number("BC1", Text41, std::nullopt);
    number("BC2", Text46, std::nullopt);
    number("ParentQty1", ParentQty1, 0);
    if (adding)
        rs.setField(QStringLiteral("StockValue"), cost() * num(Text12).value_or(0));
    bool catOk = false;
    const double cat = Combo2->currentText().toDouble(&catOk);
    rs.setField(QStringLiteral("PriceCat"), catOk ? cat : 1.0);
    for (int i = 0; i < 5; ++i)
        text(kUserFields[i], UserText[i]->text());
    auto flag = [&rs](const char* f, const QCheckBox* c) { rs.setField(QLatin1String(f), c->isChecked() ? 1 : 0); };
    flag("YN3", Check17);
    flag("ParentEnable9", Check19);
    flag("ParentEnable10", Check20);
    const char* exemptFields[4] = {"TaxExempt", "TaxExemptB", "TaxExemptC", "TaxExemptSpec"};
    const char* specialFields[3] = {"UseSpecial", "UseSpecialB", "UseSpecialC"};
    for (int l = 0; l < 4; ++l) {
        const auto& f = PriceFormulas::fieldsOf(PriceFormulas::Level(l));
        flag(exemptFields[l], Exempt[l]);
        number(f.tax1, Tax1[l], 0);
        number(f.tax2, Tax2[l], 0);
        if (l < 3)
            flag(specialFields[l], UseSpecial[l]);
    }
    flag("Special", Check4);
    text("Parent1", Parent1->text());
    // The tick alone does not make the link active: the parent and the quantity must pass
    // linkCanBeActive() as well. The box can therefore come back unticked when the stored record
    // is shown.
    const bool link = ActivateLink->isChecked() && InventoryRecord::linkCanBeActive(Parent1->text(), num(ParentQty1).value_or(0));
    rs.setField(QStringLiteral("ParentEnable1"), link ? 1 : 0);
    flag("CommonBC", CommonBC);
    text("T4", Text47->text());
    text("T3", Text48->text());
    flag("YN1", Check18);
    text("T2", Combo10->currentText());
    text("T5", Combo11->currentText());
}

void Form60::writePriceFields(Recordset& rs)
{
    // This fills the row that storeCurrent() has opened with AddNew() or Edit(), and it must run
    // before the Update() there.
    const double c = cost();
    for (int l = 0; l < 4; ++l) {
        const auto& f = PriceFormulas::fieldsOf(PriceFormulas::Level(l));
        // A level whose box gives no number keeps its stored price before tax and its margin. The
        // price with tax is judged on its own box, so one can be written without the other.
        const std::optional<double> excl = num(Excl[l]);
        if (excl)
            rs.setField(QLatin1String(f.excl), *excl);
        if (auto incl = num(Incl[l]))
            rs.setField(QLatin1String(f.incl), *incl);
        if (excl) {
            // The margin is worked out from the price and the cost rather than read from the
            // profit box, so it also fits a price typed directly. Where profit() gives no result,
            // the stored margin stays.
            if (auto p = PriceFormulas::profit(*excl, c))
                rs.setField(QLatin1String(f.margin), *p);
        }
    }
}

void Form60::holdForRepeat()
{
    // Only what is put in here can be repeated; the tax exemptions and the parent link, for
    // example, are not held. The texts are kept as the boxes show them, so Command29_Click() needs
    // no conversion for them.
    m_held.clear();
    auto keep = [this](const QString& key, const QString& v) { m_held.insert(key, v); };
    keep(QStringLiteral("group"), Combo1->currentText());
    keep(QStringLiteral("cost"), Text4->text());
    keep(QStringLiteral("item"), Text1->text());
    keep(QStringLiteral("category"), Text28->text());
    keep(QStringLiteral("script"), Text3->text());
    keep(QStringLiteral("barcode"), Text8->text());
    keep(QStringLiteral("stockno"), Text2->text());
    keep(QStringLiteral("supplier"), Combo9->currentText());
    keep(QStringLiteral("stock"), Text12->text());
    keep(QStringLiteral("min"), Text13->text());
    keep(QStringLiteral("reorder"), Text37->text());
    keep(QStringLiteral("pricecat"), Combo2->currentText());
    keep(QStringLiteral("unit"), Text5->text());
    keep(QStringLiteral("notes"), Text20->text());
    for (int i = 0; i < 5; ++i)
        keep(QStringLiteral("user%1").arg(i), UserText[i]->text());
    // The last digit of each key is the level: the first tax rate of level 2 is held under tax12,
    // the second rate of level 1 under tax21. Command29_Click() must build the same keys, since a
    // key it does not find gives an empty text, not an error.
    for (int l = 0; l < 4; ++l) {
        keep(QStringLiteral("profit%1").arg(l), Profit[l]->text());
        keep(QStringLiteral("input%1").arg(l), Input[l]->text());
        keep(QStringLiteral("tax1%1").arg(l), Tax1[l]->text());
        keep(QStringLiteral("tax2%1").arg(l), Tax2[l]->text());
    }
}

void Form60::Command29_Click()
{
    if (m_held.isEmpty())
        return;
    for (QCheckBox* c : TaxInPrice)
        c->setChecked(false);
    auto held = [this](const QString& key) { return m_held.value(key).toString(); };
    setComboText(Combo1, held(QStringLiteral("group")));
    write(Text4, held(QStringLiteral("cost")));
    Text1->setText(held(QStringLiteral("item")));
    Text28->setText(held(QStringLiteral("category")));
    Text3->setText(held(QStringLiteral("script")));
    Text8->setText(held(QStringLiteral("barcode")));
    Text2->setText(held(QStringLiteral("stockno")));
    setComboText(Combo9, held(QStringLiteral("supplier")));
    Text12->setText(held(QStringLiteral("stock")));
    Text13->setText(held(QStringLiteral("min")));
    Text37->setText(held(QStringLiteral("reorder")));
    setComboText(Combo2, held(QStringLiteral("pricecat")));
    Text5->setText(held(QStringLiteral("unit")));
    Text20->setText(held(QStringLiteral("notes")));
    for (int i = 0; i < 5; ++i)
        UserText[i]->setText(held(QStringLiteral("user%1").arg(i)));
    // The rates go back before the prices, because the prices with tax in the next loop are worked
    // out from them.
    for (int l = 0; l < 4; ++l) {
        write(Tax1[l], held(QStringLiteral("tax1%1").arg(l)));
        write(Tax2[l], held(QStringLiteral("tax2%1").arg(l)));
    }
    // Prices follow the held profits (or the held input prices when prices are typed).
    for (int l = 0; l < 4; ++l) {
        write(Profit[l], held(QStringLiteral("profit%1").arg(l)));
        write(Input[l], held(QStringLiteral("input%1").arg(l)));
        const double c = cost();
        // A level whose held input price is no number keeps the price before tax that is already
        // in its box, and its price with tax is still worked out again from that.
        if (Option1->isChecked()) {
            writeNumber(Excl[l], PriceFormulas::priceFromProfit(c, num(Profit[l]).value_or(0)));
        } else if (auto in = num(Input[l])) {
            writeNumber(Excl[l], *in);
        }
        if (auto e = num(Excl[l]))
            writeNumber(Incl[l], PriceFormulas::inclFromExcl(*e, rate(Tax1[l]), rate(Tax2[l])));
    }
    // The held entries can be put back once for each addition; startAdding() enables the button
    // again.
    Command29->setEnabled(false);
    a().message(1355, Icon::Information, Buttons::Ok, a().text(1356));
}

// ---- Deleting ---------------------------------------------------------------------------------

void Form60::CommandDelete_Click()
{
    App& ap = a();
    if (m_state != State::Browsing || !m_list)
        return;
    // Under this caption the only row left cannot be deleted. Another list may be emptied by the
    // delete, and the placeholder below then takes over.
    if (m_listCaption == 641 && m_list->RecordCount() == 1) {
        ap.message(1329, Icon::Critical, Buttons::Ok, ap.text(1330));
        return;
    }
    m_findMode = false;
    clearAutomaticTicks(false);
    setDefaultButton(CommandQuit);
    Check7->setChecked(false);
    if (m_list->isEOF() || m_list->isBOF()) {
        ap.message(1283, Icon::Exclamation);
        return;
    }
    if (ap.message(1247, Icon::Question, Buttons::YesNo) != Answer::Yes) {
        step([this] {
            m_list->MoveFirst();
            showRecord();
        });
        return;
    }
    // The flag is taken only after the question has been answered, so it is not held while the
    // message waits for the operator.
    InterlockHold flag1(ap, 1);
    if (!flag1)
        return;
    // Both are read now because openList() below destroys the recordset they come from. The
    // reference is still used after that, so it has to name a database that outlives the list.
    Database& db = m_list->database();
    const qint64 id = m_list->currentRowId();
    // These stand outside the try block because the code after it reads them. A placeholder of 0
    // or more is the id of the row added to an emptied list, and -1 means that none was needed.
    qint64 placeholder = -1;
    bool listTouched = false;
    try {
        // The delete and, when it empties the list, the placeholder: both or neither.
        Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)), {id});
        listTouched = true;
        // The list is read again inside the transaction, so that the count below is taken without
        // the deleted row and the placeholder is decided on before the commit.
        openList(m_filter, m_params, m_orderBy);
        if (m_list->RecordCount() == 0)
            placeholder = InventoryRecord::addPlaceholder(db, ap.state().GroupTitles[0],
                                                          ap.text(InventoryRecord::PlaceholderNotesAfterDelete), m_table);
        tx.commit();
    } catch (const DbError&) {
        // The flag is given back before the message, which may stay open for as long as the
        // operator leaves it.
        flag1.release();
        ap.message(1283, Icon::Exclamation);
        // Nothing was deleted: the window stays on the item it had, which its boxes still
        // show. Only a list read inside the undone delete, without the item, is read again;
        // a file held whole by another program could not even be read now.
        if (listTouched) {
            step([this, id] {
                openList(m_filter, m_params, m_orderBy);
                if (!m_list->moveToRowId(id))
                    m_list->MoveFirst();
                showRecord();
            });
        }
        return;
    }
    flag1.release();
    setBrowseControlsEnabled(true);
    step([this, placeholder] {
        if (placeholder >= 0) {
            // The placeholder belongs to no query list: it shows in the whole inventory.
            openList(m_filter, m_params, m_orderBy);
            if (!m_list->moveToRowId(placeholder)) {
                openList({}, {}, QStringLiteral("\"Group\", \"Item\""));
                m_list->moveToRowId(placeholder);
            }
        } else {
            // The list opened during the delete already lacks the row, so it can be used as it is
            // and needs no further reading.
            m_list->MoveFirst();
        }
        showRecord();
    });
}

} // namespace qv
