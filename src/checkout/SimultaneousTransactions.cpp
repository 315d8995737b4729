#include "checkout/SimultaneousTransactions.h"

#include "checkout/SaleCancellation.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Interlock.h"
#include "core/data/OpenSaleHold.h"
#include "core/data/OpenSaleLost.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/AssumedAnswer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace qv {

namespace SimultaneousTransactions {

int nextFreeNumber(const QList<OpenLine>& lines)
{
    std::set<int> taken;
    for (const OpenLine& line : lines)
        taken.insert(line.stn);
    int n = 1;
    while (taken.count(n))
        ++n;
    return n;
}

NumberList numberList(const QList<OpenLine>& lines)
{
    NumberList out;
    std::optional<int> last;
    for (const OpenLine& line : lines) {
        if (line.stn > 0 && (!last || *last != line.stn)) {
            out.numbers << line.stn;
            out.lastDetail = line.detail;
            if (!out.details.contains(line.stn))
                out.details.insert(line.stn, line.detail);
            if (!line.leftAt.isEmpty())
                out.leftAt.insert(line.stn, line.leftAt);
            last = line.stn;
        }
    }
    return out;
}

std::optional<OpenLine> firstOwn(const QList<OpenLine>& lines)
{
    for (const OpenLine& line : lines) {
        if (line.leftAt.isEmpty())
            return line;
    }
    return std::nullopt;
}

QStringList transactionList(const QList<OpenLine>& lines, const QString& leftAt)
{
    QStringList out;
    std::optional<int> last;
    for (const OpenLine& line : lines) {
        if (line.stn > 0 && (!last || *last != line.stn)) {
            QString entry = QString::number(line.stn) + QStringLiteral(" - ") + line.detail;
            if (!line.leftAt.isEmpty() && !leftAt.isEmpty())
                entry += QStringLiteral(" (") + leftAt.arg(line.leftAt) + QLatin1Char(')');
            out << entry;
            last = line.stn;
        }
    }
    return out;
}

std::optional<int> numberFromListEntry(const QString& entry)
{
    QString digits;
    if (entry.size() >= 3 && entry.at(2) == QLatin1Char('-'))
        digits = entry.left(1);
    else
        digits = entry.left(3);
    // Like reading a value from the start of a text: leading blanks are skipped and the
    // digits up to the first other character count.
    digits = digits.trimmed();
    int end = 0;
    while (end < digits.size() && digits.at(end).isDigit())
        ++end;
    if (end == 0)
        return std::nullopt;
    return digits.left(end).toInt();
}

double detailsHeightFactor(double screenScaleX)
{
    const float s = float(screenScaleX);
    if (s > 1.9f)
        return 2.133;
    if (s > 1.7f && s < 1.9f)
        return 1.8;
    if (s > 1.3f && s < 1.7f)
        return 1.6;
    if (s > 1.0f && s < 1.3f)
        return 1.25;
    return 1;
}

QString caption(const QString& title, const QString& noDetails, const QString& numberText, const QString& details)
{
    if (numberText.isEmpty())
        return title + QStringLiteral(" 1 - ") + noDetails;
    return title + QLatin1Char(' ') + numberText + QStringLiteral(" - ") + (details.isEmpty() ? noDetails : details);
}

} // namespace SimultaneousTransactions

// ---- The table --------------------------------------------------------------------------

namespace {

QString temporaryTable(App& app)
{
    return quoteIdentifier(QStringLiteral("Temporary"));
}

} // namespace

// ---- Which program holds which transaction -----------------------------------------------

OpenTransactionLocks::OpenTransactionLocks(App& app)
    : QObject(&app)
    , m_app(app)
    , m_run(OpenSaleHold::newRun())
{}

