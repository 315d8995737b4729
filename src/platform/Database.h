#pragma once

#include "platform/Dialect.h"
#include "platform/DroppedFailure.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <source_location>
#include <stdexcept>

struct sqlite3;

namespace qv {

class Statement;
class ServerPipeline;

// A database statement failed. `what()` carries everything known of it, for the log: the
// file, SQLite's words, the driver's text and the statement. `message()` is what an
// operator may read: for a statement SQLite refused, the data file's path and SQLite's
// words only; for any other failure the text it was made with. Callers show their own
// language text and keep working, or let a transaction roll back.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    // A statement SQLite refused with result `code` on the data file `file` (its path);
    // `detail` is the driver's text and the statement.
    DbError(const QString& file, int code, const QString& cause, const QString& detail, bool damaged);
    // A data file at `file` (its path) that cannot be used before any statement runs on
    // it: `fault` is the number of the language text that says what is wrong with it
    // ("is missing.", "is empty."), `message` the same in English, for the log.
    DbError(const QString& file, int fault, const QString& message);

    QString message() const { return m_message; }
    // The data file the statement failed on; empty when the failure is not SQLite's.
    const QString& file() const { return m_file; }
    // SQLite's primary result code (SQLITE_FULL, SQLITE_CORRUPT...); 0 for other failures.
    int code() const { return m_code; }
    // SQLite's own words for the failure (for a damaged file, those it said when it first
    // found the damage).
    const QString& cause() const { return m_cause; }
    // The file is damaged: SQLite found it so in this run, now or before.
    bool damaged() const { return m_damaged; }
    // The shop's database server did not answer (it is down, unreachable, or dropped the
    // connection): nothing of the statement's transaction was stored, and the next
    // statement connects again. file() names the server's database.
    bool unreachable() const { return m_unreachable; }
    // A statement the server refused (file() names its database) or could not run because
    // it went away; `code` is the nearest SQLite result (SQLITE_BUSY for a lock or a
    // deadlock, SQLITE_FULL for a full disk, SQLITE_CONSTRAINT, SQLITE_CORRUPT for damage
    // the server found, SQLITE_IOERR when it did not answer), so that a caller's branches
    // read the same on either engine.
    static DbError fromServer(const QString& database, int code, const QString& cause, const QString& detail,
                              bool unreachable);
    // Why the server refused a connection (it answered, and would not let the station in):
    // told apart from a server that does not answer, since waiting will not help there.
    enum class Refusal {
        None,
        LogIn,       // the server refused this station's log-in (a wrong or missing password, or no entry for it)
        NoPassword,  // the server asked for a password and none was found for the station's user
        NoDatabase,  // the server has no database of that name
        Certificate, // the server's certificate is not trusted by this station
    };
    Refusal refusal() const { return m_refusal; }
    // cause() is the user the station logged in as.
    static DbError refusedByServer(const QString& database, Refusal refusal, const QString& user, const QString& detail);
    // The server stopped answering after a COMMIT was sent, and could not be asked since
    // whether it made it: what was being stored may be stored.
    bool outcomeUnknown() const { return m_outcomeUnknown; }
    void setOutcomeUnknown() { m_outcomeUnknown = true; }
    // The language text that says what is wrong with file() when no statement was run on
    // it; 0 otherwise.
    int fault() const { return m_fault; }

private:
    QString m_message;
    QString m_file;
    QString m_cause;
    int m_code = 0;
    int m_fault = 0;
    bool m_damaged = false;
    bool m_unreachable = false;
    bool m_outcomeUnknown = false;
    Refusal m_refusal = Refusal::None;
};

// Whether SQLite found the data file at `path` damaged in this run (a statement on it
// failed with SQLITE_CORRUPT or SQLITE_NOTADB). Nothing is written to such a file again in
// the run: every statement that would write to it fails with a damaged() DbError, so that
// what it would have stored stays where it is (an open sale stays open). The mark follows
// the file itself: a file put in its place whole (a restore) is not marked.
bool isDamaged(const QString& path);
// Marks the data file at `path` damaged, as a statement meeting its damage does, for damage
// found by reading it another way (the check of a copy made page for page); `cause` is
// what the check found.
void markDamaged(const QString& path, const QString& cause);

// Moves `query` (run through Database::exec or on Database::handle()) to its next row:
// true on a row, false past the last. A row that cannot be read (an I/O error, a damaged
// page, a lock) throws its DbError as any failed statement does: a walk that stops short
// must never pass for all the rows there are.
bool nextRow(QSqlQuery& query);

// Quotes an SQL identifier ("Group", "Temporary" and friends are keywords in SQLite).
QString quoteIdentifier(const QString& name);

