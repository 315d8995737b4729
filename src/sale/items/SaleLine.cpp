#include "sale/items/SaleLine.h"

#include "core/NumericGuards.h"
#include "core/data/CommitInDoubt.h"
#include "core/data/OpenSaleLost.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "core/data/UnitOfWork.h"
#include "core/ports/ProgramWindows.h"
#include "core/ports/StockSelector.h"
#include "platform/Database.h"
#include "platform/MoneyRounding.h"
#include "platform/NumberText.h"
#include "platform/Sound.h"
#include "platform/Statement.h"
#include "core/data/Ports.h"
#include "sale/items/FirstLineNumber.h"
#include "sale/items/Form56.h"
#include "sale/items/LineDefaults.h"
#include "sale/items/PriceComputer.h"
#include "sale/touch/TouchScreen.h"
#include "platform/BusyCursor.h"
#include "core/data/DatabaseFailure.h"

#include <QApplication>
#include <QDate>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <cmath>
#include <limits>
#include <memory>

namespace qv {

namespace {

// What accepting a line writes: the item's stock and the open-sale row, one transaction
// over the two files (or the server's tables).
const QStringList LineTables{QStringLiteral("Inventory"), QStringLiteral("Temporary")};

Form* loadedStockSelector(App& app)
{
    StockSelector* selector = loadedPort<StockSelector>(app);
    return selector ? &selector->selectorWindow() : nullptr;
}

// A stored amount: a number, or a text written with "."; an empty field is 0.
std::optional<double> storedAmount(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0.0;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return 0.0;
        return NumberText::read(text, QLatin1Char('.'));
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace

// ---- The open-sale row --------------------------------------------------------------------

QStringList SaleLine::TemporaryRow::fieldNames()
{
    return {QStringLiteral("STN"),        QStringLiteral("SimulDetail"), QStringLiteral("Tax"),
            QStringLiteral("Tax1"),       QStringLiteral("Tax2"),        QStringLiteral("Tax1Diff"),
            QStringLiteral("Tax2Diff"),   QStringLiteral("TotalPriceTaxed"), QStringLiteral("SaleDate"),
            QStringLiteral("Group"),      QStringLiteral("Category"),    QStringLiteral("UserName"),
            QStringLiteral("Quantity"),   QStringLiteral("StockNo"),     QStringLiteral("Description"),
            QStringLiteral("Price"),      QStringLiteral("Unit"),        QStringLiteral("PriceTaxed"),
            QStringLiteral("N4"),         QStringLiteral("N3"),          QStringLiteral("Gross_"),
            QStringLiteral("TotalPrice"), QStringLiteral("Customer"),    QStringLiteral("RefNumber"),
            QStringLiteral("Profit")};
}

QVariantList SaleLine::TemporaryRow::values() const
{
    // The amounts as a table stores them: the differences and the profit are formed from
    // rounded totals and carry binary noise that the file must not keep.
    const auto m = [](double v) { return MoneyRounding::asStored(v); };
    return {STN,      SimulDetail, m(Tax),   m(Tax1),       m(Tax2),     m(Tax1Diff),    m(Tax2Diff),
            m(TotalPriceTaxed), SaleDate, Group, Category, UserName, Quantity, StockNo, Description, m(Price),
            Unit,     m(PriceTaxed), m(N4), m(N3), m(Gross_), m(TotalPrice), Customer, RefNumber, m(Profit)};
}

namespace {

// The names of the open-sale row's fields as the insert names them, what it took last.
QStringList insertedNames()
{
    QStringList names;
    for (const QString& f : SaleLine::TemporaryRow::fieldNames())
        names << quoteIdentifier(f);
    names << quoteIdentifier(QStringLiteral("StockRowId")) << quoteIdentifier(QStringLiteral("StockTaken"));
    return names;
}

// The row as the table holds it once stored: the fields the insert named, and the spare
// fields it leaves without a value.
QVariantMap storedRowOf(const QVariantList& values)
{
    QVariantMap stored;
    QStringList names = SaleLine::TemporaryRow::fieldNames();
    names << QStringLiteral("StockRowId") << QStringLiteral("StockTaken");
    for (int i = 0; i < names.size(); ++i)
        stored.insert(names.at(i), values.at(i));
    for (const char* spare : {"Spare1", "Spare2", "Spare3"})
        stored.insert(QLatin1String(spare), QVariant());
    return stored;
}

// Where the row's values hold the sale's number.
int refNumberAt()
{
    static const int at = int(SaleLine::TemporaryRow::fieldNames().indexOf(QStringLiteral("RefNumber")));
    return at;
}

// The line a station stored last, read back where the answer to its COMMIT was lost: its
// row as stored, what it took of the stock, and the number it carries (a station stores
// one line at a time).
struct LatestLine
{
    QVariantMap row;
    qint64 stockRowId = 0;
    double stockTaken = 0;
    FirstLineNumber::Taken number;
};
std::optional<LatestLine> readLatestLine(Database& db, qint32 stn)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM \"Temporary\" WHERE \"STN\" = ? ORDER BY rowid DESC LIMIT 1")
                              .arg(insertedNames().join(QStringLiteral(", "))),
                          {stn});
    if (!q.next())
        return std::nullopt;
    QVariantList values;
    for (int i = 0; i < q.record().count(); ++i)
        values << q.value(i);
    LatestLine l;
    l.row = storedRowOf(values);
    l.stockRowId = l.row.value(QStringLiteral("StockRowId")).toLongLong();
    l.number.number = l.row.value(QStringLiteral("RefNumber")).toInt();
    l.stockTaken = l.row.value(QStringLiteral("StockTaken")).toDouble();
    return l;
}
// The line of a COMMIT the server made (its answer lost) read back, what the lost answers
// would have given it. A read that fails here is told as the line maybe stored, never as
// nothing stored: the line is stored, and pressed again it must be taken as such.
struct ReadBackLost : DbError
{
    explicit ReadBackLost(const DbError& e)
        : DbError(e)
    {
        setOutcomeUnknown();
    }
};

LatestLine latestLine(Database& db, qint32 stn)
{
    std::optional<LatestLine> l;
    try {
        l = readLatestLine(db, stn);
    } catch (const DbError& e) {
        throw ReadBackLost(e);
    }
    if (!l)
        throw DbError(QStringLiteral("a line whose COMMIT was made is not stored"));
    return std::move(*l);
}

// A line whose COMMIT was sent to the shop's server and whose outcome could not be told
// before its press ended (the answer lost, and the look-up too): the operator was told that
// it may be stored. The same line pressed again is looked up first and never stored twice
// (keepInDoubt, madeAfterAll).
struct LineInDoubt
{
    QVariantList values; // the line's row as it was sent, its number aside
    bool numbering = false;
};

// Whether the row `stored` (as readLatestLine reads it) is the line sent as `sent`: its
// station, item and amounts, as the server gives them back.
bool sameLine(const QVariantMap& stored, const QVariantList& sent)
{
    const QStringList names = SaleLine::TemporaryRow::fieldNames();
    for (const char* text : {"STN", "StockNo", "Description"}) {
        const QString name = QLatin1String(text);
        if (stored.value(name).toString() != sent.at(names.indexOf(name)).toString())
            return false;
    }
    for (const char* amount : {"Quantity", "TotalPriceTaxed"}) {
        const QString name = QLatin1String(amount);
        if (stored.value(name).toDouble() != sent.at(names.indexOf(name)).toDouble())
            return false;
    }
    return true;
}

// Where the line `row` asks to be stored while a line is in doubt: the one in doubt looked
// up. The same line found stored is the line stored now, read back as the lost answers
// would have given it. Another line of this sale found stored (the operator went on to a
// different one) is on the sale after all: its row as stored is given in `earlier`, the
// sale's number settled where that line took it, and `row` is written as any line, as it
// is where the one in doubt was not stored. Throws DbError while the server cannot tell.
std::optional<SaleLine::StoreResult> settleLineInDoubt(App& app, const SaleLine::TemporaryRow& row, QVariantMap& earlier)
{
    const std::optional<LineInDoubt> was = madeAfterAll<LineInDoubt>(app, QStringLiteral("Temporary"));
    if (!was)
        return std::nullopt;
    Database& db = databaseFor(app, QStringLiteral("Temporary"));
    QVariantList values = row.values();
    values[refNumberAt()] = QVariant();
    if (values != was->values) {
        // The line stored last under this sale is the one in doubt, unless the operator
        // left the sale meanwhile (parked: its lines come back with it) or voided it.
        std::optional<LatestLine> latest;
        try {
            latest = readLatestLine(db, row.STN);
        } catch (const DbError& e) {
            throw ReadBackLost(e);
        }
        forgetInDoubt<LineInDoubt>(app);
        if (!latest || !sameLine(latest->row, was->values)) {
            qWarning("a line of open sale %d whose outcome was not known was stored", was->values.value(0).toInt());
            return std::nullopt;
        }
        if (was->numbering)
            FirstLineNumber::settle(app, latest->number);
        earlier = latest->row;
        return std::nullopt;
    }
    const LatestLine latest = latestLine(db, row.STN);
    forgetInDoubt<LineInDoubt>(app);
    if (was->numbering) {
        FirstLineNumber::settle(app, latest.number);
        values[refNumberAt()] = latest.number.number;
    } else {
        values[refNumberAt()] = row.values().at(refNumberAt());
    }
    SaleLine::StoreResult result;
    result.ok = true;
    result.itemFound = true;
    result.move.outcome = latest.stockRowId != 0 ? InventoryRecord::StockMove::Outcome::Moved
                                                 : InventoryRecord::StockMove::Outcome::NotCounted;
    result.move.rowId = latest.stockRowId;
    result.move.delta = latest.stockTaken;
    result.storedRow = storedRowOf(values << latest.stockRowId << latest.stockTaken);
    return result;
}

// On the shop's server: the item's own stock moved as the inventory record's one statement
// of it moves it (InventoryRecord::ownStockMove) and the line stored with what it took, in
// one statement sent with the COMMIT, so that a line costs the server one round trip. Where
// that statement moves nothing (an item linked to a parent, not counted or not found) this
// stores nothing either, and the line is stored the general way.
std::optional<SaleLine::StoreResult> storeOnServerInOne(App& app, UnitOfWork& work, const SaleLine::TemporaryRow& row,
                                                        const SaleLine::StockRequest& stock, const QString& inventory,
                                                        bool numbering)
{
    const auto sqlFor = [](const QString& inventory) {
        const TableDef* table = Schema::instance().table(QStringLiteral("Temporary"));
        QStringList values;
        for (const QString& f : SaleLine::TemporaryRow::fieldNames()) {
            const FieldDef* field = table ? table->field(f) : nullptr;
            const FieldType type = field ? field->type : FieldType::Text;
            // Values chosen by a SELECT are typed by the casts, not by the columns.
            values << QStringLiteral("CAST(? AS %1)")
                          .arg(type == FieldType::Real                                  ? QStringLiteral("DOUBLE PRECISION")
                               : type == FieldType::Integer || type == FieldType::Bool ? QStringLiteral("BIGINT")
                                                                                        : QStringLiteral("TEXT"));
        }
        return QStringLiteral("WITH moved AS (%1) "
                              "INSERT INTO \"Temporary\" (%2) SELECT %3, moved.rowid, CAST(? AS DOUBLE PRECISION) FROM moved "
                              "RETURNING \"StockRowId\"")
            .arg(InventoryRecord::ownStockMove(inventory), insertedNames().join(QStringLiteral(", ")),
                 values.join(QStringLiteral(", ")));
    };
    const double delta = InventoryRecord::signedQuantity(InventoryRecord::StockEvent::SaleAccepted, stock.quantity);
    // Made once for each inventory table: a line's text is long to build.
    static QHash<QString, QString> made;
    auto sql = made.constFind(inventory);
    if (sql == made.constEnd())
        sql = made.insert(inventory, sqlFor(inventory));
    Statement& one = keptStatement(work.database(), *sql);
    const StatementRowsDropped done(one);
    QVariantList values = row.values();
    if (numbering)
        values[refNumberAt()] = QVariant(); // the number comes with the line's COMMIT
    int at = 1;
    one.bindDouble(at++, delta);
    one.bind(at++, stock.itemName);
    for (const QVariant& v : values)
        one.bind(at++, v);
    one.bindDouble(at++, delta);
    one.sendAhead();
    Database& db = work.database();
    Statement* number = nullptr;
    std::optional<StatementRowsDropped> numberDone;
    if (numbering) {
        number = &FirstLineNumber::sendAhead(db, row.STN);
        numberDone.emplace(*number);
    }
    work.commit();
    qint64 rowId = 0;
    std::optional<FirstLineNumber::Taken> taken;
    if (db.commitAnswerLost()) {
        // The server made the COMMIT and its answer was lost. A COMMIT that wrote nothing
        // leaves no mark to be found, so the line and its stock move are stored: what the
        // statements would have returned is read back, and the line is never stored again.
        const LatestLine latest = latestLine(db, row.STN);
        rowId = latest.stockRowId;
        if (numbering)
            taken = latest.number;
    } else if (!one.step()) {
        return std::nullopt; // nothing stored, nothing moved, no number taken
    } else {
        rowId = one.int64(0);
        if (number)
            taken = FirstLineNumber::given(*number);
    }
    if (numbering) {
        if (!taken)
            throw DbError(QStringLiteral("the Global record is missing"));
        FirstLineNumber::settle(app, *taken);
        values[refNumberAt()] = taken->number;
    }
    SaleLine::StoreResult result;
    result.ok = true;
    result.itemFound = true;
    result.move.outcome = InventoryRecord::StockMove::Outcome::Moved;
    result.move.rowId = rowId;
    result.move.item = stock.itemName;
    result.move.delta = delta;
    result.storedRow = storedRowOf(QVariantList(values) << result.move.rowId << delta);
    return result;
}

} // namespace

