#include "utility/ServerMaintenance.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Schema.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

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

// The restore's text file of the backup's rows lies where only this user reads it.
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
    QByteArray err;
    QByteArray out;
    std::optional<Result> stopped;
    // The program's end may be taken in by the events processed below: waiting for it
    // then would wait for nothing, for ever.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(100)) {
        // Read as it comes: a program that fills its pipe would wait for us for ever.
        err += p.readAllStandardError();
        out += p.readAllStandardOutput();
        if (clock.elapsed() > watch.deadlineMs)
            stopped = failure(Failure::TooLong, name, QStringLiteral("%1: stopped after %2 s").arg(name).arg(clock.elapsed() / 1000));
        else if (watch.going && !watch.going(name, clock.elapsed()))
            stopped = failure(Failure::Cancelled, name, QStringLiteral("%1: stopped by the operator").arg(name));
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (stopped) {
            // Asked first, so that it ends its connection (and the server rolls back what
            // it had begun); killed when it does not.
            p.terminate();
            if (!p.waitForFinished(5000)) {
                p.kill();
                p.waitForFinished(5000);
            }
            qCWarning(databaseFailures).noquote() << stopped->error;
            return *stopped;
        }
    }
    err += p.readAllStandardError();
    out += p.readAllStandardOutput();
    const QString said = QString::fromLocal8Bit(out);
    const QString complained = QString::fromLocal8Bit(err);
    if (output)
        *output = said;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString text = QStringLiteral("%1: %2").arg(name, !complained.trimmed().isEmpty() ? complained : said);
        qCWarning(databaseFailures).noquote() << text.trimmed();
        return classify(name, text);
    }
    return {};
}

Result backup(const ServerAddress& server, const QString& file, const Watch& watch)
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
    Result r = runTool(QStringLiteral("pg_dump"), serverArguments(server)
                                                      << QStringLiteral("--format=custom")
                                                      << QStringLiteral("--file=%1").arg(partial)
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

    // The data as it is now, kept where the operator is told it is.
    if (!before.isEmpty()) {
        r = backup(server, before, watch);
        if (!r)
            return r;
    }

    // The backup's rows of those tables as statements, into a folder only this user reads.
    QTemporaryDir scratch;
    if (!scratch.isValid() || !makePrivate(scratch.path(), true))
        return failure(Failure::NotWritten, QDir::toNativeSeparators(scratch.path()));
    const QString rows = scratch.filePath(QStringLiteral("rows.sql"));
    QStringList selection{QStringLiteral("--data-only"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                          QStringLiteral("--file=%1").arg(rows)};
    for (const QString& s : std::as_const(schemas))
        selection << QStringLiteral("--schema=%1").arg(s);
    for (const QString& t : std::as_const(tables))
        selection << QStringLiteral("--table=%1").arg(t);
    r = runTool(QStringLiteral("pg_restore"), selection << file, watch);
    if (!r)
        return r;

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

    // Emptied, refilled and numbered on in one transaction: stopped or refused anywhere,
    // the server rolls it all back and the shop keeps its data as it was.
    // The tables' own indexes put away while they are refilled, made again from their rows.
    QStringList relations;
    for (const QString& t : std::as_const(targets))
        relations << QStringLiteral("to_regclass('%1')").arg(QString(t).replace(QLatin1Char('\''), QLatin1String("''")));
    const QString putAway =
        QStringLiteral("CREATE TEMPORARY TABLE qv_put_away ON COMMIT DROP AS %1; "
                       "DO $$DECLARE r record; BEGIN FOR r IN SELECT name FROM qv_put_away LOOP "
                       "EXECUTE 'DROP INDEX ' || r.name; END LOOP; END$$")
            .arg(ownIndexesOf(QStringLiteral("ARRAY[%1]").arg(relations.join(QStringLiteral(", ")))));
    const QString makeAgain = QStringLiteral("DO $$DECLARE r record; BEGIN FOR r IN SELECT made FROM qv_put_away LOOP "
                                             "EXECUTE r.made; END LOOP; END$$");
    QStringList renumber;
    for (const QString& t : std::as_const(targets))
        renumber << QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'rowid'), coalesce(max(rowid), 0) + 1, false) FROM %2")
                        .arg(QString(t).replace(QLatin1Char('\''), QLatin1String("''")), t);
    QStringList arguments = serverArguments(server)
                            << QStringLiteral("--no-psqlrc") << QStringLiteral("--quiet")
                            << QStringLiteral("--set=ON_ERROR_STOP=1") << QStringLiteral("--single-transaction")
                            << QStringLiteral("--dbname=%1").arg(databaseArgument(server))
                            << QStringLiteral("--command=SET lock_timeout = '%1s'").arg(LockWaitSeconds);
    if (!setAside.isEmpty())
        arguments << QStringLiteral("--command=%1").arg(setAside.join(QStringLiteral("; ")));
    arguments << QStringLiteral("--command=%1").arg(putAway)
              << QStringLiteral("--command=TRUNCATE %1").arg(targets.join(QStringLiteral(", ")))
              << QStringLiteral("--file=%1").arg(rows) << QStringLiteral("--command=%1").arg(makeAgain);
    if (!putBack.isEmpty())
        arguments << QStringLiteral("--command=%1").arg(putBack.join(QStringLiteral("; ")));
    r = runTool(QStringLiteral("psql"), arguments << QStringLiteral("--command=%1").arg(renumber.join(QStringLiteral("; "))),
                watch);
    if (!r)
        return r;
    if (restored)
        *restored = named;
    return {};
}

