#pragma once

// The I/O-error loops: an operation of the program, driven through its windows, is done
// again and again with the 1st, 2nd, ... Nth write (sync, truncate, lock, delete, read, full
// disk) of its files failing, until it completes without meeting the fault. After each
// point the files, the windows and the run are checked, then the operation is done again
// with the fault gone and must succeed, so that the next point starts where a shop would.

#include "checkout/SimultaneousTransactions.h"
#include "core/data/Interlock.h"
#include "day/DayPlan.h"
#include "support/ExpectedDrops.h"
#include "support/FaultyVfs.h"
#include "support/TestApp.h"

#include <QDirIterator>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <sqlite3.h>

namespace ioerr {

using qvtest::FaultyVfs;

// How many points of each kind a loop tries at most: an operation with more file
// operations than this is stepped through with a stride.
constexpr int PointsPerKind = 8;

// What is wrong with the data files of `folder`: each file's integrity_check that does
// not say "ok", read on a connection of its own (which rolls back a journal a failed
// write left, as the next reader of the file would).
inline QStringList damagedFiles(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, { QStringLiteral("*.db") }, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK) {
            out << QStringLiteral("%1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(h)));
            sqlite3_close(h);
            continue;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
            out << QStringLiteral("%1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(h)));
        } else {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QString said = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                if (said != QLatin1String("ok"))
                    out << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), said);
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
    return out;
}

// The interlock flags this station still holds, but for those `mayHold` allows.
inline QStringList heldFlags(qv::App& a, const std::function<bool(int)>& mayHold = {})
{
    QStringList out;
    for (int flag = 1; flag <= qv::Interlock::FlagCount; ++flag)
        if (qv::Interlock::of(a).holds(flag) && !(mayHold && mayHold(flag)))
            out << QStringLiteral("flag %1").arg(flag);
    return out;
}

// The open transactions the program holds that it should not: any but the one it works
// on and those it left with lines. Seen as another program sees them, through locks of
// an App of its own on the folder.
inline QStringList strayTransactionLocks(qvtest::TestApp& t)
{
    QStringList out;
    qvtest::TestApp other(t.folder());
    qv::OpenTransactionLocks& theirs = qv::OpenTransactionLocks::of(other.app());
    const int working = qv::OpenTransactionLocks::of(t.app()).held();
    QSet<int> withLines;
    for (const QVariantMap& row : t.rows(qv::DataFile::LocalTmp, QStringLiteral("Temporary")))
        withLines.insert(row.value(QStringLiteral("STN")).toInt());
    for (int stn = 0; stn <= 40; ++stn)
        if (stn != working && !withLines.contains(stn) && theirs.heldElsewhere(stn))
            out << QStringLiteral("transaction %1 is held with no lines").arg(stn);
    return out;
}

// The messages shown since call `from` of the scripted dialogs, by number and text.
inline QStringList messagesSince(const qv::ScriptedDialogs& d, qsizetype from)
{
    QStringList out;
    for (qsizetype i = from; i < d.calls.size(); ++i)
        if (d.calls[i].kind == qv::ScriptedDialogs::Call::Show)
            out << QStringLiteral("%1: %2").arg(d.calls[i].message.number).arg(d.calls[i].message.text.left(80));
    return out;
}

// One point of a loop: the kind and number of the failing operation.
struct Point
{
    FaultyVfs::Kind kind;
    int n;
    QString name() const { return QStringLiteral("%1 %2").arg(FaultyVfs::name(kind)).arg(n); }
};

// One operation under test, as a loop drives it.
struct Operation
{
    QString name;
    // Gets the run to where the operation starts (the fault is not armed yet).
    std::function<bool(QString& error)> prepare;
    // The operation as the operator does it; returns whether the program claimed it done.
    std::function<bool()> attempt;
    // After an attempt: what is wrong between the files, the windows and the run, given
    // whether the program claimed it done. Empty when all agrees.
    std::function<QStringList(bool claimedDone, const QStringList& messages)> check;
    // After a failed attempt, back to where the same operation is done again (the
    // operator closes what the failure left up); may be empty.
    std::function<bool(QString& error)> recover;
    // Whether the loop spaces its points by the operations of the attempt and of the
    // checks after it together, as it once did (a wider stride), instead of the attempt's
    // alone: for an operation whose finer points meet a fault still to be mended.
    bool spacedWithChecks = false;
    // The kinds whose every point is tried, one after another, with no stride: for an
    // operation each of whose reads or locks may leave the run in a state of its own.
    QList<FaultyVfs::Kind> everyPoint;
    // Whether the window may still hold an interlock flag after an attempt (an edit
    // that was not saved holds its flag until it is); may be empty.
    std::function<bool(int flag)> mayHold;
    // The points of `kind` to try besides the loop's stride, chosen after the run without
    // a fault (FaultyVfs::reads() then holds its reads): where the stride could step over
    // the part of the operation a loop is about. May be empty.
    std::function<QList<int>(FaultyVfs::Kind kind)> alsoAt;
};

// Runs the loop of `op` for each kind of fault: first once without a fault, counting the
// file operations, then for N = 1, 1 + stride, ... until the operation no longer meets
// the fault. Every point is checked; after a point that failed, the operation is done
// again with the fault gone and must succeed. Returns every finding, each with its point.
inline QStringList runLoop(qvtest::TestApp& t, const Operation& op,
                           const QList<FaultyVfs::Kind>& kinds
                           = { FaultyVfs::Kind::Write, FaultyVfs::Kind::Full, FaultyVfs::Kind::Sync,
                               FaultyVfs::Kind::Truncate, FaultyVfs::Kind::Lock, FaultyVfs::Kind::Delete })
{
    QStringList findings;
    qv::ScriptedDialogs& d = t.dialogs();
    const auto checkAll = [&](const QString& where, bool claimed, qsizetype from) {
        FaultyVfs::disarm();
        QCoreApplication::processEvents();
        QStringList found = op.check(claimed, messagesSince(d, from));
        found << damagedFiles(t.folder()) << heldFlags(t.app(), op.mayHold) << strayTransactionLocks(t);
        for (const QString& f : std::as_const(found))
            findings << where + QStringLiteral(": ") + f;
        return found.isEmpty();
    };
    // Each kind's operations in the first run without a fault, counted over the attempt
    // alone: the checks after it read and lock the files too, and counting those would
    // space the points wider than the operation's own steps and step over some of them.
    int totals[std::size(FaultyVfs::AllKinds)] = {};
    bool counted = false;
    const auto cleanRun = [&](const QString& where) {
        QString error;
        if (!op.prepare(error)) {
            findings << where + QStringLiteral(": not prepared: ") + error;
            return false;
        }
        const qsizetype from = d.calls.size();
        FaultyVfs::count();
        const bool claimed = op.attempt();
        FaultyVfs::disarm();
        if (!counted && !op.spacedWithChecks)
            for (FaultyVfs::Kind kind : FaultyVfs::AllKinds)
                totals[int(kind)] = FaultyVfs::operations(kind);
        if (!claimed)
            findings << where
                    + QStringLiteral(": not done without a fault (%1)")
                          .arg(messagesSince(d, from).join(QStringLiteral("; ")));
        const bool agrees = checkAll(where, claimed, from);
        if (!counted && op.spacedWithChecks)
            for (FaultyVfs::Kind kind : FaultyVfs::AllKinds)
                totals[int(kind)] = FaultyVfs::operations(kind);
        counted = true;
        return agrees && claimed;
    };

    if (!cleanRun(op.name + QStringLiteral(", without a fault")))
        return findings;
    std::map<int, QList<int>> extra;
    if (op.alsoAt)
        for (FaultyVfs::Kind kind : kinds) {
            QList<int> at = op.alsoAt(kind);
            std::sort(at.begin(), at.end());
            extra[int(kind)] = at;
        }

    QStringList tried;
    for (FaultyVfs::Kind kind : kinds) {
        const int total = totals[int(kind)];
        const int stride = op.everyPoint.contains(kind) ? 1 : std::max(1, (total + PointsPerKind - 1) / PointsPerKind);
        const QList<int>& also = extra[int(kind)];
        const auto next = [&](int n) {
            const auto later = std::upper_bound(also.cbegin(), also.cend(), n);
            return later != also.cend() ? std::min(n + stride, *later) : n + stride;
        };
        int points = 0;
        for (int n = 1;; n = next(n)) {
            const Point point { kind, n };
            const QString where = op.name + QStringLiteral(", failing ") + point.name();
            QString error;
            if (!op.prepare(error)) {
                findings << where + QStringLiteral(": not prepared: ") + error;
                return findings;
            }
            const qsizetype from = d.calls.size();
            bool claimed = false;
            {
                // A read that fails while a window fills its boxes or a receipt its lines
                // is passed over by design (the routine logs it and goes on), as is a
                // parked sale's lines that cannot be looked at (kept as holding lines);
                // what it left is checked below.
                const qvtest::ExpectedDrops drops { "PageWalk::LoadSelectedTable", "Form7::Form_Load",
                                                    "Form7::firstLineNumber",      "Form60::CancelAdd_Click",
                                                    "Form11::PostReceipt",         "customerByNumber",
                                                    "Form7::Combo1_Click",         "Form7::newTransactionHandOver",
                                                    "OpenTransactionLocks::hasLines" };
                FaultyVfs::arm(kind, n);
                claimed = op.attempt();
                FaultyVfs::disarm();
            }
            const bool met = FaultyVfs::fired();
            ++points;
            if (!checkAll(where, claimed, from))
                return findings;
            if (!met) {
                if (!claimed)
                    findings << where
                            + QStringLiteral(": not done though the fault was not met (%1)")
                                  .arg(messagesSince(d, from).join(QStringLiteral("; ")));
                break;
            }
            if (!claimed) {
                // The fault is gone: the same operation again succeeds.
                if (op.recover && !op.recover(error)) {
                    findings << where + QStringLiteral(": no way back: ") + error;
                    return findings;
                }
                if (!cleanRun(where + QStringLiteral(", then again without the fault")))
                    return findings;
            }
            if (n > 20 * std::max(total, 1)) {
                findings << where + QStringLiteral(": the fault is still met far past the operations counted");
                return findings;
            }
        }
        tried << QStringLiteral("%1 %2 (stride %3, %4 points)")
                     .arg(FaultyVfs::name(kind))
                     .arg(total)
                     .arg(stride)
                     .arg(points);
    }
    std::printf("%s: %s\n", qPrintable(op.name), qPrintable(tried.join(QStringLiteral(", "))));
    std::fflush(stdout);
    return findings;
}

} // namespace ioerr

