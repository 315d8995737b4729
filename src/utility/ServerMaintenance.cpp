#include "utility/ServerMaintenance.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Schema.h"
#include "platform/DatabaseServer.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>

#include <memory>
#include <optional>

#include <sys/stat.h>

namespace qv::ServerMaintenance {

namespace {

// Texts of the operator's words for a failure.
constexpr int NotInstalledText = 2982;
constexpr int NoAnswerText = 2983;
constexpr int LogInRefusedText = 2984;
constexpr int NoSuchDatabaseText = 2985;
constexpr int MissingRightText = 2986;
constexpr int CheckMissingText = 2987;
constexpr int DamageText = 2988;
constexpr int BusyText = 2989;
constexpr int TooLongText = 2910;
constexpr int CancelledText = 2911;
constexpr int NotFoundText = 2912;
constexpr int NotWrittenText = 2993;
constexpr int OtherText = 2994;

// How long the restore waits for another connection's lock on a table it empties.
constexpr int LockWaitSeconds = 30;
// The memory the server may sort a refilled table's index in, for the restore alone (its
// own setting stays as the server's administrator made it for the tills).
constexpr int IndexSortMegabytes = 256;

// The columns of a table that a restore leaves as the shop has them: the counters the
// tills take their numbers from, never put back behind a number already given out (the
// next sale would get it a second time), and the record's own marks, which say what the
// shop's database is now rather than what the settings were (Utility's busy flag, the
// shop's identity, where a shop that left went) or which no restore changes (the Price
// Computer's default quantity). The group buttons' colours the backup left empty keep the
// ones the shop has, as the folder's restore keeps them.
struct KeptColumns
{
    DataFile file;
    const char* table;
    QStringList counters;
    QStringList marks;
    QStringList blanks; // kept where the backup's value is empty
};

const QList<KeptColumns>& keptColumns()
{
    static const QList<KeptColumns> kept = [] {
        QList<KeptColumns> k{
            {DataFile::Prefs, "global", {QStringLiteral("refnumber"), QStringLiteral("n4"), QStringLiteral("n5")},
             {QStringLiteral("n6"), QStringLiteral("group01"), QStringLiteral("shopidentity"), QStringLiteral("movedto")},
             {}}};
        QStringList colours;
        for (int i = 1; i <= 40; ++i)
            colours << QStringLiteral("textcolor%1").arg(i) << QStringLiteral("buttoncolor%1").arg(i);
        k.append({DataFile::Stock, "groups", {}, {}, colours});
        return k;
    }();
    return kept;
}

Result failure(Failure why, const QString& subject = {}, const QString& error = {})
{
    return Result{false, why, subject, error.trimmed()};
}

// The engine's text sorted into what the operator can do something about. The right
// that was missing is named as the engine names it ("table stock.Inventory").
Result classify(const QString& program, const QString& text)
{
    static const QRegularExpression deniedFor(QStringLiteral("permission denied for (\\w+) (\\S+)"));
    static const QRegularExpression deniedTo(QStringLiteral("permission denied to (\\w+(?: \\w+)?)"));
    static const QRegularExpression owner(QStringLiteral("must be owner of (\\w+) (\\S+)"));
    const auto unquoted = [](QString s) { return s.remove(QLatin1Char('"')); };
    if (const QRegularExpressionMatch m = deniedFor.match(text); m.hasMatch())
        return failure(Failure::MissingRight, m.captured(1) + QLatin1Char(' ') + unquoted(m.captured(2)), text);
    if (const QRegularExpressionMatch m = deniedTo.match(text); m.hasMatch())
        return failure(Failure::MissingRight, m.captured(1), text);
    if (const QRegularExpressionMatch m = owner.match(text); m.hasMatch())
        return failure(Failure::MissingRight, QStringLiteral("owner of %1 %2").arg(m.captured(1), unquoted(m.captured(2))), text);
    if (text.contains(QLatin1String("amcheck")) && (text.contains(QLatin1String("not installed"))
                                                     || text.contains(QLatin1String("does not exist"))))
        return failure(Failure::CheckMissing, {}, text);
    if (text.contains(QLatin1String("no password supplied")) || text.contains(QLatin1String("authentication failed"))
        || text.contains(QLatin1String("no pg_hba.conf entry")) || text.contains(QLatin1String("certificate")))
        return failure(Failure::LogInRefused, {}, text);
    static const QRegularExpression noDatabase(QStringLiteral("database \"[^\"]*\" does not exist"));
    if (noDatabase.match(text).hasMatch())
        return failure(Failure::NoSuchDatabase, {}, text);
    if (text.contains(QLatin1String("lock timeout")) || text.contains(QLatin1String("could not obtain lock")))
        return failure(Failure::Busy, {}, text);
    if (text.contains(QLatin1String("Connection refused")) || text.contains(QLatin1String("timeout expired"))
        || text.contains(QLatin1String("Is the server running")) || text.contains(QLatin1String("could not translate host name")))
        return failure(Failure::NoAnswer, {}, text);
    return failure(Failure::Other, program, text);
}

// Appends `chunk` of a program's output to `pending` and hands `line` every whole line it
// completes (without its line break) with where the line starts in `pending`; `read` then
// hears how far `pending` was read, just before that part is dropped.
void eachLine(QByteArray& pending, const QByteArray& chunk, const std::function<void(QByteArrayView line, qsizetype at)>& line,
              const std::function<void(qsizetype end)>& read = {})
{
    pending += chunk;
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = pending.indexOf('\n', at);
        if (end < 0)
            break;
        line(QByteArrayView(pending.constData() + at, end - at), at);
        at = end + 1;
    }
    if (read)
        read(at);
    pending.remove(0, at);
}

// A backup file, and the folder of one, is read by its owner only.
bool makePrivate(const QString& path, bool folder)
{
    return ::chmod(QFile::encodeName(path).constData(), folder ? 0700 : 0600) == 0;
}

} // namespace

