// Reports over a large sales file: a month's Sales Records drawn (selection and drawing on
// a recording canvas), a year's Sales Summary, and the text and .xlsx exports of every
// sale line, each beside SQLite's own reading of the same rows in the same run.
// Usage: reports_bench [lines]  (default 1,000,000 lines and a tenth as many summaries)

#include "BenchSupport.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"
#include "platform/PrintCanvas.h"
#include "reports/ReportDrawing.h"
#include "reports/ReportExport.h"
#include "reports/ReportSelection.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QDate>

using namespace qv;
using namespace qvbench;

// Fills a sales file through a raw SQLite connection, then times the application's report code
// against plain reads of the same file. The path is taken while the application has the file, and
// its files are closed before the raw fill. Two helpers then give the paired figures: one selects
// and draws a report, the other steps through a query's rows. The exports share one whole-file
// selection and one reference reading.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int lines = itemCount(argc, argv, 1000000);
    // At least one summary, since the count is a divisor below: 5 lines would give 5 / 10 = 0.
    const int summaries = std::max(1, lines / 10);
    qvtest::TestApp t;
    App& a = t.app();
    a.state().NormalFormat = QStringLiteral("0.00");
    a.state().TwipsPerMm = 57;
    const QString salesPath = a.data().local(DataFile::Sales).path();
    a.data().closeAll();
    {
        // A year of sales, 2024, spread evenly.
        RawDb raw(salesPath);
        // One transaction for both tables; otherwise each insert would be a commit of its own,
        // with its own wait for the disk.
        raw.exec(QStringLiteral("BEGIN"));
        sqlite3_stmt* line = raw.prepare("INSERT INTO \"Transactions\" (\"SaleDate\", \"RefNumber\", \"Description\", "
                                         "\"Quantity\", \"Price\", \"PriceTaxed\", \"Tax\", \"Tax1\", \"Profit\", "
                                         "\"UserName\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'Ann')");
        const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
        for (int i = 0; i < lines; ++i) {
            // The step is in whole seconds, 2024 having 366 days: a million lines give 31,622,400
            // / 1,000,000 = 31 s, so the last line falls on 24 December.
            const QByteArray when = start.addSecs(qint64(i) * (366LL * 86400 / lines)).toString(Qt::ISODate).toLatin1();
            sqlite3_bind_text(line, 1, when.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(line, 2, i / 3);
            sqlite3_bind_text(line, 3, "Tea, green", -1, SQLITE_STATIC);
            sqlite3_bind_double(line, 4, 1 + i % 3);
            sqlite3_bind_double(line, 5, 2.5);
            // Follows the quantity, which runs 1, 2, 3: 2.75, 5.50, 8.25, then again.
            sqlite3_bind_double(line, 6, 2.75 * (1 + i % 3));
            sqlite3_bind_double(line, 7, 0.25);
            sqlite3_bind_double(line, 8, 0.25);
            sqlite3_bind_double(line, 9, 1.0);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
        sqlite3_stmt* summary = raw.prepare("INSERT INTO \"Summary\" (\"SaleDate\", \"RefNumber\", \"GrossTaxed\", "
                                            "\"TotalTaxed\", \"CashPd\") VALUES (?, ?, 10, 10, 10)");
        for (int i = 0; i < summaries; ++i) {
            const QByteArray when = start.addSecs(qint64(i) * (366LL * 86400 / summaries)).toString(Qt::ISODate).toLatin1();
            sqlite3_bind_text(summary, 1, when.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(summary, 2, i);
            sqlite3_step(summary);
            sqlite3_reset(summary);
        }
        raw.exec(QStringLiteral("COMMIT"));
    }

    auto criteria = [](QDate from, QDate to) {
        ReportCriteria c;
        c.start = from;
        c.end = to;
        c.allItems = true;
        c.sortField = QStringLiteral("SaleDate");
        return c;
    };
    // Opening and preparing stay outside the timing. A null `from` means a query without
    // parameters; otherwise both bounds are bound as text.
    auto rawRead = [&](const char* sql, const char* from, const char* to) {
        RawDb raw(salesPath);
        sqlite3_stmt* s = raw.prepare(sql);
        return medianMs(3, [&] {
            if (from) {
                sqlite3_bind_text(s, 1, from, -1, SQLITE_STATIC);
                sqlite3_bind_text(s, 2, to, -1, SQLITE_STATIC);
            }
            while (sqlite3_step(s) == SQLITE_ROW)
                RawDb::readRow(s);
            // Puts the statement back at its first row, so that each of the three runs reads
            // everything again.
            sqlite3_reset(s);
        });
    };

    auto draw = [&](ReportKind kind, QDate from, QDate to) {
        return medianMs(3, [&] {
            // The selection is made anew in each run, so its cost is part of the figure, as the
            // query is in the raw read.
            const ReportSelection sel = *ReportSelection::make(a, kind, criteria(from, to));
            PrintCanvas canvas = PrintCanvas::recording();
            selectReportLayout(a, kind, true);
            ReportPass pass;
            pass.kind = kind;
            pass.toPrinter = true;
            drawReportPass(a, canvas, sel, pass);
        });
    };
    // The report names the last day of the month, the query the day after it: dates compare as
    // text, so "2024-03-31T18:00:00" is still below "2024-04-01". At a million lines this is about
    // 86,400 rows.
    reportPair(QStringLiteral("Sales Records, one month drawn (%1 lines in the year)").arg(lines),
               draw(ReportKind::SalesRecords, QDate(2024, 3, 1), QDate(2024, 3, 31)),
               rawRead("SELECT * FROM \"Transactions\" WHERE \"SaleDate\" >= ? AND \"SaleDate\" < ? "
                       "ORDER BY \"SaleDate\", \"RefNumber\"",
                       "2024-03-01", "2024-04-01"));
    reportPair(QStringLiteral("Sales Summary, the year drawn (%1 summaries)").arg(summaries),
               draw(ReportKind::SalesSummary, QDate(2024, 1, 1), QDate(2024, 12, 31)),
               rawRead("SELECT * FROM \"Summary\" WHERE \"SaleDate\" >= ? AND \"SaleDate\" < ? "
                       "ORDER BY \"SaleDate\", \"RefNumber\"",
                       "2024-01-01", "2025-01-01"));

    // Made once outside the timing, so the export figures leave out the making of the selection.
    const ReportSelection all = ReportSelection::whole(a, ReportKind::SalesRecords);
    const double rawAll = rawRead("SELECT * FROM \"Transactions\" ORDER BY rowid", nullptr, nullptr);
    reportPair(QStringLiteral("text export of every line"), medianMs(3, [&] {
                   ReportExport::writeText(a, all, t.path(QStringLiteral("ImportExport/QVSales.txt")));
               }),
               rawAll);
    // Run once, so this figure is a single time and not a median of several.
    reportPair(QStringLiteral("xlsx export of every line"), medianMs(1, [&] {
                   ReportExport::writeWorkbook(a, all, t.path(QStringLiteral("sales.xlsx")));
               }),
               rawAll);
    return 0;
}