namespace ioerr {

// A number as a box shows it, the currency symbol and spaces left out.
inline double shownNumber(const QString& text, const QString& symbol)
{
    QString t;
    for (QChar c : text)
        if (c.isDigit() || c == QLatin1Char('-'))
            t += c;
        else if (QString(c) == symbol)
            t += QLatin1Char('.');
    return t.toDouble();
}

inline double sumOf(qv::Database& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params).toDouble();
}

// The figures the files hold when a loop starts, that every sale and payment after it
// must account for.
struct Ledger
{
    std::map<QString, double> stock;
    double turnover = 0;
    double balance = 0;
};

inline Ledger ledgerOf(qv::App& a)
{
    Ledger l;
    l.stock = day::stockCounts(a);
    const QVariantMap till
        = day::rowsOf(a.data().local(qv::DataFile::Prefs), QStringLiteral("SELECT * FROM \"Global3\"")).value(0);
    l.turnover = till.value(QStringLiteral("Turnover")).toDouble();
    l.balance = till.value(QStringLiteral("TillBalance")).toDouble();
    return l;
}

// What is wrong in the files between the sales, the stock and the till: stock moved with
// no line that sold it, a summary without its lines or lines without their summary, a
// till turnover that is not the start's plus the stored sales and `payments`.
inline QStringList ledgerFaults(qv::App& a, const Ledger& start, double payments = 0)
{
    QStringList out;
    qv::Database& sales = a.data().local(qv::DataFile::Sales);
    qv::Database& tmp = a.data().local(qv::DataFile::LocalTmp);
    const std::map<QString, double> now = day::stockCounts(a);
    for (const auto& [item, before] : start.stock) {
        const double open = sumOf(
            tmp, QStringLiteral("SELECT TOTAL(\"Quantity\") FROM \"Temporary\" WHERE \"Description\" = ?"), { item });
        const double stored
            = sumOf(sales, QStringLiteral("SELECT TOTAL(\"Quantity\") FROM \"Transactions\" WHERE \"Description\" = ?"),
                    { item });
        if (!day::same(now.at(item) + open + stored, before))
            out << QStringLiteral("%1: %2 in stock, %3 at the start, %4 on open lines and %5 stored")
                       .arg(item)
                       .arg(now.at(item))
                       .arg(before)
                       .arg(open)
                       .arg(stored);
    }
    const QVariant orphanSummary
        = sales.scalar(QStringLiteral("SELECT \"RefNumber\" FROM \"Summary\" s WHERE NOT EXISTS (SELECT 1 FROM "
                                      "\"Transactions\" t WHERE t.\"RefNumber\" = s.\"RefNumber\") LIMIT 1"));
    if (orphanSummary.isValid())
        out << QStringLiteral("the summary of %1 has no lines").arg(orphanSummary.toInt());
    const QVariant orphanLines
        = sales.scalar(QStringLiteral("SELECT \"RefNumber\" FROM \"Transactions\" t WHERE NOT EXISTS (SELECT 1 FROM "
                                      "\"Summary\" s WHERE t.\"RefNumber\" = s.\"RefNumber\") LIMIT 1"));
    if (orphanLines.isValid())
        out << QStringLiteral("the lines of %1 have no summary").arg(orphanLines.toInt());
    const double stored = sumOf(sales, QStringLiteral("SELECT TOTAL(\"TotalTaxed\") FROM \"Summary\""));
    const Ledger till = ledgerOf(a);
    if (!day::same(till.turnover, start.turnover + stored + payments))
        out << QStringLiteral("the till's turnover is %1, the start's %2 and the stored sales' %3 and payments %4")
                   .arg(till.turnover)
                   .arg(start.turnover)
                   .arg(stored)
                   .arg(payments);
    return out;
}

