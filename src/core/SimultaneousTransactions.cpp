/*
 * Works out the numbers, list entries and captions of sales that are open side by side, and reads
 * and writes their lines in the Temporary table. The free functions touch no database and work on
 * lines already read. OpenSaleLines reads the table afresh for each question and remembers the row
 * id of one current line. That line is set by refresh or select and needed by writeDetail, while
 * nextFreeNumber and clearAll drop it.
 */
#include "core/SimultaneousTransactions.h"

#include "checkout/SaleCancellation.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Settings.h"
#include "platform/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <set>

namespace qv {

namespace SimultaneousTransactions {

// Gives the lowest positive number that no line carries: 1, 2 and 4 taken gives 3, and no lines
// gives 1. Lines numbered 0 or below have no effect, as the search starts at 1.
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

// Only neighbouring repeats are dropped, so 1, 1, 2, 1 gives 1, 2, 1. Lines numbered 0 or below
// are passed over without ending a run.
NumberList numberList(const QList<OpenLine>& lines)
{
    NumberList out;
    std::optional<int> last;
    for (const OpenLine& line : lines) {
        if (line.stn > 0 && (!last || *last != line.stn)) {
            out.numbers << line.stn;
            // Taken from the first line of each run, so the value left at the end is that of the
            // last run's first line.
            out.lastDetail = line.detail;
            last = line.stn;
        }
    }
    return out;
}

// Keeps the run rule of numberList, so the same lines give the same numbers in the same order in
// both lists.
QStringList transactionList(const QList<OpenLine>& lines)
{
    QStringList out;
    std::optional<int> last;
    for (const OpenLine& line : lines) {
        if (line.stn > 0 && (!last || *last != line.stn)) {
            out << QString::number(line.stn) + QStringLiteral(" - ") + line.detail;
            last = line.stn;
        }
    }
    return out;
}

// Reads back the number that transactionList put in front. In "7 - Bar" the dash is the third
// character, so one character is taken; "12 - Bar" gives "12 " and "123 - Bar" gives "123".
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
    // Narrowed first so that a factor of 1.3 equals the limit 1.3f. The bands exclude their ends,
    // so a factor exactly on 1.3, 1.7 or 1.9 falls through to 1.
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
    // Without a number the caption shows sale 1 as having no details, whatever `details` holds.
    if (numberText.isEmpty())
        return title + QStringLiteral(" 1 - ") + noDetails;
    return title + QLatin1Char(' ') + numberText + QStringLiteral(" - ") + (details.isEmpty() ? noDetails : details);
}

} // namespace SimultaneousTransactions

// ---- The table --------------------------------------------------------------------------

namespace {

QString temporaryTable(App& app)
{
    return quoteIdentifier(tableNameFor(app, QStringLiteral("Temporary")));
}

} // namespace

OpenSaleLines::OpenSaleLines(App& app)
    : m_app(app)
{}

QList<OpenSaleLines::OpenLine> OpenSaleLines::read()
{
    // The rowid order decides which line refresh and select find first and how the runs in the
    // lists form. A null number reads as 0, which the lists pass over.
    Database& db = databaseFor(m_app, QStringLiteral("Temporary"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT rowid, %1, %2 FROM %3 ORDER BY rowid")
                              .arg(quoteIdentifier(QStringLiteral("STN")), quoteIdentifier(QStringLiteral("SimulDetail")),
                                   temporaryTable(m_app)));
    QList<OpenLine> lines;
    while (q.next())
        lines << OpenLine{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString()};
    return lines;
}

std::optional<OpenSaleLines::OpenLine> OpenSaleLines::refresh()
{
    m_current.reset();
    const QList<OpenLine> lines = read();
    if (lines.isEmpty())
        return std::nullopt;
    m_current = lines.first().rowId;
    return lines.first();
}

int OpenSaleLines::nextFreeNumber()
{
    m_current.reset();
    return SimultaneousTransactions::nextFreeNumber(read());
}

std::optional<QString> OpenSaleLines::select(int stn)
{
    // Dropped before the search, so a number that is not found leaves no current line. Where
    // several lines carry the number, the one with the lowest rowid becomes current.
    m_current.reset();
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
    if (!m_current)
        return false;
    Database& db = databaseFor(m_app, QStringLiteral("Temporary"));
    QSqlQuery q = db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                              .arg(temporaryTable(m_app), quoteIdentifier(QStringLiteral("SimulDetail"))),
                          {detail, *m_current});
    // No row is affected when the current line has been deleted since it was chosen, and the
    // caller then gets false.
    return q.numRowsAffected() > 0;
}

QList<QVariantMap> OpenSaleLines::linesOf(int stn)
{
    Database& db = databaseFor(m_app, QStringLiteral("Temporary"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY rowid")
                              .arg(temporaryTable(m_app), quoteIdentifier(QStringLiteral("STN"))),
                          {stn});
    QList<QVariantMap> rows;
    while (q.next()) {
        const QSqlRecord r = q.record();
        // The map is keyed by column name, so the columns come out sorted by name and not in table
        // order.
        QVariantMap row;
        for (int c = 0; c < r.count(); ++c)
            row.insert(r.fieldName(c), q.value(c));
        rows << row;
    }
    return rows;
}

OpenSaleLines::Cleared OpenSaleLines::clearAll(bool returnStock)
{
    m_current.reset();
    // Every station's lines: the same all-or-nothing void as cancelling one sale.
    const SaleCancellation::Result voided = SaleCancellation::cancel(m_app, std::nullopt, returnStock);
    // cancel reports a failure in its result; it becomes an exception here, so the counts are
    // returned only for a void that went through.
    if (!voided.ok)
        throw DbError(voided.error);
    return Cleared{voided.linesDeleted, int(voided.moves.size())};
}

} // namespace qv
