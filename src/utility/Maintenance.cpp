#include "utility/Maintenance.h"

#include "core/data/App.h"
#include "core/data/LanguageTexts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qv::Maintenance {

namespace {

const QLatin1String BackupAlias("backup");

QString qualified(const QString& schema, const QString& table)
{
    return schema + QLatin1Char('.') + quoteIdentifier(table);
}

// The columns of a table of the attached backup, in its own order.
QStringList backupColumns(Database& db, const QString& table)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(BackupAlias, quoteIdentifier(table)));
    while (q.next())
        out << q.value(1).toString();
    return out;
}

bool backupHasTable(Database& db, const QString& table)
{
    return db
               .scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='table' AND name=? COLLATE NOCASE")
                           .arg(BackupAlias),
                       {table})
               .toInt()
        > 0;
}

QString backupTableName(Database& db, const QString& table)
{
    return db
        .scalar(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name=? COLLATE NOCASE")
                    .arg(BackupAlias),
                {table})
        .toString();
}

bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

QString databaseName(DataFile file)
{
    return canonicalFileName(file);
}

QStringList languageFileNames()
{
    return {QStringLiteral("English Default.txt"), QStringLiteral("English.txt"),   QStringLiteral("French.txt"),
            QStringLiteral("German.txt"),          QStringLiteral("Italian.txt"),   QStringLiteral("Portuguese.txt"),
            QStringLiteral("Custom.txt"),          QStringLiteral("Spanish.txt")};
}

QStringList exportFileNames()
{
    return {QStringLiteral("QVSales.txt"), QStringLiteral("QVSumm.txt"), QStringLiteral("QVGoods.txt")};
}

QString exportFolderName()
{
    return QStringLiteral("ImportExport");
}

QStringList olderDatabaseNames()
{
    return {QStringLiteral("salestmp.mdb"), QStringLiteral("currency.mdb"), QStringLiteral("constant.mdb")};
}

bool isDataFolder(const QString& folder, const QString& dataFolder)
{
    const QFileInfo a(folder);
    const QFileInfo b(dataFolder);
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}

QString withSeparator(const QString& folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

bool replaceFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return out.commit();
}

QStringList copyTextFiles(const QString& fromFolder, const QString& toFolder, const QStringList& names)
{
    QStringList failed;
    for (const QString& name : names) {
        const QString source = findCaseInsensitive(fromFolder, name);
        if (!QFileInfo(source).isFile())
            continue;
        if (!replaceFile(source, findCaseInsensitive(toFolder, name)))
            failed << name;
    }
    return failed;
}

bool mergeLanguageFile(const QString& installed, const QString& backup, const QString& scratch, QString* error)
{
    QFile a(installed);
    QFile b(backup);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be read").arg(a.isOpen() ? backup : installed);
        return false;
    }
    // Latin-1 keeps every byte as it is, so the merged file holds the very bytes of its
    // sources whatever their code page.
    const QStringList mine = LanguageTexts::parseItems(QString::fromLatin1(a.readAll()));
    const QStringList theirs = LanguageTexts::parseItems(QString::fromLatin1(b.readAll()));
    if (theirs.size() < mine.size()) {
        *error = QStringLiteral("%1: holds %2 texts, the installed file %3").arg(backup).arg(theirs.size()).arg(mine.size());
        return false;
    }
    QByteArray out;
    for (int i = 0; i < mine.size(); ++i) {
        const QString& item = theirs[i].size() == 5 ? mine[i] : theirs[i];
        const bool quote = item.contains(QLatin1Char(',')) || item.contains(QLatin1Char('\n'))
            || item.contains(QLatin1Char('\r')) || item != item.trimmed();
        if (quote)
            out += '"' + item.toLatin1() + '"';
        else
            out += item.toLatin1();
        out += "\r\n";
    }
    QSaveFile temp(scratch);
    if (!temp.open(QIODevice::WriteOnly) || temp.write(out) != out.size() || !temp.commit()) {
        *error = QStringLiteral("%1: cannot be written").arg(scratch);
        return false;
    }
    if (!replaceFile(scratch, installed)) {
        *error = QStringLiteral("%1: cannot be replaced").arg(installed);
        return false;
    }
    QFile::remove(scratch);
    return true;
}

Restore::Restore(App& app, const QString& backupFolder)
    : m_app(app)
    , m_folder(backupFolder)
{}