QString backupFileName()
{
    return QStringLiteral("Server.dump");
}

QString toolPath(const QString& name)
{
    // The distribution keeps every client program in its version's folder; the common
    // ones are also on the program path.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
    for (const QString& v : versions) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QStandardPaths::findExecutable(name);
}

QStringList serverArguments(const ServerAddress& server)
{
    QStringList args;
    if (!server.host.trimmed().isEmpty())
        args << QStringLiteral("--host=%1").arg(server.host.trimmed());
    args << QStringLiteral("--port=%1").arg(server.port);
    if (!server.user.trimmed().isEmpty())
        args << QStringLiteral("--username=%1").arg(server.user.trimmed());
    // Never waits for a password to be typed: libpq's own means log in, or nothing does.
    args << QStringLiteral("--no-password");
    return args;
}

QString databaseArgument(const ServerAddress& server)
{
    // The client programs read a database argument holding "=" or a URI's lead as a whole
    // connection string, whose host or TLS setting would override the arguments before it;
    // quoted as libpq quotes a value, the name is one value and nothing more, as the tills
    // take it.
    QString name = server.database.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    name.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QStringLiteral("dbname='%1'").arg(name);
}

Result runTool(const QString& name, const QStringList& arguments, const Watch& watch, QString* output)
{
    QByteArray out;
    const Result r = runToolInto(name, arguments, watch, [&out](const QByteArray& chunk) {
        out += chunk;
        return true;
    });
    if (output)
        *output = QString::fromLocal8Bit(out);
    return r;
}

