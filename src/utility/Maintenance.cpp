/*
 * Copies the current data aside before a restore and rebuilds the data files from a backup folder,
 * which may use older table names or the Access format. examine() notes the older names in
 * m_layout and has to run before the sections, because stepsOf() chooses its sources by them.
 * section() finds the databases those steps read, has a new data file built beside the current one
 * and swapped in. Within that, fillSection() copies the backup's tables in one transaction, and
 * carryReadableRows() then adds rows from a damaged current file. Language and export texts are
 * merged or copied as plain files.
 */
#include "utility/Maintenance.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/LanguageTexts.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "utility/JetReader.h"
#include "utility/RowSalvage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>

namespace qv::Maintenance {

namespace {

const QLatin1String BackupAlias("backup");

// What stops a language file's merge: a file that cannot be read, a backup file shorter
// than the installed one, a file that cannot be written or replaced.
constexpr int CannotBeReadText = 2529;
constexpr int FewerTextsText = 2564;
constexpr int CannotBeWrittenText = 2570;
constexpr int CannotBeReplacedText = 2571;
// What stops a restore of a database: it is not in the backup, no working folder for an
// older file, no database in the file; a table or field the restore needs is missing, a
// field of the backup fits none of an empty table, a settings table has no row.
constexpr int NoSuchDatabaseText = 2572;
constexpr int NoRoomText = 2573;
constexpr int NoReadableDatabaseText = 2574;
constexpr int TableMissingText = 2575;
constexpr int FieldHasNoPlaceText = 2576;
constexpr int FieldMissingText = 2577;
constexpr int NoRowText = 2578;
// The copy before a restore found the disk full (%1 the folder it was written in).
constexpr int DiskFullText = 2829;

// The schema goes in without quotes, since it is an alias made up in fillSection(), such as
// backup0. The table name comes from a file and is quoted.
QString qualified(const QString& schema, const QString& table)
{
    return schema + QLatin1Char('.') + quoteIdentifier(table);
}

// The columns of a table of the attached backup, in its own order.
QStringList backupColumns(Database& db, const QString& schema, const QString& table)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, quoteIdentifier(table)));
    while (nextRow(q))
        out << q.value(1).toString();
    return out;
}

// Compares without regard to case, because a backup may spell a table differently from the steps.
bool backupHasTable(Database& db, const QString& schema, const QString& table)
{
    return db
               .scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='table' AND name=? COLLATE NOCASE")
                           .arg(schema),
                       {table})
               .toInt()
        > 0;
}

// Gives the name as the backup spells it, or an empty text when the table is missing;
// fillSection() asks backupHasTable() first.
QString backupTableName(Database& db, const QString& schema, const QString& table)
{
    return db
        .scalar(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name=? COLLATE NOCASE")
                    .arg(schema),
                {table})
        .toString();
}

// Zero and false are not empty: a setting of 0 in the backup is copied, while Null and "" leave
// the current value as it is.
bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

QString databaseName(DataFile file)
{
    return canonicalFileName(file);
}

// The order matters at the front: languages() drops the first name to leave "English Default" out
// of a restore.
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
    return {QStringLiteral("salestmp.mdb"), QStringLiteral("currency.mdb"), QStringLiteral("constant.mdb"),
            QStringLiteral("salestmp.db"),  QStringLiteral("currency.db"),  QStringLiteral("constant.db")};
}

// Resolves links where both folders exist, so that two paths to one folder compare equal.
// canonicalFilePath() is empty for a missing folder, and two missing ones would then look the
// same; the cleaned absolute paths are compared instead.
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
    return DataFileCopy::copyFile(source, target).ok;
}

// Narrows the rights of new files for as long as the object lives: under a mask of 077 a file
// asked for with 0666 is made with 0600, and a folder asked for with 0777 with 0700. The mask
// belongs to the whole process, so other threads are under it too until the destructor puts the
// former one back.
PrivateFiles::PrivateFiles()
    : m_before(::umask(077))
{}

PrivateFiles::~PrivateFiles()
{
    ::umask(static_cast<mode_t>(m_before));
}

// The rights are set just on a folder made here; one that already exists keeps its own.
bool makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return true;
}

// Touches known names alone, compared without regard to case, so that other files the user keeps
// in the same folder hold on to their rights. The export texts sit one folder deeper and take a
// second pass.
void keepPrivate(const QString& folder)
{
    QStringList names = languageFileNames();
    for (DataFile f : {DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp,
                       DataFile::QVBarcode})
        names << databaseName(f);
    names << QStringLiteral("Server.dump");
    const auto restrict = [](const QString& in, const QStringList& known) {
        for (const QFileInfo& file : QDir(in).entryInfoList(QDir::Files | QDir::Hidden)) {
            if (known.contains(file.fileName(), Qt::CaseInsensitive))
                ::chmod(QFile::encodeName(file.absoluteFilePath()).constData(), 0600);
        }
    };
    restrict(folder, names);
    restrict(findCaseInsensitive(folder, exportFolderName()), exportFileNames());
}

