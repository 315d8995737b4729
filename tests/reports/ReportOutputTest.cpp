#include "ReportsFixture.h"
#include "XlsxReader.h"
#include "printing/Form61.h"
#include "reports/ReportDrawing.h"
#include "core/data/LanguageTexts.h"
#include "reports/ReportExport.h"
#include "printing/ReportLayouts.h"
#include "support/CanvasTexts.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QFileInfo>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace qv;
using namespace qvtest;
using namespace reptest;

namespace {

// The texts of the totals line of a drawing, by the column position each ends (right
// aligned) or starts (left aligned) at.
struct TotalsLine
{
    QList<CanvasItem> items;
    QString at(double x) const
    {
        for (const CanvasItem& i : items)
            if (std::abs(i.pos.x() + i.width() - x) < 2 || std::abs(i.pos.x() - x) < 2)
                return i.text;
        return QStringLiteral("<none>");
    }
};

TotalsLine totalsLine(const CanvasItemList& drawn, const QString& label, int pass = 1)
{
    TotalsLine line;
    int seen = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i].kind == CanvasItem::Kind::Text && drawn[i].text == label && ++seen == pass) {
            for (size_t j = i + 1; j < drawn.size() && drawn[j].pos.y() == drawn[i].pos.y() && drawn[j].page == drawn[i].page;
                 ++j)
                line.items << drawn[j];
        }
    }
    return line;
}

// The label of a report's totals line: the word and the currency symbol, a blank between
// them on paper.
QString totalsLabel(TestApp& t, bool printed)
{
    return t.app().text(1020) + (printed ? QStringLiteral(" $") : QStringLiteral("$"));
}

// The report generated in `fr` drawn as the operator has it drawn: Print (on the printing
// record), or View, whose canvas window comes up in the Reports window's place. Nothing
// when the canvas did not come up so.
CanvasItemList printOrView(TestApp& t, Form16& f, Form16::Frame& fr, bool toPrinter)
{
    if (toPrinter) {
        QTest::mouseClick(fr.print, Qt::LeftButton);
        return f.lastPrinted;
    }
    QTest::mouseClick(fr.view, Qt::LeftButton);
    Form61* canvas = t.app().loadedForm<Form61>();
    if (!canvas || !canvas->isVisible() || f.isVisible())
        return {};
    return canvas->canvas().items();
}

// The day most tests' records are on, as the date boxes take it.
const QString recordsDay = QStringLiteral("05 Mar 2024");

// Many sale lines on one day, written in one statement.
void addManyLines(TestApp& t, int lines)
{
    t.db(DataFile::Sales).exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO \"Transactions\" (\"SaleDate\", \"RefNumber\", \"Description\", \"Quantity\", "
                       "\"Price\", \"PriceTaxed\") SELECT '2024-03-05T09:00:00', i, 'Tea', 1, 2.5, 2.75 FROM n"),
        {lines});
}

// The Sales Records of 5 March 2024 selected over all items, by sale date.
ReportSelection recordsOfTheDay(TestApp& t)
{
    ReportCriteria c;
    c.start = QDate(2024, 3, 5);
    c.end = QDate(2024, 3, 5);
    c.allItems = true;
    c.sortField = QStringLiteral("SaleDate");
    return *ReportSelection::make(t.app(), ReportKind::SalesRecords, c);
}

// Presses Stop on the report's progress bar as soon as it shows.
void pressStopWhenShown(Form16& f)
{
    auto* poll = new QTimer(&f);
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, poll, [&f, poll] {
        auto* progress = f.findChild<QProgressDialog*>(QStringLiteral("ReportProgress"));
        if (!progress || !progress->isVisible())
            return;
        if (auto* stop = progress->findChild<QPushButton*>())
            QTest::mouseClick(stop, Qt::LeftButton);
        poll->deleteLater();
    });
    poll->start();
}

// Generates the Sales Records of 5 March 2024 (all items) and exports them to the
// workbook `path`, chosen in the save dialog.
void exportDayToWorkbook(TestApp& t, const QString& path)
{
    Form16& f = openReports(t);
    Form16::Frame& fr = generateAllItems(f, ReportKind::SalesRecords, recordsDay, recordsDay);
    t.dialogs().files << path;
    t.dialogs().clear();
    QTest::mouseClick(fr.excelExport, Qt::LeftButton);
}

} // namespace