Result runToolInto(const QString& name, const QStringList& arguments, const Watch& watch,
                   const std::function<bool(const QByteArray&)>& output)
{
    const QString path = toolPath(name);
    if (path.isEmpty())
        return failure(Failure::NotInstalled, name);
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    // The engine's words in English whatever the computer's language: they are sorted by
    // them, and the log is read by whoever helps the shop.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    env.remove(QStringLiteral("LC_ALL"));
    p.setProcessEnvironment(env);
    p.start(path, arguments);
    if (!p.waitForStarted(30000))
        return failure(Failure::NotInstalled, name, p.errorString());
    // A large shop's dump takes minutes: the window stays painted meanwhile and the
    // operator may stop it; a program that waits on another connection's lock is stopped
    // at its bound.
    QElapsedTimer clock;
    clock.start();
    qint64 askedAt = -1000;
    QByteArray err;
    QByteArray said; // what it wrote, kept for its words when it fails
    std::optional<Result> stopped;
    const auto stop = [&] {
        // Asked first, so that it ends its connection (and the server rolls back what
        // it had begun); killed when it does not.
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    };
    // What it writes is handed on the moment it comes: the one who reads it works while
    // the program goes on. The program's end may be taken in by the events processed
    // below: waiting for it then would wait for nothing, for ever.
    for (;;) {
        const bool running = p.state() != QProcess::NotRunning;
        if (running && p.bytesAvailable() == 0)
            p.waitForReadyRead(100);
        // Read as it comes: a program that fills its pipe would wait for us for ever.
        err += p.readAllStandardError();
        const QByteArray chunk = p.readAllStandardOutput();
        if (!chunk.isEmpty()) {
            if (said.size() < 4096)
                said += chunk.left(4096 - said.size());
            if (!output(chunk)) {
                stop();
                return failure(Failure::Other, name, QStringLiteral("%1: its output was refused").arg(name));
            }
        }
        if (!running && p.bytesAvailable() == 0)
            break;
        if (clock.elapsed() - askedAt < 100)
            continue;
        askedAt = clock.elapsed();
        if (clock.elapsed() > watch.deadlineMs)
            stopped = failure(Failure::TooLong, name, QStringLiteral("%1: stopped after %2 s").arg(name).arg(clock.elapsed() / 1000));
        else if (watch.going && !watch.going(name, clock.elapsed()))
            stopped = failure(Failure::Cancelled, name, QStringLiteral("%1: stopped by the operator").arg(name));
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (stopped) {
            stop();
            qCWarning(databaseFailures).noquote() << stopped->error;
            return *stopped;
        }
    }
    err += p.readAllStandardError();
    const QString complained = QString::fromLocal8Bit(err);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString text = QStringLiteral("%1: %2").arg(name, !complained.trimmed().isEmpty() ? complained
                                                                                                : QString::fromLocal8Bit(said));
        qCWarning(databaseFailures).noquote() << text.trimmed();
        return classify(name, text);
    }
    return {};
}

Result backup(const ServerAddress& server, const QString& file, const Watch& watch, const QStringList& tables)
{
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    // Made first with its owner's rights only: the dump writes into it and keeps them, so
    // the shop's customers and sales are never readable by others, not even half-way.
    {
        QFile made(partial);
        if (!made.open(QIODevice::WriteOnly) || !makePrivate(partial, false))
            return failure(Failure::NotWritten, QDir::toNativeSeparators(file), made.errorString());
    }
    QStringList arguments = serverArguments(server) << QStringLiteral("--format=custom");
    // A copy of some tables is the one a restore keeps of what it replaces, made while the
    // operator waits for the restore: packed lightly, it costs the writing and little more.
    if (!tables.isEmpty())
        arguments << QStringLiteral("--compress=1");
    for (const QString& t : tables)
        arguments << QStringLiteral("--table=%1").arg(t);
    Result r = runTool(QStringLiteral("pg_dump"), arguments << QStringLiteral("--file=%1").arg(partial)
                                                            << QStringLiteral("--dbname=%1").arg(databaseArgument(server)),
                       watch);
    if (!r) {
        QFile::remove(partial);
        return r;
    }
    QFile::remove(file);
    if (!QFile::rename(partial, file)) {
        QFile::remove(partial);
        return failure(Failure::NotWritten, QDir::toNativeSeparators(file));
    }
    return {};
}

Result check(const ServerAddress& server, const Watch& watch)
{
    // The extension is installed by the server's administrator (installing it needs a
    // right the shop's user has no need of otherwise); where the user may, it is installed
    // here, and where it may not, the missing right is named.
    QString found;
    Result r = runTool(QStringLiteral("pg_amcheck"),
                       serverArguments(server) << QStringLiteral("--install-missing") << QStringLiteral("--heapallindexed")
                                               << QStringLiteral("--")
                                               << databaseArgument(server),
                       watch, &found);
    if (!r && r.failure == Failure::Other && !found.trimmed().isEmpty()) {
        // The check writes what it met for each table: a right refused (the same for every
        // table; told once, by name) or the damage it found.
        qCWarning(databaseFailures).noquote() << found.trimmed();
        r = classify(QStringLiteral("pg_amcheck"), found);
        if (r.failure == Failure::Other)
            r = failure(Failure::Damage, {}, found);
    }
    return r;
}

