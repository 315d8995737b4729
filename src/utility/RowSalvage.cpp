#include "utility/RowSalvage.h"

#include "core/data/Schema.h"
#include "platform/Database.h"
#include "platform/SqliteStatements.h"

#include <QFile>
#include <QStringList>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qv::RowSalvage {

namespace {

// A statement of the salvage's own connection to the damaged file, finalized with it.
using SalvageStatement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

constexpr qint64 lowest = std::numeric_limits<qint64>::min();
constexpr qint64 highest = std::numeric_limits<qint64>::max();

// How far the walk looks past damage: how often it starts again past a damaged page, and
// how many numbers passed over it asks for one by one (in all, and past one page).
constexpr int MostRestarts = 20000;
constexpr qint64 MostAskedInAll = qint64(1) << 20;
constexpr qint64 MostAskedPastAPage = qint64(1) << 16;

SalvageStatement prepare(sqlite3* h, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, text.constData(), int(text.size()), &s, nullptr);
    return SalvageStatement(s, sqlite3_finalize);
}

QString textOf(sqlite3_stmt* s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

QStringList columnsOf(sqlite3* h, const QString& schema, const QString& table)
{
    QStringList out;
    const SalvageStatement s = prepare(h, QStringLiteral("SELECT name FROM %1.pragma_table_info(?)").arg(schema));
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

// `at` moved on by `step`, no further than the highest row number.
qint64 ahead(qint64 at, qint64 step)
{
    qint64 out;
    return __builtin_add_overflow(at, step, &out) ? highest : out;
}

// What a field holds in a row where nothing was written to it: empty, or its initial
// value. A record whose header a damaged page lost reads as such a row in every field.
struct Unwritten
{
    bool numeric = false;
    bool known = false; // whether the field has an initial value besides empty
    double number = 0;
    QString text;

    explicit Unwritten(const FieldDef* f)
    {
        if (!f || !f->initial.isValid() || f->initial.isNull())
            return;
        known = true;
        switch (f->initial.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Double:
        case QMetaType::Float: numeric = true; break;
        default: numeric = f->type == FieldType::Bool;
        }
        if (numeric)
            number = f->initial.toDouble();
        else
            text = f->initial.toString();
    }

    bool holds(sqlite3_stmt* s, int i) const
    {
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_NULL: return true;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return known && numeric && sqlite3_column_double(s, i) == number;
        case SQLITE_TEXT: return known && !numeric && textOf(s, i) == text;
        default: return false;
        }
    }
};

// The reading of one table of the damaged file into the restore's staging table.
class Reading
{
public:
    Reading(sqlite3* file, sqlite3* target, const QString& stored, const QString& table, const QStringList& names)
        : m_file(file)
        , m_target(target)
        , m_stored(stored)
    {
        QStringList quoted;
        QStringList marks{QStringLiteral("?")};
        const TableDef* def = Schema::instance().table(table);
        for (const QString& n : names) {
            quoted << quoteIdentifier(n);
            marks << QStringLiteral("?");
            m_unwritten.emplace_back(def ? def->field(n) : nullptr);
        }
        const QString t = quoteIdentifier(stored);
        // The table's own pages, never an index's: a row number is looked for where the
        // row lies.
        const QString onward
            = QStringLiteral("SELECT rowid FROM %1 NOT INDEXED WHERE rowid >= ? ORDER BY rowid").arg(t);
        m_keys = prepare(file, onward);
        m_probe = prepare(file, onward + QStringLiteral(" LIMIT 1"));
        m_row = prepare(file, QStringLiteral("SELECT rowid, %1 FROM %2 NOT INDEXED WHERE rowid = ?")
                                  .arg(quoted.join(QLatin1Char(',')), t));
        m_stage = prepare(target,
                          QStringLiteral("INSERT INTO temp.qv_salvage VALUES (%1)").arg(marks.join(QLatin1Char(','))));
    }

    bool ready() const { return m_keys && m_probe && m_row && m_stage; }
    // Whether the walk met damage, and whether any row came back at all.
    bool damageMet() const { return m_damageMet; }
    bool anyRead() const
    {
        return std::any_of(m_read.cbegin(), m_read.cend(), [](const auto& n) { return n.second; });
    }

    // Walks the table in order of row numbers, past damaged pages.
    void walk()
    {
        qint64 from = lowest; // the next row number to read from
        int restarts = 0;
        while (true) {
            sqlite3_reset(m_keys.get());
            sqlite3_bind_int64(m_keys.get(), 1, from);
            bool onward = false;
            bool last = false;
            int rc;
            while ((rc = sqlite3_step(m_keys.get())) == SQLITE_ROW) {
                const qint64 n = sqlite3_column_int64(m_keys.get(), 0);
                // A number a damaged page gives that does not lead back to its row is no
                // place to go on from: the walk moves only past rows read by number.
                if (!read(n)) {
                    m_met.insert(n);
                } else if (n >= from) {
                    onward = true;
                    last = n == highest;
                    from = last ? highest : n + 1;
                }
            }
            sqlite3_reset(m_keys.get());
            m_damageMet = m_damageMet || rc != SQLITE_DONE;
            if (rc == SQLITE_DONE || last || ++restarts > MostRestarts)
                break;
            // Damage past the last row read: the walk goes on just after that row...
            if (onward)
                continue;
            // ... or the damage lies at `from`: the first number the table reaches again
            // past it is found by steps that double, then halve.
            qint64 bad = from;
            qint64 good = bad;
            bool found = false;
            for (qint64 step = 1; bad < highest; step = step < (qint64(1) << 61) ? step * 2 : step) {
                const qint64 at = ahead(bad, step);
                if (reaches(at)) {
                    good = at;
                    found = true;
                    break;
                }
                bad = at;
            }
            if (!found) {
                askOneByOne(from, highest);
                break;
            }
            while (good - bad > 1) {
                const qint64 middle = bad + (good - bad) / 2;
                (reaches(middle) ? good : bad) = middle;
            }
            askOneByOne(from, good - 1);
            from = good;
        }
    }

    // The numbers a whole index of the table lists, each read by number unless read
    // already; false when no index reads whole.
    bool askListed()
    {
        const SalvageStatement indexes
            = prepare(m_file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                             "AND (sql IS NULL OR sql NOT LIKE '% WHERE %')"));
        if (!indexes)
            return false;
        const QByteArray name = m_stored.toUtf8();
        sqlite3_bind_text(indexes.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(indexes.get()) == SQLITE_ROW) {
            // Only the index's own pages are read: the row number is in each of its entries.
            const QString index = quoteIdentifier(textOf(indexes.get(), 0));
            const QString sql
                = QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2").arg(quoteIdentifier(m_stored), index);
            const SalvageStatement listed = prepare(m_file, sql);
            if (!listed)
                continue;
            std::vector<qint64> numbers;
            int rc;
            while ((rc = sqlite3_step(listed.get())) == SQLITE_ROW)
                numbers.push_back(sqlite3_column_int64(listed.get(), 0));
            if (rc != SQLITE_DONE)
                continue;
            std::unordered_set<qint64> unread;
            for (const qint64 n : numbers) {
                if (!read(n))
                    unread.insert(n);
            }
            m_listedUnread = std::move(unread);
            return true;
        }
        return false;
    }

    // The numbers met or passed over that no reading returned.
    std::unordered_set<qint64> unreadable() const
    {
        if (m_listedUnread)
            return *m_listedUnread;
        std::unordered_set<qint64> out;
        for (const qint64 met : m_met)
            if (!m_read.at(met))
                out.insert(met);
        for (const qint64 passed : m_passedOver)
            if (!m_read.at(passed))
                out.insert(passed);
        return out;
    }

private:
    // Row `n` read by its number and staged; false when no row comes back under it, or one
    // where nothing was written. Each number is asked for once.
    bool read(qint64 n)
    {
        const auto [known, fresh] = m_read.try_emplace(n, false);
        if (!fresh)
            return known->second;
        sqlite3_stmt* row = m_row.get();
        sqlite3_reset(row);
        sqlite3_bind_int64(row, 1, n);
        bool taken = false;
        if (sqlite3_step(row) == SQLITE_ROW && sqlite3_column_int64(row, 0) == n) {
            bool unwritten = true;
            for (size_t i = 0; i < m_unwritten.size() && unwritten; ++i)
                unwritten = m_unwritten[i].holds(row, int(i) + 1);
            if (!unwritten) {
                sqlite3_stmt* stage = m_stage.get();
                sqlite3_reset(stage);
                for (int i = 0; i <= int(m_unwritten.size()); ++i)
                    sqlite3_bind_value(stage, i + 1, sqlite3_column_value(row, i));
                if (sqlite3_step(stage) != SQLITE_DONE) {
                    const QString why = QString::fromUtf8(sqlite3_errmsg(m_target));
                    sqlite3_reset(row);
                    throw DbError(why);
                }
                taken = true;
            }
        }
        sqlite3_reset(row);
        m_read[n] = taken;
        return taken;
    }

    // Whether the table's pages lead from row number `from` on to a row or to the table's
    // end without damage.
    bool reaches(qint64 from)
    {
        sqlite3_reset(m_probe.get());
        sqlite3_bind_int64(m_probe.get(), 1, from);
        const int rc = sqlite3_step(m_probe.get());
        sqlite3_reset(m_probe.get());
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

    // The numbers from `first` to `last` lie in pages that could not be walked: each is
    // asked for alone, a bounded many of them, from both ends of the stretch where it is
    // longer (row numbers below 0 are not looked for: SQLite gives none of its own).
    void askOneByOne(qint64 first, qint64 last)
    {
        first = std::max<qint64>(first, 0);
        if (last < first)
            return;
        const qint64 half = MostAskedPastAPage / 2;
        if (last - first < MostAskedPastAPage) {
            askFromTo(first, last);
        } else {
            askFromTo(first, first + half - 1);
            askFromTo(last - half + 1, last);
        }
    }

    void askFromTo(qint64 first, qint64 last)
    {
        for (qint64 n = first; m_asked < MostAskedInAll; ++n, ++m_asked) {
            if (!read(n))
                m_passedOver.insert(n);
            if (n == last)
                break;
        }
    }

    sqlite3* m_file;
    sqlite3* m_target;
    QString m_stored;
    SalvageStatement m_keys{nullptr, sqlite3_finalize};
    SalvageStatement m_probe{nullptr, sqlite3_finalize};
    SalvageStatement m_row{nullptr, sqlite3_finalize};
    SalvageStatement m_stage{nullptr, sqlite3_finalize};
    std::vector<Unwritten> m_unwritten;
    std::unordered_map<qint64, bool> m_read; // each number asked for: whether a row was taken
    std::unordered_set<qint64> m_met;        // numbers the walk met whose row was not taken
    std::unordered_set<qint64> m_passedOver; // numbers passed over that gave no row
    std::optional<std::unordered_set<qint64>> m_listedUnread;
    bool m_damageMet = false;
    qint64 m_asked = 0;
};

} // namespace