// Returns the names that could not be copied. A source that is not there is passed over and is no
// failure. `diskFull` is set but never cleared here, so a caller can hand the same flag to several
// calls and read it once at the end; it may be null.
QStringList copyTextFiles(const QString& fromFolder, const QString& toFolder, const QStringList& names, bool* diskFull)
{
    QStringList failed;
    for (const QString& name : names) {
        const QString source = findCaseInsensitive(fromFolder, name);
        if (!QFileInfo(source).isFile())
            continue;
        const DataFileCopy::Result r = DataFileCopy::copyFile(source, findCaseInsensitive(toFolder, name));
        if (!r)
            failed << name;
        if (diskFull)
            *diskFull = *diskFull || r.diskFull;
    }
    return failed;
}

// Builds the new language file from two lists matched by position. The installed file sets the
// length: with 300 items installed and 310 in the backup, the first 300 places are written and the
// last 10 of the backup dropped.
bool mergeLanguageFile(const LanguageTexts& words, const QString& installed, const QString& backup,
                       const QString& scratch, QString* error)
{
    QFile a(installed);
    QFile b(backup);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly)) {
        *error = words.text(CannotBeReadText).arg(a.isOpen() ? backup : installed);
        return false;
    }
    // Latin-1 keeps every byte as it is, so the merged file holds the very bytes of its
    // sources whatever their code page.
    const QStringList mine = LanguageTexts::parseItems(QString::fromLatin1(a.readAll()));
    const QStringList theirs = LanguageTexts::parseItems(QString::fromLatin1(b.readAll()));
    // This also keeps theirs[i] below within range, as the loop runs over the installed items.
    if (theirs.size() < mine.size()) {
        *error = words.text(FewerTextsText).arg(backup).arg(theirs.size()).arg(mine.size());
        return false;
    }
    QByteArray out;
    for (int i = 0; i < mine.size(); ++i) {
        // The backup's item wins unless it is exactly five characters long; then the installed
        // item of the same place stays.
        const QString& item = theirs[i].size() == 5 ? mine[i] : theirs[i];
        // Quotes keep a comma, a line break or blanks at either end as part of the item; without
        // them a comma or line break would be read as a separator.
        const bool quote = item.contains(QLatin1Char(',')) || item.contains(QLatin1Char('\n'))
            || item.contains(QLatin1Char('\r')) || item != item.trimmed();
        if (quote)
            out += '"' + item.toLatin1() + '"';
        else
            out += item.toLatin1();
        out += "\r\n";
    }
    // The merged text is first written in full to the scratch file, so a failed write leaves the
    // installed file as it was. The scratch file is then copied over the installed one and
    // removed.
    QSaveFile temp(scratch);
    if (!temp.open(QIODevice::WriteOnly) || temp.write(out) != out.size() || !temp.commit()) {
        *error = words.text(CannotBeWrittenText).arg(scratch);
        return false;
    }
    if (!replaceFile(scratch, installed)) {
        *error = words.text(CannotBeReplacedText).arg(installed);
        return false;
    }
    QFile::remove(scratch);
    return true;
}

Restore::Restore(App& app, const QString& backupFolder)
    : m_app(app)
    , m_folder(withSeparator(backupFolder))
{}

// The temporary folder goes with the object, and the converted Access files with it. Paths handed
// out by backupDatabase() may point into that folder and must not outlive the Restore.
Restore::~Restore() = default;

// On true `folderOrError` is the finished copy's folder. On false it is the folder that could not
// be made, or the failures one per line. The copy counts as done just when each file that exists
// was copied.
bool Restore::automaticCopy(QString* folderOrError)
{
    const QString base = QDir(m_app.dataFolder()).filePath(QStringLiteral("AutoBackup"));
    // The name is exact to the second. Should that folder exist already, -2, -3 and so on are
    // tried, so an earlier copy is not written into.
    QString name = QStringLiteral("BeforeRestore-%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QDir dir(base);
    for (int n = 2; dir.exists(name); ++n)
        name = QStringLiteral("BeforeRestore-%1-%2").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))).arg(n);
    // The copy holds the shop's customers and sales: its owner's alone.
    if (!makeFolder(base) || !makeFolder(dir.filePath(name)) || !makeFolder(dir.filePath(name + QStringLiteral("/") + exportFolderName()))) {
        *folderOrError = dir.filePath(name);
        return false;
    }
    const QString target = dir.filePath(name);
    QStringList failed;
    bool diskFull = false;
    for (DataFile f : {DataFile::Stock, DataFile::Customer, DataFile::Sales, DataFile::Prefs, DataFile::LocalTmp,
                       DataFile::QVBarcode}) {
        // A data file that does not exist yet is left out and does not make the copy fail.
        const QString source = m_app.data().localPath(f);
        if (!QFileInfo(source).isFile())
            continue;
        // Byte for byte: the file a restore is about to replace may be one SQLite cannot
        // read, and its bytes are all that is left of it.
        const DataFileCopy::Result r
            = DataFileCopy::copyBytes(m_app.language(), source, QDir(target).filePath(databaseName(f)));
        if (!r)
            failed << r.error;
        diskFull = diskFull || r.diskFull;
    }
    failed << copyTextFiles(QDir(m_app.dataFolder()).filePath(QStringLiteral("language")), target, languageFileNames(),
                            &diskFull);
    failed << copyTextFiles(findCaseInsensitive(m_app.dataFolder(), exportFolderName()),
                            QDir(target).filePath(exportFolderName()), exportFileNames(), &diskFull);
    if (!failed.isEmpty()) {
        // A copy of part of the data is no copy to go back to: none is left to be taken for one.
        QDir(target).removeRecursively();
        // The empty entry puts a blank line between the list of failures and the note on the full
        // disk.
        if (diskFull)
            failed << QString() << m_app.text(DiskFullText).arg(QDir::toNativeSeparators(base));
        *folderOrError = failed.join(QLatin1Char('\n'));
        return false;
    }
    keepPrivate(target);
    *folderOrError = target;
    return true;
}

