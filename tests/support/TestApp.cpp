#include "support/TestApp.h"
#include "support/FolderRecord.h"
#include "support/ServerStore.h"
#include "shell/ShellWiring.h"

#include "core/Language.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <sqlite3.h>

namespace qvtest {

namespace {

// A column's name as the table declares it: the server gives every name in lower case.
QString storedName(const QString& table, const QString& column)
{
    if (const qv::TableDef* t = qv::Schema::instance().table(table)) {
        if (const qv::FieldDef* f = t->field(column))
            return f->name;
    }
    return column;
}

// A column's name as any table declares it, for a statement over several or an expression.
QString declaredName(const QString& column)
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> out;
        for (const qv::TableDef& t : qv::Schema::instance().tables())
            for (const qv::FieldDef& f : t.fields)
                out.insert(f.name.toLower(), f.name);
        return out;
    }();
    return names.value(column.toLower(), column);
}

// The test stations settled on the shop's server, each with the folder's records read or
// written meanwhile. The folder's own records of Global, Users and conversion are the
// start-up window's before Remote, so that their contents say nothing; a read or write of
// them is caught as it is made instead, by hooks every SQLite connection of the process
// gets: one made while every station on that folder is on the server went to the folder
// instead of the server.
QHash<TestApp*, QStringList>& watchedStations()
{
    static QHash<TestApp*, QStringList> stations;
    return stations;
}

// The stations whose tests write the folder's record on purpose.
QSet<TestApp*>& writingTheFolderRecord()
{
    static QSet<TestApp*> stations;
    return stations;
}

// The stations whose tests read and write the folder's record themselves for now, by
// statements that would otherwise fail them.
QSet<TestApp*>& usingTheFolderRecord()
{
    static QSet<TestApp*> stations;
    return stations;
}

// The till programs of their own (each a process of the test program with no TestApp), by
// the watch that notes their uses of the folder's record.
QList<FolderRecordWatch*>& watchedPrograms()
{
    static QList<FolderRecordWatch*> watches;
    return watches;
}

bool isFolderRecordTable(const char* table)
{
    for (const char* name : {"Global", "Users", "conversion"}) {
        if (qstricmp(table, name) == 0)
            return true;
    }
    return false;
}

// A use of the folder's own record (`written`: a write, else a read) in `file`: noted for
// the stations on that folder when every one of them is on the server. Only the folder's
// own settings file counts, not a copy of it kept below the folder (a backup).
void noteFolderRecordUse(const char* file, const char* table, bool written)
{
    if (!file || !*file)
        return;
    const QFileInfo used(QString::fromUtf8(file));
    const QString folder = used.canonicalPath();
    for (FolderRecordWatch* watch : std::as_const(watchedPrograms()))
        watch->note(folder, (written ? QStringLiteral("written: ") : QStringLiteral("used: ")) + QString::fromUtf8(table));
    QList<TestApp*> onFolder;
    for (auto it = watchedStations().cbegin(); it != watchedStations().cend(); ++it) {
        if (folder == QDir(it.key()->folder()).canonicalPath())
            onFolder << it.key();
    }
    for (TestApp* t : onFolder) {
        if (t->app().state().ServerInUse != 1 || (written && writingTheFolderRecord().contains(t))
            || (!written && usingTheFolderRecord().contains(t)))
            return;
    }
    const QString noted = (written ? QStringLiteral("written: ") : QStringLiteral("used: ")) + QString::fromUtf8(table);
    for (TestApp* t : onFolder) {
        QStringList& tables = watchedStations()[t];
        if (!tables.contains(noted, Qt::CaseInsensitive))
            tables << noted;
    }
}

void folderRecordWritten(void* connection, int, const char* schema, const char* table, sqlite3_int64)
{
    if (isFolderRecordTable(table))
        noteFolderRecordUse(sqlite3_db_filename(static_cast<sqlite3*>(connection), schema), table, true);
}

