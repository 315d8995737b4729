/*
 * Checks how the 24 positions of a report layout get their millimetres, twips and titles. A test
 * writes position fields into the settings rows, selects a layout through a numbered procedure,
 * 201 to 204 for the screen and 205 to 208 for the printer, and reads the result from the one
 * ReportLayouts object of the program. The selection is the step that takes in changed rows and
 * language texts, so tests select again after a write. Stored values and texts are made
 * recognisable, so a wrong source shows up as a wrong number or title.
 */
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "printing/ReportLayouts.h"
#include "support/TestApp.h"
#include "support/ShopSteps.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;
using Layout = ReportLayouts::Layout;

namespace {

// Every language text a title is built from, as "t<n>", so a title shows which texts it
// was built from.
const QList<int> titleTexts{623, 624, 626, 627, 630, 636, 638, 641, 643, 644, 645, 646, 656, 657, 658, 659, 660,
                            677, 685, 686, 695, 698, 738, 740, 762, 768, 798, 850, 854, 862, 863, 1001, 1002,
                            1003, 1004, 1005, 1006, 1008, 1009, 1010, 1011, 1012, 1078, 1080, 1097, 1119, 1120,
                            1121, 1122};

// PreOptionClick answers false for a number it has no procedure for. Turning that into a failure
// here lets the loops over option numbers do without a check of their own.
void callProcedure(ReportLayouts& layouts, int option)
{
    if (!layouts.PreOptionClick(option))
        QFAIL("no such procedure");
}

} // namespace

class ReportLayoutsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TestApp> t;

    App& app() { return t->app(); }
    Database& prefs() { return t->db(DataFile::Prefs); }

    void writeRow(const QString& table, const QVariantMap& fields) { t->writeSettingsRow(table, fields); }

    // Distinct positions for every field of every layout: base + k.
    void fillAllLayouts()
    {
        // The bases lie 100 apart and k ends at 24, so no two fields hold the same number: SDay7
        // is 207 and PStock24 is 824. A layout that read its neighbour's field would be caught by
        // its value.
        const QList<QPair<QString, int>> stems{{"SSales", 100}, {"SDay", 200}, {"SSum", 300}, {"SStock", 400},
                                               {"PSales", 500}, {"PDay", 600}, {"PSum", 700}, {"PStock", 800}};
        QVariantMap one, two;
        for (const auto& [stem, base] : stems) {
            for (int k = 1; k <= 24; ++k)
                one.insert(stem + QString::number(k), base + k);
        }
        for (int k = 1; k <= 24; ++k) {
            // The inwards goods positions live in the second table, with the number inside the
            // name, as in SStock13ig. They run from 901 to 924 for the screen and from 951 to 974
            // for the printer, clear of the bases above.
            two.insert(QStringLiteral("SStock%1ig").arg(k), 900 + k);
            two.insert(QStringLiteral("PStock%1ig").arg(k), 950 + k);
        }
        writeRow(QStringLiteral("PrintSettings"), one);
        writeRow(QStringLiteral("PrintSettings2"), two);
    }

