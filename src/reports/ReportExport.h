#pragma once

#include "reports/ReportSelection.h"

#include <QString>

namespace qv {

class App;

// The exports of a report's selection: every field of each record by its stored position,
// under a title row.
namespace ReportExport {

struct Result
{
    bool ok = false;
    int records = 0;
    QString error;
};

// `ImportExport/QVSales.txt`, `QVSumm.txt` or `QVGoods.txt` in the data folder.
QString textFilePath(App& app, ReportKind kind);
// The comma-separated text file: the quoted titles (untitled columns empty), then one line
// per record; a value holding a comma, a double quote, CR or LF is quoted with its inner
// quotes doubled, every other value is written as it stands. Lines end in CR LF. The file
// is replaced whole or left as it was; the folder is made when missing.
Result writeText(App& app, const ReportSelection& selection, const QString& path);
// A real .xlsx workbook: titles in row 1, records from row 2, numbers as numbers and
// dates as dates.
Result writeWorkbook(App& app, const ReportSelection& selection, const QString& path);

// One field as the text file writes it (quoted only when it must be).
QString csvField(const QString& value);

} // namespace ReportExport

} // namespace qv
