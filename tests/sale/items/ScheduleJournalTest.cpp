#include "SaleFixture.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/PrintCanvas.h"
#include "sale/items/ScheduleJournal.h"
#include "printing/ReportLayouts.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <map>

using namespace qv;

namespace {

using Layout = ReportLayouts::Layout;

// Screen sales positions of 10 mm per column (570 twips at scale 1), except column 8,
// which is not printed.
void setPositions(qvtest::TestApp& t, bool euro)
{
    Settings& settings = t.app().settings();
    for (int k = 1; k <= 19; ++k) {
        const QString field = ReportLayouts::storedField(Layout::ScreenSalesColumns, k);
        settings.setField(QStringLiteral("PrintSettings"), field, k == 8 ? 0 : 10 * k);
    }
    settings.setField(QStringLiteral("PrintSettings"), QStringLiteral("PrintMult"), 1);
    settings.setField(QStringLiteral("PrintSettings"), QStringLiteral("EURO"), euro ? 1 : 0);
    settings.store(QStringLiteral("PrintSettings"));
}

// The first currency of the conversion table at 2, as its window saves it, and the
// alternative format "0.000", both taken in by the start.
void prepare(qvtest::TestApp& t, bool euro)
{
    t.dbOf(DataFile::Prefs, QStringLiteral("conversion")).exec(QStringLiteral("UPDATE \"conversion\" SET \"Curr1\" = 'EUR', \"Conv1\" = 2"));
    qvtest::startAsTheShop(t.app(), {.alternativeFormat = QStringLiteral("0.000")});
    if (t.app().state().ConversionRate != 2)
        qFatal("the start did not take the conversion rate");
    setPositions(t, euro);
}

// The texts of the last line drawn, by column: a text column starts at its position, an
// amount column ends at it.
std::map<int, QString> columnsOfLastLine(const PrintCanvas& canvas)
{
    double lastY = -1;
    for (const CanvasItem& item : canvas.items()) {
        if (item.kind == CanvasItem::Kind::Text && !item.text.isEmpty())
            lastY = item.pos.y();
    }
    std::map<int, QString> out;
    for (const CanvasItem& item : canvas.items()) {
        if (item.kind != CanvasItem::Kind::Text || item.text.isEmpty() || item.pos.y() != lastY)
            continue;
        for (int k = 1; k <= 19; ++k) {
            const double x = 570.0 * k;
            const bool at = k <= 4 ? std::fabs(item.pos.x() - x) < 0.5 : std::fabs(item.pos.x() + item.width() - x) < 0.5;
            if (at)
                out[k] = item.text;
        }
    }
    return out;
}

} // namespace

class ScheduleJournalTest : public QObject
{
    Q_OBJECT

private slots:
    // 3 x 1.00 excl tax at 10 % with the conversion rate 2: local amounts in the normal
    // format, converted ones in the alternative format.
    void euroLayout()
    {
        qvtest::TestApp t;
        prepare(t, true);
        PrintCanvas canvas = PrintCanvas::recording();
        ScheduleJournal journal(t.app(), canvas);
        ScheduleJournal::Line line{QStringLiteral("N1"), QStringLiteral("Widget"), QStringLiteral("3"), QStringLiteral("each"),
                                   3, 1.00, 1.10, 3.30, 3.00, 3.30, 10};
        journal.PrintLine(line);

        const std::map<int, QString> expected{
            {1, "N1"},     {2, "Widget"}, {3, "3"},     {4, "each"},   {5, "1.00"},   {6, "2.000"},
            {7, "0.10"},   {9, "1.10"},   {10, "2.200"}, {11, "3.00"}, {12, "6.000"}, {13, "0.30"},
            {14, "0.600"}, {15, "3.30"},  {16, "6.600"}, {17, "10.00"},
        };
        QCOMPARE(columnsOfLastLine(canvas), expected);
        QCOMPARE(journal.itemCount(), 3.0);
        // The last converted amount stays for the print routines.
        QCOMPARE(t.app().state().RoundedAmount1, 6.6);
    }

    // A refund of 2 at 10.00 with 10 % tax 1 and 5 % tax 2: unit values negated, line
    // totals negative by themselves, light blue.
    void dualTaxRefundLine()
    {
        qvtest::TestApp t;
        prepare(t, false);
        PrintCanvas canvas = PrintCanvas::recording();
        ScheduleJournal journal(t.app(), canvas);
        journal.setItemCount(5);
        ScheduleJournal::Line line{QStringLiteral("N1"), QStringLiteral("Widget"), QStringLiteral("-2"), QStringLiteral("each"),
                                   -2, 10.00, 11.50, -22.00, -20.00, -23.00, 15};
        journal.PrintLine(line);

        const std::map<int, QString> expected{
            {1, "N1"},      {2, "Widget"},  {3, "-2"},      {4, "each"},    {5, "-10.00"},  {6, "-1.00"},
            {7, "-0.50"},   {9, "-11.00"},  {10, "-10.50"}, {11, "-11.50"}, {12, "-20.00"}, {13, "-2.00"},
            {14, "-1.00"},  {15, "-3.00"},  {16, "-22.00"}, {17, "-21.00"}, {18, "-23.00"}, {19, "15.00"},
        };
        QCOMPARE(columnsOfLastLine(canvas), expected);
        QCOMPARE(journal.itemCount(), 3.0);
        for (const CanvasItem& item : canvas.items()) {
            if (item.kind == CanvasItem::Kind::Text && item.text == QStringLiteral("Widget"))
                QCOMPARE(item.color, QColor(0, 0, 255));
        }
        QCOMPARE(canvas.ForeColor(), QColor(0, 0, 0));
        QVERIFY(std::fabs(t.app().state().Tax1ShareOfTax - 2.0 / 3.0) < 1e-12);
        QVERIFY(std::fabs(t.app().state().Tax2ShareOfTax - 1.0 / 3.0) < 1e-12);
    }