Count carry(Database& db, const QString& damaged, const QString& table)
{
    Count count;
    // Until a reading of the table is under way, nothing of it was read.
    count.nothingRead = true;
    const DamagedFile file(damaged);
    if (!file.h)
        return count;
    // The table's stored spelling in the damaged file; a schema that cannot be read gives
    // nothing to carry.
    QString stored;
    {
        const SalvageStatement s = prepare(file.h, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? "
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
    QStringList names;
    QStringList columns;
    for (const QString& c : columnsOf(target, QStringLiteral("main"), table)) {
        if (theirs.contains(c, Qt::CaseInsensitive)) {
            names << c;
            columns << quoteIdentifier(c);
        }
    }
    if (columns.isEmpty()) {
        count.nothingRead = false;
        return count;
    }
    const QString list = columns.join(QLatin1Char(','));

    // The readable rows, under their numbers, into a table of the restore's own.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.qv_salvage"));
    db.exec(QStringLiteral("CREATE TEMP TABLE qv_salvage AS SELECT rowid AS qv_rowid, %1 FROM main.%2 WHERE 0")
                .arg(list, quoteIdentifier(table)));
    {
        Reading reading(file.h, target, stored, table, names);
        if (!reading.ready())
            return count;
        reading.walk();
        reading.askListed();
        count.nothingRead = reading.damageMet() && !reading.anyRead();
        const std::unordered_set<qint64> unread = reading.unreadable();
        count.unreadable = qint64(unread.size());
        // The backup's rows lie in `db` under their own numbers: an unreadable row the
        // backup holds comes back as the backup holds it.
        if (!unread.empty()) {
            QStringList listed;
            for (const qint64 n : unread)
                listed << QString::number(n);
            count.unreadableInBackup
                = db.scalar(QStringLiteral("SELECT count(*) FROM main.%1 WHERE rowid IN (SELECT value FROM json_each(?))")
                                .arg(quoteIdentifier(table)),
                            {QStringLiteral("[%1]").arg(listed.join(QLatin1Char(',')))})
                      .toLongLong();
        }
    }

    // Each row the restored table lacks, or holds otherwise, is carried across.
    QStringList same;
    for (const QString& c : std::as_const(columns))
        same << QStringLiteral("m.%1 IS s.%1").arg(c);
    db.exec(QStringLiteral("DELETE FROM temp.qv_salvage AS s WHERE EXISTS (SELECT 1 FROM main.%1 AS m WHERE "
                           "m.rowid = s.qv_rowid AND %2)")
                .arg(quoteIdentifier(table), same.join(QStringLiteral(" AND "))));
    QSqlQuery numbers = db.exec(QStringLiteral("SELECT qv_rowid FROM temp.qv_salvage ORDER BY qv_rowid"));
    // A row of the restore's own table that cannot be read fails the salvage: a short list
    // would pass for the rows carried.
    while (nextRow(numbers))
        count.rows << numbers.value(0).toLongLong();
    QSqlQuery carried = db.exec(QStringLiteral("INSERT OR REPLACE INTO main.%1 (rowid, %2) SELECT qv_rowid, %2 FROM "
                                               "temp.qv_salvage")
                                    .arg(quoteIdentifier(table), list));
    count.carried = carried.numRowsAffected();
    db.exec(QStringLiteral("DROP TABLE temp.qv_salvage"));
    return count;
}

} // namespace qv::RowSalvage