void OpenTransactionLocks::takeBack()
{
    // The sale in hand and the parked ones went with the lost connection: held again on
    // the new one before anything else. Their marks, renewed meanwhile, kept every other
    // till from taking them up while this one was away.
    const auto takeBack = [this](int stn) {
        if (m_hold->take(stn))
            return true;
        qWarning("open transaction %d was taken up by another program while the server did not answer", stn);
        return false;
    };
    if (m_held >= 0 && !takeBack(m_held)) {
        m_app.kept<OpenSaleLost>().stn = m_held;
        m_held = -1;
    }
    for (auto it = m_parked.begin(); it != m_parked.end();)
        it = takeBack(*it) ? std::next(it) : m_parked.erase(it);
    try {
        m_hold->renew();
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
}

OpenTransactionLocks& OpenTransactionLocks::of(App& app)
{
    if (auto* existing = app.findChild<OpenTransactionLocks*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new OpenTransactionLocks(app);
}

OpenTransactionLocks::~OpenTransactionLocks()
{
    // The program lets go of its data: what it had in hand is left as this station's.
    OpenSaleHold::endRun(m_run);
}

bool OpenTransactionLocks::ensureOpen()
{
    // Beside the open-sale lines in use, so that every program sharing them shares it.
    try {
        Database& db = databaseFor(m_app, QStringLiteral("Temporary"));
        if (m_hold && m_hold->serves(db))
            return true;
        // The lines moved (another file, another server, or a connection made anew that
        // took nothing back): what was held there goes.
        m_hold.reset();
        m_held = -1;
        m_parked.clear();
        m_hold = OpenSaleHold::on(m_app, db, m_run);
        if (!m_hold)
            return false;
        try {
            m_hold->adoptLeftHere();
        } catch (const DbError& e) {
            logDroppedFailure(e);
        }
        m_hold->keep({[this] { takeBack(); }, [this] { renew(); }});
        return true;
    } catch (const DbError& e) {
        logAssumedAnswer(e, QStringLiteral("where the open sales' lines live"), QStringLiteral("nothing can be held"));
        return false;
    }
}

OpenSaleHold* OpenTransactionLocks::hold()
{
    return ensureOpen() ? m_hold.get() : nullptr;
}

bool OpenTransactionLocks::claim(int stn, Choice how)
{
    if (!ensureOpen())
        return true; // no lock file: nothing can be held, everything is offered
    if (stn == m_held) {
        releaseEmptied();
        return true;
    }
    // A parked transaction is held already (a second take would have to be given back
    // twice).
    if (!m_parked.contains(stn)) {
        try {
            if (const std::optional<OpenSaleHold::Owner> owner = m_hold->ownerOf(stn)) {
                if (m_hold->runsElsewhere(*owner))
                    return false;
                if (how == Choice::Own && m_hold->leftElsewhere(*owner))
                    return false;
            }
            if (!m_hold->take(stn))
                return false;
        } catch (const DbError& e) {
            // A server that does not answer holds nothing.
            logAssumedAnswer(e, QStringLiteral("whether open sale %1 is free").arg(stn), QStringLiteral("free, nothing held"));
            return true;
        }
        try {
            m_hold->mark(stn);
        } catch (const DbError&) {
            // Held without the mark that says whose it is, another till could take it up as
            // a sale left open: the take is given back, and the caller tells the operator
            // that the sale could not be taken.
            m_hold->giveBack(stn);
            throw;
        }
    }
    m_parked.erase(stn);
    if (m_held >= 0 && m_held != stn)
        m_parked.insert(m_held);
    m_held = stn;
    // Held now (again, or another): what was lost no longer stands in the way.
    m_app.kept<OpenSaleLost>().stn = -1;
    releaseEmptied();
    return true;
}

void OpenTransactionLocks::releaseEmptied()
{
    // Parked transactions completed or cancelled since are given back. One whose lines
    // could not be read is kept, and looked at again at the next claim, also of the
    // transaction already held.
    for (auto it = m_parked.begin(); it != m_parked.end();) {
        if (hasLines(*it)) {
            ++it;
        } else {
            unlock(*it);
            it = m_parked.erase(it);
        }
    }
}

bool OpenTransactionLocks::hasLines(int stn)
{
    try {
        const QVariant any = databaseFor(m_app, QStringLiteral("Temporary"))
                                 .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                                             .arg(temporaryTable(m_app), quoteIdentifier(QStringLiteral("STN"))),
                                         {stn});
        return any.isValid() && !any.isNull();
    } catch (const DbError& e) {
        // Unreadable: kept rather than handed to another till.
        logAssumedAnswer(e, QStringLiteral("whether open sale %1 has lines").arg(stn), QStringLiteral("it has"));
        return true;
    }
}

void OpenTransactionLocks::unlock(int stn)
{
    if (!m_hold)
        return;
    try {
        // The mark goes first, while the sale is still held: no other program finds it
        // free and marked as this one's.
        m_hold->unmark(stn);
    } catch (const DbError& e) {
        // A mark left behind harms nothing: a sale given back has no lines to offer, and
        // the next take of its number marks it afresh. The take is given back all the same.
        qCInfo(databaseFailures).noquote() << "the mark of open sale" << stn << "stays:" << e.message();
    }
    try {
        m_hold->giveBack(stn);
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
}

bool OpenTransactionLocks::heldElsewhere(int stn)
{
    if (!ensureOpen() || stn == m_held || m_parked.contains(stn))
        return false;
    try {
        return m_hold->heldElsewhere(stn);
    } catch (const DbError& e) {
        logAssumedAnswer(e, QStringLiteral("whether another till holds open sale %1").arg(stn), QStringLiteral("none does"));
        return false;
    }
}

void OpenTransactionLocks::release()
{
    if (m_held >= 0)
        unlock(m_held);
    for (int stn : m_parked)
        unlock(stn);
    m_parked.clear();
    m_held = -1;
}

void OpenTransactionLocks::renew()
{
    if (!m_hold || (m_held < 0 && m_parked.empty()))
        return;
    try {
        Database& db = databaseFor(m_app, QStringLiteral("Temporary"));
        // Not across a transaction in progress (a window's question in the middle of a
        // storing), nor on a connection that was lost: the take-back renews the lease when
        // the next step connects again.
        if (!m_hold->serves(db) || !db.isOpen() || db.transactionDepth() > 0)
            return;
        m_hold->renew();
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
}

// ---- The table --------------------------------------------------------------------------

OpenSaleLines::OpenSaleLines(App& app)
    : m_app(app)
{}

QList<OpenSaleLines::OpenLine> OpenSaleLines::read()
{
    OpenTransactionLocks& locks = OpenTransactionLocks::of(m_app);
    OpenSaleHold* hold = locks.hold();
    if (!hold)
        return readAll();
    // The lines with their sale's owner, and on the server with whether another till holds
    // their transaction: one round trip however many tills have a sale open.
    const QString stn = quoteIdentifier(QStringLiteral("STN"));
    const QString locked = hold->lockedElsewhereCondition(QStringLiteral("t.") + stn);
    Database& db = databaseFor(m_app, QStringLiteral("Temporary"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT t.rowid, t.%1, t.%2, %3 FROM %4 t LEFT JOIN %5 o ON o.%1 = t.%1 %6 ORDER BY t.rowid")
                              .arg(stn, quoteIdentifier(QStringLiteral("SimulDetail")), hold->ownerColumns(QStringLiteral("o")),
                                   temporaryTable(m_app), quoteIdentifier(QStringLiteral("OpenSales")),
                                   locked.isEmpty() ? QString() : QStringLiteral("WHERE NOT ") + locked));
    QList<OpenLine> lines;
    std::map<int, bool> elsewhere;
    while (nextRow(q)) {
        OpenLine line{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), {}};
        if (!q.value(4).isNull()) {
            const OpenSaleHold::Owner owner{q.value(3).toString(), q.value(4).toString(), q.value(5).toBool()};
            if (hold->runsElsewhere(owner))
                continue;
            if (hold->leftElsewhere(owner))
                line.leftAt = owner.station;
        }
        if (locked.isEmpty()) {
            auto it = elsewhere.find(line.stn);
            if (it == elsewhere.end())
                it = elsewhere.emplace(line.stn, locks.heldElsewhere(line.stn)).first;
            if (it->second)
                continue;
        }
        lines << line;
    }
    return lines;
}

QList<OpenSaleLines::OpenLine> OpenSaleLines::readAll()
{
    Database& db = databaseFor(m_app, QStringLiteral("Temporary"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT rowid, %1, %2 FROM %3 ORDER BY rowid")
                              .arg(quoteIdentifier(QStringLiteral("STN")), quoteIdentifier(QStringLiteral("SimulDetail")),
                                   temporaryTable(m_app)));
    QList<OpenLine> lines;
    while (nextRow(q))
        lines << OpenLine{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString()};
    return lines;
}

std::optional<OpenSaleLines::OpenLine> OpenSaleLines::refresh()
{
    m_current.reset();
    return standOnFirst(read());
}

std::optional<OpenSaleLines::OpenLine> OpenSaleLines::standOnFirst(const QList<OpenLine>& lines)
{
    m_current.reset();
    const std::optional<OpenLine> first = SimultaneousTransactions::firstOwn(lines);
    if (first)
        m_current = first->rowId;
    return first;
}

void OpenSaleLines::keep(std::optional<QList<OpenLine>> lines)
{
    m_kept = std::move(lines);
}

std::optional<OpenSaleLines::OpenLine> OpenSaleLines::standOnFirstKept()
{
    if (const std::optional<QList<OpenLine>> kept = std::exchange(m_kept, std::nullopt))
        return standOnFirst(*kept);
    return refresh();
}

int OpenSaleLines::nextFreeNumber()
{
    m_current.reset();
    QList<OpenLine> taken = readAll();
    OpenTransactionLocks& locks = OpenTransactionLocks::of(m_app);
    for (;;) {
        const int n = SimultaneousTransactions::nextFreeNumber(taken);
        // Held by another program (a new transaction without lines yet, or one that just
        // took this number): counts as taken.
        if (locks.claim(n, OpenTransactionLocks::Choice::Unused))
            return n;
        taken << OpenLine{-1, n, QString()};
    }
}

OpenSaleLines::NewTransaction OpenSaleLines::takeNew()
{
    Database& db = databaseFor(m_app, QStringLiteral("Temporary"));
    // On a folder the flag is its file, as every update of the open sales takes it.
    // Numbered with or without the flag: a refused take only leaves it unguarded.
    InterlockRound flag1(m_app, db, 1);
    NewTransaction fresh;
    fresh.listed = read();
    fresh.number = nextFreeNumber();
    flag1.commit();
    return fresh;
}

std::optional<QString> OpenSaleLines::select(int stn, OpenTransactionLocks::Choice how)
{
    m_current.reset();
    if (!OpenTransactionLocks::of(m_app).claim(stn, how))
        return std::nullopt;
    // A sale taken up that the lines kept for the step showed as left elsewhere is this
    // program's now: the step reads them again.
    if (m_kept && std::any_of(m_kept->cbegin(), m_kept->cend(),
                              [stn](const OpenLine& line) { return line.stn == stn && !line.leftAt.isEmpty(); }))
        m_kept.reset();
    for (const OpenLine& line : read()) {
        if (line.stn == stn) {
            m_current = line.rowId;
            return line.detail;
        }
    }
    return std::nullopt;
}

bool OpenSaleLines::writeDetail(const QString& detail)
{
    m_kept.reset();
    if (!m_current)
        return false;
    Database& db = databaseFor(m_app, QStringLiteral("Temporary"));
    QSqlQuery q = db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                              .arg(temporaryTable(m_app), quoteIdentifier(QStringLiteral("SimulDetail"))),
                          {detail, *m_current});
    return q.numRowsAffected() > 0;
}

QList<QVariantMap> OpenSaleLines::linesOf(int stn)
{
    if (OpenTransactionLocks::of(m_app).heldElsewhere(stn))
        return {};
    Database& db = databaseFor(m_app, QStringLiteral("Temporary"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY rowid")
                              .arg(temporaryTable(m_app), quoteIdentifier(QStringLiteral("STN"))),
                          {stn});
    QList<QVariantMap> rows;
    while (nextRow(q))
        rows << declaredRow(db, QStringLiteral("Temporary"), q);
    return rows;
}

OpenSaleLines::Cleared OpenSaleLines::clearAll(bool returnStock)
{
    m_current.reset();
    m_kept.reset();
    OpenTransactionLocks& locks = OpenTransactionLocks::of(m_app);
    const QList<OpenLine> all = readAll();
    std::set<int> offered;
    bool liveElsewhere = false;
    for (const OpenLine& line : all) {
        if (locks.heldElsewhere(line.stn))
            liveElsewhere = true;
        else
            offered.insert(line.stn);
    }
    Cleared cleared;
    if (!liveElsewhere) {
        // Every station's lines: the same all-or-nothing void as cancelling one sale.
        const SaleCancellation::Result voided = SaleCancellation::cancel(m_app, std::nullopt, returnStock);
        if (!voided.ok)
            throw DbError(voided.error);
        cleared = Cleared{voided.linesDeleted, int(voided.moves.size())};
    } else {
        // Another running program bills its transaction from these lines: only the others
        // go, each whole or not at all.
        for (int stn : offered) {
            const SaleCancellation::Result voided = SaleCancellation::cancel(m_app, stn, returnStock);
            if (!voided.ok)
                throw DbError(voided.error);
            cleared.lines += voided.linesDeleted;
            cleared.stockReturned += int(voided.moves.size());
        }
    }
    locks.release();
    return cleared;
}

} // namespace qv
