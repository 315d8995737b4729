/*
 * Runs a register window for customers or suppliers, with m_customers choosing the tables,
 * captions and messages. openRecords builds the cursor m_rs, navigate moves it, and ShowRecord
 * copies its row into the boxes. m_mode starts in Browse: Command2_Click opens a new record and
 * Command19_Click an existing one, both under the record flag. A second Command2_Click stores it,
 * Command6_Click drops it, and both end in backToBrowse, which releases the flag. Finding and
 * sorting work by reopening the cursor with another filter or order.
 */
#include "registers/RegisterForm.h"

#include "core/AdminGuard.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Controls.h"
#include "platform/PrintCanvas.h"
#include "platform/ReadableColours.h"
#include "platform/Statement.h"

#include <sqlite3.h> // the error codes a failure carries
#include "registers/AccountPostings.h"
#include "core/data/DatabaseFailure.h"
#include "platform/MoneyRounding.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>


namespace qv {

namespace {

const QColor kBlue(0x00, 0x00, 0xff);

// Why a record's number cannot change: its postings cannot be told from another record's,
// or the new number already carries another account's postings.
constexpr int kSharedNumberText = 2460;
constexpr int kTakenNumberText = 2461;
// The register's own words when it cannot be read as it opens, before the file's.
constexpr int CustomersUnreadText = 2823;
constexpr int SuppliersUnreadText = 2824;

// Whether `field` of `table` leads an index of the file (one on every record, in the
// field's own order), so that reading the field in its order reads that index.
bool leadsAnIndex(Database& db, const QString& table, const QString& field)
{
    Statement& q = keptStatement(db, db.dialect().indexLedBy());
    const StatementRowsDropped reset(q);
    q.bind(1, table);
    q.bind(2, field);
    // One row is enough: the answer is whether the query finds anything, not what it finds.
    return q.step();
}

} // namespace

// The name as the program knows it. openRecords and recordCarries pass it through
// configuredTableNameFor before it goes into SQL, and new queries on the register must do the
// same.
QString RegisterForm::tableName() const
{
    return m_customers ? QStringLiteral("Customers") : QStringLiteral("Suppliers");
}

QString RegisterForm::numberField() const
{
    return m_customers ? QStringLiteral("CustNo") : QStringLiteral("SupplierNo");
}

// The boxes that lockDetails opens and closes together. Text6 (the sequence number) and Text30
// (the balance) are not among them, so entering a mode does not open those two.
QList<QLineEdit*> RegisterForm::detailBoxes() const
{
    return {Text31, Text12, Text1, Text13, Text2, Text3, Text4, Text5, Text9, Text10, Text34, Text11,
            Text7,  Text8,  Text15, Text16, Text18, Text19, Text20, Text21, Text22, Text23};
}

// The path that Enter takes through a new record. Command8_Click finds its place by the first box
// here that is still blue. The customer path ends in Text11, the supplier path in Text34, and the
// step after the last box saves.
QList<QLineEdit*> RegisterForm::walkOrder() const
{
    QList<QLineEdit*> order{Text31, Text13, Text12, Text1, Text2, Text3, Text4, Text5, Text9, Text10, Text34};
    if (m_customers)
        order << Text11;
    return order;
}

void RegisterForm::Form_Load()
{
    App& a = app();
    // A task bar and the title bar take room from the screen: every control of the window
    // stays on it above the task bar.
    ScaleFormToWorkArea(a, *this);
    // The captions are replaced only under a language other than the default one; otherwise the
    // texts already in the form stand.
    if (!a.state().LanguageIsDefault) {
        setWindowTitle(a.text(m_customers ? 241 : 249));
        Label6->setText(a.text(m_customers ? 425 : 428));
        Frame1->setTitle(a.text(m_customers ? 242 : 250));
        Command2->setText(a.text(m_customers ? 44 : 35));
        Command19->setText(a.text(m_customers ? 45 : 57));
        Command6->setText(a.text(46));
        Command4->setText(a.text(47));
        Command5->setText(a.text(m_customers ? 48 : 58));
        Frame2->setTitle(a.text(m_customers ? 244 : 251));
        Frame4->setTitle(a.text(243));
        Frame5->setTitle(a.text(245));
        Frame7->setTitle(a.text(246));
        Frame3->setTitle(a.text(247));
        Command3->setText(a.text(m_customers ? 49 : 36));
        Option1->setText(a.text(763));
        Option2->setText(a.text(m_customers ? 764 : 779));
        Command15->setText(a.text(50));
        Command9->setText(a.text(51));
        Command16->setText(a.text(m_customers ? 52 : 59));
        Command1->setText(a.text(m_customers ? 1 : 60));
        Check7->setText(a.text(m_customers ? 755 : 776));
        Check4->setText(a.text(m_customers ? 756 : 777));
        DataCaption->setText(a.text(m_customers ? 767 : 780));
        const std::pair<const char*, int> labels[] = {
            {"Label3", m_customers ? 747 : 775}, {"Label17", 748}, {"Label15", 749}, {"Label1", 750},
            {"Label2", 751}, {"Label8", 752}, {"Label4", 753}, {"Label5", 754}, {"Label11a", 757}, {"Label12", 758},
            {"Label29", 759}, {"Label9", m_customers ? 760 : 778}, {"Label14", 761}, {"Label27", 667},
            {"Label26", 766}, {"Label7", 2553}};
        // A label that the form does not have is passed over, so one list can serve both
        // registers.
        for (const auto& [name, n] : labels)
            if (auto* label = findChild<QLabel*>(QLatin1String(name)))
                label->setText(a.text(n));
        Command20->setText(a.text(2552));
    }
    // The window is centred in the work area, its title bar counted.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        // The top never goes above the work area, since a negative offset becomes 0. With an area
        // 1000 high, a window 700 high and an allowance of 40, the offset would be (1000 - 700 -
        // 40) / 2 = 130; a window 980 high would give -10 and is placed at 0.
        move(r.left() + (r.width() - width()) / 2,
             r.top() + std::max(0, (r.height() - height() - WindowFrameAllowance) / 2));
    }

