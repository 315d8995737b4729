#include "labelwriter/LinkedTable.h"

#include "core/data/DataFiles.h"
#include "core/data/Schema.h"
#include "core/data/SharedTablesCopy.h"
#include "platform/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

#include <utility>

namespace qv {

namespace {

// The file a name stands for: as given, else with ".mdb" read as ".db", else the same
// name in another letter case in that folder.
QString resolveFile(const QString& path, const QString& folder)
{
    QString p = QDir::fromNativeSeparators(path.trimmed());
    if (p.isEmpty())
        return {};
    QFileInfo info(QDir(folder), p);
    QStringList candidates{info.absoluteFilePath()};
    if (p.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        candidates << info.absoluteFilePath().chopped(4) + QStringLiteral(".db");
    for (const QString& c : candidates) {
        if (QFileInfo(c).isFile())
            return c;
        const QFileInfo ci(c);
        const QDir dir = ci.absoluteDir();
        for (const QString& entry : dir.entryList(QDir::Files)) {
            if (entry.compare(ci.fileName(), Qt::CaseInsensitive) == 0)
                return dir.filePath(entry);
        }
    }
    return {};
}

} // namespace

LinkedTable::LinkedTable() = default;

LinkedTable::~LinkedTable()
{
    close();
}

bool LinkedTable::openDatabase(const QString& path, const QString& folder)
{
    const QString file = resolveFile(path, folder);
    if (file.isEmpty()) {
        m_error = QStringLiteral("file not found");
        return false;
    }
    std::unique_ptr<SharedTablesCopy> shared = SharedTablesCopy::forFile(file, m_dataFolder, m_shopServer);
    // The link reads a copy of the server's tables, in memory, made afresh whenever the link
    // is read: the user's queries mean on it what they mean on a folder's file, within the
    // same limits. A folder's file is only ever read: opened read-only, the connection
    // refusing any statement that would write.
    std::unique_ptr<Database> db = shared ? std::make_unique<Database>(QStringLiteral(":memory:")) : Database::readOnly(file);
    try {
        db->open();
        const QString failed = shared ? shared->refresh(*db) : QString();
        if (!failed.isEmpty()) {
            m_error = failed;
            return false;
        }
        // A file that is no database fails here, before it replaces the link there was.
        db->exec(QStringLiteral("PRAGMA query_only = ON"));
        db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DbError& e) {
        m_error = e.message();
        return false;
    }
    close();
    m_db = std::move(db);
    m_path = file;
    m_sharedCopy = std::move(shared);
    m_copyFresh = true;
    return true;
}

void LinkedTable::setShopServer(const QString& dataFolder, const ServerAddress& server)
{
    m_dataFolder = dataFolder;
    m_shopServer = server;
}

bool LinkedTable::refreshSharedCopy()
{
    // The copy the link was just opened with is fresh for its first read.
    if (std::exchange(m_copyFresh, false) || !m_sharedCopy)
        return true;
    const QString failed = m_sharedCopy->refresh(*m_db);
    if (failed.isEmpty())
        return true;
    m_error = failed;
    return false;
}

QStringList LinkedTable::tablesAndViews() const
{
    if (!m_db)
        return {};
    QStringList names;
    try {
        QSqlQuery q = m_db->exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY name"));
        while (nextRow(q))
            names << q.value(0).toString();
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
    return names;
}

bool LinkedTable::openTable(const QString& name)
{
    if (!m_db || name.trimmed().isEmpty()) {
        m_error = QStringLiteral("no table");
        return false;
    }
    const QString table = name.trimmed();
    if (!refreshSharedCopy())
        return false;
    return load(QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(table)));
}

bool LinkedTable::openQuery(const QString& sql, const std::function<bool()>& stopAsked)
{
    m_stopped = Stopped::No;
    QString why;
    if (!isSingleSelect(sql, &why)) {
        m_error = why;
        return false;
    }
    if (!refreshSharedCopy())
        return false;
    return load(sql, true, stopAsked);
}

namespace {

// What SQLite's progress handler looks at while a limited query runs.
struct Watch
{
    QElapsedTimer running;
    QElapsedTimer sinceEvents;
    int milliseconds = 0;
    const std::function<bool()>* stopAsked = nullptr;
    LinkedTable::Stopped why = LinkedTable::Stopped::No;