// Finds the file for a database name and returns a path SQLite can open, or an empty text with the
// reason in `error`. A success is remembered under the lower-case name, so an Access file that
// several sections read is converted once; a failure is not remembered and is tried afresh.
QString Restore::backupDatabase(const QString& baseName, QString* error)
{
    if (m_resolved.contains(baseName.toLower()))
        return m_resolved.value(baseName.toLower());
    QString found;
    // With both kinds in the folder the .db file is taken and the .mdb not looked at.
    for (const char* ext : {".db", ".mdb"}) {
        const QString path = findCaseInsensitive(m_folder, baseName + QLatin1String(ext));
        if (QFileInfo(path).isFile()) {
            found = path;
            break;
        }
    }
    QString out;
    if (found.isEmpty()) {
        *error = m_app.text(NoSuchDatabaseText).arg(QDir(m_folder).filePath(baseName));
    } else if (JetReader::isJetFile(found)) {
        // An Access file of an older installation is read once into an SQLite file of
        // our own beside the restore, never written.
        if (!m_scratch)
            m_scratch = std::make_unique<QTemporaryDir>();
        const QString target = QDir(m_scratch->path()).filePath(baseName.toLower() + QStringLiteral(".db"));
        if (m_scratch->isValid() && JetReader::convertToSqlite(m_app.language(), found, target, error))
            out = target;
        else if (!m_scratch->isValid())
            *error = m_app.text(NoRoomText).arg(found);
    } else if (DataFileCopy::isDatabase(found)) {
        out = found;
    } else {
        *error = m_app.text(NoReadableDatabaseText).arg(found);
    }
    if (!out.isEmpty())
        m_resolved.insert(baseName.toLower(), out);
    return out;
}

// An empty `table` asks just whether the database is there and of a known kind. The first file
// found, .db before .mdb, settles the answer, and a failure to read it counts as no.
bool Restore::backupHas(const QString& baseName, const QString& table)
{
    // The tests only look: an Access file is asked for its table names, not read whole.
    for (const char* ext : {".db", ".mdb"}) {
        const QString path = findCaseInsensitive(m_folder, baseName + QLatin1String(ext));
        if (!QFileInfo(path).isFile())
            continue;
        if (JetReader::isJetFile(path)) {
            QStringList names;
            QString error;
            if (!JetReader::tableNames(m_app.language(), path, &names, &error))
                return false;
            if (table.isEmpty())
                return true;
            for (const QString& n : names) {
                if (n.compare(table, Qt::CaseInsensitive) == 0)
                    return true;
            }
            return false;
        }
        if (!DataFileCopy::isDatabase(path))
            return false;
        if (table.isEmpty())
            return true;
        Database db(path);
        try {
            db.open();
            const bool has = db.hasTable(table);
            db.close();
            return has;
        } catch (const DbError&) {
            return false;
        }
    }
    return false;
}

// Older layouts are told by names alone: a Sales file with a table called Sales, or a Stock file
// with Table1, is an old one. The flags are independent, as a backup may mix old and new files.
// The result is also kept in m_layout, which steers stepsOf() and currentLayout().
OlderLayout Restore::examine()
{
    OlderLayout l;
    l.OldSalesTmpDBName = backupHas(QStringLiteral("SalesTmp"), {});
    l.OldCurrencyDBName = backupHas(QStringLiteral("Currency"), {});
    l.OldConstantDBName = backupHas(QStringLiteral("Constant"), {});
    l.OldStockTableName = backupHas(QStringLiteral("Stock"), QStringLiteral("Table1"));
    l.OldSalesTableName = backupHas(QStringLiteral("Sales"), QStringLiteral("Sales"));
    l.OldCustomerTableName = backupHas(QStringLiteral("Customer"), QStringLiteral("Table1"));
    l.OldConstantTableName = backupHas(QStringLiteral("Constant"), QStringLiteral("Table2"));
    l.OldPrefsTableName = backupHas(QStringLiteral("Prefs"), QStringLiteral("Settings3"));
    m_layout = l;
    return l;
}

// The keys are lower case because fillSection() looks a field up by its lower-case name: Total and
// TOTAL both lead to PriceTaxed. The map is static since the steps keep a pointer to it.
const QHash<QString, QString>& Restore::lineRenames()
{
    static const QHash<QString, QString> renames{{QStringLiteral("total"), QStringLiteral("PriceTaxed")},
                                                 {QStringLiteral("excltax"), QStringLiteral("Gross_")},
                                                 {QStringLiteral("totexcltax"), QStringLiteral("TotalPrice")},
                                                 {QStringLiteral("totaltax1"), QStringLiteral("TotalPriceTaxed")}};
    return renames;
}