    // An entry holds the number of its caption, the field, the box that shows the field, and
    // whether the field is searched as a number. The last one decides in List2_Click whether the
    // picked text is turned back into a number.
    if (m_customers) {
        m_findEntries = {{751, QStringLiteral("Address1"), Text2, false}, {752, QStringLiteral("Address2"), Text3, false},
                         {667, QStringLiteral("Balance"), Text30, true},  {753, QStringLiteral("City"), Text4, false},
                         {817, QStringLiteral("Company"), Text13, false}, {738, QStringLiteral("CustNo"), Text31, false},
                         {997, QStringLiteral("Fax"), Text10, false},     {761, QStringLiteral("NormalDC"), Text11, true},
                         {996, QStringLiteral("Phone"), Text9, false},    {1090, QStringLiteral("PriceGroup"), Combo1, false},
                         {1001, QStringLiteral("N10"), Text6, true},      {754, QStringLiteral("State"), Text5, false},
                         {750, QStringLiteral("Surname"), Text1, false}};
        for (const FindEntry& e : m_findEntries)
            m_sortEntries.append({e.text, e.field});
    } else {
        // Orders has no box. FillValueList then reads no values for it, and the value list stays
        // empty.
        m_findEntries = {{751, QStringLiteral("Address1"), Text2, false},  {752, QStringLiteral("Address2"), Text3, false},
                         {753, QStringLiteral("City"), Text4, false},      {817, QStringLiteral("Company"), Text13, false},
                         {1016, QStringLiteral("SupplierNo"), Text31, false}, {997, QStringLiteral("Fax"), Text10, false},
                         {779, QStringLiteral("Orders"), nullptr, false},  {996, QStringLiteral("Phone"), Text9, false},
                         {1001, QStringLiteral("N10"), Text6, true},       {754, QStringLiteral("State"), Text5, false},
                         {750, QStringLiteral("Surname"), Text1, false}};
        for (const FindEntry& e : m_findEntries)
            m_sortEntries.append({e.text, e.field});
    }
    // Each entry of the find and sort lists carries its field: two captions may read alike
    // in a language, so an entry chosen is known by its field, never by its words.
    for (const FindEntry& e : m_findEntries) {
        auto* entry = new QListWidgetItem(a.text(e.text));
        entry->setData(Qt::UserRole, e.field);
        List1->addItem(entry);
    }
    // The sort box lists its captions in alphabetical order.
    QList<std::pair<int, QString>> sorts = m_sortEntries;
    // The sort is stable, so captions that are equal apart from case keep the order of the find
    // list.
    std::stable_sort(sorts.begin(), sorts.end(), [&a](const auto& x, const auto& y) {
        return a.text(x.first).compare(a.text(y.first), Qt::CaseInsensitive) < 0;
    });
    for (const auto& [text, field] : sorts)
        Combo2->addItem(a.text(text), field);
    Combo2->setCurrentIndex(Combo2->findData(QStringLiteral("N10")));

    Combo1->addItem(a.text(869));
    Combo1->addItem(a.text(870));
    Combo1->addItem(a.text(871));
    if (m_customers)
        Combo1->addItem(a.text(740));
    // A price group that becomes empty falls back to the first caption. m_showing holds this back
    // while fillBoxes sets the boxes, because a record may have no group and must not seem to have
    // one.
    connect(Combo1, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (t.isEmpty() && !m_showing)
            Combo1->setCurrentText(this->app().text(869));
    });

    // The field titles are settings.
    const QString prefix = m_customers ? QStringLiteral("CustomerUserFieldTitles") : QStringLiteral("SupplierUserFieldTitles");
    QLineEdit* titleBoxes[5] = {Text19, Text20, Text21, Text22, Text23};
    for (int i = 0; i < 5; ++i)
        titleBoxes[i]->setText(a.settings().text(prefix + QString::number(i + 1)));

    // Comes after the lists and titles, because opening the records shows one at once. lockDetails
    // follows, so the window starts out in Browse with its boxes closed.
    openAll(leavesWhenUnread());
    lockDetails(true);
    setDefaultButton(Command1);
}

int RegisterForm::unreadText() const
{
    return m_customers ? CustomersUnreadText : SuppliersUnreadText;
}

// Runs at each activation, not just the first. A supplier register then reopens its records
// through Reset, while a customer register shows its current record again. On the first activation
// a failed read marks the register unread, and it leaves.
void RegisterForm::Form_Activate()
{
    if (m_unread) {
        leaveUnread();
        return;
    }
    // As the register comes up: one whose first record cannot be read is no more use than
    // one whose records cannot be read at all.
    const bool opening = !m_activated && leavesWhenUnread();
    // Set before any message below, so that an activation following one is not taken for the
    // opening again.
    m_activated = true;
    App& a = app();
    Image1->setVisible(!m_customers || a.state().TooltipsAllowed == 1);
    if (!m_customers)
        Reset(opening);
    else if (opening && !readCurrentRecord(unreadText()))
        m_unread = true;
    else
        ShowRecord();
    // Both Reset and the read above can set the mark. Leaving comes last because nothing may work
    // on the window after it.
    if (m_unread)
        leaveUnread();
}

void RegisterForm::backFromCanvas()
{
    setEnabled(true);
    takeKeyboard(Text31);
    Text31->selectAll();
}

// ---- The cursor --------------------------------------------------------------------------

