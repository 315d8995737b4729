#pragma once

#include "core/data/DataFiles.h"
#include "platform/Database.h"
#include "utility/SinceBackup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

class App;

// The maintenance tasks on the shop's database server, done by the server's own client
// programs (from the distribution's PostgreSQL packages), each started with its arguments
// as a list, never through a shell. No password is passed: the client programs log in by
// libpq's own means (its password file, a peer or certificate login), as the tills do.
// Each connects only to the shop's own database, with no right beyond its tables: the
// user the shop's database belongs to backs up, restores and compacts it.
namespace ServerMaintenance {

// What kept a task from its end, in the operator's terms; the engine's own text is
// `Result::error`, which goes to the log only.
enum class Failure {
    None,
    NotInstalled,   // the client program is not on this computer (subject: its name)
    NoAnswer,       // the server did not answer
    LogInRefused,   // the server refused the user's log-in
    NoSuchDatabase, // the server has no database of that name
    MissingRight,   // the user lacks a right (subject: what on, as the engine names it)
    CheckMissing,   // the server's check (the amcheck extension) is not installed
    Damage,         // the server's check found damage
    Busy,           // another connection held the data past the wait allowed
    TooLong,        // the program did not finish within its bound (subject: its name)
    Cancelled,      // the operator stopped it
    NotFound,       // the backup file is missing, or holds none of the ticked data
    NotWritten,     // the backup file could not be written (subject: its path)
    Other,
};

struct Result
{
    bool ok = true;
    Failure failure = Failure::None;
    QString subject; // the program, the right or the file the operator's words name
    QString error;   // the engine's or program's own text, for the log
    explicit operator bool() const { return ok; }
};

// How a running client program is watched: stopped once it runs past `deadlineMs`, and
// `going` (when set) is asked about ten times a second, with the program's name and its
// time so far, whether it is still wanted; false stops it.
struct Watch
{
    qint64 deadlineMs = 4 * 60 * 60 * 1000;
    std::function<bool(const QString& program, qint64 elapsedMs)> going;
};

// The file a backup folder holds the server's data in.
QString backupFileName(); // "Server.dump"

// The client program `name` ("pg_dump"): the one on the program path, or the newest of
// the installed PostgreSQL versions; empty when none is installed.
QString toolPath(const QString& name);

// Runs a client program with `arguments` under `watch`; its standard error (or output)
// is the error, sorted into the operator's terms.
Result runTool(const QString& name, const QStringList& arguments, const Watch& watch = {}, QString* output = nullptr);
// The same with the program's output handed to `output` piece by piece as it comes; when
// `output` refuses a piece (returns false) the program is stopped and the task fails.
Result runToolInto(const QString& name, const QStringList& arguments, const Watch& watch,
                   const std::function<bool(const QByteArray&)>& output);

// The arguments that name the server and the user to a client program (no database).
QStringList serverArguments(const ServerAddress& server);

// The shop's database as a connection string that holds its name and nothing else
// (`dbname='...'`, quoted as libpq reads it): a name holding "=", starting "postgresql://"
// or "-" stays a name and overrides none of the other arguments.
QString databaseArgument(const ServerAddress& server);

// The shop's database written whole to `file` in the server's own archive format
// (pg_dump -Fc), under a temporary name that is renamed over `file` once complete; the
// file is readable by its owner only. With `tables` (qualified, as statements name them)
// only those are written, and packed lightly.
Result backup(const ServerAddress& server, const QString& file, const Watch& watch = {}, const QStringList& tables = {});

// The server's check of every table and index of the shop's database (pg_amcheck); the
// amcheck extension is installed there by the server's administrator, or here by a user
// allowed to.
Result check(const ServerAddress& server, const Watch& watch = {});

// Space given back and the planner's figures brought up to date (VACUUM ANALYZE) on the
// shop's tables.
Result compact(Database& db);

// The tables the server keeps of the data files `kinds`.
QStringList sharedTables(const QList<DataFile>& kinds);

// The query of the indexes that no constraint owns on the tables `relations` names (an SQL
// array of regclass): each one's qualified name (`name`) and the statement that makes it
// again (`made`). A table filled whole is filled with them put away and made again from
// its rows afterwards: building an index once costs a fraction of keeping it up to date
// row by row.
QString ownIndexesOf(const QString& relations);

// The shop's tables of the data files `kinds` put back as the backup `file` holds them,
// all in one transaction on the shop's own database: each is emptied and refilled from
// the backup, and its row numbering goes on past its rows; the other tables stay as they
// are. The tables the backup lacks are left as they are; NotFound when it holds none.
// The shop's counters (the transaction number among them) are never put back behind the
// numbers given out, and the record's own marks (its identity, Utility's busy flag) stay.
// The rows go from pg_restore straight into the tables on this program's own connection,
// their indexes and keys made again from them; the transaction commits only once every
// row has come. `before`, when given, first receives a backup of the tables about to be
// replaced as they are (the restore stops, nothing changed, when it cannot be written).
// `restored` gets the tables put back.
Result restore(const ServerAddress& server, const QString& file, const QList<DataFile>& kinds,
               const QString& before, const Watch& watch = {}, QStringList* restored = nullptr);

// The figures of the backup `file` that tell what was done since it was made (the items'
// stock counts, the highest sale number), read from it without touching the shop's
// database; what it does not hold stays unknown.
Result backupFigures(const QString& file, Maintenance::BackupFigures& figures, const Watch& watch = {});

// The operator's words for a failure, in the language table's words; the engine's text is
// logged (qv.database), never put into them.
QString describe(App& app, const ServerAddress& server, const Result& failure);

} // namespace ServerMaintenance

} // namespace qv