// A statement that reads the folder's own record of Global, Users or conversion (its table
// named after FROM or JOIN) or writes it, but for the folder's own marks alone, which are
// the folder's by design: the busy flag N6 (Utility and the start-up window), and the
// shop the folder's data is of and where it went (its identity, asked before a station
// first keeps the one of its server, and MovedTo).
bool readsFolderRecord(const char* sql)
{
    static const QRegularExpression read(
        QStringLiteral("\\b(FROM|JOIN)\\s+(main\\.)?\"?(Global|Users|conversion)\"?(\\s|$|,|\\))"),
        QRegularExpression::CaseInsensitiveOption);
    // A write of the record names it after its verb; Utility's busy flag alone is no use of it.
    static const QRegularExpression write(
        QStringLiteral("^\\s*(UPDATE|INSERT\\s+INTO|INSERT\\s+OR\\s+\\w+\\s+INTO|DELETE\\s+FROM|REPLACE\\s+INTO)\\s+(main\\.)?\"?(Global|Users|conversion)\"?(\\s|$|\\()"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression notARead(
        QStringLiteral("^\\s*SELECT\\s+\"?(N6|ShopIdentity|MovedTo)\"?\\s+FROM\\s+\"?Global\"?(\\s+ORDER\\s+BY\\s+rowid)?(\\s+LIMIT\\s+1)?\\s*$"
                       "|^\\s*UPDATE\\s+(main\\.)?\"?Global\"?\\s+SET\\s+\"?N6\"?\\s*=\\s*[^,]*$"),
        QRegularExpression::CaseInsensitiveOption);
    // Whether the record has its row at all (the check of the settings file's shape) reads
    // none of its values.
    static const QRegularExpression rowThere(QStringLiteral("EXISTS\\s*\\(\\s*SELECT\\s+1\\s+FROM\\s+[^)]*\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(sql).replace(rowThere, QStringLiteral("TRUE"));
    return (read.match(text).hasMatch() || write.match(text).hasMatch()) && !notARead.match(text).hasMatch();
}

int folderRecordTraced(unsigned kind, void*, void* statement, void*)
{
    if (kind != SQLITE_TRACE_STMT || !statement)
        return 0;
    auto* running = static_cast<sqlite3_stmt*>(statement);
    const char* sql = sqlite3_sql(running);
    if (!sql || !readsFolderRecord(sql))
        return 0;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(Global|Users|conversion)"),
                                                         QRegularExpression::CaseInsensitiveOption)
                                          .match(QString::fromUtf8(sql));
    // Named by its statement, which tells where it was read.
    noteFolderRecordUse(sqlite3_db_filename(sqlite3_db_handle(running), "main"),
                        (m.captured(1) + QStringLiteral(" by ") + QString::fromUtf8(sql).left(160)).toUtf8().constData(), false);
    return 0;
}

int hookFolderRecordWrites(sqlite3* connection, const char**, const sqlite3_api_routines*)
{
    sqlite3_update_hook(connection, folderRecordWritten, connection);
    sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, folderRecordTraced, nullptr);
    return SQLITE_OK;
}

// Every connection opened from now on is watched; one opened before keeps no hook, and so
// this comes before a station opens its files.
bool hookEveryConnection()
{
    static const bool hooked = sqlite3_auto_extension(reinterpret_cast<void (*)()>(&hookFolderRecordWrites)) == SQLITE_OK;
    return hooked;
}

} // namespace

FolderRecordWatch::FolderRecordWatch(const QString& folder)
    : m_folder(QDir(folder).canonicalPath())
{
    if (!onServerStore())
        return;
    hookEveryConnection();
    watchedPrograms() << this;
}

FolderRecordWatch::~FolderRecordWatch()
{
    watchedPrograms().removeAll(this);
}

void FolderRecordWatch::note(const QString& folder, const QString& use)
{
    if (m_app && folder == m_folder && m_app->state().ServerInUse == 1 && !m_uses.contains(use))
        m_uses << use;
}

void writesTheFolderRecordOnPurpose(TestApp& t)
{
    writingTheFolderRecord().insert(&t);
    usingTheFolderRecord().insert(&t);
}

void failsOnAReadOfTheFolderRecord(TestApp& t)
{
    usingTheFolderRecord().remove(&t);
}

QList<QVariantMap> rowsOf(qv::Database& db, const QString& sql, const QVariantList& params)
{
    QList<QVariantMap> out;
    QSqlQuery q = db.exec(sql, params);
    const bool server = db.server() != nullptr;
    // A name the statement spells itself (an alias, a column) is named as it spells it.
    QHash<QString, QString> spelled;
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    for (auto m = quoted.globalMatch(sql); m.hasNext();) {
        const QString name = m.next().captured(1);
        spelled.insert(name.toLower(), name);
    }
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            const QString name = r.fieldName(i);
            row.insert(server ? spelled.value(name, declaredName(name)) : name, q.value(i));
        }
        out << row;
    }
    return out;
}