SaleLine::StoreResult SaleLine::store(App& app, const TemporaryRow* row, const std::optional<StockRequest>& stock)
{
    StoreResult result;
    bool numbered = false;
    QVariantMap earlier;
    std::optional<TemporaryRow> renumbered;
    try {
        // A sale another till took up while this one's connection was lost takes no more
        // lines from here.
        if (row) {
            OpenSaleLost::refuseWrite(app, row->STN);
            if (std::optional<StoreResult> settled = settleLineInDoubt(app, *row, earlier))
                return *settled;
            if (!earlier.isEmpty()) {
                // Under the number the earlier line gave the sale, where it took one.
                renumbered = *row;
                renumbered->RefNumber = app.state().CurrentRefNumber;
                row = &*renumbered;
            }
        }
        // The inventory table in use (a setting may name another table of the stock
        // file): the item the sale screen found is moved there, where a cancel gives it back.
        const QString inventory = stock ? QStringLiteral("Inventory") : QString();
        std::optional<UnitOfWork> work(std::in_place, app, LineTables);
        // The first line of a sale on the shop's server carries the sale's number, taken in
        // the line's own transaction: it is given out only if the line is stored.
        const bool numbering = row && work->onServer() && FirstLineNumber::takenWithFirstLine(app);
        numbered = numbering;
        const bool inOne = work->onServer() && row && stock;
        if (inOne) {
            if (std::optional<StoreResult> stored = storeOnServerInOne(app, *work, *row, *stock, inventory, numbering)) {
                stored->earlierLine = std::move(earlier);
                return *stored;
            }
            work.emplace(app, LineTables); // the general way, in a transaction of its own
        }
        Database& db = work->database();
        Statement* number = nullptr;
        std::optional<StatementRowsDropped> numberDone;
        // The stock first, then the row with what it took: the row is written once, whole,
        // and its insert needs no key back (on the server it goes with the COMMIT).
        if (stock) {
            // The item's own move was tried in the one statement, which moved nothing.
            result.move = InventoryRecord::moveStockOfItem(db, stock->itemName, InventoryRecord::StockEvent::SaleAccepted,
                                                           stock->quantity, inventory, inOne);
            result.itemFound = result.move.outcome != InventoryRecord::StockMove::Outcome::ItemMissing;
            if (result.move.outcome == InventoryRecord::StockMove::Outcome::ParentMissing)
                throw DbError(app.text(2600).arg(stock->itemName));
        }
        if (row) {
            // What the line took, for a void to give back exactly that.
            const bool took = stock && result.itemFound && result.move.moved();
            QVariantList values = row->values();
            if (numbering)
                values[refNumberAt()] = QVariant();
            values << (took ? result.move.rowId : qint64(0)) << (took ? result.move.delta : 0.0);
            // Prepared once for the connection, its text made once for each way the lines'
            // table is reached: parsing a row of this width costs about as much as storing it.
            static QHash<QString, QString> inserts;
            const QString lines = work->table(QStringLiteral("Temporary"));
            auto sql = inserts.constFind(lines);
            if (sql == inserts.constEnd()) {
                const QStringList names = insertedNames();
                sql = inserts.insert(lines, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(lines, names.join(QStringLiteral(", ")),
                                                     QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
            }
            Statement& insert = keptStatement(db, *sql);
            const StatementRowsDropped reset(insert);
            for (int i = 0; i < values.size(); ++i)
                insert.bind(i + 1, values.at(i));
            insert.step();
            if (numbering) {
                number = &FirstLineNumber::sendAhead(db, row->STN);
                numberDone.emplace(*number);
            }
            result.storedRow = storedRowOf(values);
        }
        work->commit();
        if (numbering) {
            const std::optional<FirstLineNumber::Taken> taken =
                db.commitAnswerLost() ? std::optional(latestLine(db, row->STN).number) : FirstLineNumber::given(*number);
            if (!taken)
                throw DbError(QStringLiteral("the Global record is missing"));
            FirstLineNumber::settle(app, *taken);
            result.storedRow.insert(QStringLiteral("RefNumber"), taken->number);
        }
        result.ok = true;
    } catch (const DbError& e) {
        result = StoreResult{};
        result.error = describeFailure(app, e);
        result.unreachable = e.unreachable();
        if (e.outcomeUnknown() && row) {
            LineInDoubt doubt{row->values(), numbered};
            doubt.values[refNumberAt()] = QVariant();
            // Made, its rows not read back: the server will not tell it again.
            keepInDoubt(app, std::move(doubt), dynamic_cast<const ReadBackLost*>(&e) != nullptr);
        }
    }
    result.earlierLine = std::move(earlier);
    return result;
}

bool SaleLine::stockLevelsKept(App& app)
{
    try {
        return app.settings().flag(QStringLiteral("InventoryLevelsOn"));
    } catch (const std::exception&) {
        return false;
    }
}

bool SaleLine::belowMinimum(App& app)
{
    const RuntimeState& s = app.state();
    if (!stockLevelsKept(app) || s.TransactionKind == 4)
        return false;
    // The item's counts as the line shows them, one that is no number as 0.
    const auto count = [](double v) { return std::isfinite(v) ? v : 0.0; };
    return count(s.CurrentItem.stockCount) < count(s.CurrentItem.lowStockAlarm);
}

namespace {

// The items the low-stock sound was heard for in a sale; the player of lines no window shows.
struct LowStockSounded
{
    static constexpr qint32 unnumbered = std::numeric_limits<qint32>::min();
    qint32 sale = 0;
    QSet<QString> items;
    std::unique_ptr<Sound> unseenLines;
};

} // namespace

Sound& SaleLine::unseenLineSound(App& app)
{
    LowStockSounded& kept = app.kept<LowStockSounded>();
    if (!kept.unseenLines)
        kept.unseenLines = std::make_unique<Sound>(app.dataFolder());
    return *kept.unseenLines;
}

bool SaleLine::soundLowStock(App& app, Sound& sound)
{
    // Once per item and sale: an item that stays below its minimum all day would otherwise
    // sound at every line of it. The sound plays on while the line goes on.
    // A sale on the shop's server is numbered by its first line: until then it is the sale
    // in hand all the same, and the number it then takes is still that sale.
    const RuntimeState& s = app.state();
    LowStockSounded& sounded = app.kept<LowStockSounded>();
    const qint32 sale = s.RefNumberAllocated == 1 ? s.CurrentRefNumber : LowStockSounded::unnumbered;
    if (sounded.sale == LowStockSounded::unnumbered && sale != LowStockSounded::unnumbered) {
        sounded.sale = sale;
    } else if (sounded.sale != sale) {
        sounded.sale = sale;
        sounded.items.clear();
    }
    if (sounded.items.contains(s.CurrentItem.name))
        return false;
    sounded.items.insert(s.CurrentItem.name);
    sound.play(QStringLiteral("utopia default.wav"));
    return true;
}

// ---- Selling ------------------------------------------------------------------------------

namespace {

// Whether a line is being opened or accepted, kept by the App.
class LineHolds : public QObject
{
public:
    explicit LineHolds(App& app)
        : QObject(&app)
    {
        setObjectName(QStringLiteral("qvSaleLineHolds"));
    }
    bool opening = false;
    bool accepting = false;
};

LineHolds& lineHolds(App& app)
{
    if (auto* holds = app.findChild<LineHolds*>(QStringLiteral("qvSaleLineHolds"), Qt::FindDirectChildrenOnly))
        return *holds;
    return *new LineHolds(app);
}

// An opening that ends early leaves a line on show (a price change's line opened again)
// through the Price Computer, which goes with it; else straight back to the sale screen.
void leaveOpening(App& app)
{
    SaleLine::PriceComputerPort* pc = loadedPort<SaleLine::PriceComputerPort>(app);
    if (pc && pc->lineWindow().isVisible())
        pc->leaveUnstoredLine();
    else
        SaleLine::backToSaleScreen(app);
}

} // namespace

SaleLine::Hold::Hold(App& app, Stage stage)
{
    LineHolds& holds = lineHolds(app);
    if (holds.accepting || (stage == Stage::Opening && holds.opening))
        return;
    m_flag = stage == Stage::Opening ? &holds.opening : &holds.accepting;
    *m_flag = true;
}

SaleLine::Hold::~Hold()
{
    if (m_flag)
        *m_flag = false;
}

std::optional<SaleLine::OpenedLine> SaleLine::open(App& app)
{
    RuntimeState& s = app.state();
    s.PriceComputerQuantity = LineDefaults::defaultQuantity(app);

    // A sale numbered by its first line takes its number when that line is stored.
    if (s.RefNumberAllocated == 0 && !FirstLineNumber::takenWithFirstLine(app)) {
        const PriceComputer::Numbering n = PriceComputer::TakeTransactionNumber(app);
        if (!n.ok()) {
            // Without a number the line cannot be stored under its transaction. The message
            // names the number: nothing was done to the stock.
            leaveOpening(app);
            if (n.outcome == PriceComputer::Numbering::Outcome::Failed)
                app.messageText(app.text(2470) + QStringLiteral("\n\n") + n.error, Icon::Exclamation, Buttons::Ok, {},
                                2470);
            return std::nullopt;
        }
    }

    // A line whose price was changed comes back with the changed price in the boxes.
    const bool priceChanged = s.NisLineReady == 1;
    s.NisLineReady = 0;
    s.TransDetailsFilled = 0;
    if (s.RegeneratingTransaction == 1)
        return std::nullopt;
    if (s.SaleScreenMode == 56 && s.PriceComputerAuto == 1 && s.JobCostingMode == 1)
        return std::nullopt;

    if (Screen* screen = lineScreen(app, s.SaleScreenMode))
        screen->waitForLine();
    s.PriceComputerShown = 1;
    UnloadAtLowestSpeed(app, {ProgramWindow::PosSettings});

    // The line from the current item; without a usable item the line cannot open.
    const SaleItem& item = s.CurrentItem;
    const TaxFactors factors = taxFactors(item);
    s.Tax1Factor = factors.tax1;
    s.Tax2Factor = factors.tax2;
    const bool pricesRead = std::isfinite(item.priceExclTax) && std::isfinite(item.priceInclTax);
    const bool quantityRead = priceChanged || readTypedNumber(app, s.PriceComputerQuantity).has_value();
    if (!pricesRead || !quantityRead || item.name.isEmpty()) {
        leaveOpening(app);
        app.message(1297, Icon::Exclamation);
        return std::nullopt;
    }
    return OpenedLine{priceChanged};
}

namespace {

// The low-stock sound of a line no window shows, as the Price Computer sounds it.
void soundUnseenLowStock(App& app)
{
    RuntimeState& s = app.state();
    if (!SaleLine::belowMinimum(app) || s.LowStockSoundOn != 1 || s.LowStockAlarmSounded != 0)
        return;
    SaleLine::soundLowStock(app, SaleLine::unseenLineSound(app));
    s.LowStockAlarmSounded = 1;
}

} // namespace

void SaleLine::acceptUnseen(App& app)
{
    const Hold accepting(app, Hold::Stage::Accepting);
    if (!accepting)
        return;
    BusyCursor busy;
    const RuntimeState& s = app.state();
    // The quantity first: a refused line writes nothing and changes no total.
    const QString quantityText = s.PriceComputerQuantity;
    const std::optional<double> q = NumberText::read(quantityText, decimalSymbol(app));
    if (!q || *q == 0) {
        // Nothing can be corrected on a line nobody sees: back to the sale screen, which
        // takes the keyboard.
        colourEntryBox(app, s.SaleScreenMode, false);
        app.message(1276, Icon::Exclamation);
        UnloadAtLowestSpeed(app, salePreferencePages());
        backToSaleScreen(app);
        return;
    }
    const std::optional<Entry> entry = entryFor(app, s.CurrentItem, *q);
    if (!entry) {
        abandonLine(app);
        return;
    }
    acceptIntoSale(app, *entry, quantityText, newLineWrites(app));
}

// ActivatePriceComputer: the road of a line, decided as it opens (the window's activation in
// the design the shop's staff know; here nothing but a sale screen's sale opens a line).
// Auto mode accepts the line by itself: unseen without a display time (or with the window
// parked), the item as it came; with one, shown for that time first, as the boxes hold it.
// A line back from a price change is accepted as its boxes hold it. Man mode gives the
// line to the operator, always in front of the sale screen. A log-in's pass leaves it open.
// A non-inventory item offers no price change and moves no stock.
SaleLine::Road SaleLine::road(const Opening& o)
{
    Road r;
    const bool windowUnseen = o.parked || (o.autoMode && o.displayTime <= 0);
    if (!o.autoMode && o.priceComputerAuto && !o.quantityTaken)
        r.ending = Ending::Operator;
    else if (o.autoMode && !o.logInPass)
        r.ending = windowUnseen && !o.priceChanged ? Ending::AcceptUnseen : Ending::AcceptShown;
    else if (o.logInPass)
        r.ending = Ending::Left;
    else
        r.ending = Ending::Operator;
    r.shown = r.ending == Ending::Operator || !windowUnseen;
    r.displayTime = o.autoMode && !windowUnseen;
    r.priceChangeOffered = !o.nonInventory;
    r.stockMoves = !o.nonInventory;
    return r;
}

void SaleLine::sell(App& app)
{
    RuntimeState& s = app.state();
    const Hold opening(app, Hold::Stage::Opening);
    if (!opening)
        return;
    // The Price Computer as it stands, when a line has built it: its placement and what
    // the operator keyed there count. A line nobody sees is decided without it.
    PriceComputerPort* loaded = loadedPort<PriceComputerPort>(app);
    Opening o;
    o.autoMode = LineDefaults::autoEntryMode(app);
    o.displayTime = s.PriceComputerDelay;
    o.priceChanged = s.NisLineReady == 1;
    o.nonInventory = s.NisCaller == 1;
    o.parked = loaded && loaded->parked();
    o.priceComputerAuto = s.PriceComputerAuto == 1;
    o.quantityTaken = loaded && loaded->quantityTaken();
    o.logInPass = s.LogInPriceComputerPass == 1;
    const Road r = road(o);
    // Parked as the window would be placed for the mode where no line has built it.
    const bool parked = loaded ? o.parked : LineDefaults::linesUnseen(app);

    // Every road but the unseen one has the line in the Price Computer's boxes.
    const bool inBoxes = r.ending != Ending::AcceptUnseen;
    PriceComputerPort* pc = inBoxes ? &port<PriceComputerPort>(app) : loaded;
    if (inBoxes && pc->keepsKeyedLine(r.priceChangeOffered))
        return;
    const std::optional<OpenedLine> line = open(app);
    if (!line)
        return;
    if (inBoxes) {
        if (r.shown)
            app.show(pc->lineWindow());
        if (!pc->showLine(line->priceChanged)) {
            pc->leaveUnstoredLine();
            app.message(1297, Icon::Exclamation);
            return;
        }
        if (r.displayTime)
            pc->showForDisplayTime();
    }
    if (pc)
        pc->showStockMessage();
    else
        soundUnseenLowStock(app);

    switch (r.ending) {
    case Ending::Operator:
        if (!o.autoMode && o.priceComputerAuto && !o.quantityTaken) {
            pc->lineWindow().bringToFront();
            pc->takeQuantity();
            return;
        }
        s.PriceComputerAuto = 1;
        if (!pc->quantityTaken())
            pc->takeQuantity();
        break;
    case Ending::AcceptUnseen:
    case Ending::AcceptShown:
        // Every opening is an item the operator chose, also on a Stock Selector the log-in
        // has just resumed a sale on: it is accepted, never left unseen and unstored.
        if (r.ending == Ending::AcceptUnseen)
            acceptUnseen(app);
        else
            pc->acceptShownLine();
        s.PriceComputerAuto = 1;
        if (s.SaleScreenMode == 56)
            s.LogInPriceComputerPass = 1;
        break;
    case Ending::Left:
        s.SuppressAutoReturn = 1;
        if (s.SaleScreenMode == 1) {
            if (Form* touch = saleScreen(app, 1))
                touch->hide();
        }
        break;
    }
    if (s.SaleScreenMode == 56 && parked)
        app.form<Form56>().setEnabled(true);
}

// ---- Sale screens -----------------------------------------------------------------------

Form* SaleLine::saleScreen(App& app, int mode)
{
    switch (mode) {
    case 1: return app.state().ActiveTouchScreen.data();
    case 4: return loadedStockSelector(app);
    case 56: return &app.form<Form56>();
    default: return nullptr;
    }
}

SaleLine::Screen* SaleLine::lineScreen(App& app, int mode)
{
    switch (mode) {
    case 1: return dynamic_cast<Screen*>(app.state().ActiveTouchScreen.data());
    case 4: return dynamic_cast<Screen*>(loadedPort<StockSelector>(app));
    case 56: return &app.form<Form56>();
    default: return nullptr;
    }
}

QLineEdit* SaleLine::entryBox(App& app, int mode)
{
    switch (mode) {
    case 1: return saleEntryBox(app.state().ActiveTouchScreen.data());
    case 4: {
        StockSelector* selector = loadedPort<StockSelector>(app);
        return selector ? selector->entryBox() : nullptr;
    }
    case 56: return app.form<Form56>().scanBox();
    default: return nullptr;
    }
}

void SaleLine::UnloadAtLowestSpeed(App& app, const QList<ProgramWindow>& windows)
{
    if (app.state().SpeedLevel != app.text(413))
        return;
    for (ProgramWindow window : windows)
        unloadWindow(app, window);
}

void SaleLine::colourEntryBox(App& app, int mode, bool busy)
{
    colourEntryBox(entryBox(app, mode), busy);
}

void SaleLine::colourEntryBox(QLineEdit* box, bool busy)
{
    if (!box)
        return;
    QPalette p = box->palette();
    p.setColor(QPalette::Base, busy ? QColor(255, 0, 0) : QColor(255, 255, 255));
    box->setPalette(p);
}

// ---- Accepting ----------------------------------------------------------------------------

SaleLine::TemporaryRow SaleLine::temporaryRow(App& app, const Entry& e, const PriceComputer::LineValues& v)
{
    const RuntimeState& s = app.state();
    const PriceComputer::LineInput& in = e.amounts;
    TemporaryRow row;
    row.STN = s.CurrentStn;
    row.SimulDetail = s.CurrentSimulDetail;
    row.Tax = v.tax;
    row.Tax1 = v.tax1;
    row.Tax2 = v.tax2;
    row.Tax1Diff = v.tax1Diff;
    row.Tax2Diff = v.tax2Diff;
    row.TotalPriceTaxed = v.totalInclTax1;
    row.SaleDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    row.Group = e.group;
    row.Category = e.category;
    row.UserName = s.CurrentUserName;
    row.Quantity = in.quantity;
    row.StockNo = e.stockNo;
    row.Description = e.item;
    row.Price = in.unitExclTax;
    row.Unit = e.unit;
    row.PriceTaxed = in.unitInclTax;
    // The original price: what a price change left, else the price shown, with the sign
    // of the line.
    row.N4 = e.originalPrice != 0 ? e.originalPrice : (in.quantity > 0 ? in.unitInclTax : -in.unitInclTax);
    row.N3 = e.priceChangeDiscount;
    row.Gross_ = in.unitExclTax;
    row.TotalPrice = v.totalExclTax;
    row.Customer = s.SaleCustomer.isValid() ? s.SaleCustomer : QVariant(QString());
    row.RefNumber = s.CurrentRefNumber;
    row.Profit = v.profit;
    return row;
}

SaleLine::TaxFactors SaleLine::taxFactors(const SaleItem& item)
{
    TaxFactors f;
    if (std::isfinite(item.priceExclTax))
        f.tax1 = PriceComputer::tax1Factor(item.priceInclTax1, item.priceExclTax);
    f.tax2 = PriceComputer::tax2Factor(item.tax2Rate);
    return f;
}

std::optional<SaleLine::Entry> SaleLine::entryFor(App& app, const SaleItem& item, double quantity)
{
    const QChar symbol = decimalSymbol(app);
    const QString& money = app.state().NormalFormat;
    const std::optional<double> unitExcl = PriceComputer::asShown(item.priceExclTax, money, symbol);
    const std::optional<double> unitIncl = PriceComputer::asShown(item.priceInclTax, money, symbol);
    const std::optional<double> unitIncl1 = PriceComputer::asShown(item.priceInclTax1, money, symbol);
    if (!unitExcl || !unitIncl || !unitIncl1)
        return std::nullopt;
    // Counts that are no number show as 0, as an empty field does.
    const double lowStock = std::isfinite(item.lowStockAlarm) ? item.lowStockAlarm : 0;
    const TaxFactors factors = taxFactors(item);
    Entry e;
    e.stockNo = item.number;
    e.item = item.name;
    e.unit = item.unit;
    e.group = item.group;
    e.category = item.category;
    e.amounts.quantity = quantity;
    e.amounts.unitExclTax = *unitExcl;
    e.amounts.unitInclTax = *unitIncl;
    e.amounts.unitInclTax1 = *unitIncl1;
    e.amounts.unitCost = PriceComputer::asShown(item.cost, QString(), symbol).value_or(0);
    e.amounts.tax1Factor = factors.tax1;
    e.amounts.tax2Factor = factors.tax2;
    e.lowStockLevel = PriceComputer::asShown(lowStock, QString(), symbol);
    return e;
}

ScheduleJournal::Line SaleLine::journalLine(App& app, const Entry& e, const PriceComputer::LineValues& v,
                                            const QString& quantityText, double taxRate)
{
    const QChar symbol = decimalSymbol(app);
    const auto shown = [symbol](const QString& text) { return NumberText::read(text, symbol).value_or(0); };
    ScheduleJournal::Line l;
    l.stockNo = e.stockNo;
    l.item = e.item;
    l.quantityText = quantityText;
    l.unit = e.unit;
    l.quantity = e.amounts.quantity;
    l.unitExclTax = e.amounts.unitExclTax;
    l.unitInclTax = e.amounts.unitInclTax;
    l.totalInclTax1 = shown(v.totalInclTax1Text);
    l.totalExclTax = shown(v.totalExclTaxText);
    l.totalInclTax = shown(v.totalInclTaxText);
    l.taxRate = taxRate;
    return l;
}

SaleLine::Acceptance SaleLine::accept(App& app, const Entry& entry)
{
    return accept(app, entry, Writes{});
}

SaleLine::Acceptance SaleLine::accept(App& app, const Entry& entry, const Writes& writes, const StoredLine* stored)
{
    RuntimeState& s = app.state();
    Acceptance result;
    result.values = PriceComputer::lineValues(entry.amounts, s.NormalFormat, decimalSymbol(app));
    PriceComputer::LineValues& v = result.values;
    if (stored) {
        // The profit and the tax differences of a stored line are its own: the cost and
        // the rates behind them are no longer at hand.
        v.profit = stored->profit;
        v.tax1Diff = stored->tax1Diff;
        v.tax2Diff = stored->tax2Diff;
    }

    const bool writeRow = writes.row;
    // Stock is kept for plain sales while inventory levels are on (not in job costing, not
    // for a sale already switched to invoice).
    result.stockKept = stockLevelsKept(app) && s.TransactionKind == 1;
    const bool counted = !(entry.lowStockLevel && *entry.lowStockLevel == InventoryRecord::NotCounted);
    const bool moveStock = writes.stock && result.stockKept && counted;

    if (writeRow || moveStock) {
        const TemporaryRow row = temporaryRow(app, entry, v);
        const std::optional<StockRequest> stock =
            moveStock ? std::optional<StockRequest>(StockRequest{row.Description, row.Quantity}) : std::nullopt;
        const StoreResult done = store(app, writeRow ? &row : nullptr, stock);
        result.earlierLine = done.earlierLine;
        if (!done.ok) {
            result.error = done.error;
            result.unreachable = done.unreachable;
            return result;
        }
        result.storedRow = done.storedRow;
    }

    // ---- Committed: the line is part of the transaction from here on ----
    s.TransactionOpen = 1;
    s.TransactionCompleted = 0;
    s.TransactionHasLines = 1;
    // A stored line brings its own tax differences back into the sale's totals.
    PriceComputer::addToRunningTotals(s, v, writeRow || stored);
    result.rowWritten = writeRow;
    result.ok = true;
    return result;
}

// ---- Resuming ----------------------------------------------------------------------------

SaleLine::RepostTexts SaleLine::repostTexts(App& app, const QVariantMap& r)
{
    const QChar symbol = decimalSymbol(app);
    auto number = [&](const char* field) { return variantNumber(r.value(QLatin1String(field))); };
    const double q = number("Quantity");
    const double gross = number("Gross_");
    // A line of quantity 0 has no tax per unit (and no division by it).
    const double taxPerUnit = q != 0 ? number("Tax") / q : 0;
    const double tax1PerUnit = q != 0 ? number("Tax1") / q : 0;

    RepostTexts t;
    t.quantity = NumberText::general(q, symbol);
    t.stockNo = r.value(QStringLiteral("StockNo")).toString();
    t.item = r.value(QStringLiteral("Description")).toString();
    t.unitExclTax = NumberText::general(gross, symbol);
    t.unit = r.value(QStringLiteral("Unit")).toString();
    t.unitInclTax = formatMoney(app, gross + taxPerUnit);
    t.unitInclTax1 = NumberText::general(number("Price") + tax1PerUnit, symbol);
    return t;
}

std::optional<SaleLine::StoredLine> SaleLine::readStoredLine(const QVariantMap& r)
{
    StoredLine l;
    l.profitStored = r.contains(QStringLiteral("Profit"));
    const std::pair<const char*, double*> amounts[] = {
        {"Quantity", &l.quantity}, {"Gross_", &l.gross},       {"Price", &l.price},
        {"Tax", &l.tax},           {"Tax1", &l.tax1},          {"Tax1Diff", &l.tax1Diff},
        {"Tax2Diff", &l.tax2Diff}, {"Profit", &l.profit}};
    for (const auto& [name, target] : amounts) {
        const std::optional<double> v = storedAmount(r.value(QLatin1String(name)));
        if (!v)
            return std::nullopt;
        *target = *v;
    }
    return l;
}

std::optional<SaleLine::Entry> SaleLine::repostEntry(App& app, const QVariantMap& r, const StoredLine& line)
{
    const QChar symbol = decimalSymbol(app);
    const auto general = [symbol](double v) { return PriceComputer::asShown(v, QString(), symbol); };
    const double q = line.quantity;
    // A line of quantity 0 has no tax per unit (and no division by it).
    const auto perUnit = [q](double amount) { return q != 0 ? amount / q : 0; };
    const std::optional<double> quantity = general(q);
    const std::optional<double> unitExcl = general(line.gross);
    const std::optional<double> unitIncl =
        PriceComputer::asShown(line.gross + perUnit(line.tax), app.state().NormalFormat, symbol);
    const std::optional<double> unitIncl1 = general(line.price + perUnit(line.tax1));
    if (!quantity || !unitExcl || !unitIncl || !unitIncl1)
        return std::nullopt;
    Entry e;
    e.stockNo = r.value(QStringLiteral("StockNo")).toString();
    e.item = r.value(QStringLiteral("Description")).toString();
    e.unit = r.value(QStringLiteral("Unit")).toString();
    // A stored sale's line as a regeneration reads it carries no group: it is the item's
    // in hand, as the line is posted again for it.
    const SaleItem& item = app.state().CurrentItem;
    e.group = r.contains(QStringLiteral("Group")) ? r.value(QStringLiteral("Group")).toString() : item.group;
    e.category = r.contains(QStringLiteral("Category")) ? r.value(QStringLiteral("Category")).toString() : item.category;
    e.amounts.quantity = *quantity;
    e.amounts.unitExclTax = *unitExcl;
    e.amounts.unitInclTax = *unitIncl;
    e.amounts.unitInclTax1 = *unitIncl1;
    // The line's own unit cost, as its stored profit gives it, not the last line's; a line
    // stored without its profit has no cost known.
    if (line.profitStored && q != 0)
        e.amounts.unitCost = general(MoneyRounding::asStored(line.gross - line.profit / q)).value_or(0);
    return e;
}

bool SaleLine::repost(App& app, const QVariantMap& storedRow, const StoredLine& line, const Writes& writes,
                      bool ownFigures)
{
    SaleItem& item = app.state().CurrentItem;
    const RepostTexts t = repostTexts(app, storedRow);
    item.name = t.item;
    item.unit = t.unit;
    item.number = t.stockNo;
    item.priceExclTax = line.gross;
    item.priceInclTax = line.gross + (line.quantity != 0 ? line.tax / line.quantity : 0);
    item.lowStockAlarm = 0;
    const Hold accepting(app, Hold::Stage::Accepting);
    if (!accepting)
        return false;
    BusyCursor busy;
    const std::optional<Entry> entry = repostEntry(app, storedRow, line);
    if (!entry) {
        abandonLine(app);
        return false;
    }
    // Its quantity as stored, 0 included; the journal shows it as its text.
    return acceptIntoSale(app, *entry, t.quantity, writes, ownFigures ? &line : nullptr);
}

bool SaleLine::RepostStoredLine(App& app, const QVariantMap& storedRow)
{
    RuntimeState& s = app.state();
    const std::optional<StoredLine> line = readStoredLine(storedRow);
    if (!line)
        return false;
    // The resumed transaction keeps the number its lines were stored under.
    const qint32 ref = qint32(variantNumber(storedRow.value(QStringLiteral("RefNumber"))));
    if (ref > 0) {
        s.CurrentRefNumber = ref;
        s.RefNumberAllocated = 1;
        s.RefNumberOnResume = 0;
    }
    if (line->quantity == 0)
        return true; // nothing to add

    // The rows are there already: nothing is written and no stock moves.
    const QScopedValueRollback<qint16> loggedIn(s.LogInLineAccepted, qint16(1));
    return repost(app, storedRow, *line, Writes{false, false}, true);
}

void SaleLine::ClearRunningTotals(App& app)
{
    PriceComputer::clearRunningTotals(app.state());
    if (PriceComputerPort* pc = loadedPort<PriceComputerPort>(app))
        pc->showRunningTotals();
}

} // namespace qv
