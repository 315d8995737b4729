#pragma once

#include "core/data/Schema.h"
#include "utility/DataFileCopy.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

namespace qv {
class Database;
}

namespace qv {

class App;
class LanguageTexts;

// The file work of the maintenance program's main tasks, without their window: the
// backup folder layout, the backup of one database, the compaction of one database and
// the restore of each kind of data. The window decides what to do and what to tell.
namespace Maintenance {

// The names of the backup folder's files.
QString databaseName(DataFile file); // "Stock.db" ...
QStringList languageFileNames();     // the eight language files, in backup order
QStringList exportFileNames();       // QVSales.txt, QVSumm.txt, QVGoods.txt
QString exportFolderName();          // "ImportExport"
// Names older backups hold; a backup removes them so that the folder is not taken for an
// older layout.
QStringList olderDatabaseNames();

// Whether `folder` is the data folder itself (or names it through a link): a backup into
// it or a restore from it would copy each file onto itself.
bool isDataFolder(const QString& folder, const QString& dataFolder);

// Appends a separator when the folder name does not end in one.
QString withSeparator(const QString& folder);

// Copies the files `names` from `fromFolder` to `toFolder`, each replacing a file of the
// same name only once it is fully written. A missing source is passed over; a file that
// exists but cannot be copied is returned in the list; `diskFull`, when given, is set when
// a copy found the disk full.
QStringList copyTextFiles(const QString& fromFolder, const QString& toFolder, const QStringList& names,
                          bool* diskFull = nullptr);

// Copies one file whole to `target` under a temporary name, then renames it into place.
bool replaceFile(const QString& source, const QString& target);

// While one lives, every file and folder this program makes is readable by its owner
// only (the client programs it starts included): a backup holds the shop's customers and
// sales.
class PrivateFiles
{
public:
    PrivateFiles();
    ~PrivateFiles();
    PrivateFiles(const PrivateFiles&) = delete;
    PrivateFiles& operator=(const PrivateFiles&) = delete;

private:
    unsigned m_before;
};

// Makes `folder` when it is missing, readable by its owner only; a folder that was there
// keeps its rights. False when it is not there afterwards.
bool makeFolder(const QString& folder);

// The files a backup writes that lie in `folder` (and its export folder) made readable
// by their owner only: a file replaced in place keeps the rights of the one it replaced.
void keepPrivate(const QString& folder);

// What a backup folder written by an older version holds instead of the current files
// and tables; each flag is set when the older form was found.
struct OlderLayout
{
    bool OldSalesTmpDBName = false;    // SalesTmp holds the sold lines
    bool OldCurrencyDBName = false;    // Currency holds the conversion record
    bool OldConstantDBName = false;    // Constant holds the main settings and the users
    bool OldStockTableName = false;    // Stock's items are in Table1, group titles in Prefs' Global
    bool OldSalesTableName = false;    // Sales' table Sales holds the summaries (and lines)
    bool OldCustomerTableName = false; // Customer's customers are in Table1
    bool OldConstantTableName = false; // Constant's settings record is Table2
    bool OldPrefsTableName = false;    // Prefs' order-form layout is Settings3
};

// The restore of one backup folder into the data folder, one kind of data at a time.
// Every database is built anew beside the current one and renamed over it whole, so a
// stop at any moment leaves it as it was or fully restored, and a damaged, emptied or
// lost file is restored as well as a sound one. Over a damaged file (of the current
// layout's backup) nothing readable is lost: the rows of its tables copied row by row that
// can still be read and that the backup lacks (sales, their lines, account postings, stock
// counts and deliveries) are carried across into the restored file (RowSalvage).
class Restore
{
public:
    Restore(App& app, const QString& backupFolder);

