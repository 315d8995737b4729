#include "platform/Statement.h"

#include "platform/DatabaseServer.h"

#include "platform/ServerPipeline.h"
#include "platform/SqliteStatements.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QVarLengthArray>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdexcept>
#include <utility>

namespace qv {

namespace {

QAtomicInteger<quint64> serverStatementCounter;

// A write whose answer carries no rows: inside a transaction it is sent ahead of its
// answer (see ServerPipeline), unless its caller asks for changes().
bool writesOnly(const QString& sql)
{
    const QString text = sql.trimmed();
    static const QLatin1String verbs[] = {QLatin1String("INSERT"), QLatin1String("UPDATE"), QLatin1String("DELETE")};
    bool write = false;
    for (const QLatin1String verb : verbs)
        write = write || (text.startsWith(verb, Qt::CaseInsensitive) && text.size() > verb.size() && text.at(verb.size()).isSpace());
    return write && !text.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive);
}

// The server's type numbers (pg_type's oids) of the columns it sends as numbers.
Statement::Type typeOfOid(Oid oid)
{
    switch (oid) {
    case 16:  // bool
    case 20:  // int8
    case 21:  // int2
    case 23:  // int4
    case 26:  // oid
        return Statement::Type::Integer;
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return Statement::Type::Real;
    case 17: // bytea
        return Statement::Type::Blob;
    default:
        return Statement::Type::Text;
    }
}

// The server refuses to run a prepared statement whose rows would come in another shape than
// when it was prepared: a column was added to (or dropped from) a table it reads whole since,
// by another station's upgrade say. SQLite prepares such a statement again by itself.
bool shapeChanged(const PGresult* r)
{
    return r && PQresultStatus(r) == PGRES_FATAL_ERROR
        && qstrcmp(PQresultErrorField(r, PG_DIAG_SQLSTATE), "0A000") == 0;
}

} // namespace

// The server's half: a statement prepared on the server under a name of its own, run with
// its values as text, the rows of its last run kept until the next.
class ServerStatement : public PipelineWaiter
{
public:
    ServerStatement(Database& db, const QString& sql)
        : m_sql(sql)
        , m_writesOnly(writesOnly(sql))
        , m_pipeline(&db.pipeline())
    {
        prepare(db);
    }
    ~ServerStatement() override
    {
        if (m_pipeline)
            m_pipeline->forget(this);
        clear();
    }

    // Its database went first, and the answers owed with it.
    void orphan() { m_pipeline = nullptr; }

    static PGconn* serverConnection(Database& db)
    {
        if (!db.isOpen())
            db.open();
        const QVariant v = db.driverHandle().driver()->handle();
        return *static_cast<PGconn* const*>(v.constData());
    }

    // Prepares the statement (again); values bound so far stay bound.
    void prepare(Database& db)
    {
        clear();
        m_reshaped = false;
        PGconn* c = serverConnection(db);
        m_generation = db.generation();
        m_name = "qv_" + QByteArray::number(serverStatementCounter.fetchAndAddRelaxed(1));
        int count = 0;
        const QByteArray text = serverPrepared(m_sql, &count).toUtf8();
        if (m_values.size() != count) {
            m_values.resize(count);
            m_null.fill(true, count);
        }
        // What was sent ahead is answered first: a preparation refused in a transaction
        // that failed before it must not pass for made (it is made once a connection).
        db.settle();
        ServerPipeline::countRoundTrip(QStringLiteral("PREPARE ") + m_sql);
        PGresult* r = ServerWait::run(
            c, [&](PGconn* conn) { return PQsendPrepare(conn, m_name.constData(), text.constData(), count, nullptr); });
        check(db, r, m_sql);
        PQclear(r);
    }

    void answered(quint64 ticket, PGresult* result) override
    {
        if (ticket != m_ticket || m_result) {
            PQclear(result); // run again or let go since
            return;
        }
        m_result = result;
        m_row = -1;
    }

    bool stale(const Database& db) const { return m_generation != db.generation(); }

