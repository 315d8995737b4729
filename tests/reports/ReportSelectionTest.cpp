#include "ReportsFixture.h"
#include "core/data/LanguageTexts.h"
#include "support/Choosers.h"
#include "support/TestRegistry.h"

#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

using namespace qv;
using namespace qvtest;
using namespace reptest;

class ReportSelectionTest : public QObject
{
    Q_OBJECT

private slots:
    // The date boxes show a whole date, and every picture button shows a picture or
    // characters its font holds (no empty-box glyph).
    void datesAndPicturesShowWhole()
    {
        TestApp t;
        prepare(t);
        Form16& f = openReports(t);
        for (QLineEdit* box : {f.Text23, f.Text24}) {
            box->setText(QStringLiteral("25 Dec 2026"));
            QStyleOptionFrame option;
            option.initFrom(box);
            option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
            const QRect inside = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
            // The line edit keeps a margin of 2 pixels on either side of its text.
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) + 4 <= inside.width(),
                     qPrintable(box->objectName()));
        }
        for (const char* name : {"Image9", "Image10", "Image1"}) {
            auto* image = f.findChild<QToolButton*>(QLatin1String(name));
            QVERIFY(image);
            if (!image->icon().isNull() && image->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            const QString text = image->text();
            QVERIFY2(!text.isEmpty(), name);
            for (const uint c : text.toUcs4())
                QVERIFY2(image->fontMetrics().inFontUcs4(c), name);
        }
    }

    // The date range takes in the whole end day: a one-day report holds the day's sales
    // from midnight to 23:59:59 and nothing of the next day. The end box starts on today.
    void dateRangeIncludesTheWholeEndDay()
    {
        TestApp t;
        prepare(t);
        addLine(t, QStringLiteral("2024-03-04T23:59:59"), 1, QStringLiteral("Before"), 1, 1);
        addLine(t, QStringLiteral("2024-03-05T00:00:00"), 2, QStringLiteral("Midnight"), 1, 1);
        addLine(t, QStringLiteral("2024-03-05T10:15:00"), 3, QStringLiteral("Morning"), 1, 1);
        addLine(t, QStringLiteral("2024-03-05T23:59:59"), 4, QStringLiteral("Late"), 1, 1);
        addLine(t, QStringLiteral("2024-03-06T00:00:00"), 5, QStringLiteral("Next day"), 1, 1);
        Form16& f = openReports(t);
        QCOMPARE(f.Text24->text(), QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd MMM yyyy")));
        QVERIFY(!f.frame(ReportKind::SalesRecords).view->isEnabled());
        generateAllItems(f, ReportKind::SalesRecords, QStringLiteral("05 Mar 2024"), QStringLiteral("05/03/2024"));
        QCOMPARE(selected(t, f, ReportKind::SalesRecords, QStringLiteral("Description")),
                 (QStringList{QStringLiteral("Midnight"), QStringLiteral("Morning"), QStringLiteral("Late")}));
        QVERIFY(f.frame(ReportKind::SalesRecords).view->isEnabled());
        QVERIFY(f.frame(ReportKind::SalesRecords).textExport->isEnabled());

        f.Check1->click(); // All dates
        t.dialogs().clear();
        f.frame(ReportKind::SalesRecords).descending->click();
        QTest::mouseClick(f.frame(ReportKind::SalesRecords).generate, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1320});
        QCOMPARE(selected(t, f, ReportKind::SalesRecords, QStringLiteral("RefNumber")),
                 (QStringList{QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("2"),
                              QStringLiteral("1")}));
    }

    // The query compares the chosen column with the value bound as a parameter: a number
    // for the reference number, text (without regard to case) otherwise, a pattern with
    // LIKE. A value that cannot select says so and leaves the report with no selection.
    void queryComparesByTheColumnsKind_data()
    {
        QTest::addColumn<int>("report"); // 0 sales records, 1 summary
        QTest::addColumn<int>("column"); // caption text
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("refs"); // nullopt: refused
        QTest::addColumn<bool>("refused");
        QTest::newRow("ref = 57") << 1 << 1001 << "=" << "57" << QStringList{"57"} << false;
        QTest::newRow("ref >= 9 compares numbers") << 1 << 1001 << ">=" << "9" << QStringList{"57", "10", "9"} << false;
        QTest::newRow("ref not a number") << 1 << 1001 << "=" << "5x" << QStringList{} << true;
        QTest::newRow("type = Refund") << 1 << 1022 << "=" << "refund" << QStringList{"10"} << false;
        QTest::newRow("item LIKE te*") << 0 << 623 << "LIKE" << "te*" << QStringList{"10", "9"} << false;
        QTest::newRow("customer with apostrophe") << 0 << 738 << "=" << "O'Neil" << QStringList{"57"} << false;
        QTest::newRow("user <>") << 0 << 698 << "<>" << "ann" << QStringList{"10"} << false;
    }
    void queryComparesByTheColumnsKind()
    {
        QFETCH(int, report);
        QFETCH(int, column);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QStringList, refs);
        QFETCH(bool, refused);
        TestApp t;
        prepare(t);
        t.app().language().setText(1022, QStringLiteral("Transaction type"));
        addLine(t, QStringLiteral("2024-03-05T09:00:00"), 9, QStringLiteral("Tea"), 1, 2,
                {{QStringLiteral("UserName"), QStringLiteral("Ann")}});
        addLine(t, QStringLiteral("2024-03-05T09:30:00"), 10, QStringLiteral("Teapot"), 1, 20,
                {{QStringLiteral("UserName"), QStringLiteral("Bob")}});
        addLine(t, QStringLiteral("2024-03-05T10:00:00"), 57, QStringLiteral("Cake"), 1, 3,
                {{QStringLiteral("UserName"), QStringLiteral("ANN")}, {QStringLiteral("Customer"), QStringLiteral("O'Neil")}});
        addSummary(t, QStringLiteral("2024-03-05T09:00:00"), 9, {{QStringLiteral("Type"), QStringLiteral("Cash Sale")}});
        addSummary(t, QStringLiteral("2024-03-05T09:30:00"), 10, {{QStringLiteral("Type"), QStringLiteral("Refund")}});
        addSummary(t, QStringLiteral("2024-03-05T10:00:00"), 57, {{QStringLiteral("Type"), QStringLiteral("Cash Sale")}});
        Form16& f = openReports(t);
        const ReportKind kind = report == 0 ? ReportKind::SalesRecords : ReportKind::SalesSummary;
        setDates(f, QStringLiteral("05 Mar 2024"), QStringLiteral("05 Mar 2024"));
        chooseColumn(f, kind, t.app().text(column));
        query(f, kind, op, value);
        f.frame(kind).descending->click();
        f.frame(kind).sort->setCurrentText(t.app().text(1001));
        t.dialogs().clear();
        QTest::mouseClick(f.frame(kind).generate, Qt::LeftButton);
        if (refused) {
            QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2389});
            QVERIFY(!f.frame(kind).selection);
            QVERIFY(!f.frame(kind).view->isEnabled());
            QVERIFY(!f.frame(kind).excelExport->isEnabled());
            return;
        }
        QCOMPARE(selected(t, f, kind, QStringLiteral("RefNumber")), refs);
    }

    // The value lists: the Sales Summary's reference numbers come from its current
    // selection, the type column lists the three sale types, an empty customer table
    // leaves the value box empty.
    void valueListsComeFromTheirSources()
    {
        TestApp t;
        prepare(t);
        t.app().language().setText(1022, QStringLiteral("Transaction type"));
        addSummary(t, QStringLiteral("2024-03-05T09:00:00"), 31);
        addSummary(t, QStringLiteral("2024-03-06T09:00:00"), 32);
        Form16& f = openReports(t);
        chooseColumn(f, ReportKind::SalesSummary, t.app().text(1022));
        QCOMPARE(f.frame(ReportKind::SalesSummary).value->count(), 3);
        QCOMPARE(f.frame(ReportKind::SalesSummary).value->itemText(2), t.app().text(1032));
        chooseColumn(f, ReportKind::SalesSummary, t.app().text(1001));
        QCOMPARE(f.frame(ReportKind::SalesSummary).value->count(), 2);
        chooseColumn(f, ReportKind::SalesSummary, t.app().text(738));
        QCOMPARE(f.frame(ReportKind::SalesSummary).value->count(), 0);
        QVERIFY(f.frame(ReportKind::SalesSummary).value->currentText().isEmpty());

        // All Items locks the query and unticks Group.
        Form16::Frame& fr = f.frame(ReportKind::SalesRecords);
        fr.group->setChecked(true);
        fr.allItems->click();
        QVERIFY(!fr.group->isChecked());
        QVERIFY(!fr.group->isEnabled());
        QVERIFY(!fr.column->isEnabled());
        fr.allItems->click();
        QVERIFY(fr.group->isEnabled());
        QVERIFY(!fr.group->isChecked());
    }

    // Two captions that read alike in the shop's language (here the script and the
    // supplier, both "Source") each keep their own column in the inwards goods frame: the
    // query column's values and the sort field follow the entry chosen, known by its
    // place, never by its words.
    void captionsReadingAlikeKeepTheirColumns()
    {
        TestApp t;
        prepare(t);
        t.app().language().setText(646, QStringLiteral("Source"));
        t.app().language().setText(638, QStringLiteral("Source"));
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}, {QStringLiteral("LongDescript"), QStringLiteral("Leaves")},
                   {QStringLiteral("Supplier"), QStringLiteral("Acme")}});
        Form16& f = openReports(t);
        Form16::Frame& fr = f.frame(ReportKind::InwardsGoods);
        const QList<int> columns = rowsReading(fr.column, QStringLiteral("Source"));
        QCOMPARE(columns.size(), 2);
        QStringList values;
        for (int row : columns) {
            chooseEntry(fr.column, row);
            QCOMPARE(fr.value->count(), 1);
            values << fr.value->itemText(0);
        }
        values.sort();
        QCOMPARE(values, (QStringList{QStringLiteral("Acme"), QStringLiteral("Leaves")}));

        const QList<int> sorts = rowsReading(fr.sort, QStringLiteral("Source"));
        QCOMPARE(sorts.size(), 2);
        QStringList fields;
        for (int row : sorts) {
            chooseEntry(fr.sort, row);
            fields << fr.sortField;
        }
        fields.sort();
        QCOMPARE(fields, (QStringList{QStringLiteral("LongDescript"), QStringLiteral("Supplier")}));
    }

    // The trash deletes exactly what its own Generate selects, in one go; a refused
    // Generate or a No deletes nothing, and a selection of no rows says that nothing was
    // deleted. The sales lines and the summaries are apart.
    void trashDeletesExactlyTheSelection()
    {
        TestApp t;
        prepare(t);
        addLine(t, QStringLiteral("2024-03-04T12:00:00"), 1, QStringLiteral("Keep"), 1, 1);
        addLine(t, QStringLiteral("2024-03-05T12:00:00"), 2, QStringLiteral("Go"), 1, 1);
        addLine(t, QStringLiteral("2024-03-05T18:00:00"), 3, QStringLiteral("Go too"), 1, 1);
        addSummary(t, QStringLiteral("2024-03-05T12:00:00"), 2);
        Form16& f = openReports(t);
        setDates(f, QStringLiteral("05 Mar 2024"), QStringLiteral("05 Mar 2024"));
        Form16::Frame& fr = f.frame(ReportKind::SalesRecords);
        fr.allItems->click();

        t.dialogs().answers << Answer::Yes << Answer::No;
        t.dialogs().clear();
        QTest::mouseClick(fr.trash, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1247, 2604, 1248}));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions")).size(), 3);

        // The end date no longer reads: the Generate refuses and nothing goes.
        setDates(f, QStringLiteral("05 Mar 2024"), QStringLiteral("soon"));
        t.dialogs().clear();
        QTest::mouseClick(fr.trash, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2389});
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions")).size(), 3);

        setDates(f, QStringLiteral("05 Mar 2024"), QStringLiteral("05 Mar 2024"));
        t.dialogs().answers << Answer::Yes << Answer::Yes;
        t.dialogs().clear();
        QTest::mouseClick(fr.trash, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1247, 2604, 1249}));
        const QList<QVariantMap> left = t.rows(DataFile::Sales, QStringLiteral("Transactions"));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().value(QStringLiteral("Description")).toString(), QStringLiteral("Keep"));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);

        // The same criteria again select nothing: the trash says nothing was deleted.
        t.dialogs().answers << Answer::Yes << Answer::Yes;
        t.dialogs().clear();
        QTest::mouseClick(fr.trash, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int> { 1247, 2604, 2493 }));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions")).size(), 1);
    }
};

QV_TEST(ReportSelectionTest)
#include "ReportSelectionTest.moc"