    // Whether the query must stop now; the window's events are handled every tenth of a
    // second meanwhile.
    bool mustStop()
    {
        if (running.elapsed() > milliseconds) {
            why = LinkedTable::Stopped::TimeLimit;
            return true;
        }
        if (*stopAsked && sinceEvents.elapsed() >= 100) {
            sinceEvents.restart();
            QCoreApplication::processEvents();
            if ((*stopAsked)()) {
                why = LinkedTable::Stopped::Asked;
                return true;
            }
        }
        return false;
    }
};

} // namespace

bool LinkedTable::load(const QString& sql, bool limited, const std::function<bool()>& stopAsked)
{
    if (!m_db) {
        m_error = QStringLiteral("no database");
        return false;
    }
    Watch watch;
    watch.milliseconds = m_limits.milliseconds;
    watch.stopAsked = &stopAsked;
    watch.running.start();
    watch.sinceEvents.start();
    std::optional<StatementWatch> watched;
    if (limited)
        watched.emplace(*m_db, [&watch] { return watch.mustStop(); });
    std::optional<QSqlQuery> run;
    try {
        run.emplace(m_db->exec(sql));
    } catch (const DbError& e) {
        m_stopped = watch.why;
        m_error = e.message();
        return false;
    }
    QSqlQuery& q = *run;
    std::vector<QSqlRecord> rows;
    try {
        while (nextRow(q)) {
            if (limited && (qsizetype(rows.size()) >= m_limits.rows || watch.mustStop())) {
                if (watch.why == Stopped::No)
                    watch.why = Stopped::RowLimit;
                break;
            }
            rows.push_back(q.record());
        }
    } catch (const DbError& e) {
        // Interrupted by the handler, or a row that could not be read: never a short list.
        if (watch.why == Stopped::No) {
            m_stopped = Stopped::No;
            m_error = e.message();
            return false;
        }
    }
    // Stopped by the handler or by the loop: the rows made so far are dropped.
    if (watch.why != Stopped::No) {
        m_stopped = watch.why;
        m_error = QStringLiteral("the query was stopped");
        return false;
    }
    const QSqlRecord shape = q.record();
    m_fields.clear();
    for (int i = 0; i < shape.count(); ++i)
        m_fields << shape.fieldName(i);
    m_rows = std::move(rows);
    m_cursorOpen = true;
    m_pos = m_rows.empty() ? 0 : 0;
    m_error.clear();
    return true;
}

void LinkedTable::close()
{
    m_rows.clear();
    m_fields.clear();
    m_cursorOpen = false;
    m_pos = -1;
}

void LinkedTable::moveFirst()
{
    if (m_cursorOpen)
        m_pos = 0;
}

void LinkedTable::moveLast()
{
    if (m_cursorOpen)
        m_pos = m_rows.empty() ? 0 : int(m_rows.size()) - 1;
}

void LinkedTable::moveNext()
{
    if (m_cursorOpen && !eof())
        ++m_pos;
}

void LinkedTable::movePrevious()
{
    if (m_cursorOpen && !bof())
        --m_pos;
}

QVariant LinkedTable::value(const QString& field, bool* found) const
{
    if (found)
        *found = false;
    if (!m_cursorOpen || bof() || eof())
        return {};
    const QSqlRecord& r = m_rows[size_t(m_pos)];
    const int i = r.indexOf(field);
    if (i < 0)
        return {};
    if (found)
        *found = true;
    return r.value(i);
}

QVariant LinkedTable::valueAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_rows[size_t(row)].count())
        return {};
    return m_rows[size_t(row)].value(column);
}

bool LinkedTable::isSingleSelect(const QString& sql, QString* why)
{
    // One statement: a semicolon may only end it (quoted text and names may hold one).
    QString text = sql.trimmed();
    QChar quote;
    int end = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            quote = c;
        else if (c == QLatin1Char('['))
            quote = QLatin1Char(']');
        else if (c == QLatin1Char(';')) {
            end = i;
            break;
        }
    }
    if (end >= 0) {
        if (!text.mid(end + 1).trimmed().isEmpty()) {
            if (why)
                *why = QStringLiteral("only one statement may be run");
            return false;
        }
        text = text.left(end).trimmed();
    }
    const QString first = text.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).toUpper();
    if (first != QLatin1String("SELECT") && first != QLatin1String("WITH")) {
        if (why)
            *why = QStringLiteral("only a SELECT query may be run");
        return false;
    }
    return true;
}

} // namespace qv