// An older Sales table feeds both Transactions and Summary, so each target has a map of its own. A
// field called charge becomes TotalTaxed here, while lineRenames() leaves that name alone.
const QHash<QString, QString>& Restore::summaryRenames()
{
    static const QHash<QString, QString> renames{{QStringLiteral("excltax"), QStringLiteral("Gross_")},
                                                 {QStringLiteral("totaltax1"), QStringLiteral("TotalPriceTaxed")},
                                                 {QStringLiteral("gross"), QStringLiteral("GrossTaxed")},
                                                 {QStringLiteral("purchase"), QStringLiteral("Net")},
                                                 {QStringLiteral("cash"), QStringLiteral("CashOut")},
                                                 {QStringLiteral("charge"), QStringLiteral("TotalTaxed")},
                                                 {QStringLiteral("tax"), QStringLiteral("NetTax")}};
    return renames;
}

// Restores one data file. With `databaseMustOpen` a backup without the section's own database is a
// failure; without it, the section passes as done and the current file stays untouched.
Restore::Outcome Restore::section(DataFile file, const QList<Step>& steps, bool databaseMustOpen)
{
    Outcome out;
    // The section's own database of the backup, then every other one its steps read.
    const QString own = QFileInfo(databaseName(file)).completeBaseName();
    QStringList sources{own};
    for (const Step& step : steps) {
        if (!sources.contains(step.source, Qt::CaseInsensitive))
            sources << step.source;
    }
    QHash<QString, QString> paths;
    for (const QString& source : sources) {
        QString error;
        const QString path = backupDatabase(source, &error);
        if (path.isEmpty()) {
            // A source that cannot be had stops the section just when it is the required main
            // database or a step that must exist reads it. Otherwise it stays out of `paths`, and
            // fillSection() skips the steps that name it.
            bool needed = source == own && databaseMustOpen;
            for (const Step& step : steps)
                needed = needed || (step.mustExist && step.source.compare(source, Qt::CaseInsensitive) == 0);
            if (needed) {
                out.ok = false;
                out.detail = error;
                return out;
            }
            continue;
        }
        paths.insert(source.toLower(), path);
    }
    // With no source found for an optional section there is nothing to fill, and the current file
    // is not rebuilt for it.
    if (!paths.contains(own.toLower()) && !databaseMustOpen) {
        bool any = false;
        for (const Step& step : steps)
            any = any || paths.contains(step.source.toLower());
        if (!any)
            return out;
    }
    // The data file is put in place whole: a new file is built from a snapshot of the
    // current one (or, when that is damaged, empty or gone, from nothing), the backup's
    // rows are copied into it, and it is renamed over the current file. A damaged file
    // could not be changed row by row, and a stop at any moment leaves the old file or
    // the new one.
    const QString target = m_app.data().localPath(file);
    m_app.data().release(target);
    // These two tell afterwards where a failure arose. Not reached: before the callback ran.
    // Filled: after the copy had succeeded. In both cases the reason is in `replaced`. Reached but
    // not filled means the callback itself has already written the outcome.
    bool reached = false;
    bool filled = false;
    const bool sound = DataFileCopy::isSound(target);
    // A damaged file (there, not emptied) still holds rows that can be read. The backup's
    // rows keep their numbers only where it is of the current layout, and only then are
    // the two told apart row by row.
    const bool damaged = !sound && QFileInfo(target).size() > 0 && currentLayout(paths);
    const DataFileCopy::Result replaced = DataFileCopy::replaceWhole(
        m_app.language(), target, sound, [&](const QString& partial) -> DataFileCopy::Result {
            reached = true;
            Database db(partial);
            try {
                // The schema has to be in place before the fill, since the steps look up their
                // tables and fields in the new file, which may have begun empty.
                db.open();
                Schema::instance().apply(db, file);
            } catch (const DbError& e) {
                out.ok = false;
                out.detail = e.message();
                return {false, out.detail};
            }
            filled = fillSection(db, steps, paths, databaseMustOpen, out, damaged);
            // The backup's rows go in first, under their own numbers, and the damaged file's rows
            // are then compared with them. If this second part fails, the whole replacement is
            // reported as failed.
            if (filled && damaged)
                filled = carryReadableRows(db, steps, target, out);
            // The database is closed before the callback returns, because the file is renamed
            // next.
            db.close();
            return {filled, out.detail};
        });
    // A fill that found nothing to copy has said so in `out` already.
    if (!replaced && (filled || !reached)) {
        out.ok = false;
        out.detail = replaced.error;
    }
    return out;
}

// One older name is enough for a no, even in a database this section does not read: an old
// Currency file also turns off the salvage of stock rows.
bool Restore::currentLayout(const QHash<QString, QString>& paths) const
{
    const OlderLayout& l = m_layout;
    if (l.OldSalesTmpDBName || l.OldCurrencyDBName || l.OldConstantDBName || l.OldStockTableName || l.OldSalesTableName
        || l.OldCustomerTableName || l.OldConstantTableName || l.OldPrefsTableName)
        return false;
    // An Access file is read through a copy of its own, whose rows are numbered afresh.
    return std::none_of(paths.cbegin(), paths.cend(), [this](const QString& path) {
        return m_scratch && path.startsWith(m_scratch->path());
    });
}

