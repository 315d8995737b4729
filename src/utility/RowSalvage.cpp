#include "utility/RowSalvage.h"

#include "platform/Database.h"
#include "platform/SqliteStatements.h"

#include <QFile>
#include <QStringList>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>

#include <sqlite3.h>

#include <limits>
#include <memory>
#include <optional>

namespace qv::RowSalvage {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement prepare(sqlite3* h, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, text.constData(), int(text.size()), &s, nullptr);
    return Statement(s, sqlite3_finalize);
}

QString textOf(sqlite3_stmt* s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

QStringList columnsOf(sqlite3* h, const QString& schema, const QString& table)
{
    QStringList out;
    const Statement s = prepare(h, QStringLiteral("SELECT name FROM %1.pragma_table_info(?)").arg(schema));
    if (!s)
        return out;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(s.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(s.get()) == SQLITE_ROW)
        out << textOf(s.get(), 0);
    return out;
}

// The damaged file, read only and as it lies: no lock is taken and no journal beside it
// is played into it (the restore holds the folder; no program writes it).
struct DamagedFile
{
    sqlite3* h = nullptr;
    explicit DamagedFile(const QString& path)
    {
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
        if (sqlite3_open_v2(uri.constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            sqlite3_close(h);
            h = nullptr;
        }
    }
    ~DamagedFile() { sqlite3_close(h); }
};

// The first row number from `from` on that the damaged table reaches; nothing when the
// pages that lead there cannot be read, -1 when there is none.
std::optional<qint64> reachable(sqlite3_stmt* probe, qint64 from)
{
    sqlite3_reset(probe);
    sqlite3_bind_int64(probe, 1, from);
    const int rc = sqlite3_step(probe);
    if (rc == SQLITE_ROW)
        return sqlite3_column_int64(probe, 0);
    if (rc == SQLITE_DONE)
        return -1;
    return std::nullopt;
}

} // namespace

Count carry(Database& db, const QString& damaged, const QString& table)
{
    Count count;
    const DamagedFile file(damaged);
    if (!file.h)
        return count;
    // The table's stored spelling in the damaged file; a schema that cannot be read gives
    // nothing to carry.
    QString stored;
    {
        const Statement s = prepare(file.h, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? "
                                                           "COLLATE NOCASE"));
        if (!s)
            return count;
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(s.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(s.get()) != SQLITE_ROW)
            return count;
        stored = textOf(s.get(), 0);
    }
    sqlite3* target = nativeHandle(db);
    const QStringList theirs = columnsOf(file.h, QStringLiteral("main"), stored);
    QStringList columns;
    for (const QString& c : columnsOf(target, QStringLiteral("main"), table)) {
        if (theirs.contains(c, Qt::CaseInsensitive))
            columns << quoteIdentifier(c);
    }
    if (columns.isEmpty())
        return count;
    const QString list = columns.join(QLatin1Char(','));

    // The readable rows, under their numbers, into a table of the restore's own.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.qv_salvage"));
    db.exec(QStringLiteral("CREATE TEMP TABLE qv_salvage AS SELECT rowid AS qv_rowid, %1 FROM main.%2 WHERE 0")
                .arg(list, quoteIdentifier(table)));
    // From a row number on, not past one: the seek goes down to the first row wanted, never
    // through the page of the last row read, which may lie beside the damage.
    const Statement read = prepare(file.h, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ? ORDER BY rowid")
                                               .arg(list, quoteIdentifier(stored)));
    const Statement probe
        = prepare(file.h, QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(quoteIdentifier(stored)));
    QStringList marks;
    for (int i = 0; i <= columns.size(); ++i)
        marks << QStringLiteral("?");
    const Statement stage = prepare(target, QStringLiteral("INSERT INTO temp.qv_salvage VALUES (%1)").arg(marks.join(QLatin1Char(','))));
    if (!read || !probe || !stage)
        return count;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    qint64 from = lowest; // the last row number read or passed over (none yet: lowest)
    qint64 staged = 0;
    qint64 passedOver = 0; // row numbers passed over in pages that could not be read
    while (true) {
        sqlite3_reset(read.get());
        sqlite3_bind_int64(read.get(), 1, from == lowest ? lowest : from + 1);
        int rc;
        while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            sqlite3_reset(stage.get());
            for (int i = 0; i <= columns.size(); ++i)
                sqlite3_bind_value(stage.get(), i + 1, sqlite3_column_value(read.get(), i));
            if (sqlite3_step(stage.get()) != SQLITE_DONE)
                throw DbError(QStringLiteral("%1: %2").arg(db.path(), QString::fromUtf8(sqlite3_errmsg(target))));
            from = sqlite3_column_int64(read.get(), 0);
            ++staged;
        }
        if (rc == SQLITE_DONE || from == highest)
            break;
        // Something past `from` cannot be read. The next row the table reaches is itself
        // unreadable (its overflow pages are damaged) and is passed over alone...
        const std::optional<qint64> next = reachable(probe.get(), from + 1);
        if (next && *next == -1)
            break;
        if (next) {
            from = *next;
            ++passedOver;
            continue;
        }
        // ... or the pages that lead there are damaged: the reading goes on at the first row
        // number past them that the table reaches again, found by steps that double, then
        // halve (row numbers below 1 are not looked for past damage: SQLite gives none).
        qint64 failed = std::max<qint64>(from + 1, 0);
        qint64 step = 1;
        std::optional<qint64> found;
        qint64 at = failed;
        while (at < highest) {
            at = step > highest - failed ? highest : failed + step;
            found = reachable(probe.get(), at);
            if (found)
                break;
            failed = at;
            step *= 2;
        }
        if (!found)
            break;
        qint64 bad = failed;
        qint64 good = at;
        while (good - bad > 1) {
            const qint64 middle = bad + (good - bad) / 2;
            if (const std::optional<qint64> m = reachable(probe.get(), middle)) {
                good = middle;
                found = m;
            } else {
                bad = middle;
            }
        }
        // The row numbers from `from` to `good` lie in the pages that could not be read.
        passedOver += std::max<qint64>(0, good - std::max<qint64>(from, 0) - 1);
        if (*found == -1)
            break;
        from = *found - 1;
    }

    // How many rows the damaged table holds, from the first of its indexes that reads
    // whole: the rows it lists that were not read could not be.
    std::optional<qint64> listed;
    {
        const Statement indexes = prepare(file.h, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                                                 "AND tbl_name = ? AND (sql IS NULL OR sql NOT LIKE '% WHERE %')"));
        const QByteArray name = stored.toUtf8();
        if (indexes)
            sqlite3_bind_text(indexes.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (indexes && !listed && sqlite3_step(indexes.get()) == SQLITE_ROW) {
            const Statement n = prepare(file.h, QStringLiteral("SELECT count(*) FROM %1 INDEXED BY %2")
                                                    .arg(quoteIdentifier(stored), quoteIdentifier(textOf(indexes.get(), 0))));
            if (n && sqlite3_step(n.get()) == SQLITE_ROW)
                listed = sqlite3_column_int64(n.get(), 0);
        }
    }
    count.unreadable = listed ? std::max<qint64>(0, *listed - staged) : passedOver;

    // Each row the restored table lacks, or holds otherwise, is carried across.
    QStringList same;
    for (const QString& c : std::as_const(columns))
        same << QStringLiteral("m.%1 IS s.%1").arg(c);
    QSqlQuery carried = db.exec(QStringLiteral("INSERT OR REPLACE INTO main.%1 (rowid, %2) SELECT qv_rowid, %2 FROM "
                                               "temp.qv_salvage AS s WHERE NOT EXISTS (SELECT 1 FROM main.%1 AS m WHERE "
                                               "m.rowid = s.qv_rowid AND %3)")
                                    .arg(quoteIdentifier(table), list, same.join(QStringLiteral(" AND "))));
    count.carried = carried.numRowsAffected();
    db.exec(QStringLiteral("DROP TABLE temp.qv_salvage"));
    return count;
}

} // namespace qv::RowSalvage