void RegisterForm::openRecords(const QString& filter, const QVariantList& params, const QString& orderBy, bool readFirst)
{
    App& a = app();
    Database& db = databaseFor(a, tableName());
    const QString table = configuredTableNameFor(a, tableName());
    // The new cursor is complete before the old one is let go. If building it throws, m_rs, the
    // filter and the order still belong together, and callers can go on showing the old record.
    auto rs = std::make_unique<Recordset>(Recordset::table(db, table, filter, params, orderBy));
    m_rs = std::move(rs);
    m_filter = filter;
    m_params = params;
    m_orderBy = orderBy;
    // The query as text, with its parameters still standing as question marks. The cursor itself
    // is opened from the separate parts, not from this text.
    Text17 = QStringLiteral("SELECT * FROM %1%2%3")
                 .arg(quoteIdentifier(table), filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter,
                      orderBy.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orderBy);
    m_rs->MoveFirst();
    // Reading one field fetches the row. With readFirst a record that cannot be read throws here,
    // to the caller; without it ShowRecord meets the failure and tells it itself.
    if (readFirst && hasCurrentRecord())
        m_rs->field(numberField());
    ShowRecord();
}

// Returns false once the operator has been told. With opening set, the failure also marks the
// register unread, which Form_Activate answers by leaving; otherwise the empty register stays up.
bool RegisterForm::openAll(bool opening)
{
    try {
        openRecords({}, {}, {}, opening);
        return true;
    } catch (const DbError& e) {
        // An empty register would look like one without records: the operator is told
        // that it could not be read. At its opening it is not left up empty: it says so
        // in its own words, and goes.
        m_rs.reset();
        // Without a cursor this reads nothing and only blanks the boxes.
        ShowRecord();
        m_unread = opening;
        App& a = app();
        if (opening)
            a.messageText(describeFailure(a, a.text(unreadText()), e), Icon::Exclamation, Buttons::Ok, {}, unreadText());
        else
            a.messageText(describeFailure(a, e), Icon::Exclamation);
        return false;
    }
}

// The guard to use before touching a row. It is false without a cursor, past either end, on a row
// id below 0, and also while a new record is being added, because that one has no stored row yet.
bool RegisterForm::hasCurrentRecord() const
{
    return m_rs && m_rs->editMode() != Recordset::EditMode::AddNew && !m_rs->isEOF() && !m_rs->isBOF()
        && m_rs->currentRowId() >= 0;
}

std::optional<qint64> RegisterForm::currentRow() const
{
    if (!hasCurrentRecord())
        return std::nullopt;
    return m_rs->currentRowId();
}

// Null gives an empty text, so a missing amount is not mistaken for 0. Amounts follow the money
// format. N10 is shown as a whole number where it reads as one and as it stands where it does not.
// FillValueList uses the same method, so numeric values look alike in the list and in the boxes.
QString RegisterForm::displayValue(const QString& field, const QVariant& value) const
{
    if (value.isNull() || !value.isValid())
        return {};
    if (field == QLatin1String("Balance") || field == QLatin1String("N9") || field == QLatin1String("NormalDC"))
        return formatMoney(app(), value.toDouble());
    if (field == QLatin1String("N10")) {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        return ok ? QString::number(n) : value.toString();
    }
    return value.toString();
}

// True also means that there was nothing to read: no current record, or one open for adding or
// editing. False means that the read failed and the operator has already been told. lead is the
// number of a sentence put before the failure, and 0 leaves it out.
bool RegisterForm::readCurrentRecord(int lead)
{
    if (!hasCurrentRecord() || m_rs->editMode() != Recordset::EditMode::None)
        return true;
    try {
        // One field reads the whole row; the boxes then take it from the row read.
        m_rs->field(numberField());
        return true;
    } catch (const DbError& e) {
        App& a = app();
        if (lead)
            a.messageText(describeFailure(a, a.text(lead), e), Icon::Exclamation, Buttons::Ok, {}, lead);
        else
            a.messageText(describeFailure(a, e), Icon::Exclamation);
        return false;
    }
}

void RegisterForm::ShowRecord()
{
    // A record that cannot be read is told and shows as none: boxes that kept another
    // record's values would be handed over, edited or stored as the record the cursor is on.
    fillBoxes(readCurrentRecord() && hasCurrentRecord());
}

// Copies the cursor's row into the boxes, or blanks them when has is false. In that case m_rs is
// not touched and may be null. m_showing is set for the whole run, so change handlers can tell
// this from typing.
void RegisterForm::fillBoxes(bool has)
{
    m_showing = true;
    auto show = [&](QLineEdit* b, const char* field) {
        b->setText(has ? displayValue(QLatin1String(field), m_rs->field(QLatin1String(field))) : QString());
    };
    show(Text31, m_customers ? "CustNo" : "SupplierNo");
    show(Text6, "N10");
    show(Text13, "Company");
    show(Text12, "MrMrs");
    show(Text1, "Surname");
    show(Text2, "Address1");
    show(Text3, "Address2");
    show(Text4, "City");
    show(Text5, "State");
    show(Text9, "Phone");
    show(Text10, "Fax");
    show(Text34, "N9");
    show(Text11, "NormalDC");
    show(Text30, "Balance");
    show(Text7, "UserDef1A");
    show(Text8, "UserDef2A");
    show(Text15, "UserDef3A");
    show(Text16, "UserDef4A");
    show(Text18, "UserDef5A");
    Text24->setPlainText(has ? m_rs->field(QStringLiteral("Notes")).toString() : QString());
    Combo1->setCurrentText(has ? m_rs->field(QStringLiteral("PriceGroup")).toString() : QString());
    // The balance in colour by its sign.
    const double balance = has ? m_rs->field(QStringLiteral("Balance")).toDouble() : 0;
    // A balance of 0, or no record, clears the style, so the colour of the record shown before
    // does not stay behind.
    Text30->setStyleSheet(balance > 0 ? QStringLiteral("color: blue") : balance < 0 ? QStringLiteral("color: %1").arg(warningRed().name()) : QString());
    m_showing = false;
}