// Adds to the freshly filled file the rows that can still be read from the damaged one. It relies
// on fillSection() having kept the backup's row numbers, and runs in a transaction of its own
// after that one is committed. Just the tables copied row by row take part; settings tables are
// passed over.
bool Restore::carryReadableRows(Database& db, const QList<Step>& steps, const QString& damaged, Outcome& out)
{
    out.salvaged = true;
    try {
        Transaction t(db);
        QHash<QString, QList<qint64>> carried; // lower-case table -> the row numbers carried
        int tables = 0;
        int nothing = 0;
        for (const Step& step : steps) {
            if (step.copy != Copy::Rows || !db.hasTable(step.table))
                continue;
            const RowSalvage::Count n = RowSalvage::carry(db, damaged, step.table);
            out.rowsCarried += n.carried;
            out.rowsUnreadable += n.unreadable;
            out.rowsUnreadableInBackup += n.unreadableInBackup;
            ++tables;
            nothing += n.nothingRead ? 1 : 0;
            carried.insert(step.table.toLower(), n.rows);
        }
        // True just when there was at least one table and none of them gave anything. With two
        // tables of which one could be read, it stays false.
        out.nothingRead = tables > 0 && nothing == tables;
        // A sale is its summary and its lines under one number. Where the damage kept one
        // side from coming across, the other is carried all the same (it is what the day
        // sold), and the sale is named, so that the shop looks at it.
        const QString lines = QStringLiteral("Transactions");
        const QString summary = QStringLiteral("Summary");
        // The check comes after the loop, because it can tell whether a partner is missing only
        // once both tables have received their rows.
        if (db.hasTable(lines) && db.hasTable(summary)) {
            // Among the rows carried into `table`, finds the sale numbers without a row in
            // `other`. If a line of sale 57 was carried and Summary has no row 57, then 57 is
            // listed; should the backup have brought that summary row, it is not.
            const auto alone = [&](const QString& table, const QString& other) {
                QList<qint64> numbers;
                const QList<qint64> rows = carried.value(table.toLower());
                if (rows.isEmpty())
                    return numbers;
                QStringList listed;
                for (const qint64 n : rows)
                    listed << QString::number(n);
                // The row numbers travel as one JSON text such as [4,9,12] in a single parameter,
                // so their count does not run into SQLite's limit on parameters.
                QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT a.\"RefNumber\" FROM main.%1 AS a WHERE "
                                                     "a.rowid IN (SELECT value FROM json_each(?)) AND NOT EXISTS "
                                                     "(SELECT 1 FROM main.%2 AS b WHERE b.\"RefNumber\" = "
                                                     "a.\"RefNumber\") ORDER BY 1")
                                          .arg(quoteIdentifier(table), quoteIdentifier(other)),
                                      {QStringLiteral("[%1]").arg(listed.join(QLatin1Char(',')))});
                while (nextRow(q))
                    numbers << q.value(0).toLongLong();
                return numbers;
            };
            out.linesWithoutSummary = alone(lines, summary);
            out.summaryWithoutLines = alone(summary, lines);
        }
        t.commit();
        return true;
    } catch (const DbError& e) {
        out.ok = false;
        out.detail = e.message();
        return false;
    }
}