    void lineWithoutTaxSharesFully()
    {
        qvtest::TestApp t;
        prepare(t, false);
        PrintCanvas canvas = PrintCanvas::recording();
        ScheduleJournal journal(t.app(), canvas);
        journal.PrintLine({QStringLiteral("N2"), QStringLiteral("Bread"), QStringLiteral("1"), QStringLiteral("each"), 1, 2.5,
                           2.5, 2.5, 2.5, 2.5, 0});
        QCOMPARE(t.app().state().Tax1ShareOfTax, 1.0);
        QCOMPARE(t.app().state().Tax2ShareOfTax, 1.0);
        QCOMPARE(columnsOfLastLine(canvas).at(6), QStringLiteral("0.00"));
    }

    void headings()
    {
        qvtest::TestApp t;
        prepare(t, false);
        // Ann logs in at the transaction manager: the heading names her.
        salefixture::storeLogIn(t);
        salefixture::logIn(t);
        // The start writes the layout scale of this screen; the positions at scale 1 again.
        setPositions(t, false);
        PrintCanvas canvas = PrintCanvas::recording();
        ScheduleJournal journal(t.app(), canvas);
        journal.Form56PrintHeaders();

        QList<CanvasItem> texts;
        for (const CanvasItem& item : canvas.items()) {
            if (item.kind == CanvasItem::Kind::Text && !item.text.isEmpty())
                texts << item;
        }
        QVERIFY(texts.size() >= 3);
        // Date and time, then the operator, both at the A4 right-header position (150 mm).
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d, \\d\\d [A-Z][a-z]{2} \\d{4}$")).match(texts.at(0).text).hasMatch());
        QCOMPARE(texts.at(0).text, t.app().state().ReportDateStamp);
        QCOMPARE(texts.at(0).pos.x(), 57.0 * 150);
        QCOMPARE(texts.at(1).text, t.app().text(1081) + QStringLiteral(": Ann"));
        QCOMPARE(texts.at(1).pos.x(), 57.0 * 150);
        QVERIFY(texts.at(1).pos.y() > texts.at(0).pos.y());

        // The column titles: every printed column of the dual-tax layout, none for column 8.
        const std::map<int, QString> titles = columnsOfLastLine(canvas);
        const ReportLayouts& layouts = reportLayouts(t.app());
        for (int k = 1; k <= 19; ++k) {
            if (k != 8 && !layouts.title(k).isEmpty())
                QCOMPARE(titles.at(k), layouts.title(k));
        }
        QVERIFY(!titles.count(8));
    }

    // Lines go on down the screen while it has room; the line that finds it full starts
    // it again at the top.
    void fullCanvasIsCleared()
    {
        qvtest::TestApp t;
        prepare(t, false);
        // The sale screen's load sets where the journal's screen ends, by the layout scale.
        salefixture::storeLogIn(t);
        salefixture::logIn(t);
        setPositions(t, false);
        const int bottom = t.app().state().PreviewPageBottom;
        QVERIFY(bottom > 0);
        PrintCanvas canvas = PrintCanvas::screen(QSizeF(9000, 6000));
        ScheduleJournal journal(t.app(), canvas);
        int cleared = 0;
        journal.onCleared = [&] { ++cleared; };
        const ScheduleJournal::Line line{QStringLiteral("N1"), QStringLiteral("Widget"), QStringLiteral("1"), QStringLiteral("each"),
                                         1, 1, 1, 1, 1, 1, 0};
        int lines = 0;
        while (canvas.CurrentYPixels() <= bottom) {
            journal.PrintLine(line);
            ++lines;
            QCOMPARE(cleared, 0);
            QVERIFY(lines < 1000);
        }
        QVERIFY(lines > 1);
        QCOMPARE(canvas.texts().count(QStringLiteral("Widget")), lines);
        journal.PrintLine(line);
        QCOMPARE(cleared, 1);
        QCOMPARE(canvas.texts().count(QStringLiteral("Widget")), 1);
        QCOMPARE(journal.itemCount(), double(lines + 1));
    }
};

QV_TEST(ScheduleJournalTest)
#include "ScheduleJournalTest.moc"
