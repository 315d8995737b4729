/*
 * Drives the customer register's print buttons and checks what gets drawn, both on the canvas
 * window and in the items recorded for the printer. Each test fills a fresh TestApp with customers
 * and postings, presses the buttons and reduces the drawing to its texts, in which totals are
 * found by the label standing before them. The first two tests check which records and sums
 * appear. The last makes the reads of a drawing fail one after another and checks that a sum is
 * either whole or absent.
 */
#include "RegisterFixture.h"
#include "registers/Form11.h"
#include "printing/Form61.h"
#include "core/data/DataFiles.h"
#include "support/FaultyVfs.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QRadioButton>

using namespace qv;
using namespace qvtest;
using namespace regtest;

namespace {

QStringList texts(const CanvasItemList& items)
{
    QStringList out;
    for (const CanvasItem& i : items)
        if (i.kind == CanvasItem::Kind::Text)
            out << i.text;
    return out;
}

// The text drawn right after `label` on the same line.
QString after(const CanvasItemList& items, const QString& label, int skip = 0)
{
    // The first label with a neighbour at the same height wins, and skip counts on from that
    // neighbour in drawing order. With the label at index 4, skip 0 gives item 5 and skip 2 gives
    // item 7. The caller must know that the line holds that many texts.
    for (size_t i = 0; i + 1 < items.size(); ++i)
        if (items[i].text == label && items[i + 1].pos.y() == items[i].pos.y())
            return items[i + 1 + size_t(skip)].text;
    // An empty string means that no such label was drawn; the failed-read test takes it as "no
    // totals".
    return {};
}

} // namespace

class RegisterPrintsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the faulty file layer is in place before a TestApp opens
    // its data files. It does nothing to reads until a test arms it.
    void initTestCase() { FaultyVfs::install(); }

    // The list of all customers totals every balance; the debtors list leaves out the
    // records whose balance is 0, credits included in it. On the canvas and on paper.
    void listTotalsTheBalancesListed_data()
    {
        QTest::addColumn<bool>("debtors");
        QTest::addColumn<bool>("toPrinter");
        QTest::addColumn<int>("rows");
        // Three customers are stored with balances -10, 0 and 25; the debtors rows expect 2
        // because only the 0 drops out.
        QTest::newRow("all, canvas") << false << false << 3;
        QTest::newRow("debtors, canvas") << true << false << 2;
        QTest::newRow("debtors, printer") << true << true << 2;
    }
    void listTotalsTheBalancesListed()
    {
        QFETCH(bool, debtors);
        QFETCH(bool, toPrinter);
        QFETCH(int, rows);
        TestApp t;
        prepare(t);
        addCustomer(t, QStringLiteral("A1"), QStringLiteral("Owes"), -10, 1);
        addCustomer(t, QStringLiteral("A2"), QStringLiteral("Even"), 0, 2);
        addCustomer(t, QStringLiteral("A3"), QStringLiteral("InCredit"), 25, 3);
        for (const auto& [no, amount] : {std::pair{"A1", -10.0}, std::pair{"A3", 25.0}})
            t.insertRow(DataFile::Customer, QStringLiteral("InvoiceRecord"),
                        {{QStringLiteral("CustomerNo"), QLatin1String(no)}, {QStringLiteral("Received"), amount}});
        Form11& f = t.app().form<Form11>();
        t.app().show(f);
        // Set before a print button is pressed, as the printer rows take their drawing from
        // lastPrinted.
        f.recordPrintsOnly = true;
        (debtors ? f.Option2 : f.Option1)->setChecked(true);
        CanvasItemList drawn;
        if (toPrinter) {
            QTest::mouseClick(f.Command9, Qt::LeftButton);
            drawn = f.lastPrinted;
        } else {
            QTest::mouseClick(f.Command15, Qt::LeftButton);
            Form61* canvas = t.app().loadedForm<Form61>();
            QVERIFY(canvas && canvas->isVisible());
            // The register is disabled while the canvas is up; closing the canvas must enable it
            // again, which is checked at the end.
            QVERIFY(!f.isEnabled());
            drawn = canvas->canvas().items();
        }
        const QStringList shown = texts(drawn);
        QCOMPARE(shown.contains(QStringLiteral("Even")), !debtors);
        // Counting the names, instead of only looking for them, also catches a customer listed
        // twice.
        QCOMPARE(int(shown.count(QStringLiteral("Owes")) + shown.count(QStringLiteral("Even")) + shown.count(QStringLiteral("InCredit"))),
                 rows);
        // -10 + 0 + 25 = 15, and leaving out the zero balance changes nothing, so both lists
        // expect the same total.
        QCOMPARE(after(drawn, t.app().text(1020) + QStringLiteral(" $")), QStringLiteral("15.00"));
        // Expected on the printer as well as on the canvas.
        QCOMPARE(t.app().state().CustomerReportToCanvas, qint16(1));
        if (!toPrinter) {
            // The canvas's Close goes back to the register.
            QTest::mouseClick(t.app().loadedForm<Form61>()->Command1, Qt::LeftButton);
            QVERIFY(f.isEnabled() && f.isVisible());
            QVERIFY(!t.app().isLoaded<Form61>());
        }
    }

    // The account history takes the same date range on screen and on paper, the end day
    // whole; with Layby only the lay-by payments and the received total.
    void historyTakesTheDateRangeOnBothSurfaces_data()
    {
        QTest::addColumn<bool>("toPrinter");
        QTest::newRow("canvas") << false;
        QTest::newRow("printer") << true;
    }
    void historyTakesTheDateRangeOnBothSurfaces()
    {
        QFETCH(bool, toPrinter);
        TestApp t;
        prepare(t);
        addCustomer(t, QStringLiteral("C1"), QStringLiteral("Brown"), 0, 1);
        auto post = [&](const char* when, double invoice, double received, bool layby, const char* details) {
            t.insertRow(DataFile::Customer, QStringLiteral("InvoiceRecord"),
                        {{QStringLiteral("CustomerNo"), QStringLiteral("C1")}, {QStringLiteral("Date"), QLatin1String(when)},
                         {QStringLiteral("Invoice"), invoice}, {QStringLiteral("Received"), received},
                         {QStringLiteral("Layby"), layby ? 1 : 0}, {QStringLiteral("Details"), QLatin1String(details)}});
        };
        // The four postings sit around the edges of January: an hour before it, on its first day,
        // during its last day and at the midnight that ends it. An end date taken as 31 January
        // 00:00 would lose the third, and one that included the next midnight would let in the
        // fourth.
        post("2023-12-31T23:00:00", -5, 0, false, "before");
        post("2024-01-01T10:00:00", -30, 0, false, "first day");
        post("2024-01-31T10:00:00", 0, 12, true, "last day");
        post("2024-02-01T00:00:00", 0, 7, false, "after");
        Form11& f = t.app().form<Form11>();
        t.app().show(f);
        f.recordPrintsOnly = true;
        QTest::mouseClick(f.Command16, Qt::LeftButton);
        typeInto(f.Text35, QStringLiteral("1 Jan 2024"));
        typeInto(f.Text36, QStringLiteral("31/01/2024"));
        // The focus event is sent by hand and handled before sendEvent returns, so the box has
        // already rewritten 31/01/2024 in its own format when it is compared.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(f.Text36, &leave);
        QCOMPARE(f.Text36->text(), QStringLiteral("31 Jan 2024"));
        auto draw = [&]() -> CanvasItemList {
            if (toPrinter) {
                QTest::mouseClick(f.Command17, Qt::LeftButton);
                return f.lastPrinted;
            }
            QTest::mouseClick(f.Command14, Qt::LeftButton);
            // Copied before Command1 is pressed, since closing the canvas unloads the form that
            // owns the items.
            CanvasItemList items = t.app().loadedForm<Form61>()->canvas().items();
            QTest::mouseClick(t.app().loadedForm<Form61>()->Command1, Qt::LeftButton);
            return items;
        };
        CanvasItemList drawn = draw();
        QStringList shown = texts(drawn);
        QVERIFY(shown.contains(QStringLiteral("first day")));
        QVERIFY(shown.contains(QStringLiteral("last day")));
        QVERIFY(!shown.contains(QStringLiteral("before")));
        QVERIFY(!shown.contains(QStringLiteral("after")));
        const QString label = t.app().text(1020) + QStringLiteral(" $");
        // Three sums follow the label: invoiced, received and the two together, -30 + 12 = -18.
        // Had the postings outside the range slipped in, they would read -35, 19 and -16.
        QCOMPARE(after(drawn, label, 0), QStringLiteral("-30.00"));
        QCOMPARE(after(drawn, label, 1), QStringLiteral("12.00"));
        QCOMPARE(after(drawn, label, 2), QStringLiteral("-18.00"));

        f.Check5->setChecked(true);
        drawn = draw();
        shown = texts(drawn);
        QVERIFY(!shown.contains(QStringLiteral("first day")));
        QVERIFY(shown.contains(QStringLiteral("last day")));
        // With Layby ticked the received total is the first text after the label, where the
        // invoiced total stood before.
        QCOMPARE(after(drawn, label, 0), QStringLiteral("12.00"));
    }

    // A read that fails while the account history walks the postings is reported, and no
    // totals are drawn: those of the postings read before it would pass for the account's.
    // On paper nothing is printed then: a history cut short is no account history. Every
    // read of the drawing fails in turn, the files opened anew each time so that the
    // postings are read from the disk.
    void historyWithAFailedReadShowsNoShortTotals_data()
    {
        QTest::addColumn<bool>("toPrinter");
        QTest::newRow("canvas") << false;
        QTest::newRow("printer") << true;
    }
    void historyWithAFailedReadShowsNoShortTotals()
    {
        QFETCH(bool, toPrinter);
        TestApp t;
        prepare(t);
        addCustomer(t, QStringLiteral("C1"), QStringLiteral("Brown"), 0, 1);
        // Enough postings to fill many pages of the file.
        const int postings = 200;
        // The long details spread the postings over many pages, so that reads can fail partway
        // through them. The whole sums are 200 x -2 = -400 and 200 x 1 = 200.
        for (int i = 0; i < postings; ++i)
            t.insertRow(DataFile::Customer, QStringLiteral("InvoiceRecord"),
                        {{QStringLiteral("CustomerNo"), QStringLiteral("C1")},
                         {QStringLiteral("Date"), QStringLiteral("2024-01-10T10:00:00")},
                         {QStringLiteral("Invoice"), -2.0}, {QStringLiteral("Received"), 1.0},
                         {QStringLiteral("Layby"), 0},
                         {QStringLiteral("Details"), QStringLiteral("posting %1 ").arg(i).repeated(8)}});
        Form11& f = t.app().form<Form11>();
        t.app().show(f);
        f.recordPrintsOnly = true;
        QTest::mouseClick(f.Command16, Qt::LeftButton);
        typeInto(f.Text35, QStringLiteral("1 Jan 2024"));
        typeInto(f.Text36, QStringLiteral("31 Jan 2024"));
        const QString label = t.app().text(1020) + QStringLiteral(" $");
        int failed = 0;
        // n is the number of the read that fails. The loop ends at the first n the drawing does
        // not reach, so each read up to there has failed once.
        for (int n = 1;; ++n) {
            t.app().data().closeAll();
            // The dialog calls pile up over the rounds; only those past this mark belong to the
            // coming press.
            const qsizetype from = t.dialogs().calls.size();
            // Without this, a press that prints nothing would leave the items of the round before,
            // and they would pass for a fresh print.
            f.lastPrinted.clear();
            FaultyVfs::arm(FaultyVfs::Kind::Read, n);
            QTest::mouseClick(toPrinter ? f.Command17 : f.Command14, Qt::LeftButton);
            FaultyVfs::disarm();
            const bool met = FaultyVfs::fired();
            Form61* shown = toPrinter ? nullptr : t.app().loadedForm<Form61>();
            // The canvas may not have come up after a failed read; an empty list then stands for
            // its drawing.
            const CanvasItemList drawn = toPrinter ? f.lastPrinted : shown ? shown->canvas().items() : CanvasItemList{};
            if (shown)
                QTest::mouseClick(shown->Command1, Qt::LeftButton);
            const bool told = t.dialogs().calls.size() > from;
            const QString charged = after(drawn, label, 0);
            if (!charged.isEmpty()) {
                // Totals drawn are the account's whole, whatever else failed on the way.
                QCOMPARE(charged, QStringLiteral("-400.00"));
                QCOMPARE(after(drawn, label, 1), QStringLiteral("200.00"));
            } else {
                // Missing totals are accepted only together with a dialog raised during this
                // press.
                QVERIFY2(told, qPrintable(QStringLiteral("read %1: no totals and no message").arg(n)));
                // Paper must stay empty, while the canvas may keep the lines drawn before the
                // failure as long as it shows no totals.
                QVERIFY2(!toPrinter || drawn.empty(),
                         qPrintable(QStringLiteral("read %1: a history cut short was printed").arg(n)));
                ++failed;
            }
            // Left only after the checks above, so the last round also checks a drawing that met
            // no fault.
            if (!met)
                break;
            // Stops the test from running forever if the fault were met at every n.
            QVERIFY2(n < 10000, "the fault is still met far past the reads of a drawing");
        }
        // Some of the reads failed inside the walk.
        QVERIFY(failed > 0);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QV_TEST(RegisterPrintsTest)
#include "RegisterPrintsTest.moc"