namespace {

// One field of a COPY block as pg_restore writes it: "\N" is no value, a backslash
// escapes the next character (or stands for a tab, a line break ...).
QVariant copyField(const QString& field)
{
    if (field == QLatin1String("\\N"))
        return {};
    if (!field.contains(QLatin1Char('\\')))
        return field;
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const QChar n = field.at(++i);
        switch (n.unicode()) {
        case 't': out += QLatin1Char('\t'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 'b': out += QLatin1Char('\b'); break;
        case 'f': out += QLatin1Char('\f'); break;
        case 'v': out += QLatin1Char('\v'); break;
        default: out += n; break;
        }
    }
    return out;
}

} // namespace

Result backupFigures(const QString& file, Maintenance::BackupFigures& figures, const Watch& watch)
{
    figures = {};
    if (!QFileInfo(file).isFile())
        return failure(Failure::NotFound, QDir::toNativeSeparators(file));
    // The rows of the two tables as pg_restore writes them without a database: one COPY
    // block each, its columns named in its head.
    QString rows;
    const Result r = runTool(QStringLiteral("pg_restore"),
                             {QStringLiteral("--data-only"), QStringLiteral("--file=-"),
                              QStringLiteral("--schema=%1").arg(serverSchema(DataFile::Stock)),
                              QStringLiteral("--schema=%1").arg(serverSchema(DataFile::Sales)),
                              QStringLiteral("--table=inventory"), QStringLiteral("--table=summary"), file},
                             watch, &rows);
    if (!r)
        return r;
    const QString stock = serverSchema(DataFile::Stock) + QStringLiteral(".inventory");
    const QString sales = serverSchema(DataFile::Sales) + QStringLiteral(".summary");
    QString table;
    QStringList columns;
    qint64 stockNo = -1, item = -1, count = -1, ref = -1;
    for (const QString& line : rows.split(QLatin1Char('\n'))) {
        if (table.isEmpty()) {
            if (!line.startsWith(QLatin1String("COPY ")))
                continue;
            const qsizetype open = line.indexOf(QLatin1Char('('));
            const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
            if (open < 0 || close < open)
                continue;
            table = line.mid(5, open - 5).trimmed().remove(QLatin1Char('"'));
            columns = line.mid(open + 1, close - open - 1).remove(QLatin1Char('"')).split(QStringLiteral(", "));
            stockNo = columns.indexOf(QStringLiteral("stockno"));
            item = columns.indexOf(QStringLiteral("item"));
            count = columns.indexOf(QStringLiteral("stockcount"));
            ref = columns.indexOf(QStringLiteral("refnumber"));
            if (table == stock && stockNo >= 0 && item >= 0 && count >= 0)
                figures.inventoryKnown = true;
            if (table == sales && ref >= 0)
                figures.lastSale = 0;
            continue;
        }
        if (line == QLatin1String("\\.")) {
            table.clear();
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != columns.size())
            continue;
        if (table == stock && figures.inventoryKnown)
            figures.inventory << Maintenance::BackupFigures::Item{copyField(fields.at(stockNo)).toString(),
                                                                  copyField(fields.at(item)).toString(),
                                                                  copyField(fields.at(count)).toDouble()};
        else if (table == sales && figures.lastSale)
            figures.lastSale = std::max(*figures.lastSale, copyField(fields.at(ref)).toLongLong());
    }
    return {};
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