// Works in three stages: attach the backup databases, copy the steps in one transaction, detach.
// True comes back just when the transaction was committed; an error in one step undoes the steps
// before it as well. `keepNumbers` copies the rows under the backup's own row numbers.
bool Restore::fillSection(Database& db, const QList<Step>& steps, const QHash<QString, QString>& paths,
                          bool databaseMustOpen, Outcome& out, bool keepNumbers)
{
    QHash<QString, QString> alias; // lower-case source name -> attached alias
    // One failed detach is logged and the rest still go on, as the result of the copy is settled
    // by then.
    auto detachAll = [&] {
        for (const QString& a : std::as_const(alias)) {
            try {
                db.detach(a);
            } catch (const DbError& e) {
                logDroppedFailure(e);
            }
        }
        db.invalidateSchemaCache();
    };
    try {
        int n = 0;
        for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
            // Two sources become backup0 and backup1. The numbered alias avoids using a name from
            // the backup as a schema name.
            const QString a = QStringLiteral("%1%2").arg(BackupAlias).arg(n++);
            db.attach(it.value(), a);
            alias.insert(it.key(), a);
        }
    } catch (const DbError& e) {
        detachAll();
        // For an optional section a database that cannot be attached is no failure: the outcome
        // stays ok, with the reason in `detail`, and the false result keeps the current file in
        // place.
        out.ok = !databaseMustOpen;
        out.detail = e.message();
        return false;
    }
    bool committed = false;
    try {
        Transaction t(db);
        for (const Step& step : steps) {
            // A source missing from `paths` gives an empty schema here, which counts below as a
            // table not in the backup.
            const QString schema = alias.value(step.source.toLower());
            const QString current = db.hasTable(step.table) ? step.table : QString();
            const bool inBackup = !schema.isEmpty() && backupHasTable(db, schema, step.sourceTable);
            // An optional step is skipped with the current rows left as they are. A step that must
            // exist throws, and the message names whichever side lacks the table, the new file
            // first.
            if (current.isEmpty() || !inBackup) {
                if (step.mustExist)
                    throw DbError(
                        m_app.text(TableMissingText)
                            .arg(current.isEmpty() ? db.path() : paths.value(step.source.toLower(), step.source),
                                 current.isEmpty() ? step.table : step.sourceTable));
                continue;
            }
            const QString backupTable = backupTableName(db, schema, step.sourceTable);
            const QStringList columns = backupColumns(db, schema, backupTable);
            if (step.copy == Copy::Rows) {
                // Has to be asked before the DELETE below. The answer decides twice: whether a
                // field without a place stops the restore or is just noted, and whether a row that
                // breaks a constraint is passed over.
                const bool hadRows = db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM main.%1)")
                                                   .arg(quoteIdentifier(step.table)))
                                         .toBool();
                // Each current field with the backup field it is filled from; where two
                // backup fields land on one (an old name and its new one), the later wins.
                QStringList targets;
                QHash<QString, QString> from;
                for (const QString& c : columns) {
                    // The old name is translated first and then looked up in the current table,
                    // which gives the spelling used there. A field called Total ends up as
                    // PriceTaxed in Transactions.
                    const QString name = step.renames ? step.renames->value(c.toLower(), c) : c;
                    const QString mine = db.columnName(step.table, name);
                    if (mine.isEmpty()) {
                        // Into an empty table every field must find its place: nothing
                        // of the backup can then be lost without a word.
                        if (!hadRows)
                            throw DbError(m_app.text(FieldHasNoPlaceText).arg(step.table, c));
                        out.fieldsPassedOver << step.table + QLatin1Char('.') + c;
                        continue;
                    }
                    // Each target is listed once even if two backup fields lead to it, so that the
                    // INSERT does not name a column twice.
                    if (!from.contains(mine))
                        targets << mine;
                    from.insert(mine, c);
                }
                db.exec(QStringLiteral("DELETE FROM main.%1").arg(quoteIdentifier(step.table)));
                if (targets.isEmpty())
                    continue;
                // Counted so that the rows left out can be told: with 1000 rows in the backup and
                // 997 stored, 3 are reported as passed over.
                const qint64 total
                    = db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(qualified(schema, backupTable))).toLongLong();
                QStringList common;
                QStringList picked;
                for (const QString& mine : std::as_const(targets)) {
                    common << quoteIdentifier(mine);
                    picked << quoteIdentifier(from.value(mine));
                }
                // Under the backup's own row numbers where the damaged file's rows are to be
                // told apart from them.
                if (keepNumbers) {
                    common.prepend(QStringLiteral("rowid"));
                    picked.prepend(QStringLiteral("rowid"));
                }
                // Where the table held rows before, OR IGNORE drops a row that breaks a unique or
                // NOT NULL rule and goes on; for a table that was empty, such a row ends the whole
                // restore of the section. Reading in rowid order keeps the sequence of the backup
                // when new numbers are given.
                QSqlQuery q = db.exec(QStringLiteral("INSERT %1 INTO main.%2 (%3) SELECT %4 FROM %5 ORDER BY rowid")
                                          .arg(hadRows ? QStringLiteral("OR IGNORE") : QString(),
                                               quoteIdentifier(step.table), common.join(QLatin1Char(',')),
                                               picked.join(QLatin1Char(',')), qualified(schema, backupTable)));
                const qint64 stored = q.numRowsAffected();
                out.rowsCopied += stored;
                out.rowsPassedOver += total - stored;
                continue;
            }
            // Settings copy: the first row of each side.
            const QString firstRow = QStringLiteral("rowid = (SELECT min(rowid) FROM main.%1)").arg(quoteIdentifier(step.table));
            const bool hasRow
                = db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM main.%1)").arg(quoteIdentifier(step.table))).toBool();
            // Users and groups are emptied first because the copy below skips empty values.
            // Without this, a name or password that the backup leaves blank would keep its current
            // content, and users of both sides would be mixed.
            if (step.copy == Copy::Users || step.copy == Copy::Groups) {
                QStringList clear;
                if (step.copy == Copy::Users) {
                    for (int i = 1; i <= 20; ++i)
                        clear << QStringLiteral("Name%1").arg(i) << QStringLiteral("PW%1").arg(i);
                } else {
                    // The number is padded to two digits, which gives Group01 to Group40; the user
                    // fields run without padding from Name1 and PW1 to Name20 and PW20.
                    for (int i = 1; i <= 40; ++i)
                        clear << QStringLiteral("Group%1").arg(i, 2, 10, QLatin1Char('0'));
                }
                QStringList sets;
                for (const QString& c : clear) {
                    if (db.columnName(step.table, c).isEmpty())
                        throw DbError(m_app.text(FieldMissingText).arg(step.table, c));
                    sets << quoteIdentifier(c) + QStringLiteral(" = ''");
                }
                if (!hasRow)
                    throw DbError(m_app.text(NoRowText).arg(step.table));
                db.exec(QStringLiteral("UPDATE main.%1 SET %2 WHERE %3")
                            .arg(quoteIdentifier(step.table), sets.join(QLatin1Char(',')), firstRow));
            }
            // A settings copy updates an existing row and does not insert one, so an empty table
            // stays empty.
            if (!hasRow)
                continue;
            QSqlQuery first = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(qualified(schema, backupTable)));
            if (!first.next())
                continue;
            const QSqlRecord rec = first.record();
            QStringList sets;
            QVariantList values;
            for (int i = 0; i < rec.count(); ++i) {
                const QString name = rec.fieldName(i);
                // The current row keeps its own id.
                if (name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                    continue;
                // Seven characters is the length of Group01. The test keeps a longer or shorter
                // field that also begins with Group from being taken for a title.
                const bool isGroupTitle = name.size() == 7 && name.startsWith(QLatin1String("Group"), Qt::CaseInsensitive);
                // Titles found in Global are left out here; for an older stock file they reach the
                // Groups table through the GroupTitles step of the stock section.
                if (step.copy == Copy::GlobalWithoutGroups && isGroupTitle)
                    continue;
                const QVariant v = rec.value(i);
                if (step.copy == Copy::GroupTitles) {
                    // The titles move whole, an empty old title emptying the current one.
                    if (!isGroupTitle)
                        continue;
                } else if (isEmptyValue(v)) {
                    // An empty value in the backup leaves the current setting alone.
                    continue;
                }
                const QString mine = db.columnName(step.table, name);
                if (mine.isEmpty()) {
                    if (step.copy != Copy::GroupTitles)
                        out.fieldsPassedOver << step.table + QLatin1Char('.') + name;
                    continue;
                }
                // `sets` and `values` grow together, so each question mark meets its own value. If
                // no field qualified, the UPDATE is left out, as an empty SET list would not be
                // valid SQL.
                sets << quoteIdentifier(mine) + QStringLiteral(" = ?");
                values << (v.isNull() && step.copy == Copy::GroupTitles ? QVariant(QString()) : v);
            }
            if (!sets.isEmpty())
                db.exec(QStringLiteral("UPDATE main.%1 SET %2 WHERE %3").arg(quoteIdentifier(step.table), sets.join(QLatin1Char(',')), firstRow),
                        values);
        }
        t.commit();
        committed = true;
    } catch (const DbError& e) {
        out.ok = false;
        out.detail = e.message();
    }
    // Comes after the try block, where the transaction has ended either way, since SQLite refuses
    // to detach a database in the middle of one.
    detachAll();
    return committed;
}