QStringList sharedTables(const QList<DataFile>& kinds)
{
    QStringList out;
    for (DataFile file : kinds) {
        for (const TableDef* def : Schema::instance().tablesOf(file)) {
            if (sharedByTills(def->name))
                out << serverSchema(file) + QLatin1Char('.') + quoteIdentifier(def->name.toLower());
        }
    }
    return out;
}

Result compact(Database& db)
{
    // The shop's own tables by name: a VACUUM of the whole database also visits the
    // server's catalogs, which only their owner may compact, and says so for each.
    const QList<DataFile> all{DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp};
    try {
        for (const QString& table : sharedTables(all))
            db.exec(QStringLiteral("VACUUM ANALYZE %1").arg(table));
    } catch (const DbError& e) {
        qCWarning(databaseFailures).noquote() << e.message();
        return classify(QStringLiteral("VACUUM"), e.message());
    }
    return {};
}

QString ownIndexesOf(const QString& relations)
{
    return QStringLiteral("SELECT format('%I.%I', n.nspname, c.relname) AS name, pg_get_indexdef(x.indexrelid) AS made "
                          "FROM pg_index x JOIN pg_class c ON c.oid = x.indexrelid "
                          "JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE x.indrelid = ANY (%1) "
                          "AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = x.indexrelid)")
        .arg(relations);
}