    // Prepared afresh where its connection is new, or where the server refused it for the
    // shape of its rows (the old one given back first).
    void ready(Database& db)
    {
        if (stale(db)) {
            prepare(db);
        } else if (m_reshaped) {
            deallocate(db);
            prepare(db);
        }
    }

    void bind(int index, const QVariant& value)
    {
        if (index < 1 || index > m_values.size())
            throw DbError(QStringLiteral("no placeholder %1 in [%2]").arg(index).arg(m_sql));
        const bool null = !value.isValid() || value.isNull();
        m_null[index - 1] = null;
        if (null) {
            m_values[index - 1].clear();
            return;
        }
        m_values[index - 1] = serverValueText(value).toUtf8();
    }

    void clearBindings() { m_null.fill(true); }

    bool step(Database& db, bool ahead = false)
    {
        if (m_ticket && !m_result)
            return false; // sent ahead: its rows come with the answer to what follows
        if (!m_result) {
            PGconn* c = serverConnection(db);
            QVarLengthArray<const char*, 16> values(m_values.size());
            for (int i = 0; i < m_values.size(); ++i)
                values[i] = m_null.at(i) ? nullptr : m_values.at(i).constData();
            const int count = int(m_values.size());
            const auto send = [&](PGconn* conn) {
                return PQsendQueryPrepared(conn, m_name.constData(), count, values.constData(), nullptr, nullptr, 0);
            };
            if ((m_writesOnly || ahead) && db.transactionDepth() > 0) {
                // Nobody reads its answer now: it goes with the next statement whose answer
                // is read, at the latest with the COMMIT, which throws its failure.
                m_ticket = m_pipeline->queue(c, send, m_sql, this);
                m_row = -1;
                return false;
            }
            const auto run = [&] {
                if (!m_pipeline->idle())
                    return m_pipeline->run(c, send, m_sql);
                ServerPipeline::answerReleasesElsewhere(m_pipeline);
                ServerPipeline::countRoundTrip(m_sql);
                return ServerWait::run(c, send);
            };
            PGresult* r = run();
            if (shapeChanged(r)) {
                // Outside a transaction it runs again at once, prepared for the table as it
                // is now, with the same values. Inside one the refusal has ended the
                // transaction: its owner meets the failure as any other, and the statement
                // is prepared afresh for its next run.
                m_reshaped = true;
                if (db.transactionDepth() == 0) {
                    PQclear(r);
                    ready(db);
                    c = serverConnection(db);
                    r = run();
                }
            }
            check(db, r, m_sql);
            m_result = r;
            m_row = -1;
        }
        ++m_row;
        return m_row < PQntuples(m_result);
    }

    void reset()
    {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
        m_ticket = 0;
    }

    // The columns of its rows: from its last run, or before any run from the server's
    // description of the prepared statement (asked once, when first needed), so that a
    // caller may lay out its columns before it steps, as on SQLite.
    int columnCount(Database& db)
    {
        const PGresult* f = fields(db);
        return f ? PQnfields(f) : 0;
    }
    QString columnName(Database& db, int i)
    {
        const PGresult* f = fields(db);
        return f ? QString::fromUtf8(PQfname(f, i)) : QString();
    }
    Statement::Type type(int i) const
    {
        if (!onRow() || PQgetisnull(m_result, m_row, i))
            return Statement::Type::Null;
        return typeOfOid(PQftype(m_result, i));
    }
    QByteArrayView raw(int i) const
    {
        if (!onRow())
            return {};
        return QByteArrayView(PQgetvalue(m_result, m_row, i), PQgetlength(m_result, m_row, i));
    }
    QByteArray blob(int i) const
    {
        const QByteArrayView r = raw(i);
        if (r.startsWith("\\x"))
            return QByteArray::fromHex(r.sliced(2).toByteArray());
        return r.toByteArray();
    }
    qint64 changes(Database& db)
    {
        // A write sent ahead is answered now, with whatever was sent before it.
        if (m_ticket && !m_result)
            db.settle();
        return m_result ? QByteArray(PQcmdTuples(m_result)).toLongLong() : 0;
    }