// Where a shop's database server is: a host name or address (or the folder of the
// server's Unix socket), its port, the database and the user the station logs in as. No
// password is kept: the server's own means (libpq's password file, a peer or certificate
// login) let the station in.
struct ServerAddress
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    // How the connection names itself to the server ("Quorva station 2"): the server lists
    // it among its sessions, so that Utility can say which programs are on it.
    QString applicationName;

    // The port a setting names, or the standard one where it names none a server could
    // listen on (empty, 0, or a number a damaged or hand-edited record holds): the setting
    // cannot be used, and a connection made with it would only be refused by libpq.
    static int portOf(qint64 setting) { return setting > 0 && setting <= 65535 ? int(setting) : 5432; }

    bool isSet() const { return !database.trimmed().isEmpty(); }
    // "postgresql://host:port/database": how messages name the server's database (no
    // user, never a password).
    QString display() const;
    bool operator==(const ServerAddress& o) const
    {
        return host == o.host && port == o.port && database == o.database && user == o.user;
    }
};

// The schema of the server's database that holds a data file's tables ("stock" for
// Stock.db), and the order the server looks for a table's name in them.
QStringList serverSchemas();

// One data file, one connection: a SQLite file (rollback journal, not WAL: WAL neither
// commits across attached files atomically nor works on network shares), or the shop's
// database server, where every data file is a schema of one database and one connection
// reaches them all (so attaching is nothing and a transaction spans every file).
class Database
{
public:
    explicit Database(const QString& path);
    explicit Database(const ServerAddress& server);
    // A SQLite file that is only ever read (a file the user links to): opened read-only,
    // never created, its journal left as it is, and the connection refuses every write.
    static std::unique_ptr<Database> readOnly(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The file's path, or the server's database as ServerAddress::display() gives it.
    const QString& path() const { return m_path; }
    Dialect dialect() const { return Dialect(m_server ? Engine::Postgres : Engine::Sqlite); }
    bool onServer() const { return m_server != nullptr; }
    // The server this connection reaches; nullptr for a SQLite file.
    const ServerAddress* server() const { return m_server.get(); }
    bool isOpen() const;
    // Opens (creating the file if needed). Throws DbError on failure.
    void open();
    // Opens as open() does, but lets `firstLook` see the new connection before anything
    // else is asked of the file. When it refuses the file (returns false) the connection
    // is closed again and false returned.
    bool openAfter(const std::function<bool(sqlite3*)>& firstLook);
    void close();
    // Qt's connection. On the server, whatever was sent ahead of its answer is settled
    // first (see settle()): Qt's driver runs one statement at a time.
    QSqlDatabase handle() const;
    // On the server: reads every answer still owed for statements sent ahead of their
    // answers (the writes of a transaction, a lock given back) and throws the first failure
    // among them, naming its statement. Nothing on a SQLite file.
    void settle();

    // Called now and then while a statement on a SQLite file waits for another
    // connection's lock (up to 5 s), with the file's path and how long it has waited: it
    // lets the windows paint and says what is waited for. While it runs, the waiting
    // connection refuses every statement as busy. One for the whole program; empty: the
    // wait only sleeps.
    using LockWaitHook = std::function<void(const QString& file, int waitedMs)>;
    static void setLockWaitHook(LockWaitHook hook);

    // Runs one statement with bound values. Throws DbError on failure.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    // Throws the DbError of a statement run on handle() directly that failed (`sql`: its
    // text, when not the query's last).
    [[noreturn]] void failed(const QSqlQuery& query, const QString& sql = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // Nested transactions: the outermost begins for writing (Dialect::beginWrite), inner
    // ones are savepoints.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }
    // The last COMMIT on the server was made, and its answer was lost with the connection
    // (found by looking it up): the rows the statements sent with it would have returned
    // never came, and are to be read again where they are needed.
    bool commitAnswerLost() const { return m_commitAnswerLost; }
    // A COMMIT whose answer was lost and whose outcome could not be looked up before its
    // press ended (told as not known) is looked up here, once the server answers again and
    // the session it was sent on has ended: Made or NotMade, told once. None when no COMMIT
    // is in doubt. Throws DbError (the server not answering, the outcome not known) while it
    // cannot be told. Outside a transaction only. A later COMMIT looks it up first, so that
    // its own mark never hides the one in doubt.
    enum class LostCommit { None, Made, NotMade };
    LostCommit lostCommitOutcome();

    // Attaches another file under an alias so that one transaction spans both. On the
    // server every file is reached already; attaching does nothing there.
    void attach(const QString& path, const QString& alias);
    void detach(const QString& alias);

    // Counts the connections this object opened: what was prepared on an earlier one is
    // prepared again.
    quint64 generation() const { return m_generation; }

    bool hasTable(const QString& table);
    QStringList tables();
    QStringList columns(const QString& table);
    // The stored spelling of a column, found without regard to case; empty when absent.
    QString columnName(const QString& table, const QString& column);
    void invalidateSchemaCache()
    {
        m_columnCache.clear();
        m_marksKnown = false;
    }

    // Throws the DbError of a statement the server refused or could not run: `state` its
    // SQLSTATE, `text` its words. For the platform's statements.
    [[noreturn]] void failedOnServer(const QString& state, const QString& text, const QString& sql);
    // Gives back a session lock of the server (`sql` its release): outside a transaction it
    // goes out at once and its answer, which only the log reads, comes with the next
    // statement; inside one it is run as any statement. Throws DbError.
    void releaseOnServer(const QString& sql);

private:
    friend class Statement;
    friend class ServerStatement;
    QSqlDatabase driverHandle() const;
    ServerPipeline& pipeline();
    // Runs a statement of the transaction's own (COMMIT, ROLLBACK, a savepoint's) on the
    // server, with whatever was sent ahead. `rollingBack`: the failures of what was sent
    // ahead are logged, not thrown, and the statement runs whatever they were.
    void runOnServer(const QString& sql, bool rollingBack = false);
    // The COMMIT of the outermost transaction on the server, with its write mark; a
    // COMMIT whose answer was lost is looked up before anything is told.
    void commitOnServer();
    // Sends a statement of the transaction's own whose answer is read with the next one.
    void queueOnServer(const QString& sql);
    friend Statement& keptStatement(Database& db, const QString& sql);
    void openServer();
    QSqlQuery execOnServer(const QString& sql, const QVariantList& params);
    [[noreturn]] void failedOnServer(const QSqlError& error, const QString& sql);
    [[noreturn]] void failedOnServer(const QString& state, const QString& text, const QString& driverText,
                                     const QString& sql);
    bool serverConnectionLost() const;
    // After the answer to a COMMIT was lost: connects again and looks whether the COMMIT
    // was made (the write mark it carried is there). Throws when the server cannot be
    // asked.
    bool committedDespiteLoss(int pid, const QString& started, quint64 mark);
    // The look-up of the COMMIT in doubt, once possible: its outcome kept until told.
    void settleCommitInDoubt();
    // Puts away what the statements of this connection prepared on it, before it closes.
    void releaseStatements();
    void deleteKeptStatements();

    QString m_path;
    QString m_connection;
    std::unique_ptr<ServerAddress> m_server;
    std::unique_ptr<ServerPipeline> m_pipeline;
    int m_depth = 0;
    quint64 m_generation = 0;
    bool m_serverLost = false; // a failure said the connection is gone
    bool m_readOnly = false;
    bool m_transactionLost = false; // the connection went with an open transaction
    bool m_commitAnswerLost = false;
    // Each COMMIT on the server carries a mark of this connection's writer (its row of the
    // write marks, the number of the commit), so that a COMMIT whose answer was lost can be
    // looked up. The session the marks were written by, to be ended before they are read.
    QByteArray m_writer;
    quint64 m_marks = 0;
    struct CommitInDoubt
    {
        quint64 mark = 0;
        int pid = 0;
        QString started;
    };
    std::optional<CommitInDoubt> m_commitInDoubt;
    std::optional<bool> m_doubtSettled; // the outcome of the COMMIT that was in doubt, until told
    bool m_marksKept = false; // the server's database has the table of write marks
    bool m_marksKnown = false;
    int m_backendPid = 0;
    QString m_backendStart;
    // The session of the connection last lost, ended by the next connection.
    int m_lostPid = 0;
    QString m_lostStart;
    bool m_lostSessionEnded = true;
    // Statements prepared on this connection (Statement), and those kept by their text.
    QSet<Statement*> m_statements;
    QHash<QString, Statement*> m_kept;
    QHash<QString, QStringList> m_columnCache;
};

// While it lives, a statement run on `db`'s SQLite file asks `stop` now and then (every
// thousand steps of SQLite's machine) and fails as interrupted once it answers true: for a
// statement a user wrote, which may never end. Nothing on the server. The file must be open.
class StatementWatch
{
public:
    StatementWatch(Database& db, std::function<bool()> stop);
    ~StatementWatch();
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

private:
    sqlite3* m_handle = nullptr;
    std::function<bool()> m_stop;
};

// For the length of one long write (an import of a whole table in one transaction): with
// SQLite's small default page cache the changed pages would be written out and read back
// many times over before the commit; a larger one keeps them in memory. The cache is as it
// was afterwards. Nothing on the server, which keeps its own.
class LargeWriteCache
{
public:
    explicit LargeWriteCache(Database& db);
    ~LargeWriteCache();
    LargeWriteCache(const LargeWriteCache&) = delete;
    LargeWriteCache& operator=(const LargeWriteCache&) = delete;

private:
    Database& m_db;
    QVariant m_before;
};

// Rolls back unless committed: a unit of work is stored whole or not at all.
class Transaction
{
public:
    explicit Transaction(Database& db, const std::source_location& where = std::source_location::current())
        : m_db(db)
        , m_where(where)
    {
        m_db.begin();
    }
    // A rollback that fails is logged for the routine that began the transaction.
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.rollback();
            } catch (const std::exception& e) {
                logDroppedFailure(e, m_where);
            } catch (...) {
                logDroppedFailure(QStringLiteral("rollback failed"), m_where);
            }
        }
    }
    void commit()
    {
        m_db.commit();
        m_done = true;
    }

private:
    Database& m_db;
    std::source_location m_where;
    bool m_done = false;
};

} // namespace qv