Result restore(const ServerAddress& server, const QString& file, const QList<DataFile>& kinds, const QString& before,
               const Watch& watch, QStringList* restored)
{
    if (!QFileInfo(file).isFile())
        return failure(Failure::NotFound, QDir::toNativeSeparators(file));
    // Which of the ticked tables the backup holds rows of ("TABLE DATA stock Inventory").
    QString listing;
    Result r = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, watch, &listing);
    if (!r)
        return r;
    QSet<QString> held;
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char(';')))
            continue;
        const int at = line.indexOf(QLatin1String(" TABLE DATA "));
        if (at < 0)
            continue;
        const QStringList words = line.mid(at + 12).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() >= 2)
            held.insert(words.at(0) + QLatin1Char('.') + words.at(1));
    }
    QStringList schemas;
    QStringList tables;  // by their names in the backup
    QStringList named;   // as the shop knows them
    QStringList targets; // qualified, as statements name them
    for (DataFile kind : kinds) {
        for (const TableDef* def : Schema::instance().tablesOf(kind)) {
            // The server keeps every name in lower case.
            const QString name = def->name.toLower();
            if (!sharedByTills(def->name) || !held.contains(serverSchema(kind) + QLatin1Char('.') + name))
                continue;
            if (!schemas.contains(serverSchema(kind)))
                schemas << serverSchema(kind);
            tables << name;
            named << def->name;
            targets << serverSchema(kind) + QLatin1Char('.') + quoteIdentifier(name);
        }
    }
    if (targets.isEmpty())
        return failure(Failure::NotFound, QDir::toNativeSeparators(file), QStringLiteral("%1: no rows of %2").arg(file, sharedTables(kinds).join(QStringLiteral(", "))));

    // The tables about to be replaced, as they are now, kept where the operator is told
    // they are: the other tables stay as they are and need no copy.
    if (!before.isEmpty()) {
        r = backup(server, before, watch, targets);
        if (!r)
            return r;
    }

    // The columns no restore puts back are set aside before the tables are emptied and
    // written over the backup's rows after (a record the backup left empty gets its row
    // back with them).
    QStringList setAside;
    QStringList putBack;
    for (const KeptColumns& k : keptColumns()) {
        const QString target = serverSchema(k.file) + QLatin1Char('.') + quoteIdentifier(QLatin1String(k.table));
        if (!targets.contains(target))
            continue;
        const QString aside = quoteIdentifier(QStringLiteral("kept_") + QLatin1String(k.table));
        const QStringList columns = k.counters + k.marks + k.blanks;
        QStringList sets;
        for (const QString& c : k.counters)
            sets << QStringLiteral("%1 = GREATEST(COALESCE(t.%1, 0), COALESCE(k.%1, 0))").arg(quoteIdentifier(c));
        for (const QString& c : k.marks)
            sets << QStringLiteral("%1 = k.%1").arg(quoteIdentifier(c));
        for (const QString& c : k.blanks)
            sets << QStringLiteral("%1 = COALESCE(NULLIF(t.%1, ''), k.%1)").arg(quoteIdentifier(c));
        setAside << QStringLiteral("CREATE TEMPORARY TABLE %1 ON COMMIT DROP AS SELECT %2 FROM %3 ORDER BY rowid LIMIT 1")
                        .arg(aside, columns.join(QStringLiteral(", ")), target);
        putBack << QStringLiteral("UPDATE %1 AS t SET %2 FROM %3 AS k").arg(target, sets.join(QStringLiteral(", ")), aside)
                << QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE NOT EXISTS (SELECT 1 FROM %1)")
                       .arg(target, columns.join(QStringLiteral(", ")), aside);
    }
    QStringList relations;
    for (const QString& t : std::as_const(targets))
        relations << QStringLiteral("to_regclass('%1')").arg(QString(t).replace(QLatin1Char('\''), QLatin1String("''")));

    // The backup's rows of those tables, as pg_restore reads them out of it, go straight
    // into the tables on this program's own connection.
    QStringList selection{QStringLiteral("--data-only"), QStringLiteral("--file=-")};
    for (const QString& s : std::as_const(schemas))
        selection << QStringLiteral("--schema=%1").arg(s);
    for (const QString& t : std::as_const(tables))
        selection << QStringLiteral("--table=%1").arg(t);
    selection << file;
    QSet<QString> filled; // schema.table of the tables emptied here, as the backup names them
    for (const QString& t : std::as_const(targets))
        filled.insert(QString(t).remove(QLatin1Char('"')));

    // Emptied, refilled and numbered on in one transaction: stopped, refused or cut off
    // anywhere, the transaction is never committed and the shop keeps its data as it was.
    Database db(server);
    try {
        db.open();
        db.begin();
        db.exec(QStringLiteral("SET LOCAL lock_timeout = '%1s'").arg(LockWaitSeconds));
        // The indexes are made again from every row at once: room to sort them in memory.
        db.exec(QStringLiteral("SET LOCAL maintenance_work_mem = '%1MB'").arg(IndexSortMegabytes));
        for (const QString& statement : std::as_const(setAside))
            db.exec(statement);
        // The tables' own indexes put away while they are refilled, made again from their
        // rows.
        // Their keys too, as pg_restore itself makes a table's key after its rows: a key no
        // other table's reference rests on.
        QStringList madeAgain;
        {
            const QString array = QStringLiteral("ARRAY[%1]").arg(relations.join(QStringLiteral(", ")));
            QStringList putAway;
            QSqlQuery q = db.exec(ownIndexesOf(array));
            while (q.next()) {
                putAway << QStringLiteral("DROP INDEX %1").arg(q.value(0).toString());
                madeAgain << q.value(1).toString();
            }
            q = db.exec(QStringLiteral("SELECT format('%I.%I', n.nspname, t.relname), quote_ident(k.conname), "
                                       "pg_get_constraintdef(k.oid) FROM pg_constraint k "
                                       "JOIN pg_class t ON t.oid = k.conrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
                                       "WHERE k.conrelid = ANY (%1) AND k.contype IN ('p', 'u') "
                                       "AND NOT EXISTS (SELECT 1 FROM pg_constraint f WHERE f.contype = 'f' "
                                       "AND f.conindid = k.conindid)")
                            .arg(array));
            while (q.next()) {
                putAway << QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(q.value(0).toString(), q.value(1).toString());
                madeAgain << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3")
                                 .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
            }
            q = QSqlQuery();
            for (const QString& statement : std::as_const(putAway))
                db.exec(statement);
        }
        db.exec(QStringLiteral("TRUNCATE %1").arg(targets.join(QStringLiteral(", "))));

        // pg_restore writes its settings, then each table's rows as one COPY block of
        // lines, ended by a line "\.". The settings are the session's of a database of
        // its own (the tables are named in full in the blocks); each block goes to the
        // server as it comes, a block of a table not emptied here is passed over.
        std::unique_ptr<ServerCopyIn> copy;
        bool inBlock = false;
        QByteArray pending; // a line not yet whole
        std::optional<DbError> refused;
        qsizetype sendFrom = 0; // where the rows not yet sent begin in `pending`
        const auto take = [&](const QByteArray& chunk) {
            try {
                eachLine(
                    pending, chunk,
                    [&](QByteArrayView line, qsizetype at) {
                        if (inBlock) {
                            if (line == "\\.") {
                                if (copy) {
                                    copy->send(QByteArrayView(pending.constData() + sendFrom, at - sendFrom));
                                    copy->end();
                                    copy.reset();
                                }
                                inBlock = false;
                            }
                        } else if (line.startsWith("COPY ")) {
                            inBlock = true;
                            const QByteArrayView rest = line.sliced(5);
                            const QString table = QString::fromUtf8(rest.first(std::max<qsizetype>(0, rest.indexOf(' '))))
                                                      .remove(QLatin1Char('"'));
                            if (filled.contains(table))
                                copy = std::make_unique<ServerCopyIn>(
                                    db, QString::fromUtf8(line.endsWith(';') ? line.chopped(1) : line));
                            sendFrom = at + line.size() + 1;
                        }
                    },
                    [&](qsizetype end) {
                        // The rows of the block under way that this piece completed.
                        if (copy && end > sendFrom)
                            copy->send(QByteArrayView(pending.constData() + sendFrom, end - sendFrom));
                        sendFrom = 0;
                    });
                return true;
            } catch (const DbError& e) {
                refused = e;
                return false;
            }
        };
        r = runToolInto(QStringLiteral("pg_restore"), selection, watch, take);
        if (refused)
            throw *refused;
        if (!r || copy || inBlock) {
            // Ended inside a block: the rows after the cut are not there, and none go in.
            if (copy)
                copy->stop();
            copy.reset();
            db.rollback();
            return r ? failure(Failure::Other, QStringLiteral("pg_restore"), QStringLiteral("pg_restore: its rows ended half-way"))
                     : r;
        }

        for (const QString& statement : std::as_const(madeAgain))
            db.exec(statement);
        for (const QString& statement : std::as_const(putBack))
            db.exec(statement);
        for (const QString& t : std::as_const(targets))
            db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'rowid'), coalesce(max(rowid), 0) + 1, false) FROM %2")
                        .arg(QString(t).replace(QLatin1Char('\''), QLatin1String("''")), t));
        db.commit();
    } catch (const DbError& e) {
        qCWarning(databaseFailures).noquote() << e.message();
        try {
            if (db.isOpen() && db.transactionDepth() > 0)
                db.rollback();
        } catch (const DbError&) {
            // The connection is gone: the server rolled the transaction back with it.
        }
        return classify(QStringLiteral("pg_restore"), e.message());
    }
    if (restored)
        *restored = named;
    return {};
}

