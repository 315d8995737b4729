#pragma once

#include "reports/ReportSelection.h"

#include <QString>
#include <QStringList>

namespace qv {

class App;

// The exports of a report's selection: every field of each record by its stored position,
// under a title row.
namespace ReportExport {

struct Result
{
    bool ok = false;
    bool stopped = false; // stopped through the progress report: nothing was written
    int records = 0;
    QString error;
};

// `ImportExport/QVSales.txt`, `QVSumm.txt` or `QVGoods.txt` in the data folder.
QString textFilePath(App& app, ReportKind kind);
// The comma-separated text file: the quoted titles (untitled columns named by their field), then one line
// per record; a value holding a comma, a double quote, CR or LF is quoted with its inner
// quotes doubled, every other value is written as it stands. Lines end in CR LF. The file
// is replaced whole or left as it was; the folder is made when missing. `progress` hears
// every so often how many records are written and may stop the export.
Result writeText(App& app, const ReportSelection& selection, const QString& path,
                 const ReportProgress& progress = {});
// A real .xlsx workbook: the text file's titles in row 1, records from row 2, numbers as numbers and
// dates as dates. Written under a temporary name and put in place only when whole.
Result writeWorkbook(App& app, const ReportSelection& selection, const QString& path,
                     const ReportProgress& progress = {});

// The titles of the export columns, by stored position (empty: untitled).
QStringList exportTitles(App& app, ReportKind kind, int columns);

// One field as the text file writes it (quoted only when it must be).
QString csvField(const QString& value);

} // namespace ReportExport

} // namespace qv