// The sum of the open lines of the sale in hand (the station's transaction), both taxes
// included.
inline double openTotal(day::Till& till)
{
    return sumOf(till.db(qv::DataFile::LocalTmp),
                 QStringLiteral("SELECT TOTAL(\"TotalPrice\" + \"Tax\") FROM \"Temporary\" WHERE \"STN\" = ?"),
                 { till.s().CurrentStn });
}

// What is wrong between the totals of the sales and the lines they count, both taxes
// included: the running total of the sale in hand against the sum of its open lines, and
// each stored summary's total against the sum of the lines stored under its number.
// Every loop whose road hands a sale over or stores one checks it (openSaleFaults does).
inline QStringList totalsFaults(day::Till& till)
{
    QStringList out;
    const double open = openTotal(till);
    // While the transaction manager is up no sale is in hand: its number box already
    // stands on the transaction chosen, whose totals its OK counts from the lines.
    if (!till.shown<qv::Form7>() && !day::same(till.s().RunningTotal, open))
        out << QStringLiteral("the running total is %1, the open lines' %2").arg(till.s().RunningTotal).arg(open);
    for (const QVariantMap& summary :
         day::rowsOf(till.db(qv::DataFile::Sales),
                     QStringLiteral("SELECT s.\"RefNumber\", s.\"TotalPriceTaxed\", (SELECT TOTAL(t.\"TotalPriceTaxed\") "
                                    "FROM \"Transactions\" t WHERE t.\"RefNumber\" = s.\"RefNumber\") AS \"Lines\" "
                                    "FROM \"Summary\" s ORDER BY s.rowid"))) {
        const double stored = summary.value(QStringLiteral("TotalPriceTaxed")).toDouble();
        const double lines = summary.value(QStringLiteral("Lines")).toDouble();
        if (!day::same(stored, lines))
            out << QStringLiteral("the summary of %1 totals %2, its stored lines %3")
                       .arg(summary.value(QStringLiteral("RefNumber")).toInt())
                       .arg(stored)
                       .arg(lines);
    }
    return out;
}