namespace {

// One field of a COPY block as pg_restore writes it: "\N" is no value, a backslash
// escapes the next character (or stands for a tab, a line break ...).
QString copyField(QByteArrayView field)
{
    if (field == "\\N")
        return {};
    if (!field.contains('\\'))
        return QString::fromUtf8(field);
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c != '\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const char n = field.at(++i);
        switch (n) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        default: out += n; break;
        }
    }
    return QString::fromUtf8(out);
}

// The fields of one row of a COPY block, as views of the line (tab-separated).
void splitRow(QByteArrayView line, QList<QByteArrayView>& fields)
{
    fields.clear();
    qsizetype from = 0;
    for (;;) {
        const qsizetype tab = line.indexOf('\t', from);
        if (tab < 0) {
            fields << line.sliced(from);
            return;
        }
        fields << line.sliced(from, tab - from);
        from = tab + 1;
    }
}

} // namespace

Result backupFigures(const QString& file, Maintenance::BackupFigures& figures, const Watch& watch)
{
    figures = {};
    if (!QFileInfo(file).isFile())
        return failure(Failure::NotFound, QDir::toNativeSeparators(file));
    // The rows of the two tables as pg_restore writes them without a database: one COPY
    // block each, its columns named in its head; read line by line as they come.
    const QByteArray stock = (serverSchema(DataFile::Stock) + QStringLiteral(".inventory")).toUtf8();
    const QByteArray sales = (serverSchema(DataFile::Sales) + QStringLiteral(".summary")).toUtf8();
    QByteArray table;
    QList<QByteArray> columns;
    qsizetype stockNo = -1, item = -1, count = -1, ref = -1;
    QByteArray pending;
    QList<QByteArrayView> fields;
    const auto take = [&](const QByteArray& chunk) {
        eachLine(pending, chunk, [&](QByteArrayView line, qsizetype) {
            if (table.isEmpty()) {
                if (!line.startsWith("COPY "))
                    return;
                const qsizetype open = line.indexOf('(');
                const qsizetype close = line.lastIndexOf(')');
                if (open < 0 || close < open)
                    return;
                table = line.sliced(5, open - 5).trimmed().toByteArray().replace('"', "");
                columns = line.sliced(open + 1, close - open - 1).toByteArray().replace('"', "").split(',');
                for (QByteArray& c : columns)
                    c = c.trimmed();
                stockNo = columns.indexOf("stockno");
                item = columns.indexOf("item");
                count = columns.indexOf("stockcount");
                ref = columns.indexOf("refnumber");
                if (table == stock && stockNo >= 0 && item >= 0 && count >= 0)
                    figures.inventoryKnown = true;
                if (table == sales && ref >= 0)
                    figures.lastSale = 0;
                return;
            }
            if (line == "\\.") {
                table.clear();
                return;
            }
            splitRow(line, fields);
            if (fields.size() != columns.size())
                return;
            if (table == stock && figures.inventoryKnown)
                figures.inventory << Maintenance::BackupFigures::Item{copyField(fields.at(stockNo)), copyField(fields.at(item)),
                                                                      copyField(fields.at(count)).toDouble()};
            else if (table == sales && figures.lastSale)
                figures.lastSale = std::max(*figures.lastSale, copyField(fields.at(ref)).toLongLong());
        });
        return true;
    };
    const Result r = runToolInto(QStringLiteral("pg_restore"),
                                 {QStringLiteral("--data-only"), QStringLiteral("--file=-"),
                                  QStringLiteral("--schema=%1").arg(serverSchema(DataFile::Stock)),
                                  QStringLiteral("--schema=%1").arg(serverSchema(DataFile::Sales)),
                                  QStringLiteral("--table=inventory"), QStringLiteral("--table=summary"), file},
                                 watch, take);
    if (!r)
        figures = {};
    return r;
}

