#pragma once

#include "platform/Database.h"

#include <QList>
#include <QString>

#include <functional>

namespace qv {

class App;

// The move of a shop's shared tables (stock, sales, customers and suppliers, the open
// sales, the shared settings: every table the tills share) between the data folder's
// files and the shop's database server, either way. The folder's files are checked whole
// first: a damaged one is named, and nothing moves. The move is one transaction on the
// receiving side: every table emptied and filled with the other side's rows (row keys
// kept), the server's side by COPY, the folder's by one prepared insert a row; then the
// rows and the sums of every number column counted on both sides; only when they agree is
// it committed. Otherwise, and when it is stopped, nothing is changed and the outcome says
// why.
namespace ServerMove {

// What one table holds, counted the same way on either side.
struct TableFigures
{
    QString table;
    qint64 rows = 0;
    QList<double> sums; // one per number column of the table, in its declared order
    double total() const;
};

struct Outcome
{
    bool ok = true;
    bool stopped = false; // the progress asked to stop: nothing was moved
    QString detail; // what failed or differs
    QList<TableFigures> figures; // the receiving side's, once the move is stored
};

// Hears the rows moved so far and the rows there are to move, now and then during the
// move; false stops it (nothing is changed).
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The folder's files onto the server (what the server held in those tables is replaced).
Outcome toServer(App& app, const ServerAddress& server, const Progress& progress = {});
// The server's tables into the folder's files (what the files held there is replaced).
Outcome toFolder(App& app, const ServerAddress& server, const Progress& progress = {});

// The figures of every shared table on the server, and in the folder's files.
QList<TableFigures> serverFigures(App& app, const ServerAddress& server);
QList<TableFigures> folderFigures(App& app);

// The language texts the move says its outcomes with.
enum Texts {
    StoppedText = 2944,    // stopped before its end: nothing was moved
    NotANumberText = 2945, // a number field of the folder holds what is no number
};

} // namespace ServerMove

} // namespace qv