// What is wrong between the open sale in the files and the run: the station's lines and
// the sale grid, the totals (totalsFaults) and the box showing the running total, the
// number the lines carry.
// `gridShort`: the lines the grid may lack, those stored after a refresh of it failed.
inline QStringList openSaleFaults(day::Till& till, int gridShort = 0)
{
    QStringList out;
    qv::RuntimeState& s = till.s();
    qv::Database& tmp = till.db(qv::DataFile::LocalTmp);
    const double total = openTotal(till);
    out << totalsFaults(till);
    if (qv::ColourTouchScreen* screen = till.touch()) {
        // The sale grid, while it is up, shows the lines of the sale in hand (a hidden grid
        // is read again when the Grid button shows it, or the touch screen comes back in
        // front with it up).
        const int all
            = tmp.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = ?"), {s.CurrentStn}).toInt();
        if (screen->DBGrid1 && screen->DBGrid1->model() && screen->DBGrid1->isVisible()
            && screen->DBGrid1->model()->rowCount() != all - gridShort)
            out << QStringLiteral("the sale grid shows %1 lines, the file holds %2")
                       .arg(screen->DBGrid1->model()->rowCount())
                       .arg(all);
        // The touch screen's total box, while the touch screen is the sale screen and holds
        // the sale (a resumed sale is on the schedule, which shows its own).
        if (s.SaleScreenMode == 1 && !till.shown<qv::Form7>() && screen->Text16
            && !day::same(shownNumber(screen->Text16->text(), till.symbol), total))
            out << QStringLiteral("the touch screen shows %1 as the total, the open lines' %2")
                       .arg(screen->Text16->text())
                       .arg(total);
    }
    const QVariant other = tmp.scalar(
        QStringLiteral("SELECT \"RefNumber\" FROM \"Temporary\" WHERE \"STN\" = ? AND \"RefNumber\" <> ? LIMIT 1"),
        { s.CurrentStn, s.CurrentRefNumber });
    if (other.isValid())
        out << QStringLiteral("an open line carries number %1, the sale in hand %2")
                   .arg(other.toInt())
                   .arg(s.CurrentRefNumber);
    return out;
}

// A shop of the day's fixture under the decimal symbol given, with the interlock on and
// printouts recorded: one till whose steps the loops repeat.
struct Shop
{
    explicit Shop(const QString& symbol)
        : symbol(symbol)
        , till(t.app(), t.dialogs(), symbol)
    {
        day::prepareShop(t, symbol);
        qvtest::switchInterlockOn(t.app());
        printingSession(t.app()).recordOnly = true;
    }
    QString symbol;
    qvtest::TestApp t;
    day::Till till;
};

} // namespace ioerr