// Lists the table copies for one data file in the order they run. Each step names the current
// table, the way of copying, whether it must exist, and the backup's database and table; m_layout
// changes the last two. With `sharedOnServer` the settings that sharedByTills() claims are taken
// out.
QList<Restore::Step> Restore::stepsOf(DataFile kind, bool sharedOnServer) const
{
    QList<Step> steps;
    switch (kind) {
    case DataFile::Stock: {
        const QString stock = QStringLiteral("Stock");
        // With the older layout the rows come from Table1, but they land in Inventory all the
        // same.
        steps << Step{QStringLiteral("Inventory"), Copy::Rows, true, stock,
                      m_layout.OldStockTableName ? QStringLiteral("Table1") : QStringLiteral("Inventory")}
              << Step{QStringLiteral("InwardsGoods"), Copy::Rows, false, stock, QStringLiteral("InwardsGoods")};
        // An older stock file kept no groups: their titles stood in the settings' Global.
        if (m_layout.OldStockTableName)
            steps << Step{QStringLiteral("Groups"), Copy::GroupTitles, false, QStringLiteral("Prefs"), QStringLiteral("Global")};
        else
            steps << Step{QStringLiteral("Groups"), Copy::Groups, true, stock, QStringLiteral("Groups")};
        break;
    }
    case DataFile::Customer: {
        const QString customer = QStringLiteral("Customer");
        steps << Step{QStringLiteral("Customers"), Copy::Rows, true, customer,
                      m_layout.OldCustomerTableName ? QStringLiteral("Table1") : QStringLiteral("Customers")};
        // A backup that lacks one of these tables still restores the customers, and the current
        // rows of the missing table stay.
        for (const char* t : {"Suppliers", "OrdersRecord", "InvoiceRecord"})
            steps << Step{QLatin1String(t), Copy::Rows, false, customer, QLatin1String(t)};
        break;
    }
    case DataFile::Sales: {
        const QString sales = QStringLiteral("Sales");
        const QString oldTable = QStringLiteral("Sales");
        // In an older backup the lines may come from a database of their own, SalesTmp, while the
        // summary still comes from Sales. Both steps must exist, so such a section needs both
        // files.
        steps << Step{QStringLiteral("Transactions"), Copy::Rows, true,
                      m_layout.OldSalesTmpDBName ? QStringLiteral("SalesTmp") : sales,
                      m_layout.OldSalesTableName ? oldTable : QStringLiteral("Transactions"), &lineRenames()}
              << Step{QStringLiteral("Summary"), Copy::Rows, true, sales,
                      m_layout.OldSalesTableName ? oldTable : QStringLiteral("Summary"), &summaryRenames()};
        break;
    }
    case DataFile::Prefs: {
        const QString prefs = QStringLiteral("Prefs");
        // Several settings tables may stand in a separate Constant database. None of these steps
        // must exist, so a table the backup lacks simply keeps its current settings.
        const QString constant = m_layout.OldConstantDBName ? QStringLiteral("Constant") : prefs;
        steps << Step{QStringLiteral("PrintSettings"), Copy::Settings, false, constant, QStringLiteral("PrintSettings")};
        steps << Step{QStringLiteral("conversion"), Copy::Settings, false,
                      m_layout.OldCurrencyDBName ? QStringLiteral("Currency") : prefs, QStringLiteral("Conversion")};
        steps << Step{QStringLiteral("PrintSettings2"), Copy::Settings, false, constant, QStringLiteral("PrintSettings2")};
        steps << Step{QStringLiteral("Global3"), Copy::Settings, false, constant,
                      m_layout.OldConstantTableName ? QStringLiteral("Table2") : QStringLiteral("Global3")};
        steps << Step{QStringLiteral("Users"), Copy::Users, false, constant, QStringLiteral("Users")};
        steps << Step{QStringLiteral("Global"), Copy::GlobalWithoutGroups, false, prefs, QStringLiteral("Global")};
        for (const char* t : {"Global2", "Interface", "Local"})
            steps << Step{QLatin1String(t), Copy::Settings, false, prefs, QLatin1String(t)};
        steps << Step{QStringLiteral("PrintSettings3"), Copy::Settings, false, prefs,
                      m_layout.OldPrefsTableName ? QStringLiteral("Settings3") : QStringLiteral("PrintSettings3")};
        // Applied after the list is complete, so it covers the older sources too: the test looks
        // at the current table's name and not at where the rows come from.
        if (sharedOnServer)
            steps.removeIf([](const Step& step) { return sharedByTills(step.table); });
        break;
    }
    case DataFile::LocalTmp:
        // Sale lines in progress go through the same renames as finished ones.
        steps << Step{QStringLiteral("Temporary"), Copy::Rows, false, QStringLiteral("localtmp"), QStringLiteral("Temporary"),
                      &lineRenames()};
        break;
    case DataFile::QVBarcode:
        steps << Step{QStringLiteral("TicketSettings"), Copy::Settings, false, QStringLiteral("QVBarcode"),
                      QStringLiteral("TicketSettings")};
        break;
    }
    return steps;
}