QString sourceDir()
{
    const QString fromEnv = qEnvironmentVariable("QV_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(QV_SOURCE_DIR) : fromEnv;
}

TestApp::TestApp(bool createFiles)
    : m_dir(std::make_unique<QTemporaryDir>())
    , m_folder(m_dir->path())
{
    if (onServerStore())
        hookEveryConnection();
    auto dialogs = std::make_unique<qv::ScriptedDialogs>();
    m_dialogs = dialogs.get();
    m_app = std::make_unique<qv::App>(m_folder.path(), std::move(dialogs));
    qv::provideShellPorts(*m_app);
    if (createFiles) {
        m_app->data().createAll();
        // A run on the server store gives every new shop a database of its own there.
        if (onServerStore()) {
            useServer(*m_app, newShopDatabaseWithTables());
            m_settledOnServer = true;
            noteFolderCopies();
        }
    }
}

TestApp::TestApp(const QString& existingFolder)
    : m_folder(existingFolder)
{
    if (onServerStore())
        hookEveryConnection();
    auto dialogs = std::make_unique<qv::ScriptedDialogs>();
    m_dialogs = dialogs.get();
    m_app = std::make_unique<qv::App>(m_folder.path(), std::move(dialogs));
    qv::provideShellPorts(*m_app);
    // A folder with no settings file yet is a new shop's, which the test keeps across
    // several runs of the program: made as a shop of a test of its own is made.
    if (!QFileInfo::exists(m_app->data().localPath(qv::DataFile::Prefs))) {
        m_app->data().createAll();
        if (onServerStore()) {
            useServer(*m_app, newShopDatabaseWithTables());
            m_settledOnServer = true;
            noteFolderCopies();
        }
    } else if (onServerStore()) {
        settleOnServer(*m_app);
        m_settledOnServer = m_app->state().ServerInUse == 1;
        noteFolderCopies();
    }
}

TestApp::~TestApp()
{
    checkStillOnServer();
    watchedStations().remove(this);
    writingTheFolderRecord().remove(this);
    usingTheFolderRecord().remove(this);
    m_app.reset();
}

QByteArray TestApp::folderCopies()
{
    // Every value of every table the tills share in the folder's own files, a line a table
    // ("Inventory <sha1>"), read on connections of its own so that the program's are left
    // as they are. The folder's records of Global, Users and conversion stay out: the
    // start-up window works on them before Remote; a write to them while on the server is
    // caught as it is made (noteFolderRecordWrite).
    QByteArray out;
    for (const qv::TableDef& def : qv::Schema::instance().tables()) {
        if (!qv::sharedByTills(def.name) || def.name == QLatin1String("Global") || def.name == QLatin1String("Users")
            || def.name == QLatin1String("conversion"))
            continue;
        const QString path = m_app->data().localPath(def.file);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        if (QFileInfo::exists(path)) {
            try {
                qv::Database file(path);
                file.open();
                if (file.tables().contains(def.name, Qt::CaseInsensitive)) {
                    QSqlQuery q = file.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(qv::quoteIdentifier(def.name)));
                    while (q.next()) {
                        const QSqlRecord r = q.record();
                        for (int i = 0; i < r.count(); ++i)
                            hash.addData(r.fieldName(i).toUtf8() + '=' + q.value(i).toString().toUtf8() + ';');
                        hash.addData("\n");
                    }
                }
                file.close();
            } catch (const std::exception&) {
                hash.addData("unreadable");
            }
        }
        out += def.name.toUtf8() + ' ' + hash.result().toHex() + '\n';
    }
    return out;
}

void TestApp::noteFolderCopies()
{
    if (!m_settledOnServer)
        return;
    m_folderCopies = folderCopies();
    watchedStations().insert(this, {});
}

void TestApp::checkStillOnServer()
{
    if (!m_settledOnServer || m_mayLeaveServer || !m_app || !QTest::currentTestFunction() || QTest::currentTestFailed())
        return;
    if (m_app->state().ServerInUse != 1) {
        QTest::qFail("the station left the shop's server: its shared tables are the data folder's files now",
                     __FILE__, __LINE__);
    } else if (const QStringList records = watchedStations().value(this); !records.isEmpty()) {
        const QByteArray said = "the data folder's own record of the shared tables was used while the station was on "
                                "the shop's server (" + records.join(QStringLiteral("; ")).toUtf8() + ")";
        QTest::qFail(said.constData(), __FILE__, __LINE__);
    } else if (const QByteArray now = folderCopies(); now != m_folderCopies) {
        const QList<QByteArray> before = m_folderCopies.split('\n');
        QStringList written;
        for (const QByteArray& line : now.split('\n')) {
            if (!before.contains(line))
                written << QString::fromUtf8(line.left(line.indexOf(' ')));
        }
        const QByteArray said = "the data folder's own copy of " + written.join(QStringLiteral(", ")).toUtf8()
                                + " was written while the station was on the shop's server";
        QTest::qFail(said.constData(), __FILE__, __LINE__);
    }
}