    // Given back on the server when the statement goes (statements kept for the life of the
    // connection go with it).
    void deallocate(Database& db)
    {
        if (stale(db) || !db.isOpen())
            return;
        PGconn* c = serverConnection(db);
        const QByteArray sql = "DEALLOCATE " + m_name;
        if (!m_pipeline->idle()) {
            m_pipeline->queue(
                c, [sql](PGconn* conn) { return PQsendQueryParams(conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0); },
                QString::fromLatin1(sql), nullptr, true);
            return;
        }
        PQclear(ServerWait::run(
            c, [&sql](PGconn* conn) { return PQsendQueryParams(conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0); }));
    }

private:
    bool onRow() const { return m_result && m_row >= 0 && m_row < PQntuples(m_result); }

    const PGresult* fields(Database& db)
    {
        if (m_result)
            return m_result;
        if (!m_description && !stale(db) && db.isOpen()) {
            db.settle();
            ServerPipeline::countRoundTrip(QStringLiteral("DESCRIBE ") + m_sql);
            PGresult* r = ServerWait::run(serverConnection(db),
                                          [this](PGconn* conn) { return PQsendDescribePrepared(conn, m_name.constData()); });
            check(db, r, m_sql);
            m_description = r;
        }
        return m_description;
    }

    void clear()
    {
        reset();
        if (m_description)
            PQclear(m_description);
        m_description = nullptr;
    }

    void check(Database& db, PGresult* r, const QString& sql)
    {
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return;
        const QString state = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
        const QString text = r ? QString::fromUtf8(PQresultErrorMessage(r))
                               : QString::fromUtf8(PQerrorMessage(serverConnection(db)));
        PQclear(r);
        db.failedOnServer(state, text, sql);
    }

    QString m_sql;
    QByteArray m_name;
    QList<QByteArray> m_values;
    QList<bool> m_null;
    PGresult* m_result = nullptr;
    PGresult* m_description = nullptr;
    int m_row = -1;
    quint64 m_generation = 0;
    bool m_writesOnly = false;
    bool m_reshaped = false; // refused for the shape of its rows: to be prepared afresh
    ServerPipeline* m_pipeline;
    quint64 m_ticket = 0; // its last run, sent ahead of its answer
};

Statement::Statement(Database& db, const QString& sql)
    : m_db(&db)
    , m_sql(sql)
{
    if (!db.isOpen())
        db.open();
    if (db.onServer())
        m_server = std::make_unique<ServerStatement>(db, sql);
    else
        m_sqlite = prepareStatement(nativeHandle(db), sql);
    db.m_statements.insert(this);
}

Statement::~Statement()
{
    if (m_sqlite)
        sqlite3_finalize(m_sqlite);
    if (!m_db) {
        if (m_server)
            m_server->orphan();
        return; // its database went first
    }
    if (m_server)
        m_server->deallocate(*m_db);
    m_db->m_statements.remove(this);
}

void Database::releaseStatements()
{
    // Every statement of the connection is prepared again at its next use, on the next
    // connection; none is deleted here, since its user may be in the middle of running it
    // (a statement whose run finds the connection gone connects again through it).
    for (Statement* s : std::as_const(m_statements)) {
        if (s->m_sqlite)
            sqlite3_finalize(s->m_sqlite);
        s->m_sqlite = nullptr;
        if (s->m_server)
            s->m_server->reset();
    }
}

void Database::deleteKeptStatements()
{
    const QHash<QString, Statement*> kept = std::exchange(m_kept, {});
    for (Statement* s : kept)
        delete s;
}

void Statement::bind(int index, const QVariant& value)
{
    if (m_server) {
        m_server->ready(*m_db);
        m_server->bind(index, value);
        return;
    }
    if (!m_sqlite)
        m_sqlite = prepareStatement(nativeHandle(*m_db), m_sql);
    bindValue(m_sqlite, index, value);
}