    struct Outcome
    {
        bool ok = true;
        QString detail;          // what failed, for the message
        qint64 rowsCopied = 0;
        qint64 rowsPassedOver = 0;       // rows the current table refused
        QStringList fieldsPassedOver;    // "Table.Field" the current layout lacks
        // Over a damaged data file: whether its readable rows were looked for, how many
        // the backup lacked and were carried across, and how many could not be read.
        bool salvaged = false;
        qint64 rowsCarried = 0;
        qint64 rowsUnreadable = 0;
        // Of the rows that could not be read, those the backup holds (they come back as it
        // holds them); and whether nothing at all of the damaged file could be read.
        qint64 rowsUnreadableInBackup = 0;
        bool nothingRead = false;
        // The sales (by number) of which only the lines, or only the summary, came across
        // from a damaged sales file: the restored file holds no other side of them.
        QList<qint64> linesWithoutSummary;
        QList<qint64> summaryWithoutLines;
    };

    ~Restore();

    // Looks for the files and tables of older layouts in the backup folder; the sections
    // run afterwards read their tables from where the layout found keeps them. A backup
    // database is `<name>.db` or `<name>.mdb`, in any letter case; an Access file is read
    // through mdbtools.
    OlderLayout examine();
    const OlderLayout& layout() const { return m_layout; }

    // Makes a complete copy of the current data files (byte for byte, so that a damaged
    // file is kept as it is) and language files in a new folder under AutoBackup/; false
    // (with the reason) when any file could not be copied.
    bool automaticCopy(QString* folderOrError);

    Outcome inventory();
    Outcome customers();
    Outcome sales();
    // `sharedOnServer`: the station keeps the tables the tills share (Global, Users,
    // conversion) on the shop's database server; the folder's own copies of them are not
    // the shop's and are left as they are.
    Outcome preferences(bool sharedOnServer = false);
    Outcome languages();
    Outcome transactionsInProgress();
    void textFiles();
    Outcome qvBarcode();

    // Language files lying loose in the data folder are moved into its language folder.
    void moveLooseLanguageFiles();

    // The tables the restore of `kind` puts back into the folder's file as the backup
    // holds them (`sharedOnServer`: as preferences() takes it).
    QStringList tables(DataFile kind, bool sharedOnServer = false) const;

private:
    enum class Copy { Rows, Settings, Groups, Users, GlobalWithoutGroups, GroupTitles };
    struct Step
    {
        QString table; // current table
        Copy copy;
        bool mustExist;
        QString source;      // backup database, by its name without extension
        QString sourceTable; // its table
        const QHash<QString, QString>* renames = nullptr; // lower-case backup field -> current field
    };
    QList<Step> stepsOf(DataFile kind, bool sharedOnServer = false) const;
    Outcome section(DataFile file, const QList<Step>& steps, bool databaseMustOpen);
    // Copies the steps' tables from the backup files `paths` (by lower-case source name)
    // into `db` within one transaction; true when it was committed.
    // `keepNumbers`: the backup's rows keep their row numbers.
    bool fillSection(Database& db, const QList<Step>& steps, const QHash<QString, QString>& paths,
                     bool databaseMustOpen, Outcome& out, bool keepNumbers);
    // Whether the backup files `paths` are of the current layout, read as they are.
    bool currentLayout(const QHash<QString, QString>& paths) const;
    // Carries the readable rows of the damaged file's tables that `steps` copy row by row
    // into `db` (RowSalvage), counted in `out`; false (with the reason) when `db` refuses.
    bool carryReadableRows(Database& db, const QList<Step>& steps, const QString& damaged, Outcome& out);
    // The SQLite file to read the backup database `baseName` from; empty (with the
    // reason) when the backup has none that opens.
    QString backupDatabase(const QString& baseName, QString* error);
    bool backupHas(const QString& baseName, const QString& table);
    static const QHash<QString, QString>& lineRenames();
    static const QHash<QString, QString>& summaryRenames();

    App& m_app;
    QString m_folder;
    OlderLayout m_layout;
    QHash<QString, QString> m_resolved;
    std::unique_ptr<QTemporaryDir> m_scratch;
};

// Merges a backup language file into an installed one item by item: the backup's item
// is taken unless it is exactly five characters long. The result is written in the
// format the language loader reads, each item on its own line, quoted when it holds a
// comma or a line break. False (with the reason) when either file cannot be read or the
// backup holds fewer items, said in `words`.
bool mergeLanguageFile(const LanguageTexts& words, const QString& installed, const QString& backup,
                       const QString& scratch, QString* error);

} // namespace Maintenance

} // namespace qv