bool Restore::automaticCopy(QString* folderOrError)
{
    const QString base = QDir(m_app.dataFolder()).filePath(QStringLiteral("AutoBackup"));
    QString name = QStringLiteral("BeforeRestore-%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QDir dir(base);
    for (int n = 2; dir.exists(name); ++n)
        name = QStringLiteral("BeforeRestore-%1-%2").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))).arg(n);
    if (!QDir().mkpath(dir.filePath(name + QStringLiteral("/") + exportFolderName()))) {
        *folderOrError = dir.filePath(name);
        return false;
    }
    const QString target = dir.filePath(name);
    QStringList failed;
    for (DataFile f : {DataFile::Stock, DataFile::Customer, DataFile::Sales, DataFile::Prefs, DataFile::LocalTmp,
                       DataFile::QVBarcode}) {
        const QString source = m_app.data().localPath(f);
        if (!QFileInfo(source).isFile())
            continue;
        const DataFileCopy::Result r = DataFileCopy::copyDatabase(source, QDir(target).filePath(databaseName(f)), false);
        if (!r)
            failed << r.error;
    }
    failed << copyTextFiles(QDir(m_app.dataFolder()).filePath(QStringLiteral("language")), target, languageFileNames());
    failed << copyTextFiles(findCaseInsensitive(m_app.dataFolder(), exportFolderName()),
                            QDir(target).filePath(exportFolderName()), exportFileNames());
    if (!failed.isEmpty()) {
        *folderOrError = failed.join(QLatin1Char('\n'));
        return false;
    }
    *folderOrError = target;
    return true;
}

Restore::Outcome Restore::section(DataFile file, const QList<Step>& steps, bool databaseMustOpen)
{
    Outcome out;
    const QString source = findCaseInsensitive(m_folder, databaseName(file));
    if (!DataFileCopy::isDatabase(source)) {
        out.ok = !databaseMustOpen;
        out.detail = QStringLiteral("%1: no readable database").arg(source);
        return out;
    }
    Database* dbp = nullptr;
    try {
        dbp = &m_app.data().local(file);
    } catch (const DbError& e) {
        out.ok = !databaseMustOpen;
        out.detail = e.message();
        return out;
    }
    Database& db = *dbp;
    try {
        db.attach(source, BackupAlias);
    } catch (const DbError& e) {
        out.ok = !databaseMustOpen;
        out.detail = e.message();
        return out;
    }
    try {
        Transaction t(db);
        for (const Step& step : steps) {
            const QString current = db.hasTable(step.table) ? step.table : QString();
            const bool inBackup = backupHasTable(db, step.table);
            if (current.isEmpty() || !inBackup) {
                if (step.mustExist)
                    throw DbError(QStringLiteral("%1: table %2 is missing").arg(current.isEmpty() ? db.path() : source,
                                                                               step.table));
                continue;
            }
            const QString backupTable = backupTableName(db, step.table);
            const QStringList columns = backupColumns(db, backupTable);
            if (step.copy == Copy::Rows) {
                const bool hadRows = db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM main.%1)")
                                                   .arg(quoteIdentifier(step.table)))
                                         .toBool();
                QStringList common;
                for (const QString& c : columns) {
                    const QString mine = db.columnName(step.table, c);
                    if (mine.isEmpty()) {
                        // Into an empty table every field must find its place: nothing
                        // of the backup can then be lost without a word.
                        if (!hadRows)
                            throw DbError(QStringLiteral("%1: field %2 has no place in the current table")
                                              .arg(step.table, c));
                        out.fieldsPassedOver << step.table + QLatin1Char('.') + c;
                    } else {
                        common << quoteIdentifier(mine);
                    }
                }
                db.exec(QStringLiteral("DELETE FROM main.%1").arg(quoteIdentifier(step.table)));
                if (common.isEmpty())
                    continue;
                const qint64 total
                    = db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(qualified(BackupAlias, backupTable))).toLongLong();
                QStringList picked;
                for (const QString& c : columns) {
                    if (!db.columnName(step.table, c).isEmpty())
                        picked << quoteIdentifier(c);
                }
                QSqlQuery q = db.exec(QStringLiteral("INSERT %1 INTO main.%2 (%3) SELECT %4 FROM %5 ORDER BY rowid")
                                          .arg(hadRows ? QStringLiteral("OR IGNORE") : QString(),
                                               quoteIdentifier(step.table), common.join(QLatin1Char(',')),
                                               picked.join(QLatin1Char(',')), qualified(BackupAlias, backupTable)));
                const qint64 stored = q.numRowsAffected();
                out.rowsCopied += stored;
                out.rowsPassedOver += total - stored;
                continue;
            }
            // Settings copy: the first row of each side.
            const QString firstRow = QStringLiteral("rowid = (SELECT min(rowid) FROM main.%1)").arg(quoteIdentifier(step.table));
            const bool hasRow
                = db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM main.%1)").arg(quoteIdentifier(step.table))).toBool();
            if (step.copy == Copy::Users || step.copy == Copy::Groups) {
                QStringList clear;
                if (step.copy == Copy::Users) {
                    for (int i = 1; i <= 20; ++i)
                        clear << QStringLiteral("Name%1").arg(i) << QStringLiteral("PW%1").arg(i);
                } else {
                    for (int i = 1; i <= 40; ++i)
                        clear << QStringLiteral("Group%1").arg(i, 2, 10, QLatin1Char('0'));
                }
                QStringList sets;
                for (const QString& c : clear) {
                    if (db.columnName(step.table, c).isEmpty())
                        throw DbError(QStringLiteral("%1: field %2 is missing").arg(step.table, c));
                    sets << quoteIdentifier(c) + QStringLiteral(" = ''");
                }
                if (!hasRow)
                    throw DbError(QStringLiteral("%1: the table holds no row").arg(step.table));
                db.exec(QStringLiteral("UPDATE main.%1 SET %2 WHERE %3")
                            .arg(quoteIdentifier(step.table), sets.join(QLatin1Char(',')), firstRow));
            }
            if (!hasRow)
                continue;
            QSqlQuery first = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(qualified(BackupAlias, backupTable)));
            if (!first.next())
                continue;
            const QSqlRecord rec = first.record();
            QStringList sets;
            QVariantList values;
            for (int i = 0; i < rec.count(); ++i) {
                const QString name = rec.fieldName(i);
                if (name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                    continue;
                if (step.copy == Copy::GlobalWithoutGroups && name.startsWith(QLatin1String("Group"), Qt::CaseInsensitive))
                    continue;
                const QVariant v = rec.value(i);
                if (isEmptyValue(v))
                    continue;
                const QString mine = db.columnName(step.table, name);
                if (mine.isEmpty()) {
                    out.fieldsPassedOver << step.table + QLatin1Char('.') + name;
                    continue;
                }
                sets << quoteIdentifier(mine) + QStringLiteral(" = ?");
                values << v;
            }
            if (!sets.isEmpty())
                db.exec(QStringLiteral("UPDATE main.%1 SET %2 WHERE %3").arg(quoteIdentifier(step.table), sets.join(QLatin1Char(',')), firstRow),
                        values);
        }
        t.commit();
    } catch (const DbError& e) {
        out.ok = false;
        out.detail = e.message();
    }
    try {
        db.detach(BackupAlias);
    } catch (const DbError&) {
    }
    db.invalidateSchemaCache();
    return out;
}