// The four Move methods pass their step in here. The new row is read inside the try, so a failure
// shows up while the boxes still hold the old record.
void RegisterForm::navigate(const std::function<void(Recordset&)>& move)
{
    if (!m_rs)
        return;
    const std::optional<qint64> shown = currentRow();
    try {
        move(*m_rs);
        if (hasCurrentRecord())
            m_rs->field(numberField());
    } catch (const DbError& e) {
        // The register stays on the record it shows; where the cursor cannot be put back
        // on it, the boxes show none rather than a record the cursor is not on.
        bool back = false;
        try {
            // Three things must hold for the old record to stay up: there was one, the cursor
            // could be moved back to its row, and the cursor now reports that row.
            back = shown && m_rs->moveToRowId(*shown) && currentRow() == shown;
        } catch (const DbError& again) {
            logDroppedFailure(again);
        }
        if (!back)
            fillBoxes(false);
        app().messageText(describeFailure(app(), e), Icon::Exclamation);
        return;
    }
    ShowRecord();
}

void RegisterForm::MoveFirst()
{
    navigate([](Recordset& rs) { rs.MoveFirst(); });
}

void RegisterForm::MovePrevious()
{
    navigate([](Recordset& rs) {
        rs.MovePrevious();
        // Stepping back from the first record leaves the cursor before it, with no record to show,
        // so it is put on the first again. MoveNext does the same at the other end with the last
        // record.
        if (rs.isBOF())
            rs.MoveFirst();
    });
}

void RegisterForm::MoveNext()
{
    navigate([](Recordset& rs) {
        rs.MoveNext();
        if (rs.isEOF())
            rs.MoveLast();
    });
}

void RegisterForm::MoveLast()
{
    navigate([](Recordset& rs) { rs.MoveLast(); });
}

// ---- Modes -------------------------------------------------------------------------------

void RegisterForm::setDefaultButton(QPushButton* button)
{
    m_defaultButton = button;
}

// Keeps the set and the colour in step. Command8_Click reads m_blue to find its place; the palette
// is only what the operator sees. Setting the colour elsewhere would leave the walk on the wrong
// box.
void RegisterForm::setBlue(QLineEdit* b, bool blue)
{
    if (blue)
        m_blue.insert(b);
    else
        m_blue.remove(b);
    QPalette p = b->palette();
    p.setColor(QPalette::Text, blue ? kBlue : QColor(Qt::black));
    b->setPalette(p);
}

// Takes the background from m_mode, so the mode must be set before the call. Locking also removes
// the blue marks. Command20 is off after each call, whichever way it goes, and a caller that wants
// it on must enable it afterwards.
void RegisterForm::lockDetails(bool locked)
{
    for (QLineEdit* b : detailBoxes())
        b->setEnabled(!locked);
    Text24->setEnabled(!locked);
    Combo1->setEnabled(!locked && m_customers);
    // Text11 is one of the detail boxes, so this must follow the loop above, which would otherwise
    // open it for suppliers too.
    Text11->setEnabled(!locked && m_customers);
    Command20->setEnabled(false);
    const QString background = m_mode == Mode::Editing ? QStringLiteral("#ccffff") : QString();
    for (QLineEdit* b : detailBoxes()) {
        if (b != Text14)
            b->setStyleSheet(background.isEmpty() ? QString() : QStringLiteral("background: %1").arg(background));
    }
    if (locked) {
        for (QLineEdit* b : detailBoxes())
            setBlue(b, false);
    }
}

void RegisterForm::enableHandOver(bool on)
{
    Command1->setEnabled(on);
}

// Called with false when a record is opened and with true by backToBrowse. Command1 follows
// through enableHandOver, which keeps the default button from answering Enter while a record is
// open. Frame5 stays enabled in both cases.
void RegisterForm::enableWindowButtons(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Frame2, Frame3, Frame7, Command16, Command5, Check4, Image4, Command19})
        w->setEnabled(on);
    Frame5->setEnabled(true);
    enableHandOver(on);
}

// One button with two jobs, told apart by m_mode: in Browse it opens a new record, otherwise it
// stores the open one. When storing is refused or fails, the mode stays as it is and the typed
// values stay in the boxes, so the operator can correct them and press again.
void RegisterForm::Command2_Click()
{
    App& a = app();
    AddCust = 1;
    if (m_mode != Mode::Browse) {
        // Second press: store the open record.
        if (m_customers && Text13->text().trimmed().isEmpty())
            Text13->setText(a.text(1041));
        // The number is what ties postings to an account, so a record is not stored without one.
        // The text is trimmed for the test, so spaces alone count as empty.
        if (Text31->text().trimmed().isEmpty()) {
            a.message(1265, Icon::Exclamation);
            Text31->setFocus();
            return;
        }
        try {
            // A changed number may have to take postings along or be refused, so an edit goes
            // through storeEdit. A new record is written and updated directly.
            if (m_mode == Mode::Editing) {
                if (!storeEdit())
                    return;
            } else {
                writeBoxes();
                m_rs->Update();
            }
        } catch (const DbError& e) {
            a.messageText(describeFailure(a, a.text(2383), e), Icon::Exclamation, Buttons::Ok, {}, 2383);
            return;
        }
        afterSave();
        return;
    }

    // First press: a new record with the next sequence number. The number is taken under
    // flag 2, so that two stations never propose the same one.
    m_recordFlag = InterlockHold(a, 2);
    // Without the flag nothing has been changed yet, and the register simply stays in Browse.
    if (!m_recordFlag)
        return;
    Combo2->setCurrentIndex(Combo2->findData(QStringLiteral("N10")));
    Text33 = QStringLiteral("N10");
    qlonglong next = 1;
    try {
        // Drops the filter of an earlier search and puts the whole table in number order, in
        // keeping with what Combo2 now shows.
        openRecords({}, {}, QStringLiteral("\"N10\""));
        const Accounts::NewRecordNumber offered = Accounts::newRecordNumber(a, tableName());
        next = offered.number;
        // Until the mode becomes Adding, each way out has to release the flag itself. After that
        // backToBrowse does it, for a save as well as for a cancel.
        if (offered.taken) {
            m_recordFlag.release();
            a.message(1264, Icon::Exclamation);
            setDefaultButton(Command1);
            return;
        }
        m_rs->AddNew();
    } catch (const DbError& e) {
        m_recordFlag.release();
        a.messageText(describeFailure(a, e), Icon::Exclamation);
        return;
    }
    m_mode = Mode::Adding;
    // With a new record open hasCurrentRecord is false, so this blanks the boxes. The defaults
    // must therefore be filled in afterwards.
    ShowRecord();
    lockDetails(false);
    enableWindowButtons(false);
    Command20->setEnabled(false);
    Command6->setEnabled(true);
    Command4->setEnabled(false);
    Command2->setText(a.text(115));
    if (m_customers)
        Combo1->setCurrentText(a.text(869));
    m_showing = true;
    // The sequence number is also offered as the account number. If the next number is 58, both
    // boxes show 58; the operator can type over Text31, while N10 keeps the 58.
    Text6->setText(QString::number(next));
    Text31->setText(QString::number(next));
    m_showing = false;
    for (QLineEdit* b : detailBoxes())
        setBlue(b, false);
    // Blue marks what is still to be filled in. The title boxes, Text19 to Text23, stay black
    // because they belong to the settings and not to the record.
    for (QLineEdit* b : {Text31, Text12, Text1, Text13, Text2, Text3, Text4, Text5, Text9, Text10, Text34, Text11, Text7, Text8,
                         Text15, Text16, Text18})
        setBlue(b, true);
    Text31->setFocus();
    Text31->selectAll();
}

