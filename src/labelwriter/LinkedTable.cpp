#include "labelwriter/LinkedTable.h"

#include "core/data/DataFiles.h"
#include "core/data/Schema.h"
#include "platform/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>
#include <utility>

namespace qv {

namespace {

std::atomic<int> connectionCounter{0};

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
    if (!m_connection.isEmpty()) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool LinkedTable::openDatabase(const QString& path, const QString& folder)
{
    const QString file = resolveFile(path, folder);
    if (file.isEmpty()) {
        m_error = QStringLiteral("file not found");
        return false;
    }
    // One of the data folder's own files, whose tables the tills share on the shop's server:
    // its copy in the folder is stale.
    std::optional<DataFile> onServer;
    if (m_server) {
        for (DataFile f : {DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp,
                           DataFile::QVBarcode}) {
            const QFileInfo own(findCaseInsensitive(m_dataFolder, canonicalFileName(f)));
            if (!own.exists() || own.canonicalFilePath() != QFileInfo(file).canonicalFilePath())
                continue;
            for (const TableDef* t : Schema::instance().tablesOf(f)) {
                if (sharedByTills(t->name))
                    onServer = f;
            }
        }
    }
    const QString name = QStringLiteral("qv_linked_%1").arg(++connectionCounter);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (onServer) {
            // The link reads a copy of the server's tables, in memory, made afresh whenever
            // the link is read: the user's queries mean on it what they mean on a folder's
            // file, within the same limits.
            db.setDatabaseName(QStringLiteral(":memory:"));
        } else {
            db.setDatabaseName(file);
            // The linked data is only ever read: the file is opened read-only and the
            // connection refuses any statement that would write.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        }
        if (db.open()) {
            QSqlQuery q(db);
            QString failed = onServer ? copyFromServer(db, *onServer) : QString();
            ok = failed.isEmpty() && q.exec(QStringLiteral("PRAGMA query_only = ON"))
                 && q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next();
            if (!ok)
                m_error = failed.isEmpty() ? q.lastError().text() : failed;
        } else {
            m_error = db.lastError().text();
        }
        if (!ok)
            db.close();
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(name);
        return false;
    }
    close();
    if (!m_connection.isEmpty()) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_connection = name;
    m_path = file;
    m_fileOnServer = onServer;
    m_copyFresh = true;
    return true;
}

void LinkedTable::setShopServer(const QString& dataFolder, const ServerAddress& server)
{
    m_dataFolder = dataFolder;
    m_server = server;
}

namespace {

// The column type of a field in the link's copy, as a folder's file declares it.
QString copyType(const FieldDef& f)
{
    const Dialect sqlite(Engine::Sqlite);
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::Bool: return sqlite.columnType(Dialect::Column::Integer);
    case FieldType::Real: return sqlite.columnType(Dialect::Column::Real);
    case FieldType::Text:
    case FieldType::DateTime: break;
    }
    return sqlite.columnType(f.nocase ? Dialect::Column::CaseBlindText : Dialect::Column::Text);
}

} // namespace

QString LinkedTable::copyFromServer(const QSqlDatabase& copy, DataFile file)
{
    QSqlQuery out(copy);
    try {
        // Read in one snapshot, on a connection that can only read.
        Database server(*m_server);
        server.open();
        server.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        if (!out.exec(QStringLiteral("PRAGMA query_only = OFF")) || !out.exec(QStringLiteral("BEGIN")))
            return out.lastError().text();
        for (const TableDef* t : Schema::instance().tablesOf(file)) {
            if (!sharedByTills(t->name))
                continue;
            QStringList columns;
            QStringList names;
            for (const FieldDef& f : t->fields) {
                columns << quoteIdentifier(f.name) + QLatin1Char(' ') + copyType(f);
                names << quoteIdentifier(f.name);
            }
            if (!out.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(t->name)))
                || !out.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                                 .arg(quoteIdentifier(t->name), columns.join(QStringLiteral(", ")))))
                return out.lastError().text();
            QSqlQuery in = server.exec(QStringLiteral("SELECT %1 FROM %2.%3 ORDER BY rowid")
                                           .arg(names.join(QStringLiteral(", ")), serverSchema(t->file),
                                                quoteIdentifier(t->name)));
            QSqlQuery insert(copy);
            if (!insert.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                    .arg(quoteIdentifier(t->name),
                                         QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')))))
                return insert.lastError().text();
            while (nextRow(in)) {
                for (int i = 0; i < names.size(); ++i)
                    insert.bindValue(i, in.value(i));
                if (!insert.exec())
                    return insert.lastError().text();
            }
        }
        server.exec(QStringLiteral("COMMIT"));
    } catch (const DbError& e) {
        out.exec(QStringLiteral("ROLLBACK"));
        out.exec(QStringLiteral("PRAGMA query_only = ON"));
        return e.message();
    }
    if (!out.exec(QStringLiteral("COMMIT")))
        return out.lastError().text();
    out.exec(QStringLiteral("PRAGMA query_only = ON"));
    return {};
}

bool LinkedTable::refreshFromServer()
{
    // The copy the link was just opened with is fresh for its first read.
    if (std::exchange(m_copyFresh, false) || !m_fileOnServer)
        return true;
    const QString failed = copyFromServer(QSqlDatabase::database(m_connection, false), *m_fileOnServer);
    if (failed.isEmpty())
        return true;
    m_error = failed;
    return false;
}

QStringList LinkedTable::tablesAndViews() const
{
    if (m_connection.isEmpty())
        return {};
    return QSqlDatabase::database(m_connection, false).tables(QSql::AllTables) +
           QSqlDatabase::database(m_connection, false).tables(QSql::Views);
}

bool LinkedTable::openTable(const QString& name)
{
    if (m_connection.isEmpty() || name.trimmed().isEmpty()) {
        m_error = QStringLiteral("no table");
        return false;
    }
    const QString table = name.trimmed();
    if (!refreshFromServer())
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
    if (!refreshFromServer())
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

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant v = db.driver()->handle();
    if (qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

} // namespace

bool LinkedTable::load(const QString& sql, bool limited, const std::function<bool()>& stopAsked)
{
    if (m_connection.isEmpty()) {
        m_error = QStringLiteral("no database");
        return false;
    }
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    Watch watch;
    watch.milliseconds = m_limits.milliseconds;
    watch.stopAsked = &stopAsked;
    watch.running.start();
    watch.sinceEvents.start();
    sqlite3* handle = limited ? handleOf(db) : nullptr;
    if (handle)
        sqlite3_progress_handler(
            handle, 1000, [](void* w) { return static_cast<Watch*>(w)->mustStop() ? 1 : 0; }, &watch);
    const auto noHandler = qScopeGuard([handle] {
        if (handle)
            sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    });
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        m_stopped = watch.why;
        m_error = q.lastError().text();
        return false;
    }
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