private slots:
    // Qt runs this before every test function and again for every data row, so each case starts
    // from a new program and rows written by one case cannot reach the next.
    void init()
    {
        t = std::make_unique<qvtest::TestApp>();
        for (int n : titleTexts)
            app().language().setText(n, QStringLiteral("t%1").arg(n));
        // Replaces the "t1097" set by the loop. This text stands directly before the currency in
        // the sales titles, as in "@$ GST", and a single sign keeps the expected lists readable.
        app().language().setText(1097, QStringLiteral("@"));
        // The first currency of the currency convertor's table, which the start takes into the run.
        writeRow(QStringLiteral("conversion"), {{"Curr1", "EUR"}, {"Conv1", 1.5}});
        qvtest::startAsTheShop(app());
        // The known scale of 1.25 is what the screen twips below are worked out with, and EURO at
        // 0 makes the two-tax titles the starting point.
        writeRow(QStringLiteral("PrintSettings"), {{"PrintMult", 1.25}, {"EURO", 0}});
        // Group05 and Group06 supply the tax names that appear in the sales titles, and the
        // inwards goods switch starts off.
        writeRow(QStringLiteral("Global3"), {{"Group05", "GST"}, {"Group06", "VAT"}, {"InwardsGoodsOn", 0}});
    }
    void cleanup() { t.reset(); }

    void eachProcedureLoadsItsLayout_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("inwardsGoods");
        QTest::addColumn<int>("base");   // stored position k is base + k
        QTest::addColumn<bool>("screen");
        QTest::addColumn<QList<int>>("titled"); // positions that carry a title

        // The layouts differ in which positions carry a title: 1 to 19, 1 to 17, all 24, or, for
        // inwards goods, 1 to 11 and 16 to 19.
        QList<int> first19, first17, all24, inwards;
        for (int k = 1; k <= 24; ++k) {
            all24 << k;
            if (k <= 19)
                first19 << k;
            if (k <= 17)
                first17 << k;
            if (k <= 11 || (k >= 16 && k <= 19))
                inwards << k;
        }
        QTest::newRow("201 screen sales") << 201 << false << 100 << true << first19;
        QTest::newRow("202 screen sales report") << 202 << false << 200 << true << first17;
        QTest::newRow("203 screen summary") << 203 << false << 300 << true << all24;
        QTest::newRow("204 screen stock") << 204 << false << 400 << true << first19;
        // With the inwards goods switch on, the same procedure number reads another set of fields,
        // which is why 204 and 208 appear twice with different bases.
        QTest::newRow("204 screen inwards goods") << 204 << true << 900 << true << inwards;
        QTest::newRow("205 printer sales") << 205 << false << 500 << false << first19;
        QTest::newRow("206 printer sales report") << 206 << false << 600 << false << first17;
        QTest::newRow("207 printer summary") << 207 << false << 700 << false << all24;
        QTest::newRow("208 printer stock") << 208 << false << 800 << false << first19;
        QTest::newRow("208 printer inwards goods") << 208 << true << 950 << false << inwards;
    }

    void eachProcedureLoadsItsLayout()
    {
        QFETCH(int, option);
        QFETCH(bool, inwardsGoods);
        QFETCH(int, base);
        QFETCH(bool, screen);
        QFETCH(QList<int>, titled);

        fillAllLayouts();
        auto& layouts = reportLayouts(app());
        // The switch is set before the procedure is called, because the call is what picks between
        // the stock and the inwards goods layout.
        layouts.setInwardsGoodsLayout(inwardsGoods);
        callProcedure(layouts, option);

        for (int k = 1; k <= 24; ++k) {
            // Positions 12 to 15 have no column in the inwards goods layouts. The row does hold
            // numbers there, 912 to 915 for the screen, so a 0 shows that they are ignored.
            const bool noColumn = inwardsGoods && k >= 12 && k <= 15;
            const double mm = noColumn ? 0 : base + k;
            QCOMPARE(layouts.mm(k), mm);
            // A millimetre counts as 57 twips, and the screen applies the scale as well. Position
            // 1 of procedure 201 is 101 mm, giving 101 x 1.25 x 57 = 7196.25 twips, while 501 mm
            // on the printer gives 28557.
            QCOMPARE(layouts.twips(k), screen ? mm * 1.25 * 57 : mm * 57);
            // Compares in both directions: a listed position without a title fails, and so does a
            // title on a position that is not listed.
            QCOMPARE(layouts.title(k).isEmpty(), !titled.contains(k));
        }
    }

    void twipsFollowTheMedium()
    {
        writeRow(QStringLiteral("PrintSettings"), {{"PSum24", 180}, {"SSales1", 35}, {"SSales2", 0}});
        auto& layouts = reportLayouts(app());

        layouts.PreOption207Click();
        // 180 mm x 57 = 10260. The scale of 1.25 is stored at this point too, but must not touch a
        // printer layout.
        QCOMPARE(layouts.twips(24), 10260.0);
        QCOMPARE(layouts.x(24), 10260);

        layouts.PreOption201Click();
        QCOMPARE(layouts.twips(1), 2493.75); // 35 mm x 1.25 x 57
        QCOMPARE(layouts.x(1), 2493);        // printed at the whole twips
        // A position of 0 keeps its title but is not printed.
        QCOMPARE(layouts.twips(2), 0.0);
        QVERIFY(!layouts.isPrinted(2));
        QCOMPARE(layouts.title(2), QStringLiteral("t623"));

        // A scale that is missing or unusable draws the screen layout unscaled.
        writeRow(QStringLiteral("PrintSettings"), {{"PrintMult", QVariant()}});
        // Selected again so that the emptied scale is taken in; 35 mm then gives 1995 twips.
        layouts.PreOption201Click();
        QCOMPARE(layouts.twips(1), 35.0 * 57);
    }

    void emptyPositionIsNotPrintedInsteadOfKeepingThePreviousLayout()
    {
        // PSales3 is filled and PDay3 is empty, so a selection that skipped empty fields would
        // leave the 50 of the sales layout standing at position 3. Text that is no number, as in
        // PDay4, counts as not printed too.
        writeRow(QStringLiteral("PrintSettings"), {{"PSales3", 50}, {"PDay3", QVariant()}, {"PDay4", QStringLiteral("x")}});
        auto& layouts = reportLayouts(app());
        layouts.PreOption205Click();
        QCOMPARE(layouts.mm(3), 50.0);
        layouts.PreOption206Click();
        QCOMPARE(layouts.mm(3), 0.0);
        QCOMPARE(layouts.twips(3), 0.0);
        QVERIFY(!layouts.isPrinted(3));
        QVERIFY(!layouts.isPrinted(4));
    }

    void inwardsGoodsVariantFollowsTheSetting()
    {
        writeRow(QStringLiteral("PrintSettings"), {{"SStock13", 131}});
        // Position 13 is filled in both tables with different numbers. 131 can therefore only come
        // from the stock layout, and 99 must not appear at all.
        writeRow(QStringLiteral("PrintSettings2"), {{"SStock13ig", 99}, {"SStock16ig", 140}});
        auto& layouts = reportLayouts(app());

        layouts.setInwardsGoodsLayout(true);
        QVERIFY(layouts.InwardsGoodsLayout());
        layouts.PreOption204Click();
        QCOMPARE(layouts.selectedLayout(), std::optional(Layout::ScreenInwardsGoodsColumns));
        QCOMPARE(layouts.mm(13), 0.0); // whatever the row holds at 12 to 15
        QCOMPARE(layouts.title(13), QString());
        // Past the gap the stored positions count again, with their numbers unchanged.
        QCOMPARE(layouts.mm(16), 140.0);

        layouts.setInwardsGoodsLayout(false);
        layouts.PreOption204Click();
        QCOMPARE(layouts.selectedLayout(), std::optional(Layout::ScreenStockColumns));
        QCOMPARE(layouts.mm(13), 131.0);
        QCOMPARE(layouts.title(13), QStringLiteral("t686"));
    }

    void salesTitles_data()
    {
        QTest::addColumn<bool>("euro");
        QTest::addColumn<QString>("tax2");
        QTest::addColumn<QStringList>("titles"); // 5 to 19

        // titles[0] belongs to position 5. With two taxes, 5 to 11 carry the mark of text 1097, 12
        // to 18 repeat the same seven amounts without it, and 19 is the percentage.
        QTest::newRow("two taxes") << false << QStringLiteral("VAT")
                                   << QStringList{"@$ t685",     "@$ GST",     "@$ VAT",     "@$ t1004",
                                                  "@$ t1078 GST", "@$ t1078 VAT", "@$ t686",    "$ t685",
                                                  "$ GST",       "$ VAT",      "$ t1004",    "$ t1078 GST",
                                                  "$ t1078 VAT", "$ t686",     "% t1004"};
        // An empty second tax name still leaves titles (and so columns) at 7 and 14.
        QTest::newRow("two taxes, no second name") << false << QString()
                                                   << QStringList{"@$ t685",  "@$ GST",      "@$ ",     "@$ t1004",
                                                                  "@$ t1078 GST", "@$ t1078 ", "@$ t686", "$ t685",
                                                                  "$ GST",    "$ ",          "$ t1004", "$ t1078 GST",
                                                                  "$ t1078 ", "$ t686",      "% t1004"};
        // With euro, each of three amounts takes two positions, one in $ and one in EUR: 5 to 10
        // with the mark, 11 to 16 without it. The percentage moves up to 17, and 18 and 19 stay
        // without a title.
        QTest::newRow("euro") << true << QStringLiteral("VAT")
                              << QStringList{"@$ t1080 GST", "@EUR t1080 GST", "@$ GST",        "@EUR GST",
                                             "@$ t1078 GST", "@EUR t1078 GST", "$ t1080 GST",   "EUR t1080 GST",
                                             "$ GST",        "EUR GST",        "$ t1078 GST",   "EUR t1078 GST",
                                             "% t1004",      "",               ""};
    }

    void salesTitles()
    {
        QFETCH(bool, euro);
        QFETCH(QString, tax2);
        QFETCH(QStringList, titles);
        writeRow(QStringLiteral("PrintSettings"), {{"EURO", euro ? 1 : 0}});
        writeRow(QStringLiteral("Global3"), {{"Group06", tax2}});

        auto& layouts = reportLayouts(app());
        // Screen and printer sales share one set of titles, so both procedures are held to the
        // same list.
        for (int option : {201, 205}) {
            callProcedure(layouts, option);
            QCOMPARE(layouts.title(1), QStringLiteral("t643"));
            QCOMPARE(layouts.title(4), QStringLiteral("t630"));
            for (int k = 5; k <= 19; ++k)
                QCOMPARE(layouts.title(k), titles[k - 5]);
            for (int k = 20; k <= 24; ++k)
                QCOMPARE(layouts.title(k), QString());
        }
    }

    void reportTitlesComeFromTheLanguageTable()
    {
        auto& layouts = reportLayouts(app());
        layouts.PreOption203Click();
        QCOMPARE(layouts.title(1), QStringLiteral("t768"));
        QCOMPARE(layouts.title(3), QStringLiteral("t1002"));
        QCOMPARE(layouts.title(21), QStringLiteral("t1012"));
        QCOMPARE(layouts.title(24), QStringLiteral("t677"));
        layouts.PreOption202Click();
        QCOMPARE(layouts.title(6), QStringLiteral("t626"));
        QCOMPARE(layouts.title(17), QStringLiteral("t1005"));
        // Position 18 has a title in the summary selected just before, so an empty one here shows
        // that the old title was cleared.
        QCOMPARE(layouts.title(18), QString());
        // A changed language text shows at the next selection.
        app().language().setText(768, QStringLiteral("Datum"));
        layouts.PreOption202Click();
        QCOMPARE(layouts.title(1), QStringLiteral("Datum"));
    }

    void selectionReadsPendingSettingsAndWritesNothing()
    {
        auto& layouts = reportLayouts(app());
        // Before the first selection: the design captions, nothing selected.
        QVERIFY(!layouts.selectedLayout());
        // Until something is selected, a title is simply the position's own number.
        QCOMPARE(layouts.title(1), QStringLiteral("1"));
        QCOMPARE(layouts.title(24), QStringLiteral("24"));

        const auto before = t->row(DataFile::Prefs, QStringLiteral("PrintSettings"));
        const auto before2 = t->row(DataFile::Prefs, QStringLiteral("PrintSettings2"));
        // Changes the record without storing it, so the 77 exists in memory while the file keeps
        // its old value.
        app().settings().setField(QStringLiteral("PrintSettings"), QStringLiteral("PSales1"), 77);
        QSignalSpy spy(&layouts, &ReportLayouts::layoutSelected);
        for (int option = 201; option <= 208; ++option)
            callProcedure(layouts, option);
        // Selects a layout that the loop has already been through. The loop's eight selections and
        // this one make the nine signals, so choosing a layout a second time is announced as well.
        layouts.PreOption205Click();
        QCOMPARE(spy.count(), 9);
        QCOMPARE(layouts.mm(1), 77.0); // the record's pending value, as the editor left it
        QCOMPARE(t->row(DataFile::Prefs, QStringLiteral("PrintSettings")), before);
        QCOMPARE(t->row(DataFile::Prefs, QStringLiteral("PrintSettings2")), before2);
        QVERIFY(!app().settings().hasPending(QStringLiteral("PrintSettings2")));
        // The same object comes back for the same program, so a reference taken once stays usable
        // through later selections.
        QCOMPARE(&reportLayouts(app()), &layouts);
    }

    void defaultPositionsFitTheLayouts()
    {
        // Reset with Printer Sales and Euro ticked.
        const auto euro = ReportLayouts::defaultPositions(Layout::PrinterSalesColumns, true);
        // Sixteen numbers are given and the remaining eight are 0. The positions in use are 1 to
        // 4, 9, 10, 15 and 16; the last four are the $ and EUR pairs of the t1078 amounts in the
        // euro titles.
        const std::array<int, 24> expected{8, 35, 87, 101, 0, 0, 0, 0, 131, 149, 0, 0, 0, 0, 166, 184};
        QCOMPARE(euro, expected);

        // Every default column has a title in its layout (the editor only lets those be edited).
        auto& layouts = reportLayouts(app());
        // Walks the layouts by their number, which relies on the enumeration running without gaps
        // from the first screen layout to the last printer layout. A layout added outside these
        // two ends would not be covered.
        for (int l = int(Layout::ScreenSalesColumns); l <= int(Layout::PrinterInwardsGoodsColumns); ++l) {
            for (bool euroSet : {false, true}) {
                // titlesOf takes the euro switch from the stored row, while defaultPositions gets
                // it as an argument. Both have to agree, or the positions would be held against
                // the titles of the other mode.
                writeRow(QStringLiteral("PrintSettings"), {{"EURO", euroSet ? 1 : 0}});
                const auto titles = layouts.titlesOf(Layout(l));
                const auto positions = ReportLayouts::defaultPositions(Layout(l), euroSet);
                for (int k = 1; k <= 24; ++k) {
                    if (positions[k - 1] > 0)
                        QVERIFY2(!titles[k - 1].isEmpty(), qPrintable(QStringLiteral("layout %1 position %2").arg(l).arg(k)));
                }
            }
        }
    }
};

QV_TEST(ReportLayoutsTest)
#include "ReportLayoutsTest.moc"