// Copies the boxes into the record that AddNew or Edit has opened; the caller must still call
// Update to store it. The field titles do not wait for that, as they go straight to the settings.
void RegisterForm::writeBoxes()
{
    App& a = app();
    auto set = [&](const char* field, const QVariant& v) { m_rs->setField(QLatin1String(field), v); };
    // An empty box is written as null, not as an empty string.
    auto textOrNull = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    set(m_customers ? "CustNo" : "SupplierNo", Text31->text());
    set("N10", Text6->text().toLongLong());
    set("Company", textOrNull(Text13->text()));
    set("MrMrs", textOrNull(Text12->text()));
    set("Surname", textOrNull(Text1->text()));
    set("Address1", textOrNull(Text2->text()));
    set("Address2", textOrNull(Text3->text()));
    set("City", textOrNull(Text4->text()));
    set("State", textOrNull(Text5->text()));
    set("Phone", textOrNull(Text9->text()));
    set("Fax", textOrNull(Text10->text()));
    // The amounts are stored as the money format shows them.
    const QString format = a.state().NormalFormat;
    set("N9", MoneyRounding::toFormat(readTypedNumber(a, Text34->text()).value_or(0), format));
    // Only customers have these two written, matching the boxes that lockDetails opens. A text
    // that does not read as a number is stored as 0, here as for N9 above.
    if (m_customers) {
        set("NormalDC", MoneyRounding::toFormat(readTypedNumber(a, Text11->text()).value_or(0), format));
        set("PriceGroup", Combo1->currentText());
    }
    set("Notes", textOrNull(Text24->toPlainText()));
    set("UserDef1A", textOrNull(Text7->text()));
    set("UserDef2A", textOrNull(Text8->text()));
    set("UserDef3A", textOrNull(Text15->text()));
    set("UserDef4A", textOrNull(Text16->text()));
    set("UserDef5A", textOrNull(Text18->text()));
    set("YN4", 1);
    // The field titles are settings shared by the station.
    const QString prefix = m_customers ? QStringLiteral("CustomerUserFieldTitles") : QStringLiteral("SupplierUserFieldTitles");
    QLineEdit* titleBoxes[5] = {Text19, Text20, Text21, Text22, Text23};
    step([&] {
        Settings& s = a.settings();
        for (int i = 0; i < 5; ++i) {
            const QString name = prefix + QString::number(i + 1);
            // Compared first, so that a title left as it was causes no write.
            if (s.text(name) != titleBoxes[i]->text()) {
                const auto [table, field] = s.location(name);
                s.storeField(table, field, titleBoxes[i]->text());
            }
        }
    });
}

QString RegisterForm::postingsTable() const
{
    return m_customers ? QStringLiteral("InvoiceRecord") : QStringLiteral("OrdersRecord");
}

// Customer postings call the number CustomerNo while the customer table calls it CustNo, so
// numberField cannot stand in for this. For suppliers the two names happen to be the same.
QString RegisterForm::postingsNumberField() const
{
    return m_customers ? QStringLiteral("CustomerNo") : QStringLiteral("SupplierNo");
}

// Looks for a single row instead of counting them: a hit gives the value 1, which is valid, and no
// hit gives an invalid value.
bool RegisterForm::postingsCarry(const QString& number)
{
    App& a = app();
    return databaseFor(a, postingsTable())
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                    .arg(quoteIdentifier(postingsTable()), quoteIdentifier(postingsNumberField())),
                {number})
        .isValid();
}

// exceptRow leaves out the record being edited. It still carries the number itself, and without
// the exception each number would look shared.
bool RegisterForm::recordCarries(const QString& number, qint64 exceptRow)
{
    App& a = app();
    return databaseFor(a, tableName())
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND rowid <> ? LIMIT 1")
                    .arg(quoteIdentifier(configuredTableNameFor(a, tableName())), quoteIdentifier(numberField())),
                {number, exceptRow})
        .isValid();
}