void Statement::bindInt64(int index, qint64 value)
{
    if (m_sqlite)
        sqlite3_bind_int64(m_sqlite, index, value);
    else
        bind(index, QVariant(value));
}

void Statement::bindDouble(int index, double value)
{
    if (m_sqlite)
        sqlite3_bind_double(m_sqlite, index, value);
    else
        bind(index, QVariant(value));
}

void Statement::bindText(int index, QByteArrayView utf8)
{
    if (m_sqlite)
        sqlite3_bind_text(m_sqlite, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT);
    else
        bind(index, QVariant(QString::fromUtf8(utf8)));
}

void Statement::clearBindings()
{
    if (m_server)
        m_server->clearBindings();
    else if (m_sqlite)
        sqlite3_clear_bindings(m_sqlite);
}

bool Statement::step()
{
    if (m_server) {
        m_server->ready(*m_db);
        try {
            return m_server->step(*m_db);
        } catch (...) {
            m_server->reset();
            throw;
        }
    }
    if (!m_sqlite)
        m_sqlite = prepareStatement(nativeHandle(*m_db), m_sql);
    return stepRow(*m_db, m_sqlite);
}

void Statement::sendAhead()
{
    if (!m_server || m_db->transactionDepth() == 0)
        return;
    m_server->ready(*m_db);
    try {
        m_server->step(*m_db, true);
    } catch (...) {
        m_server->reset();
        throw;
    }
}

void Statement::reset()
{
    if (m_server)
        m_server->reset();
    else if (m_sqlite)
        sqlite3_reset(m_sqlite);
}

int Statement::columnCount() const
{
    return m_server ? (m_db ? m_server->columnCount(*m_db) : 0) : m_sqlite ? sqlite3_column_count(m_sqlite) : 0;
}

QString Statement::columnName(int i) const
{
    return m_server ? (m_db ? m_server->columnName(*m_db, i) : QString()) : QString::fromUtf8(sqlite3_column_name(m_sqlite, i));
}

Statement::Type Statement::type(int i) const
{
    if (m_server)
        return m_server->type(i);
    switch (sqlite3_column_type(m_sqlite, i)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Real;
    case SQLITE_BLOB: return Type::Blob;
    case SQLITE_NULL: return Type::Null;
    default: return Type::Text;
    }
}

qint64 Statement::int64(int i) const
{
    if (!m_server)
        return sqlite3_column_int64(m_sqlite, i);
    const QByteArrayView r = m_server->raw(i);
    if (r == "t")
        return 1;
    if (r == "f")
        return 0;
    bool ok = false;
    const qint64 v = r.toLongLong(&ok);
    return ok ? v : qint64(r.toDouble());
}

double Statement::real(int i) const
{
    if (!m_server)
        return sqlite3_column_double(m_sqlite, i);
    return m_server->raw(i).toDouble();
}

QString Statement::text(int i) const
{
    if (!m_server)
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(m_sqlite, i)),
                       sqlite3_column_bytes16(m_sqlite, i) / int(sizeof(QChar)));
    return QString::fromUtf8(m_server->raw(i));
}

QByteArrayView Statement::utf8(int i) const
{
    if (!m_server) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_sqlite, i));
        return QByteArrayView(bytes, bytes ? sqlite3_column_bytes(m_sqlite, i) : 0);
    }
    return m_server->raw(i);
}

QByteArray Statement::blob(int i) const
{
    if (!m_server)
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_sqlite, i)), sqlite3_column_bytes(m_sqlite, i));
    return m_server->blob(i);
}

QVariant Statement::value(int i) const
{
    if (!m_server)
        return columnValue(m_sqlite, i);
    switch (type(i)) {
    case Type::Null: return QVariant(QMetaType::fromType<QString>());
    case Type::Integer: return QVariant(qlonglong(int64(i)));
    case Type::Real: return QVariant(real(i));
    case Type::Blob: return blob(i);
    case Type::Text: break;
    }
    return text(i);
}

