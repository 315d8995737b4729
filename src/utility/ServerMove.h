#pragma once

#include "platform/Database.h"

#include <QList>
#include <QString>

namespace qv {

class App;

// The move of a shop's shared tables (stock, sales, customers and suppliers, the open
// sales, the shared settings: every table the tills share) between the data folder's
// files and the shop's database server, either way. The move is one transaction on the
// receiving side: every table emptied and filled with the other side's rows (row keys
// kept), then the rows and the sums of every number column counted on both sides; only
// when they agree is it committed. Otherwise nothing is changed and the outcome says
// where they differ.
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
    QString detail; // what failed or differs
    QList<TableFigures> figures; // the receiving side's, once the move is stored
};

// The folder's files onto the server (what the server held in those tables is replaced).
Outcome toServer(App& app, const ServerAddress& server);
// The server's tables into the folder's files (what the files held there is replaced).
Outcome toFolder(App& app, const ServerAddress& server);

// The figures of every shared table on the server, and in the folder's files.
QList<TableFigures> serverFigures(App& app, const ServerAddress& server);
QList<TableFigures> folderFigures(App& app);

} // namespace ServerMove

} // namespace qv