Restore::Outcome Restore::inventory()
{
    return section(DataFile::Stock,
                   {{QStringLiteral("Inventory"), Copy::Rows, true},
                    {QStringLiteral("InwardsGoods"), Copy::Rows, false},
                    {QStringLiteral("Groups"), Copy::Groups, true}},
                   true);
}

Restore::Outcome Restore::customers()
{
    return section(DataFile::Customer,
                   {{QStringLiteral("Customers"), Copy::Rows, true},
                    {QStringLiteral("Suppliers"), Copy::Rows, false},
                    {QStringLiteral("OrdersRecord"), Copy::Rows, false},
                    {QStringLiteral("InvoiceRecord"), Copy::Rows, false}},
                   true);
}

Restore::Outcome Restore::sales()
{
    return section(DataFile::Sales,
                   {{QStringLiteral("Transactions"), Copy::Rows, true}, {QStringLiteral("Summary"), Copy::Rows, true}}, true);
}

Restore::Outcome Restore::preferences()
{
    QList<Step> steps;
    for (const char* t : {"PrintSettings", "conversion", "PrintSettings2", "Global3"})
        steps << Step{QLatin1String(t), Copy::Settings, false};
    steps << Step{QStringLiteral("Users"), Copy::Users, false};
    steps << Step{QStringLiteral("Global"), Copy::GlobalWithoutGroups, false};
    for (const char* t : {"Global2", "Interface", "Local", "PrintSettings3"})
        steps << Step{QLatin1String(t), Copy::Settings, false};
    return section(DataFile::Prefs, steps, true);
}

Restore::Outcome Restore::transactionsInProgress()
{
    return section(DataFile::LocalTmp, {{QStringLiteral("Temporary"), Copy::Rows, false}}, false);
}

Restore::Outcome Restore::qvBarcode()
{
    return section(DataFile::QVBarcode, {{QStringLiteral("TicketSettings"), Copy::Settings, false}}, false);
}

Restore::Outcome Restore::languages()
{
    Outcome out;
    const QString languageFolder = findCaseInsensitive(m_app.dataFolder(), QStringLiteral("language"));
    // "English Default" is the program's own and never comes back from a backup.
    for (const QString& name : languageFileNames().mid(1)) {
        QString error;
        if (!mergeLanguageFile(findCaseInsensitive(languageFolder, name), findCaseInsensitive(m_folder, name),
                               QDir(languageFolder).filePath(QStringLiteral("templang.txt")), &error)) {
            out.ok = false;
            out.detail = error;
            return out;
        }
    }
    return out;
}

void Restore::textFiles()
{
    const QString target = findCaseInsensitive(m_app.dataFolder(), exportFolderName());
    QDir().mkpath(target);
    copyTextFiles(m_folder, target, exportFileNames());
    copyTextFiles(findCaseInsensitive(m_folder, exportFolderName()), target, exportFileNames());
}

void Restore::moveLooseLanguageFiles()
{
    const QString languageFolder = findCaseInsensitive(m_app.dataFolder(), QStringLiteral("language"));
    QDir().mkpath(languageFolder);
    for (const QString& name : languageFileNames()) {
        const QString loose = findCaseInsensitive(m_app.dataFolder(), name);
        if (QFileInfo(loose).isFile() && replaceFile(loose, findCaseInsensitive(languageFolder, name)))
            QFile::remove(loose);
    }
}

} // namespace qv::Maintenance
