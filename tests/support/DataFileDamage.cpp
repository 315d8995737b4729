/*
 * Builds data folders for tests and harms them: fills tables until they span many pages,
 * overwrites chosen bytes of SQLite files, or cuts a commit over several files by killing a forked
 * child. The leaf-level functions look up pages through SQLite, close that connection, then write
 * straight into the file and restore its times, so size and time of change don't reveal the
 * damage. The commit cuts work through a file system layer registered in the child alone, which
 * leaves the parent's SQLite as it was.
 */
#include "support/DataFileDamage.h"

#include "support/TestApp.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "shell/ShellWiring.h"
#include "platform/Database.h"
#include "platform/ScriptedDialogs.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace qvtest {

QString inventoryPageCode(int i)
{
    // Padding to 11 digits gives a code of 13 characters: 7 becomes 2900000000007.
    return QStringLiteral("29%1").arg(i, 11, 10, QLatin1Char('0'));
}

// One transaction spares a commit for each row. closeAll() then lets go of the file, so that it
// can be damaged and opened by a second program, as DamagedFolder does.
void fillInventoryPages(TestApp& t)
{
    qv::Database& stock = t.db(qv::DataFile::Stock);
    stock.begin();
    for (int i = 0; i < inventoryPageItems; ++i)
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1 with a longer name to fill pages").arg(i)},
                   {QStringLiteral("BarcodeNo"), inventoryPageCode(i)}});
    stock.commit();
    t.app().data().closeAll();
}

void fillSalesPages(TestApp& t, int rows)
{
    qv::Database& sales = t.db(qv::DataFile::Sales);
    const QString day = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    sales.begin();
    for (int i = 1; i <= rows; ++i)
        t.insertRow(qv::DataFile::Sales, QStringLiteral("Transactions"),
                    {{QStringLiteral("RefNumber"), i},
                     {QStringLiteral("SaleDate"), day},
                     {QStringLiteral("Description"), QStringLiteral("Line %1 of an earlier sale").arg(i)},
                     {QStringLiteral("Quantity"), 1.0},
                     {QStringLiteral("Price"), 1.0},
                     {QStringLiteral("TotalPrice"), 1.0},
                     {QStringLiteral("PriceTaxed"), 1.0},
                     {QStringLiteral("TotalPriceTaxed"), 1.0}});
    sales.commit();
    t.app().data().closeAll();
}

QMap<QString, QByteArray> fingerprints(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        out.insert(name, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
    }
    return out;
}

// An unknown `how` falls to the last branch, page damage. Unlike the functions that keep the
// stamp, this one doesn't restore the file's time of change.
void damageDataFile(const QString& path, const QString& how)
{
    if (how == QLatin1String("missing")) {
        QFile::remove(path);
    } else if (how == QLatin1String("truncate")) {
        QFile(path).resize(0);
    } else if (how == QLatin1String("garbage")) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QByteArray(8192, 'x'));
    } else if (how == QLatin1String("no tables")) {
        QFile::remove(path);
        qv::Database empty(path);
        empty.open();
        empty.exec(QStringLiteral("PRAGMA user_version = 1"));
        empty.close();
    } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite))
            return;
        // Every second page from index 2 on is hit past its first 8 bytes: in a file of 10 pages,
        // indexes 2, 4, 6 and 8. Index 0, with the database header, is spared.
        for (qint64 page = 2; page < f.size() / 4096; page += 2) {
            f.seek(page * 4096 + 8);
            f.write(QByteArray(200, '\x7f'));
        }
    }
}

namespace {

// A file system layer over SQLite's own that kills the process once the super-journal of
// a commit has been synced to disk.
sqlite3_vfs* realVfs = nullptr;
sqlite3_io_methods superJournalMethods;
const sqlite3_io_methods* realSuperJournalMethods = nullptr;

// SIGKILL can't be caught, so SQLite gets no chance to roll back or tidy up. The sync runs first,
// so the super-journal is on disk when the process dies.
int syncThenDie(sqlite3_file* file, int flags)
{
    const int rc = realSuperJournalMethods->xSync(file, flags);
    ::raise(SIGKILL);
    return rc;
}

int openWatched(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    // The real layer can fill in `file` directly because the watching layer is a copy of it and
    // asks SQLite for the same amount of room. Swapping the method table is then enough to step
    // in.
    const int rc = realVfs->xOpen(realVfs, name, file, flags, outFlags);
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_SUPER_JOURNAL) && file->pMethods) {
        realSuperJournalMethods = file->pMethods;
        superJournalMethods = *file->pMethods;
        superJournalMethods.xSync = syncThenDie;
        file->pMethods = &superJournalMethods;
    }
    return rc;
}