qint64 Statement::changes() const
{
    if (m_server)
        return m_db ? m_server->changes(*m_db) : 0;
    return m_sqlite ? sqlite3_changes64(sqlite3_db_handle(m_sqlite)) : 0;
}

qint64 Statement::insertedRowId() const
{
    if (m_server)
        return m_db && m_server->columnCount(*m_db) > 0 ? int64(0) : -1;
    return m_sqlite ? sqlite3_last_insert_rowid(sqlite3_db_handle(m_sqlite)) : -1;
}

Statement& keptStatement(Database& db, const QString& sql)
{
    if (!db.isOpen())
        db.open();
    if (Statement* kept = db.m_kept.value(sql)) {
        kept->reset();
        kept->clearBindings();
        return *kept;
    }
    // Statements built with literal values would pile up: past a few hundred the cache
    // starts again (no caller keeps a statement across another one's preparation).
    if (db.m_kept.size() >= 256)
        db.deleteKeptStatements();
    auto* s = new Statement(db, sql);
    db.m_kept.insert(sql, s);
    return *s;
}

namespace {

// Rows gathered before they are sent to the server: large enough that the round trips cost
// nothing beside the rows.
constexpr qsizetype CopyPiece = 1 << 16;

} // namespace

TableAppend::TableAppend(Database& db, const QString& table, const QStringList& columns)
    : m_db(db)
{
    QStringList names;
    for (const QString& c : columns)
        names << quoteIdentifier(c);
    if (db.onServer() && !names.isEmpty()) {
        // The names folded as every statement's are for the server.
        m_copy = serverStatement(QStringLiteral("COPY %1 (%2) FROM STDIN WITH (FORMAT csv)")
                                     .arg(quoteIdentifier(table), names.join(QLatin1Char(','))),
                                 {});
        m_items.resize(size_t(names.size()));
        return;
    }
    m_insert = std::make_unique<Statement>(
        db, names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoteIdentifier(table), names.join(QLatin1Char(',')),
                                       QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
}

TableAppend::~TableAppend() = default;

void TableAppend::bindNull(int index)
{
    if (m_insert)
        m_insert->bind(index, QVariant());
    else
        m_items.at(size_t(index - 1)).clear();
}

void TableAppend::bindInt64(int index, qint64 value)
{
    if (m_insert)
        m_insert->bindInt64(index, value);
    else
        m_items.at(size_t(index - 1)) = QByteArray::number(value);
}

void TableAppend::bindDouble(int index, double value)
{
    if (m_insert)
        m_insert->bindDouble(index, value);
    else
        m_items.at(size_t(index - 1)) = QByteArray::number(value, 'g', 17);
}

void TableAppend::bindText(int index, QByteArrayView utf8)
{
    if (m_insert) {
        m_insert->bindText(index, utf8);
        return;
    }
    // Always quoted, so that an empty text stays one: an item with nothing is no value.
    QByteArray& item = m_items.at(size_t(index - 1));
    item = utf8.toByteArray();
    item.replace('"', "\"\"");
    item.prepend('"');
    item.append('"');
}

void TableAppend::add()
{
    if (m_insert) {
        m_insert->step();
        m_insert->reset();
        m_insert->clearBindings();
        return;
    }
    for (size_t k = 0; k < m_items.size(); ++k) {
        if (k)
            m_rows += ',';
        m_rows += m_items[k];
        m_items[k].clear();
    }
    m_rows += '\n';
    if (m_rows.size() >= CopyPiece)
        sendRows();
}

void TableAppend::sendRows()
{
    if (!m_copying)
        m_copying = std::make_unique<ServerCopyIn>(m_db, m_copy);
    m_copying->send(m_rows);
    m_rows.clear();
}

void TableAppend::finish()
{
    if (m_insert)
        return;
    if (!m_rows.isEmpty())
        sendRows();
    if (m_copying)
        m_copying->end();
}

} // namespace qv