// Stores the open edit and, when the number has changed, rewrites the account's postings to the
// new one. False means that the new number was refused and the edit is still open. Database
// failures pass through to Command2_Click, which tells them.
bool RegisterForm::storeEdit()
{
    App& a = app();
    // Must be read before writeBoxes, which puts the new number into the same field.
    const QString before = m_rs->field(numberField()).toString();
    const QString after = Text31->text();
    const qint64 row = m_rs->currentRowId();
    // Say 12 is changed to 40. If postings carry 12, they have to move; should another record also
    // have 12, the change is refused as shared. If postings already carry 40, it is refused as
    // taken, whether or not 12 has any. Otherwise the postings of 12 become postings of 40.
    const bool moves = before != after && postingsCarry(before);
    if (before != after) {
        // Postings are tied to an account by its number alone: those of a number that two
        // records share cannot be told apart, and those under the new number are another
        // account's.
        int refused = 0;
        if (moves && recordCarries(before, row))
            refused = kSharedNumberText;
        else if (postingsCarry(after))
            refused = kTakenNumberText;
        if (refused) {
            // The message names the number that stands in the way: the old one when it is shared,
            // the new one when it is taken.
            a.messageText(a.text(refused).arg(refused == kSharedNumberText ? before : after), Icon::Exclamation,
                          Buttons::Ok, {}, refused);
            Text31->setFocus();
            return false;
        }
    }
    Database& db = databaseFor(a, tableName());
    Database& postings = databaseFor(a, postingsTable());
    Transaction tx(db);
    writeBoxes();
    if (moves) {
        // Kept in one transaction with the record where both live in one file, as they do
        // unless the register's file has been pointed elsewhere by hand.
        std::optional<Transaction> own;
        // When both names lead to the same Database object, tx already covers the postings, and a
        // second transaction is opened only for a separate one.
        if (&postings != &db)
            own.emplace(postings);
        postings.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                          .arg(quoteIdentifier(postingsTable()), quoteIdentifier(postingsNumberField())),
                      {after, before});
        m_rs->Update();
        if (own)
            own->commit();
    } else {
        m_rs->Update();
    }
    tx.commit();
    return true;
}

void RegisterForm::afterSave()
{
    App& a = app();
    // Taken before the requery below, which builds the rows anew and loses the cursor's place.
    const qint64 stored = m_rs->LastModified();
    backToBrowse();
    // The cursor on the record just stored.
    step([&] {
        m_rs->Requery();
        m_rs->moveToRowId(stored);
    });
    ShowRecord();
    Text31->setFocus();
    if (!m_customers)
        Command3->setEnabled(true);
    if (m_customers && Check7->isChecked()) {
        // Cycle Add: the next record opens at once, waiting in Name or Company.
        Command2_Click();
        // The call above may come back without a new record, for instance when the flag is not
        // free, so the mode is checked first. The step then takes the walk from Text31 to Text13,
        // leaving the proposed number as it is.
        if (m_mode == Mode::Adding)
            Command8_Click();
    }
    Q_UNUSED(a);
}

// The common end of a save and a cancel. The mode changes first because lockDetails takes the
// background from it. The flag goes last, once the record is no longer open.
void RegisterForm::backToBrowse()
{
    App& a = app();
    m_mode = Mode::Browse;
    Command2->setText(a.text(m_customers ? 44 : 35));
    Command6->setEnabled(false);
    Command4->setEnabled(true);
    lockDetails(true);
    enableWindowButtons(true);
    setDefaultButton(Command1);
    m_recordFlag.release();
}

void RegisterForm::Command19_Click()
{
    App& a = app();
    AddCust = 0;
    // With no sequence number shown or no record under the cursor there is nothing to edit; the
    // records are read again and the register stays in Browse.
    if (Text6->text().isEmpty() || !hasCurrentRecord()) {
        QApplication::beep();
        step([&] { m_rs->Requery(); });
        ShowRecord();
        return;
    }
    // The same flag that guards the numbering of new records, held here until the edit is stored
    // or cancelled. If Edit() fails it is given back at once.
    m_recordFlag = InterlockHold(a, 2);
    if (!m_recordFlag)
        return;
    try {
        m_rs->Edit();
    } catch (const DbError& e) {
        m_recordFlag.release();
        a.messageText(describeFailure(a, e), Icon::Exclamation);
        ShowRecord();
        return;
    }
    // The titles are settings, so cancelling the record's edit would not bring them back. They are
    // kept here for Command6_Click.
    m_heldTitles.clear();
    for (QLineEdit* t : {Text19, Text20, Text21, Text22, Text23})
        m_heldTitles << t->text();
    m_mode = Mode::Editing;
    lockDetails(false);
    // lockDetails has just opened this box for customers. During an edit it stays closed until
    // Command20_Click opens it. Both this line and the next must follow lockDetails, which would
    // undo them.
    Text11->setEnabled(false);
    Command20->setEnabled(m_customers);
    enableWindowButtons(false);
    Command4->setEnabled(false);
    Command6->setEnabled(true);
    Command2->setText(a.text(115));
}

void RegisterForm::Command6_Click()
{
    if (m_mode == Mode::Browse)
        return;
    // A new record is discarded unsaved; an edit goes back to what was stored. Nothing
    // stored is ever deleted here.
    if (m_rs)
        m_rs->CancelUpdate();
    if (m_mode == Mode::Editing && m_heldTitles.size() == 5) {
        QLineEdit* titles[5] = {Text19, Text20, Text21, Text22, Text23};
        for (int i = 0; i < 5; ++i)
            titles[i]->setText(m_heldTitles.at(i));
    }
    // A cancel ends Cycle Add as well; left ticked, the next save would open yet another record.
    Check7->setChecked(false);
    backToBrowse();
    step([&] {
        // Giving up a new record can leave the cursor on no record, and then the last one is
        // shown.
        if (m_rs && !hasCurrentRecord())
            m_rs->MoveLast();
    });
    ShowRecord();
}

// Deletes the record shown, after one question. The deletion goes by row id through Accounts and
// not through the cursor, so the cursor must be requeried before it moves again.
void RegisterForm::Command5_Click()
{
    App& a = app();
    if (a.message(m_customers ? 1247 : 1227, Icon::Question, Buttons::YesNo) != Answer::Yes)
        return;
    const std::optional<qint64> row = currentRow();
    if (!row)
        return;
    const Accounts::Result r = Accounts::deleteRecords(a, tableName(), {*row});
    if (!r.ok) {
        a.messageText(a.text(2384) + QStringLiteral("\n") + r.error, Icon::Exclamation, Buttons::Ok, {}, 2384);
        return;
    }
    step([&] { m_rs->Requery(); });
    MoveFirst();
}