class ReportOutputTest : public QObject
{
    Q_OBJECT

private slots:
    // Every total of the Sales Summary is the sum of the values drawn in its column: the
    // tendered-less-due and the gross-less-taxes columns included. Printed and on screen.
    void summaryTotalsAreTheSumsOfTheirColumns_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("toPrinter");
        QTest::newRow("printed, point") << QStringLiteral(".") << true;
        QTest::newRow("printed, comma") << QStringLiteral(",") << true;
        QTest::newRow("screen") << QStringLiteral(".") << false;
    }
    void summaryTotalsAreTheSumsOfTheirColumns()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, toPrinter);
        TestApp t;
        prepare(t, symbol);
        placeEveryColumn(t, ReportLayouts::Layout::PrinterSummaryReportColumns);
        placeEveryColumn(t, ReportLayouts::Layout::ScreenSummaryReportColumns);
        addSummary(t, QStringLiteral("2024-03-05T09:00:00"), 1,
                   {{QStringLiteral("CashPd"), 20.0}, {QStringLiteral("TotalTaxed"), 15.0}, {QStringLiteral("GrossTaxed"), 110.0},
                    {QStringLiteral("Tax1"), 10.0}, {QStringLiteral("Tax2"), 0.0}, {QStringLiteral("Net"), 99.0},
                    {QStringLiteral("NetTax"), 9.0}});
        addSummary(t, QStringLiteral("2024-03-05T10:00:00"), 2,
                   {{QStringLiteral("TotalTaxed"), 100.0}, {QStringLiteral("GrossTaxed"), 51.5}, {QStringLiteral("Tax1"), 1.0},
                    {QStringLiteral("Tax2"), 0.5}, {QStringLiteral("Net"), 40.0}, {QStringLiteral("NetTax"), 4.0}});
        addSummary(t, QStringLiteral("2024-03-07T10:00:00"), 3, {{QStringLiteral("GrossTaxed"), 1000.0}});
        Form16& f = openReports(t);
        f.recordPrintsOnly = true;
        Form16::Frame& fr = generateAllItems(f, ReportKind::SalesSummary, recordsDay, QStringLiteral("06 Mar 2024"));
        const CanvasItemList drawn = printOrView(t, f, fr, toPrinter);
        QVERIFY(!drawn.empty());
        ReportLayouts& layouts = reportLayouts(t.app());
        const TotalsLine line = totalsLine(drawn, totalsLabel(t, toPrinter));
        auto money = [&](const char* v) { return QString::fromLatin1(v).replace(QLatin1Char('.'), symbol); };
        QVERIFY(layouts.isPrinted(21) && layouts.isPrinted(23) && layouts.isPrinted(3));
        QCOMPARE(line.at(layouts.x(3)), money("161.50"));
        QCOMPARE(line.at(layouts.x(21)), money("-95.00")); // 5.00 and -100.00 drawn
        QCOMPARE(line.at(layouts.x(23)), money("150.00")); // 100.00 and 50.00 drawn
        QCOMPARE(line.at(layouts.x(16)), money("20.00"));
        // After a report View and Print wait for the next Generate; a printed report can
        // still be exported as it was printed, a viewed one not.
        QVERIFY(!fr.view->isEnabled());
        QCOMPARE(fr.textExport->isEnabled(), bool(toPrinter));
    }

    // The Sales Records totals: quantity as a plain number, amounts formatted; the Group
    // option prints one pass per value of the list, each with its own totals.
    void salesRecordsPrintOnePassPerGroupValue()
    {
        TestApp t;
        prepare(t);
        placeEveryColumn(t, ReportLayouts::Layout::PrinterSalesReportColumns);
        addLine(t, QStringLiteral("2024-03-05T09:00:00"), 1, QStringLiteral("Tea"), 2, 4.4,
                {{QStringLiteral("UserName"), QStringLiteral("Ann")}, {QStringLiteral("Profit"), 1.0}});
        addLine(t, QStringLiteral("2024-03-05T09:10:00"), 2, QStringLiteral("Cake"), 1.5, 3.3,
                {{QStringLiteral("UserName"), QStringLiteral("Ann")}, {QStringLiteral("Profit"), 0.5}});
        addLine(t, QStringLiteral("2024-03-05T09:20:00"), 3, QStringLiteral("Mug"), 1, 10,
                {{QStringLiteral("UserName"), QStringLiteral("Bob")}, {QStringLiteral("Profit"), 4.0}});
        t.dbOf(DataFile::Prefs, QStringLiteral("Users")).exec(QStringLiteral("UPDATE \"Users\" SET \"Name1\" = 'Ann', \"Name2\" = 'Bob', \"Name3\" = NULL"));
        Form16& f = openReports(t);
        f.recordPrintsOnly = true;
        setDates(f, recordsDay, recordsDay);
        Form16::Frame& fr = f.frame(ReportKind::SalesRecords);
        chooseColumn(f, ReportKind::SalesRecords, t.app().text(698));
        QCOMPARE(fr.value->currentText(), QStringLiteral("Ann"));
        fr.group->setChecked(true);
        QTest::mouseClick(fr.generate, Qt::LeftButton);
        QTest::mouseClick(fr.print, Qt::LeftButton);
        ReportLayouts& layouts = reportLayouts(t.app());
        const QString label = totalsLabel(t, true);
        const TotalsLine ann = totalsLine(f.lastPrinted, label, 1);
        const TotalsLine bob = totalsLine(f.lastPrinted, label, 2);
        QCOMPARE(ann.at(layouts.x(5)), QStringLiteral("3.5"));
        QCOMPARE(ann.at(layouts.x(11)), QStringLiteral("7.70"));
        QCOMPARE(ann.at(layouts.x(13)), QStringLiteral("1.50"));
        QCOMPARE(bob.at(layouts.x(11)), QStringLiteral("10.00"));
        QCOMPARE(totalsLine(f.lastPrinted, label, 3).items.size(), 0);
        QCOMPARE(fr.value->currentText(), QStringLiteral("Ann"));
    }

    // The text export: the header of quoted titles, the untitled columns named by their field, one
    // line per record with every field by its stored position, CR LF; a value holding a
    // comma or quote is quoted so that the columns stay in place. The folder is made.
    void textExportKeepsEveryFieldInItsColumn()
    {
        TestApp t;
        prepare(t);
        addLine(t, QStringLiteral("2024-03-05T09:00:00"), 7, QStringLiteral("Tea, green \"fine\""), 2, 4.4,
                {{QStringLiteral("Unit"), QStringLiteral("box")}});
        addLine(t, QStringLiteral("2024-03-05T09:00:00"), 8, QStringLiteral("Cake"), 1, 2.5);
        QDir(t.folder()).rmdir(QStringLiteral("ImportExport"));
        Form16& f = openReports(t);
        Form16::Frame& fr = generateAllItems(f, ReportKind::SalesRecords, recordsDay, recordsDay);
        t.dialogs().answers << Answer::No;
        QTest::mouseClick(fr.textExport, Qt::LeftButton);
        QVERIFY(fr.textExport->isEnabled());
        QVERIFY(!QFile::exists(ReportExport::textFilePath(t.app(), ReportKind::SalesRecords)));
        t.dialogs().clear();
        QTest::mouseClick(fr.textExport, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1229, 1337}));
        // The message names the file written, so that the shop can find it.
        QVERIFY(t.dialogs().calls.last().message.text.contains(
            QDir::toNativeSeparators(ReportExport::textFilePath(t.app(), ReportKind::SalesRecords))));
        QVERIFY(!fr.textExport->isEnabled());
        QVERIFY(!fr.view->isEnabled());

        QFile file(ReportExport::textFilePath(t.app(), ReportKind::SalesRecords));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray all = file.readAll();
        QVERIFY(all.endsWith("\r\n"));
        const QList<QByteArray> lines = all.left(all.size() - 2).split('\n');
        QCOMPARE(lines.size(), 3);
        for (const QByteArray& l : lines.mid(0, 2))
            QVERIFY(l.endsWith('\r'));
        const QList<QByteArray> header = lines[0].chopped(1).split(',');
        QCOMPARE(header.size(), 51);
        QCOMPARE(header[0], QByteArray("\"STN\""));
        QCOMPARE(header[5], ('"' + t.app().text(623) + '"').toUtf8());
        // A column without a title is named by its field: the header names every column.
        const QStringList fields = t.db(DataFile::Sales).columns(QStringLiteral("Transactions"));
        for (int i : {19, 26, 48})
            QCOMPARE(header[i], ('"' + fields.value(i) + '"').toUtf8());
        for (const QByteArray& h : header)
            QVERIFY2(h.size() > 2 && h.startsWith('"') && h.endsWith('"'), h.constData());
        QCOMPARE(header[27], ('"' + t.app().text(630) + '"').toUtf8());
        // Every titled column of the sale-line and inwards-goods exports names a column of
        // its own (the summary's tender columns repeat by their fixed title numbers).
        for (ReportKind kind : {ReportKind::SalesRecords, ReportKind::InwardsGoods}) {
            QStringList titles = ReportExport::exportTitles(t.app(), kind, 60);
            titles.removeAll(QString());
            QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), titles.size());
        }
        const QByteArray first = lines[1].chopped(1);
        QVERIFY(first.contains(",\"Tea, green \"\"fine\"\"\",2,"));
        QVERIFY(first.contains(",2024-03-05T09:00:00,"));
        const QList<QByteArray> second = lines[2].chopped(1).split(',');
        QCOMPARE(second.size(), 51);
        QCOMPARE(second[5], QByteArray("Cake"));
        QCOMPARE(second[11], QByteArray("8"));
        QCOMPARE(second[7], QByteArray("2.5"));
    }

    // The workbook: titles in row 1, records from row 2, numbers as numbers and dates as
    // dates; Cancel in the save dialog writes nothing and leaves the buttons as they were.
    void workbookHoldsNumbersAndDates()
    {
        TestApp t;
        prepare(t);
        addLine(t, QStringLiteral("2024-03-05T12:00:00"), 7, QStringLiteral("Tea"), 2, 4.4);
        Form16& f = openReports(t);
        Form16::Frame& fr = generateAllItems(f, ReportKind::SalesRecords, recordsDay, recordsDay);
        t.dialogs().files << QString();
        t.dialogs().clear();
        QTest::mouseClick(fr.excelExport, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1228, 1318}));
        // Nothing was exported: the report can be exported at once, without a new Generate.
        QVERIFY(fr.excelExport->isEnabled() && fr.textExport->isEnabled() && fr.view->isEnabled());
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fr.excelExport));

        QTest::mouseClick(fr.generate, Qt::LeftButton);
        const QString path = t.path(QStringLiteral("out/sales"));
        t.dialogs().files << path;
        t.dialogs().clear();
        QTest::mouseClick(fr.excelExport, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1228, 1319}));
        const QHash<QString, xlsxtest::Cell> cells = xlsxtest::readSheet(path + QStringLiteral(".xlsx"));
        QCOMPARE(cells.value(QStringLiteral("A1")).value, QStringLiteral("STN"));
        QCOMPARE(cells.value(QStringLiteral("F1")).value, t.app().text(623));
        QCOMPARE(cells.value(QStringLiteral("T1")).value, t.db(DataFile::Sales).columns(QStringLiteral("Transactions")).value(19));
        QCOMPARE(cells.value(QStringLiteral("F2")).value, QStringLiteral("Tea"));
        QVERIFY(cells.value(QStringLiteral("G2")).type.isEmpty() || cells.value(QStringLiteral("G2")).type == QLatin1String("n"));
        QCOMPARE(cells.value(QStringLiteral("G2")).value.toDouble(), 2.0);
        QCOMPARE(cells.value(QStringLiteral("L2")).value.toDouble(), 7.0);
        // 5 March 2024 12:00 is day 45356.5 of the spreadsheet calendar.
        QCOMPARE(cells.value(QStringLiteral("B2")).value.toDouble(), 45356.5);
        QVERIFY(cells.value(QStringLiteral("B2")).style > 0);
    }

    // Both forms of an export carry the same titles over the same columns: the workbook's
    // title row, read back, is the text file's header, column by column, the untitled
    // columns named by their field in both.
    void workbookTitlesAreTheTextHeader_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("sales records") << int(ReportKind::SalesRecords);
        QTest::newRow("sales summary") << int(ReportKind::SalesSummary);
        QTest::newRow("inwards goods") << int(ReportKind::InwardsGoods);
    }
    void workbookTitlesAreTheTextHeader()
    {
        QFETCH(int, kind);
        const auto report = ReportKind(kind);
        TestApp t;
        prepare(t);
        const QString when = QStringLiteral("2024-03-05T09:00:00");
        addLine(t, when, 7, QStringLiteral("Tea"), 2, 4.4);
        addSummary(t, when, 7, {{QStringLiteral("GrossTaxed"), 4.4}});
        t.insertRow(DataFile::Stock, QStringLiteral("InwardsGoods"),
                    {{QStringLiteral("Date"), when}, {QStringLiteral("Item"), QStringLiteral("Tea")},
                     {QStringLiteral("StockCount"), 4.0}});
        Form16& f = openReports(t);
        Form16::Frame& fr = generateAllItems(f, report, recordsDay, recordsDay);
        QTest::mouseClick(fr.textExport, Qt::LeftButton);
        QFile text(ReportExport::textFilePath(t.app(), report));
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QByteArray firstLine = text.readLine().trimmed();
        QVERIFY(firstLine.startsWith('"') && firstLine.endsWith('"'));
        const QStringList header = QString::fromUtf8(firstLine.mid(1, firstLine.size() - 2)).split(QStringLiteral("\",\""));

        QTest::mouseClick(fr.generate, Qt::LeftButton);
        const QString path = t.path(QStringLiteral("out/titles.xlsx"));
        t.dialogs().files << path;
        QTest::mouseClick(fr.excelExport, Qt::LeftButton);
        const QHash<QString, xlsxtest::Cell> cells = xlsxtest::readSheet(path);
        QVERIFY(!cells.isEmpty());
        const auto columnName = [](int c) {
            QString name;
            for (++c; c > 0; c = (c - 1) / 26)
                name.prepend(QChar(u'A' + (c - 1) % 26));
            return name;
        };
        QStringList titleRow;
        for (int c = 0; cells.contains(columnName(c) + QLatin1Char('1')); ++c)
            titleRow << cells.value(columnName(c) + QLatin1Char('1')).value;
        QCOMPARE(titleRow, header);
        const QStringList fields = ReportSelection::database(t.app(), report).columns(
            report == ReportKind::SalesRecords ? QStringLiteral("Transactions")
            : report == ReportKind::SalesSummary ? QStringLiteral("Summary")
                                                 : QStringLiteral("InwardsGoods"));
        QCOMPARE(header.size(), fields.size());
        // The untitled columns are there, each under its field's name.
        const QStringList titles = ReportExport::exportTitles(t.app(), report, int(fields.size()));
        for (int c = 0; c < header.size(); ++c)
            QCOMPARE(header.at(c), titles.at(c).isEmpty() ? fields.at(c) : titles.at(c));
    }

    // A long export keeps every record once, in the report's order, across however many
    // pieces the writing is done in.
    void workbookKeepsEveryRecordInOrder()
    {
        TestApp t;
        prepare(t);
        const int lines = 2500;
        addManyLines(t, lines);
        const QString path = t.path(QStringLiteral("out/many.xlsx"));
        exportDayToWorkbook(t, path);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1228, 1319}));
        const QHash<QString, xlsxtest::Cell> cells = xlsxtest::readSheet(path);
        for (int i = 1; i <= lines; ++i) {
            const QString row = QString::number(i + 1);
            QCOMPARE(cells.value(QStringLiteral("L") + row).value.toInt(), i);
            QCOMPARE(cells.value(QStringLiteral("F") + row).value, QStringLiteral("Tea"));
            QCOMPARE(cells.value(QStringLiteral("B") + row).value.toDouble(), 45356.375);
        }
        QVERIFY(!cells.contains(QStringLiteral("A%1").arg(lines + 2)));
    }

    // A value the spreadsheet cannot hold (a text past its 32,767 characters) fails the
    // export with the reason, and no workbook, whole or part, is left; the records stay.
    void workbookRefusesATextTooLongForACell()
    {
        TestApp t;
        prepare(t);
        addLine(t, QStringLiteral("2024-03-05T09:00:00"), 7, QStringLiteral("Tea"), 1, 2.5);
        addLine(t, QStringLiteral("2024-03-05T10:00:00"), 8, QString(40000, QLatin1Char('x')), 1, 2.5);
        const QString path = t.path(QStringLiteral("out/long.xlsx"));
        exportDayToWorkbook(t, path);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1228, 1317}));
        QVERIFY(t.dialogs().calls.last().message.text.contains(QStringLiteral("32,767")));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        QCOMPARE(t.db(DataFile::Sales).scalar(QStringLiteral("SELECT count(*) FROM \"Transactions\"")).toInt(), 2);
    }

    // Packing the workbook after its last record is about half of a large export; a Stop
    // then still counts: the earlier workbook stays as it was and no temporary is left.
    // The export keeps telling its progress while it packs, so the window can hear Stop.
    void stopWhilePackingTheWorkbookKeepsTheEarlierOne()
    {
        TestApp t;
        prepare(t);
        const int lines = 500; // fewer than one progress step: the only reports come while packing
        addManyLines(t, lines);
        const QString path = t.path(QStringLiteral("out/sales.xlsx"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier workbook");
        }
        const ReportSelection selection = recordsOfTheDay(t);
        QList<qint64> told;
        const ReportExport::Result r = ReportExport::writeWorkbook(t.app(), selection, path, [&](qint64 done) {
            told << done;
            return done < lines;
        });
        QVERIFY(r.stopped);
        QVERIFY(!r.ok);
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.first(), qint64(lines));
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier workbook"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    }

    // A finished workbook that cannot take the name chosen (a folder stands there) is
    // told in the language's words, and nothing of it is left behind.
    void workbookThatCannotTakeItsNameIsTold()
    {
        TestApp t;
        prepare(t);
        addManyLines(t, 3);
        const QString path = t.path(QStringLiteral("out/sales.xlsx"));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/kept")));
        t.app().language().setText(2550, QStringLiteral("Nicht gespeichert als %1."));
        const ReportSelection selection = recordsOfTheDay(t);
        const ReportExport::Result r = ReportExport::writeWorkbook(t.app(), selection, path, {});
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("Nicht gespeichert als %1.").arg(path)), qPrintable(r.error));
        QVERIFY(QFileInfo(path + QStringLiteral("/kept")).isDir());
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    }

    // The Inwards Goods report draws the value received as cost times quantity, whatever
    // the stored value holds, and totals it with the two tax amounts.
    // Stop on the progress bar of a long export or print: the text file keeps what it
    // held, no workbook (nor its temporary) is left, nothing is printed; the operator is
    // told, and the report waits for the next Generate.
    void stopLeavesNothingHalfWritten_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("text") << QStringLiteral("text");
        QTest::newRow("workbook") << QStringLiteral("workbook");
        QTest::newRow("print") << QStringLiteral("print");
    }
    void stopLeavesNothingHalfWritten()
    {
        QFETCH(QString, output);
        TestApp t;
        prepare(t);
        placeEveryColumn(t, ReportLayouts::Layout::PrinterSalesReportColumns);
        addManyLines(t, 5000);
        const QString textPath = ReportExport::textFilePath(t.app(), ReportKind::SalesRecords);
        QDir().mkpath(QFileInfo(textPath).absolutePath());
        {
            QFile old(textPath);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier export\r\n");
        }
        const QString book = t.path(QStringLiteral("out/sales.xlsx"));
        Form16& f = openReports(t);
        f.recordPrintsOnly = true;
        f.progressDelayMs = 0;
        Form16::Frame& fr = generateAllItems(f, ReportKind::SalesRecords, recordsDay, recordsDay);
        t.dialogs().files << book;
        t.dialogs().clear();
        pressStopWhenShown(f);
        QPushButton* button = output == QLatin1String("text") ? fr.textExport
            : output == QLatin1String("workbook")             ? fr.excelExport
                                                              : fr.print;
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(t.dialogs().messageNumbers().contains(output == QLatin1String("print") ? 2396 : 2395));
        QFile old(textPath);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("earlier export\r\n"));
        QVERIFY(!QFile::exists(book));
        QVERIFY(!QFile::exists(book + QStringLiteral(".part")));
        QVERIFY(f.lastPrinted.empty());
        QVERIFY(!fr.print->isEnabled());
        QVERIFY(!fr.textExport->isEnabled());
    }

    // No to an export's question writes nothing and says so; the buttons stay as the
    // Generate left them, with the Inwards Goods report's own, and the keyboard is on the
    // button pressed, in the Reports window.
    void noToAnExportWritesNothingAndSaysSo_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("text") << QStringLiteral("text");
        QTest::newRow("workbook") << QStringLiteral("workbook");
    }
    void noToAnExportWritesNothingAndSaysSo()
    {
        QFETCH(QString, output);
        TestApp t;
        prepare(t);
        addLine(t, QStringLiteral("2024-03-05T09:00:00"), 7, QStringLiteral("Cake"), 1, 2.5);
        Form16& f = openReports(t);
        Form16::Frame& fr = generateAllItems(f, ReportKind::SalesRecords, recordsDay, recordsDay);
        const auto states = [&] {
            QList<bool> on;
            for (ReportKind kind : {ReportKind::SalesRecords, ReportKind::SalesSummary, ReportKind::InwardsGoods}) {
                const Form16::Frame& each = f.frame(kind);
                on << each.view->isEnabled() << each.print->isEnabled() << each.textExport->isEnabled()
                   << each.excelExport->isEnabled();
            }
            return on;
        };
        const QList<bool> generated = states();
        QPushButton* button = output == QLatin1String("text") ? fr.textExport : fr.excelExport;
        t.dialogs().clear();
        t.dialogs().answers << Answer::No;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{output == QLatin1String("text") ? 1229 : 1228, 2843}));
        QCOMPARE(t.dialogs().calls.last().message.text, t.app().text(2843));
        QCOMPARE(states(), generated);
        QVERIFY(!QFile::exists(ReportExport::textFilePath(t.app(), ReportKind::SalesRecords)));
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&f));
        // Yes then exports as ever.
        t.dialogs().clear();
        QTest::mouseClick(fr.textExport, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1229, 1337}));
        QVERIFY(QFile::exists(ReportExport::textFilePath(t.app(), ReportKind::SalesRecords)));
    }

    // Amounts in the text file are written in the same shortest form, up to 15 digits,
    // whatever their size; integers whole.
    void textExportWritesNumbersInTheirShortestForm_data()
    {
        QTest::addColumn<double>("price");
        QTest::newRow("plain") << 2.5;
        QTest::newRow("sum off by a bit") << 0.1 + 0.2;
        QTest::newRow("many digits") << 123456789.123456789;
        QTest::newRow("small") << -0.000012345;
        QTest::newRow("huge") << 1e21;
        QTest::newRow("zero") << 0.0;
    }
    void textExportWritesNumbersInTheirShortestForm()
    {
        QFETCH(double, price);
        TestApp t;
        prepare(t);
        addLine(t, QStringLiteral("2024-03-05T09:00:00"), 7, QStringLiteral("Tea"), 1, 1, {{QStringLiteral("Price"), price}});
        Form16& f = openReports(t);
        Form16::Frame& fr = generateAllItems(f, ReportKind::SalesRecords, recordsDay, recordsDay);
        QTest::mouseClick(fr.textExport, Qt::LeftButton);
        QFile file(ReportExport::textFilePath(t.app(), ReportKind::SalesRecords));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> record = file.readAll().split('\n').at(1).chopped(1).split(',');
        QCOMPARE(QString::fromLatin1(record.at(7)), QString::number(price, 'g', 15));
        QCOMPARE(record.at(11), QByteArray("7"));
    }

    // Dates as the reports show them: day first, the time unless it is midnight; text that
    // is no date as it stands.
    void reportDatesShowDayFirst_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date and time") << QStringLiteral("2024-03-05T09:07:03") << QStringLiteral("05/03/2024 09:07:03");
        QTest::newRow("midnight") << QStringLiteral("2024-03-05T00:00:00") << QStringLiteral("05/03/2024");
        QTest::newRow("blank between") << QStringLiteral("2024-12-31 23:59:59") << QStringLiteral("31/12/2024 23:59:59");
        QTest::newRow("date only") << QStringLiteral("2024-03-05") << QStringLiteral("05/03/2024");
        QTest::newRow("no such day") << QStringLiteral("2023-02-29T10:00:00") << QStringLiteral("2023-02-29T10:00:00");
        QTest::newRow("no such hour") << QStringLiteral("2024-03-05T24:10:00") << QStringLiteral("2024-03-05T24:10:00");
        QTest::newRow("text") << QStringLiteral("yesterday") << QStringLiteral("yesterday");
        QTest::newRow("empty") << QString() << QString();
    }
    void reportDatesShowDayFirst()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(reportDateText(stored), shown);
    }

    // Every report at the layout a new data folder holds: no two texts of one line, titles,
    // records or totals, are drawn over each other, on paper or on the screen canvas.
    void defaultLayoutsDrawNoTextOverAnother_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("toPrinter");
        for (bool printer : {true, false}) {
            const char* surface = printer ? "printed" : "screen";
            QTest::addRow("sales records, %s", surface) << int(ReportKind::SalesRecords) << printer;
            QTest::addRow("sales summary, %s", surface) << int(ReportKind::SalesSummary) << printer;
            QTest::addRow("inwards goods, %s", surface) << int(ReportKind::InwardsGoods) << printer;
        }
    }
    void defaultLayoutsDrawNoTextOverAnother()
    {
        QFETCH(int, kind);
        QFETCH(bool, toPrinter);
        TestApp t;
        prepare(t);
        // A shop's ordinary figures: a full date and time, five-figure references, a stock
        // number of 13 digits (a shop that numbers its stock by the barcode) and amounts in
        // the thousands.
        addLine(t, QStringLiteral("2026-12-05T14:35:07"), 10234, QStringLiteral("Banana Bread"), 12, 1234.56,
                {{QStringLiteral("StockNo"), QStringLiteral("9300633001234")}, {QStringLiteral("Unit"), QStringLiteral("each")},
                 {QStringLiteral("Tax1"), 112.23}, {QStringLiteral("Tax2"), 0.0}, {QStringLiteral("Tax"), 112.23},
                 {QStringLiteral("Profit"), 456.78}, {QStringLiteral("UserName"), QStringLiteral("Manager")},
                 {QStringLiteral("Customer"), QStringLiteral("1024")}, {QStringLiteral("CashSale"), 1}});
        addSummary(t, QStringLiteral("2026-12-05T14:35:07"), 10234,
                   {{QStringLiteral("GrossTaxed"), 1234.56}, {QStringLiteral("Discount"), 12.34}, {QStringLiteral("Net"), 1222.22},
                    {QStringLiteral("TotalTaxed"), 1222.22}, {QStringLiteral("Tax1"), 111.11}, {QStringLiteral("NetTax"), 111.11},
                    {QStringLiteral("Profit"), 456.78}, {QStringLiteral("CashPd"), 1300.0},
                    {QStringLiteral("Type"), t.app().text(985)}});
        t.insertRow(DataFile::Stock, QStringLiteral("InwardsGoods"),
                    {{QStringLiteral("Date"), QStringLiteral("2026-12-05T14:35:07")}, {QStringLiteral("Group"), QStringLiteral("Bakery")},
                     {QStringLiteral("Item"), QStringLiteral("Banana Bread")}, {QStringLiteral("BarcodeNo"), QStringLiteral("9300633001234")},
                     {QStringLiteral("StockNo"), QStringLiteral("100234")}, {QStringLiteral("Unit"), QStringLiteral("each")},
                     {QStringLiteral("Cost"), 2.5}, {QStringLiteral("StockCount"), 480.0}, {QStringLiteral("TaxRate"), 10.0},
                     {QStringLiteral("Tax2Rate"), 0.0}, {QStringLiteral("Tax"), 120.0}, {QStringLiteral("Tax2"), 0.0}});
        Form16& f = openReports(t);
        f.recordPrintsOnly = true;
        const QString day = QStringLiteral("05 Dec 2026");
        Form16::Frame& fr = generateAllItems(f, ReportKind(kind), day, day);
        const CanvasItemList drawn = printOrView(t, f, fr, toPrinter);
        QVERIFY(totalsLine(drawn, totalsLabel(t, toPrinter)).items.size() > 0);
        const QStringList overlaps = overlappingTexts(drawn);
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QStringLiteral("; "))));
    }

    // A report printed can be exported as it was printed: Print leaves the export buttons
    // usable, and the export writes the records printed; View and Print wait for the next
    // Generate.
    void printLeavesTheExportsUsable()
    {
        TestApp t;
        prepare(t);
        addLine(t, QStringLiteral("2024-03-05T09:00:00"), 7, QStringLiteral("Tea"), 2, 4.4);
        Form16& f = openReports(t);
        f.recordPrintsOnly = true;
        Form16::Frame& fr = generateAllItems(f, ReportKind::SalesRecords, recordsDay, recordsDay);
        QTest::mouseClick(fr.print, Qt::LeftButton);
        QVERIFY(!f.lastPrinted.empty());
        QVERIFY(!fr.view->isEnabled() && !fr.print->isEnabled());
        QVERIFY(fr.textExport->isEnabled() && fr.excelExport->isEnabled());
        t.dialogs().clear();
        QTest::mouseClick(fr.textExport, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1229, 1337}));
        QFile file(ReportExport::textFilePath(t.app(), ReportKind::SalesRecords));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].contains(",Tea,"));
    }

    void inwardsGoodsValueIsCostTimesQuantity()
    {
        TestApp t;
        prepare(t);
        placeEveryColumn(t, ReportLayouts::Layout::PrinterInwardsGoodsColumns);
        t.insertRow(DataFile::Stock, QStringLiteral("InwardsGoods"),
                    {{QStringLiteral("Date"), QStringLiteral("2024-03-05T08:00:00")}, {QStringLiteral("Item"), QStringLiteral("Tea")},
                     {QStringLiteral("Group"), QStringLiteral("G1")}, {QStringLiteral("Cost"), 2.5},
                     {QStringLiteral("StockCount"), 4.0}, {QStringLiteral("StockValue"), 999.0}, {QStringLiteral("Tax"), 1.0},
                     {QStringLiteral("Tax2"), 0.25}});
        Form16& f = openReports(t);
        f.recordPrintsOnly = true;
        Form16::Frame& fr = generateAllItems(f, ReportKind::InwardsGoods, recordsDay, recordsDay);
        QTest::mouseClick(fr.print, Qt::LeftButton);
        ReportLayouts& layouts = reportLayouts(t.app());
        QVERIFY(layouts.isPrinted(11));
        const TotalsLine line = totalsLine(f.lastPrinted, totalsLabel(t, true));
        QCOMPARE(line.at(layouts.x(11)), QStringLiteral("10.00"));
        QCOMPARE(line.at(layouts.x(18)), QStringLiteral("1.00"));
        QCOMPARE(line.at(layouts.x(19)), QStringLiteral("0.25"));
        QVERIFY(!layouts.isPrinted(12));
    }
};

QV_TEST(ReportOutputTest)
#include "ReportOutputTest.moc"