// Taken from the steps themselves, so the list follows what a restore writes. It is the same for
// old and new backups, since the layout changes the sources and not the target tables.
QStringList Restore::tables(DataFile kind, bool sharedOnServer) const
{
    QStringList out;
    for (const Step& step : stepsOf(kind, sharedOnServer))
        out << step.table;
    return out;
}

Restore::Outcome Restore::inventory()
{
    return section(DataFile::Stock, stepsOf(DataFile::Stock), true);
}

Restore::Outcome Restore::customers()
{
    return section(DataFile::Customer, stepsOf(DataFile::Customer), true);
}

Restore::Outcome Restore::sales()
{
    return section(DataFile::Sales, stepsOf(DataFile::Sales), true);
}

Restore::Outcome Restore::preferences(bool sharedOnServer)
{
    return section(DataFile::Prefs, stepsOf(DataFile::Prefs, sharedOnServer), true);
}

// Passes false, so a backup without this database counts as restored and leaves the current file
// alone; the same holds for qvBarcode().
Restore::Outcome Restore::transactionsInProgress()
{
    return section(DataFile::LocalTmp, stepsOf(DataFile::LocalTmp), false);
}

Restore::Outcome Restore::qvBarcode()
{
    return section(DataFile::QVBarcode, stepsOf(DataFile::QVBarcode), false);
}

// Merges one language at a time and stops at the first that fails; those merged before it stay
// merged. A language found on one side only is such a failure, as mergeLanguageFile() needs to
// read both files.
Restore::Outcome Restore::languages()
{
    Outcome out;
    const QString languageFolder = findCaseInsensitive(m_app.dataFolder(), QStringLiteral("language"));
    // "English Default" is the program's own and never comes back from a backup.
    for (const QString& name : languageFileNames().mid(1)) {
        const QString installed = findCaseInsensitive(languageFolder, name);
        const QString saved = findCaseInsensitive(m_folder, name);
        // A language neither installed nor backed up has nothing to merge.
        if (!QFileInfo::exists(installed) && !QFileInfo::exists(saved))
            continue;
        QString error;
        if (!mergeLanguageFile(m_app.language(), installed, saved,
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
    // The order settles doubles: a file lying loose in the backup folder is copied first, and one
    // of the same name in its export folder then replaces it.
    copyTextFiles(m_folder, target, exportFileNames());
    copyTextFiles(findCaseInsensitive(m_folder, exportFolderName()), target, exportFileNames());
}

// Moves language files that lie directly in the data folder into the language folder, where each
// replaces the one already there. Unlike languages(), it includes "English Default". The loose
// file is removed only after its copy succeeded, so a failed move loses nothing and can be tried
// again.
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