// Opens the discount box during a customer edit. AdminGuard is asked only where
// RestrictPriceChanging is set; a refusal leaves the box closed and the button enabled for another
// try.
void RegisterForm::Command20_Click()
{
    App& a = app();
    if (a.settings().flag(QStringLiteral("RestrictPriceChanging")) && !AdminGuard(a, this))
        return;
    Text11->setEnabled(true);
    Command20->setEnabled(false);
    Text11->setFocus();
}

// One step of the walk through a new record. If Text31 and Text13 are done, the first blue box is
// Text12 at index 2: it turns black, and Text1 at index 3 gets the keyboard with its text
// selected. From the last box the step saves instead.
void RegisterForm::Command8_Click()
{
    App& a = app();
    const QList<QLineEdit*> order = walkOrder();
    int at = -1;
    for (int i = 0; i < order.size(); ++i) {
        if (m_blue.contains(order.at(i))) {
            at = i;
            break;
        }
    }
    // With no blue box left the walk counts as standing in the last one, so Enter goes on to save.
    if (at < 0)
        at = order.size() - 1;
    if (at < order.size() - 1) {
        setBlue(order.at(at), false);
        order.at(at + 1)->setFocus();
        order.at(at + 1)->selectAll();
        setBlue(order.at(at + 1), true);
        return;
    }
    // The last box: the customer register checks the discount before it saves.
    QLineEdit* last = order.last();
    if (m_customers) {
        const std::optional<double> v = readTypedNumber(a, last->text());
        // A text that is no number becomes a formatted 0 and the walk stays in the box, still
        // blue. The operator sees the 0 before a further Enter saves it.
        if (!v) {
            last->setText(formatMoney(a, 0));
            last->setFocus();
            last->selectAll();
            return;
        }
        last->setText(formatMoney(a, *v));
    }
    setBlue(last, false);
    // The mode is Adding here, so this is the second press, the one that stores.
    Command2_Click();
}

// Deletes in bulk: all records of the cursor but the first or, with Check4 ticked, the one shown.
// AdminGuard and two questions stand before it. The second question is asked only after a Yes to
// the first, and a No to either changes nothing.
void RegisterForm::Image4_Click()
{
    App& a = app();
    if (m_customers)
        a.message(1208, Icon::Exclamation);
    if (!AdminGuard(a, this))
        return;
    // The second question says what goes: every record but the first, or the one shown.
    const int question = m_customers ? (Check4->isChecked() ? 2608 : 2607) : (Check4->isChecked() ? 2610 : 2609);
    if (a.message(1247, Icon::Question, Buttons::YesNo) != Answer::Yes
        || a.message(question, Icon::Critical, Buttons::YesNo) != Answer::Yes) {
        a.message(1248, Icon::Information);
        return;
    }
    if (!m_rs)
        return;
    // Noted now, because the walk below takes the cursor off the record shown.
    const std::optional<qint64> current = currentRow();
    // The rows of the cursor in its order: the first stays.
    QList<qint64> rows;
    step([&] {
        m_rs->MoveFirst();
        while (!m_rs->isEOF()) {
            rows << m_rs->currentRowId();
            m_rs->MoveNext();
        }
    });
    // With one row or none there is nothing to delete beside the first, and this holds for a
    // single deletion too. After a search the cursor has only the records found, so those are
    // counted and not the whole table. The walk has run to the end, hence the requery before
    // showing.
    if (rows.size() <= 1) {
        a.message(m_customers ? 1250 : 1316, Icon::Exclamation);
        step([&] { m_rs->Requery(); });
        ShowRecord();
        return;
    }
    const bool onlyThis = Check4->isChecked();
    QList<qint64> doomed;
    if (onlyThis) {
        if (current)
            doomed << *current;
    } else {
        // Rows 4, 9 and 15 in the cursor's order give 9 and 15 here. Which record survives
        // therefore depends on the sort order in use.
        doomed = rows.mid(1);
    }
    const Accounts::Result r = Accounts::deleteRecords(a, tableName(), doomed);
    if (!r.ok)
        a.messageText(a.text(2384) + QStringLiteral("\n") + r.error, Icon::Exclamation, Buttons::Ok, {}, 2384);
    else if (!onlyThis)
        a.message(1249, Icon::Information);
    step([&] { m_rs->Requery(); });
    MoveFirst();
}

// ---- Finding and sorting -------------------------------------------------------------------

void RegisterForm::List1_Click()
{
    const int row = List1->currentRow();
    if (row < 0)
        return;
    const QString field = List1->item(row)->data(Qt::UserRole).toString();
    for (const FindEntry& e : m_findEntries) {
        // Text32 keeps the field for FillValueList and List2_Click. It is taken from the entries,
        // so a name that is not one of them does not get into their SQL.
        if (e.field == field) {
            Text32 = e.field;
            break;
        }
    }
    FillValueList();
}

// Rebuilds the list of values for the field in Text32. Reopening all the records first ends an
// earlier search. m_valueList and List2 must hold the same values in the same order, because
// SearchTextChanged takes a row found in one as a row of the other.
void RegisterForm::FillValueList()
{
    App& a = app();
    List2->clear();
    m_valueList = {};
    const FindEntry* entry = nullptr;
    for (const FindEntry& e : m_findEntries)
        if (e.field == Text32)
            entry = &e;
    // A list that could not be read whole would offer the records it has as if they were
    // all: the operator is told, and the boxes show the record the cursor is on.
    try {
        openRecords({}, {}, {});
        if (entry && entry->box) {
            Database& db = databaseFor(a, tableName());
            const QString table = configuredTableNameFor(a, tableName());
            // A text field with an index of its own is read in the index's order, which is
            // nearly the list's: sorting it then takes little more than a look at each
            // value (ValueList). Other fields come in the order they were stored.
            const bool inIndexOrder = !entry->numeric && leadsAnIndex(db, table, entry->field);
            // A prepared statement read straight: a register of a hundred thousand records is
            // read here.
            Statement& q = keptStatement(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                                      .arg(quoteIdentifier(entry->field), quoteIdentifier(table),
                                                           inIndexOrder ? quoteIdentifier(entry->field)
                                                                        : QStringLiteral("rowid")));
            const StatementRowsDropped reset(q);
            QStringList values;
            while (q.step()) {
                // A text is shown as it is stored: taken as it stands, with no value made
                // on the way.
                const QString shown = entry->numeric ? displayValue(entry->field, q.value(0)) : q.text(0);
                // Empty values are left out, as no typed beginning could lead to them.
                if (!shown.isEmpty())
                    values << shown;
            }
            m_valueList = ValueList(std::move(values));
            List2->setValues(m_valueList.values());
        }
    } catch (const DbError& e) {
        a.messageText(describeFailure(a, e), Icon::Exclamation);
        ShowRecord();
    }
    Text14->clear();
    if (isVisible())
        Text14->setFocus();
}

