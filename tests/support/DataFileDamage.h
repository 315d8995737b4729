#pragma once

#include "support/TestApp.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

namespace qv {
class App;
class ScriptedDialogs;
}

namespace qvtest {

// Fills the inventory until its table spans many pages, and closes every file. Item i is
// "Item i with a longer name to fill pages" with the barcode inventoryPageCode(i).
void fillInventoryPages(TestApp& t);
QString inventoryPageCode(int i);
constexpr int inventoryPageItems = 400;

// Fills the sales records with `rows` stored lines of sales made earlier today (under
// numbers 1..rows) until the table spans many pages, and closes every file.
void fillSalesPages(TestApp& t, int rows = 3000);

// Every file of the folder (not its subfolders) by name, each with a digest of its bytes:
// two looks compare equal when nothing was written.
QMap<QString, QByteArray> fingerprints(const QString& folder);

// Damages a data file as a shop finds it: "missing", "truncate" (no bytes), "garbage"
// (not a database), "no tables" (a database without a table) or "pages" (every second
// page past the first overwritten).
void damageDataFile(const QString& path, const QString& how);

// Cuts short a commit that spans Sales.db and Stock.db (a sale line and its stock
// movement) the way a killed program or a power cut does: in a process of its own, killed
// outright just after SQLite has written the commit's super-journal and before the
// journals of the two files name it. The folder keeps that super-journal
// (`Sales.db-mj…`) and the two journals. Returns the super-journal's path (empty when the
// commit could not be cut there).
QString interruptCommitAcrossFiles(const QString& folder);
// Where a commit over Sales.db, Prefs.db and localtmp.db is cut short.
enum class CommitCut {
    FirstFileWritten,   // at the first write of a data file, its journal naming the super-journal
    BeforeCommitPoint,  // every data file written, the super-journal not yet removed
    AfterCommitPoint,   // the super-journal removed (the commit stands), the journals left
};
// The rows that the commit interruptCommitOverFiles() cuts short writes: a sale line
// "cut short" in Sales.db, the same in localtmp.db, and the settings' next number raised by
// one. Whether a cut commit stands (AfterCommitPoint) or not, the three agree.
struct CutCommitRows
{
    int salesLines = 0;
    int tempLines = 0;
    qint64 refNumber = 0;
};
CutCommitRows cutCommitRows(const QString& folder);
// Runs that commit in a process of its own, killed outright at `cut`, as a program killed
// or a power cut leaves it: the super-journal and the three files' journals stay in the
// folder. False when the process was not killed there.
bool interruptCommitOverFiles(const QString& folder, CommitCut cut);

// Damages the pages of a data file from `from` to `to` (fractions of its length: 0.35 to
// 0.55 for pages in the middle, where no table begins or ends) and gives it back its size
// and time of change: the file looks as the last clean end left it, and a start's cheap
// check, which reads only the first and last pages of each table and the last of each
// index, passes.
void damagePagesKeepingStamp(const QString& path, double from, double to);

// Damages the one leaf page of `table` in the data file at `path` whose bytes hold `text`
// (a name stored in a row of it), and gives the file back its size and time of change as
// damagePagesKeepingStamp does: every read of that row, and of the rows beside it, meets
// the damage, while the table's other pages and its indexes read as before. Returns the
// page's number (counted from 1), 0 when no leaf holds the text.
qint64 damageLeafHoldingKeepingStamp(const QString& path, const QString& table, const QString& text);

// Damages the first leaf page of the table or index `name` in the data file at `path` (one
// of several: the start's cheap check reads the first row of a table, never an index's),
// keeping the file's size and time of change as damagePagesKeepingStamp does. Returns the
// page's number, 0 when `name` has a single leaf.
qint64 damageFirstLeafKeepingStamp(const QString& path, const QString& name);

// How a leaf page is damaged, with bytes from a generator seeded by the caller: its header
// (8 bytes), its cell pointers (the 64 bytes after the header), or 64 bytes at a place
// among its cells.
enum class PageDamage { Header, CellPointers, RandomBytes };
// The leaf damaged: its number (counted from 1; 0 for none) and how many rows it held.
struct DamagedLeaf
{
    qint64 page = 0;
    int rows = 0;
};
// Damages leaf `place` of table `name` in the data file at `path`, in SQLite's order of its
// leaves (-1: the middle one of them), as `how` says, keeping the file's size and time of
// change as damagePagesKeepingStamp does.
DamagedLeaf damageLeafKeepingStamp(const QString& path, const QString& name, int place, PageDamage how, quint32 seed);

// Makes the row of `table` whose stored bytes hold `text` read as a row where nothing was
// written, keeping the file's size and time of change: the header of its record, in its
// leaf page, says it is of no length, so every field reads as a new row has it (SQLite's
// check of the file finds nothing). The row keeps its number, or is numbered 0 with
// `numberedZero` (its number must take one byte), as zeros in a damaged page read. False
// when no leaf holds the text in a row of its own page.
bool emptyRowHoldingKeepingStamp(const QString& path, const QString& table, const QString& text, bool numberedZero = false);

// Copies the first leaf page of `table` in the data file at `path` over its second, as a
// write that went to the wrong page leaves it, keeping the file's size and time of change:
// every read of the table succeeds, the first leaf's rows coming twice and the second's
// not at all. Returns the page overwritten, 0 when the table has fewer than two leaves.
qint64 copyFirstLeafOverSecond(const QString& path, const QString& table);

// The message a start that checks every data file before any window gives for the
// folder (empty when it finds nothing).
QString messageOfAWholeCheck(const QString& folder);

// A program on `folder` as a second start finds it, its messages answered by scripted
// dialogs (`dialogs`, owned by the program).
std::unique_ptr<qv::App> programOn(const QString& folder, qv::ScriptedDialogs*& dialogs);

// What a start meets: a shop's folder with its inventory over many pages and `file` (a
// `qv::DataFile`; -1 for none) damaged as `how` says, the fingerprints of its files taken
// before the start, and the program on it.
struct DamagedFolder
{
    DamagedFolder(int file, const QString& how);

    TestApp t;
    QString path; // the damaged file (empty for none)
    QMap<QString, QByteArray> before;
    qv::ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<qv::App> app;
};

} // namespace qvtest