qv::Database& storeOf(qv::App& app, qv::DataFile file)
{
    if (app.state().ServerInUse == 1 && file != qv::DataFile::Prefs) {
        for (const qv::TableDef* t : qv::Schema::instance().tablesOf(file)) {
            if (qv::sharedByTills(t->name))
                return qv::databaseFor(app, t->name);
        }
    }
    return app.data().local(file);
}

qv::Database& storeOfTable(qv::App& app, qv::DataFile file, const QString& table)
{
    return app.state().ServerInUse == 1 && qv::sharedByTills(table) ? qv::databaseFor(app, table) : storeOf(app, file);
}

qv::Database& TestApp::db(qv::DataFile file)
{
    return storeOf(*m_app, file);
}

qv::Database& TestApp::dbOf(qv::DataFile file, const QString& table)
{
    return storeOfTable(*m_app, file, table);
}

qint64 TestApp::insertRow(qv::DataFile file, const QString& table, const QVariantMap& fields)
{
    qv::Database& d = dbOf(file, table);
    QStringList names;
    QVariantList values;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        names << qv::quoteIdentifier(it.key());
        values << it.value();
    }
    QSqlQuery q = names.isEmpty()
        ? d.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING rowid").arg(qv::quoteIdentifier(table)))
        : d.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING rowid")
                     .arg(qv::quoteIdentifier(table), names.join(QStringLiteral(", ")),
                          QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                 values);
    return q.next() ? q.value(0).toLongLong() : -1;
}

void TestApp::writeSettingsRow(const QString& table, const QVariantMap& fields)
{
    QStringList sets;
    QVariantList values;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        sets << qv::quoteIdentifier(it.key()) + QStringLiteral(" = ?");
        values << it.value();
    }
    dbOf(qv::DataFile::Prefs, table)
        .exec(QStringLiteral("UPDATE %1 SET %2").arg(qv::quoteIdentifier(table), sets.join(QStringLiteral(", "))),
              values);
    m_app->settings().load();
}

qint64 TestApp::addItem(const QVariantMap& fields)
{
    QVariantMap all{{QStringLiteral("Item"), QStringLiteral("Item")}, {QStringLiteral("Group"), QStringLiteral("Group 1")}};
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        all.insert(it.key(), it.value());
    return insertRow(qv::DataFile::Stock, QStringLiteral("Inventory"), all);
}

QList<QVariantMap> TestApp::rows(qv::DataFile file, const QString& table, const QString& where,
                                 const QVariantList& params)
{
    QString sql = QStringLiteral("SELECT * FROM %1").arg(qv::quoteIdentifier(table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY rowid");
    QSqlQuery q = dbOf(file, table).exec(sql, params);
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap m;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            // The server's tables carry their row key as a column SQLite keeps hidden.
            if (r.fieldName(i) == QLatin1String("rowid"))
                continue;
            m.insert(storedName(table, r.fieldName(i)), r.value(i));
        }
        out << m;
    }
    return out;
}

QVariantMap TestApp::row(qv::DataFile file, const QString& table, const QString& where, const QVariantList& params)
{
    const auto all = rows(file, table, where, params);
    return all.isEmpty() ? QVariantMap() : all.first();
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void switchInterlockOn(qv::App& app)
{
    qv::Settings& set = app.settings();
    const auto [table, field] = set.location(QStringLiteral("MultiUserInterlockOn"));
    set.storeField(table, field, 1);
    // Taken into the run as the next start takes it, with the same choice of data: a
    // station that started Remote (on the shop's server, say) starts Remote again.
    const bool remote = app.state().RemotePathsInUse == 1;
    qv::CopyNetworkSettingsToState(app);
    qv::UseRemotePaths(app, remote);
}

void TestApp::chooseLanguage(const QString& name)
{
    installLanguageFiles();
    writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("Group07"), name}});
    qv::SelectLanguage(app());
}

void TestApp::installLanguageFiles()
{
    const QString from = sourceDir() + QStringLiteral("/data/language");
    QDir().mkpath(path(QStringLiteral("language")));
    QDirIterator it(from, {QStringLiteral("*.txt")}, QDir::Files);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile::copy(f, path(QStringLiteral("language/") + QFileInfo(f).fileName()));
    }
}

} // namespace qvtest