// Searches while the operator types. With Bath, Bristol and Bury in the list, typing Br finds row
// 1, selects it and opens its records through List2_Click. An empty text or one without a match
// only takes the selection away; the cursor stays where it was.
void RegisterForm::SearchTextChanged(const QString& text)
{
    if (text.isEmpty()) {
        List2->setCurrentRow(-1);
        return;
    }
    const int row = m_valueList.firstStartingWith(text);
    if (row >= 0 && row < List2->count()) {
        List2->setCurrentRow(row);
        List2_Click();
        return;
    }
    List2->setCurrentRow(-1);
}

// Opens the records whose field equals the picked value. Where several share it, all of them are
// in the cursor, and the Move methods walk through those alone until the records are reopened.
void RegisterForm::List2_Click()
{
    App& a = app();
    const QString picked = List2->currentText();
    if (List2->currentRow() < 0)
        return;
    bool numeric = false;
    for (const FindEntry& e : m_findEntries)
        if (e.field == Text32)
            numeric = e.numeric;
    QVariant value = picked;
    // Numeric values are listed in their displayed form, so the picked text has to be read back
    // into a number before it is compared with the field.
    if (numeric) {
        const std::optional<double> v = readTypedNumber(a, picked);
        if (!v) {
            a.message(m_customers ? 1277 : 1262, Icon::Exclamation);
            return;
        }
        value = *v;
    }
    try {
        // The value goes in as a parameter, so an apostrophe in it does no harm; the field name
        // cannot be a parameter and is quoted instead.
        openRecords(QStringLiteral("%1 = ?").arg(quoteIdentifier(Text32)), {value}, {});
    } catch (const DbError& e) {
        // A search that ran and met a file it could not read names the file; one that
        // could not run at all asks for the entries to be checked.
        if (e.file().isEmpty() || e.code() == SQLITE_ERROR)
            a.message(m_customers ? 1277 : 1262, Icon::Exclamation);
        else
            a.messageText(describeFailure(a, e), Icon::Exclamation);
        // If the new cursor could not be built, m_rs is still the old one and its record is shown
        // again.
        ShowRecord();
    }
}

// Reopens all records in the chosen order, which also ends a search. Surname is the second key:
// records alike in the first, such as those of one city, come in order of name.
void RegisterForm::Combo2_Click()
{
    const QString field = Combo2->currentData().toString();
    for (const auto& e : m_sortEntries) {
        if (e.second == field) {
            Text33 = e.second;
            break;
        }
    }
    try {
        openRecords({}, {}, QStringLiteral("%1, \"Surname\"").arg(quoteIdentifier(Text33)));
    } catch (const DbError& e) {
        app().messageText(describeFailure(app(), e), Icon::Exclamation);
        ShowRecord();
    }
}

// Ends a search and empties the search box. List2 and m_valueList are cleared together, as a row
// of one must stay a row of the other. The result of openAll is not needed: it has told a failure
// itself and, with opening set, noted it in m_unread.
void RegisterForm::Reset(bool opening)
{
    openAll(opening);
    Text14->clear();
    List2->clear();
    m_valueList = {};
    Combo2->setCurrentIndex(Combo2->findData(QStringLiteral("N10")));
    Text33 = QStringLiteral("N10");
}

// ---- Keys --------------------------------------------------------------------------------

bool RegisterForm::eventFilter(QObject* watched, QEvent* event)
{
    // What Enter does depends on the mode: Adding takes a step of the walk, Editing stores at
    // once, and Browse clicks the default button if it is enabled. Returning true keeps the key
    // from the watched control.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // In the notes Enter starts a new line, so the key is left to the box in each mode.
            if (watched == Text24)
                return false;
            if (m_mode == Mode::Adding) {
                Command8_Click();
                return true;
            }
            if (m_mode == Mode::Editing) {
                Command2_Click();
                return true;
            }
            if (m_defaultButton && m_defaultButton->isEnabled()) {
                m_defaultButton->click();
                return true;
            }
        }
    }
    return Form::eventFilter(watched, event);
}

// Uses up at most one flag per call. With both at 1, the first resize clears
// RegisterReportOverflow, the second clears FormScaled, and only the third is acted on.
bool RegisterForm::resizeOnlyClearsFlag()
{
    RuntimeState& s = app().state();
    for (qint16* flag : {&s.RegisterReportOverflow, &s.FormScaled}) {
        if (*flag == 1) {
            *flag = 0;
            return true;
        }
    }
    return false;
}

// Handles an Enter that no control has used up. It counts only while the default button is
// enabled; otherwise it goes on to Form like other keys.
void RegisterForm::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_defaultButton
        && m_defaultButton->isEnabled()) {
        if (m_mode == Mode::Adding)
            Command8_Click();
        else
            m_defaultButton->click();
        return;
    }
    Form::keyPressEvent(event);
}

// ---- Lists -------------------------------------------------------------------------------

void RegisterForm::Command15_Click()
{
    // Both list buttons lead to printList, and the argument is the whole difference between them.
    printList(false);
}

void RegisterForm::Command9_Click()
{
    printList(true);
}

} // namespace qv