struct Attached
{
    const char* alias;
    QString file;
};

// Runs one transaction on Sales.db with `attached` files attached, in a child process whose
// SQLite goes through a file system layer over its own that `watch` sets up (and that kills
// the child at the point it watches). True when the child was killed: the commit was cut.
bool commitInKilledChild(const QDir& dir, std::initializer_list<Attached> attached, const char* statements,
                         void (*watch)(sqlite3_vfs&))
{
    QByteArray sql;
    for (const Attached& a : attached)
        sql += "ATTACH DATABASE '" + QFile::encodeName(dir.filePath(a.file)) + "' AS " + a.alias + ";";
    sql += QByteArray("BEGIN;") + statements + "COMMIT;";
    const QByteArray sales = QFile::encodeName(dir.filePath(QStringLiteral("Sales.db")));
    const pid_t pid = ::fork();
    if (pid == 0) {
        realVfs = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs watched = *realVfs;
        watched.zName = "qv-cut-commit";
        watch(watched);
        // Registered as the default, the copy is used by sqlite3_open_v2() below, which names no
        // layer. It is static because SQLite keeps the pointer.
        sqlite3_vfs_register(&watched, 1);
        sqlite3* db = nullptr;
        // _exit() skips the exit handlers and static destructors inherited from the parent.
        if (sqlite3_open_v2(sales.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ::_exit(1);
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        ::_exit(2); // the commit went through: it was not cut
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace

QString interruptCommitAcrossFiles(const QString& folder)
{
    const QDir dir(folder);
    // Super-journals may already lie in the folder, so the new one is found by comparing names
    // before and after. An empty result means that the commit wasn't cut or left no new file.
    const QStringList before = dir.entryList({QStringLiteral("*-mj*")}, QDir::Files);
    const bool killed = commitInKilledChild(
        dir, {{"stock", QStringLiteral("Stock.db")}},
        "INSERT INTO \"Transactions\" (\"RefNumber\", \"Description\") VALUES (77, 'cut short');"
        "INSERT INTO stock.\"Inventory\" (\"Item\") VALUES ('cut short');",
        [](sqlite3_vfs& watched) { watched.xOpen = openWatched; });
    if (!killed)
        return {};
    const QStringList after = dir.entryList({QStringLiteral("*-mj*")}, QDir::Files);
    for (const QString& name : after) {
        if (!before.contains(name))
            return dir.filePath(name);
    }
    return {};
}

namespace {

// The file system layer of the process that interruptCommitOverFiles() kills.
CommitCut cutAt = CommitCut::BeforeCommitPoint;
sqlite3_io_methods dataFileMethods;
const sqlite3_io_methods* realDataFileMethods = nullptr;

// The process dies before the real write, so none of these bytes reach the data file.
int writeThenDie(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    ::raise(SIGKILL);
    return realDataFileMethods->xWrite(file, data, amount, offset);
}

// SQLite sets SQLITE_OPEN_MAIN_DB for attached databases as well as for the main one, so the cut
// comes at whichever file is written first.
int openCut(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    const int rc = realVfs->xOpen(realVfs, name, file, flags, outFlags);
    if (rc == SQLITE_OK && cutAt == CommitCut::FirstFileWritten && (flags & SQLITE_OPEN_MAIN_DB) && file->pMethods) {
        realDataFileMethods = file->pMethods;
        dataFileMethods = *file->pMethods;
        dataFileMethods.xWrite = writeThenDie;
        file->pMethods = &dataFileMethods;
    }
    return rc;
}

// Deleting the super-journal is what commits a transaction over several files. Killed before it,
// the process leaves a super-journal that makes the next opening roll the files back; killed after
// it, the files' own journals refer to a super-journal that is gone and are ignored, so the
// changes stand.
int deleteCut(sqlite3_vfs*, const char* name, int syncDir)
{
    const bool superJournal = std::strstr(name, "-mj") != nullptr;
    if (superJournal && cutAt == CommitCut::BeforeCommitPoint)
        ::raise(SIGKILL);
    const int rc = realVfs->xDelete(realVfs, name, syncDir);
    if (superJournal && cutAt == CommitCut::AfterCommitPoint)
        ::raise(SIGKILL);
    return rc;
}

// -1 covers a file not opened, a statement not prepared and a missing row. Finalizing a null
// statement does nothing, and the handle is closed even after a failed open, since SQLite may hand
// one out then.
qint64 scalarOf(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    qint64 value = -1;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        value = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}

} // namespace

// After one cut, a commit rolled back everywhere gives 0, 0 and the old reference number; one that
// took hold gives 1, 1 and that number plus one. -1 marks a value that couldn't be read.
CutCommitRows cutCommitRows(const QString& folder)
{
    const QDir dir(folder);
    return {int(scalarOf(dir.filePath(QStringLiteral("Sales.db")),
                         "SELECT count(*) FROM \"Transactions\" WHERE \"Description\" = 'cut short'")),
            int(scalarOf(dir.filePath(QStringLiteral("localtmp.db")),
                         "SELECT count(*) FROM \"Temporary\" WHERE \"Description\" = 'cut short'")),
            scalarOf(dir.filePath(QStringLiteral("Prefs.db")), "SELECT \"RefNumber\" FROM \"Global\"")};
}

bool interruptCommitOverFiles(const QString& folder, CommitCut cut)
{
    cutAt = cut; // read by the child, which the fork gives a copy of it
    return commitInKilledChild(QDir(folder), {{"prefs", QStringLiteral("Prefs.db")}, {"temp1", QStringLiteral("localtmp.db")}},
                               "INSERT INTO \"Transactions\" (\"RefNumber\", \"Description\") VALUES (77, 'cut short');"
                               "UPDATE prefs.\"Global\" SET \"RefNumber\" = \"RefNumber\" + 1;"
                               "INSERT INTO temp1.\"Temporary\" (\"Description\") VALUES ('cut short');",
                               [](sqlite3_vfs& watched) {
                                   watched.xOpen = openCut;
                                   watched.xDelete = deleteCut;
                               });
}

namespace {

// Writes each of `writes` (bytes at an offset) into the file at `path` and gives the file
// back its time of change.
void writeKeepingStamp(const QString& path, const QList<std::pair<qint64, QByteArray>>& writes)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        qFatal("no file to damage");
    {
        // The inner block closes the file before the times are set: QFile may still hold buffered
        // bytes, and flushing them later would move the time of change again.
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite))
            qFatal("the file to damage cannot be written");
        for (const auto& [offset, bytes] : writes) {
            f.seek(offset);
            f.write(bytes);
        }
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        qFatal("the damaged file's time cannot be given back");
}

// Overwrites the start of the pages from index `first` up to `end` (counted from 0) and
// gives the file back its size and time of change. The page's header too: SQLite finds the
// damage whenever it loads the page, also for a write that only appends to it.
void overwritePagesKeepingStamp(const QString& path, qint64 pageSize, qint64 first, qint64 end)
{
    QList<std::pair<qint64, QByteArray>> writes;
    for (qint64 page = first; page < end; ++page)
        writes.push_back({page * pageSize, QByteArray(200, '\x7f')});
    writeKeepingStamp(path, writes);
}

} // namespace

void damagePagesKeepingStamp(const QString& path, double from, double to)
{
    const qint64 pageSize = 4096;
    const qint64 pages = QFileInfo(path).size() / pageSize;
    // With 100 pages, 0.25 to 0.5 damages indexes 25 to 49. The lower bound of 1 spares the first
    // page, which holds the database header and the root of the schema.
    overwritePagesKeepingStamp(path, pageSize, qMax<qint64>(1, qint64(pages * from)),
                               qMin<qint64>(pages, qint64(pages * to)));
}

namespace {

// The leaf pages of the table or index `name` as SQLite's own page statistics list them,
// read on a connection of the test's that is closed before the file is touched, and the
// file's page size.
struct Leaves
{
    QList<qint64> pages;
    qint64 pageSize = 4096;
};

Leaves leavesOf(const QString& path, const QString& name)
{
    Leaves out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        qFatal("the file to damage cannot be opened");
    sqlite3_stmt* st = nullptr;
    // Ordering by path lists the leaves from left to right in the tree, so in key order, which
    // needn't be the order of their page numbers. dbstat is an optional part of SQLite; a build
    // without it ends in the fatal error.
    if (sqlite3_prepare_v2(h, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path", -1, &st,
                           nullptr)
        != SQLITE_OK)
        qFatal("the page statistics cannot be read: %s", sqlite3_errmsg(h));
    const QByteArray table = name.toUtf8();
    sqlite3_bind_text(st, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        out.pages << sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(h, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out.pageSize = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

QByteArray pageOf(const QString& path, const Leaves& leaves, qint64 page)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("the file to damage cannot be read");
    // SQLite counts pages from 1: page 3 of 4096 bytes starts at offset 8192.
    f.seek((page - 1) * leaves.pageSize);
    return f.read(leaves.pageSize);
}

int twoBytes(const QByteArray& page, int at)
{
    // Big-endian, as SQLite stores its page header: 0x01 0x2C gives 300.
    return (quint8(page.at(at)) << 8) | quint8(page.at(at + 1));
}

// Damages the first leaf page of the table or index `name` (in SQLite's order of its leaves)
// that `pick` chooses, given its place among them, their count and its bytes, and gives the
// file back its size and time of change. Returns the page's number, 0 when none is chosen.
qint64 damageLeafKeepingStamp(const QString& path, const QString& name,
                              const std::function<bool(int place, int count, const QByteArray& page)>& pick)
{
    const Leaves leaves = leavesOf(path, name);
    for (int i = 0; i < leaves.pages.size(); ++i) {
        if (pick(i, int(leaves.pages.size()), pageOf(path, leaves, leaves.pages[i]))) {
            overwritePagesKeepingStamp(path, leaves.pageSize, leaves.pages[i] - 1, leaves.pages[i]);
            return leaves.pages[i];
        }
    }
    return 0;
}

// A varint of SQLite's record format at `at` of `bytes`: its value, and `at` moved past it.
qint64 varint(const QByteArray& bytes, int& at)
{
    qint64 v = 0;
    // Each byte gives seven bits, and a set top bit says that another follows; a ninth byte gives
    // all eight. 0x81 0x00 reads as (1 << 7) | 0 = 128.
    for (int i = 0; i < 9 && at < bytes.size(); ++i) {
        const quint8 b = quint8(bytes.at(at++));
        if (i == 8)
            return (v << 8) | b;
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80))
            break;
    }
    return v;
}

} // namespace

// The search is for raw UTF-8 bytes, so the text must lie whole within one leaf page.
qint64 damageLeafHoldingKeepingStamp(const QString& path, const QString& table, const QString& text)
{
    const QByteArray wanted = text.toUtf8();
    return damageLeafKeepingStamp(path, table, [&](int, int, const QByteArray& page) { return page.contains(wanted); });
}

qint64 damageFirstLeafKeepingStamp(const QString& path, const QString& name)
{
    // A table or index with a single leaf is left alone, and 0 comes back.
    return damageLeafKeepingStamp(path, name, [](int place, int count, const QByteArray&) { return place == 0 && count > 1; });
}

qint64 copyFirstLeafOverSecond(const QString& path, const QString& table)
{
    const Leaves leaves = leavesOf(path, table);
    if (leaves.pages.size() < 2)
        return 0;
    // The copied page is well-formed in itself; what is wrong is that its keys repeat those of the
    // leaf before it, which shows only when pages are compared.
    writeKeepingStamp(path, {{(leaves.pages[1] - 1) * leaves.pageSize, pageOf(path, leaves, leaves.pages[0])}});
    return leaves.pages[1];
}

DamagedLeaf damageLeafKeepingStamp(const QString& path, const QString& name, int place, PageDamage how, quint32 seed)
{
    const Leaves leaves = leavesOf(path, name);
    if (leaves.pages.size() < 3)
        qFatal("the table to damage has too few leaves");
    DamagedLeaf out;
    // A negative place picks the middle leaf, index 3 of 7; with at least three leaves it has a
    // neighbour on both sides.
    out.page = leaves.pages.at(place < 0 ? leaves.pages.size() / 2 : place);
    const QByteArray page = pageOf(path, leaves, out.page);
    // Bytes 3 and 4 of a leaf's header hold its cell count, taken here from the copy read before
    // the damage.
    out.rows = twoBytes(page, 3);
    QRandomGenerator random(seed);
    const auto bytes = [&](int n) {
        QByteArray b(n, Qt::Uninitialized);
        for (char& c : b)
            c = char(random.bounded(256));
        return b;
    };
    const qint64 at = (out.page - 1) * leaves.pageSize;
    switch (how) {
    case PageDamage::Header: writeKeepingStamp(path, {{at, bytes(8)}}); break;
    // The cell pointers, two bytes each, follow the 8-byte header, so 64 bytes cover up to 32
    // cells.
    case PageDamage::CellPointers: writeKeepingStamp(path, {{at + 8, bytes(64)}}); break;
    case PageDamage::RandomBytes: {
        // Bytes 5 and 6 say where the cell content starts, with 0 standing for 65536. With content
        // from 1000 in a page of 4096, room is 3032, so the 64 bytes start at 4031 at the latest
        // and end inside the page.
        const int cells = twoBytes(page, 5) == 0 ? 65536 : twoBytes(page, 5);
        const int room = int(leaves.pageSize) - cells - 64;
        writeKeepingStamp(path, {{at + cells + (room > 0 ? random.bounded(room) : 0), bytes(64)}});
        break;
    }
    }
    return out;
}

// Only the first row whose record holds the text is altered; false means that no leaf has one.
bool emptyRowHoldingKeepingStamp(const QString& path, const QString& table, const QString& text, bool numberedZero)
{
    const QByteArray wanted = text.toUtf8();
    const Leaves leaves = leavesOf(path, table);
    for (const qint64 number : leaves.pages) {
        const QByteArray page = pageOf(path, leaves, number);
        if (!page.contains(wanted))
            continue;
        const int cells = twoBytes(page, 3);
        for (int i = 0; i < cells; ++i) {
            // A cell is the record's size, the row number and then the record. After both varint()
            // calls `at` is at the record's first byte, and rowAt at the row number.
            int at = twoBytes(page, 8 + 2 * i);
            const qint64 size = varint(page, at);
            const int rowAt = at;
            varint(page, at);
            // The search stays within this row's record, so a neighbour on the page doesn't match.
            // The limit covers a record whose tail lies on overflow pages.
            if (!page.mid(at, int(std::min<qint64>(size, page.size() - at))).contains(wanted))
                continue;
            // The record's header size, where the cell's own header ends: 0 says that the
            // record holds no field. The row number before it, when it takes one byte.
            const qint64 base = (number - 1) * leaves.pageSize;
            QList<std::pair<qint64, QByteArray>> writes{{base + at, QByteArray(1, '\0')}};
            if (numberedZero) {
                // One byte holds row numbers up to 127. Zeroing the first byte of a longer one
                // would leave its other bytes to be read as the record.
                if (at - rowAt != 1)
                    qFatal("the row's number takes more than a byte");
                writes.push_back({base + rowAt, QByteArray(1, '\0')});
            }
            writeKeepingStamp(path, writes);
            return true;
        }
    }
    return false;
}

QString messageOfAWholeCheck(const QString& folder)
{
    qv::ScriptedDialogs* dialogs = nullptr;
    const std::unique_ptr<qv::App> app = programOn(folder, dialogs);
    // Empty when prepare() returns true, or when it returns false without having shown a dialog.
    if (qv::DataFolderStart::prepare(*app) || dialogs->calls.isEmpty())
        return {};
    return dialogs->calls.first().message.text;
}

std::unique_ptr<qv::App> programOn(const QString& folder, qv::ScriptedDialogs*& dialogs)
{
    auto d = std::make_unique<qv::ScriptedDialogs>();
    // Taken before the move hands the dialogs to the App. The caller must not delete them, nor use
    // them once that App is gone.
    dialogs = d.get();
    auto app = std::make_unique<qv::App>(folder, std::move(d));
    qv::provideShellPorts(*app);
    return app;
}

// The order matters: the fingerprints are taken after the damage and before the new program
// exists, so `before` records the harmed folder and a later comparison shows what changed since. A
// negative `file` damages nothing and leaves `path` unset.
DamagedFolder::DamagedFolder(int file, const QString& how)
{
    fillInventoryPages(t);
    if (file >= 0) {
        path = t.app().data().localPath(qv::DataFile(file));
        damageDataFile(path, how);
    }
    before = fingerprints(t.folder());
    app = programOn(t.folder(), dialogs);
}

} // namespace qvtest