QString describe(App& app, const ServerAddress& server, const Result& r)
{
    QString words;
    switch (r.failure) {
    case Failure::None: return {};
    case Failure::NotInstalled: words = app.text(NotInstalledText).arg(r.subject); break;
    case Failure::NoAnswer: words = app.text(NoAnswerText); break;
    case Failure::LogInRefused: words = app.text(LogInRefusedText).arg(server.user.trimmed()); break;
    case Failure::NoSuchDatabase: words = app.text(NoSuchDatabaseText).arg(server.database.trimmed()); break;
    case Failure::MissingRight: words = app.text(MissingRightText).arg(server.user.trimmed(), r.subject); break;
    case Failure::CheckMissing: words = app.text(CheckMissingText).arg(server.database.trimmed()); break;
    case Failure::Damage: words = app.text(DamageText); break;
    case Failure::Busy: words = app.text(BusyText); break;
    case Failure::TooLong: words = app.text(TooLongText).arg(r.subject); break;
    case Failure::Cancelled: words = app.text(CancelledText); break;
    case Failure::NotFound: words = app.text(NotFoundText).arg(r.subject); break;
    case Failure::NotWritten: words = app.text(NotWrittenText).arg(r.subject); break;
    case Failure::Other: words = app.text(OtherText).arg(r.subject); break;
    }
    return server.display() + QLatin1Char('\n') + words;
}

} // namespace qv::ServerMaintenance
