/*
 * Tests the price recalculation panel by working it as a user does: clicking options and boxes,
 * typing a multiplier and pressing Calculate. Items and settings are written first, then openPanel
 * goes through the utility form and Form8 to the panel, and afterwards the item's row is read back
 * from Inventory. The panel's scenario, a letter and a digit such as A1, follows from the options
 * and boxes clicked and is often checked before the calculation. The expected numbers can be
 * worked out by hand from the item's fields.
 */
#include "UtilityFixture.h"

#include "support/ServerStore.h"
#include "support/TestRegistry.h"
#include "utility/Form8.h"
#include "utility/PricePanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;
using namespace utiltest;

namespace {

// Form8 must be loaded once Command8 is clicked, as its pointer is used unchecked. It is made the
// active window because keyboard focus, which the typing and focus checks need, goes to the active
// window. The reference returned points into Form8 and is good only while that form exists.
PricePanel& openPanel(qvtest::TestApp& t)
{
    Form1& f = openUtility(t, t.path(QStringLiteral("backups/")));
    QTest::mouseClick(f.Command8, Qt::LeftButton);
    Form8& g = *t.app().loadedForm<Form8>();
    QApplication::setActiveWindow(&g);
    QTest::mouseClick(g.Command1, Qt::LeftButton);
    return *g.Frame3;
}

// Clicks an option on its round button, where a person clicks it.
void choose(QRadioButton* option)
{
    // QTest clicks the centre of a widget by default. On a wide option with a short label that
    // point can lie outside the area where a radio button accepts a click.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

// The field may hold an earlier multiplier, so it is emptied first. With an empty text no key
// follows, and the field stays empty, which one of the tests needs.
void typeMultiplier(PricePanel& p, const QString& text)
{
    p.Text100->selectAll();
    QTest::keyClick(p.Text100, Qt::Key_Delete);
    QTest::keyClicks(p.Text100, text);
}

// Starts from a tax of 10 percent and a second tax of 0; a field the caller passes replaces the
// default of the same name. The id returned is the rowid that itemRow looks up.
qint64 item(qvtest::TestApp& t, const QVariantMap& fields)
{
    QVariantMap all{{QStringLiteral("TaxRate"), 10.0}, {QStringLiteral("Tax2Rate"), 0.0}};
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        all.insert(it.key(), it.value());
    return t.addItem(all);
}

QVariantMap itemRow(qvtest::TestApp& t, qint64 id)
{
    return t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {id});
}

// A null or a text that is no number gives 0.0 here, so a test that cares about the difference has
// to look at the QVariant itself.
double num(const QVariantMap& row, const char* field)
{
    return row.value(QLatin1String(field)).toDouble();
}

} // namespace

class PriceRecalcTest : public QObject
{
    Q_OBJECT

private slots:
    void panelOpensInA1AndFollowsTheBoxes()
    {
        qvtest::TestApp t;
        PricePanel& p = openPanel(t);
        QVERIFY(p.isVisible());
        QVERIFY(!t.app().loadedForm<Form8>()->Frame1->isEnabled());
        QCOMPARE(p.scenario(), QStringLiteral("A1"));
        // The same box does not lead to the same digit everywhere. Under A, Check14A gives A2 and
        // Check14 goes back to A1; under C and F it is Check14 that gives the 2.
        QTest::mouseClick(p.Check14A, Qt::LeftButton);
        QCOMPARE(p.scenario(), QStringLiteral("A2"));
        QVERIFY(p.Label9->isVisible());
        QVERIFY(p.Check14A->isChecked() && !p.Check14->isChecked());
        QTest::mouseClick(p.Check14, Qt::LeftButton);
        QCOMPARE(p.scenario(), QStringLiteral("A1"));

        choose(p.Option3);
        QCOMPARE(p.scenario(), QStringLiteral("C1"));
        QTest::mouseClick(p.Check14, Qt::LeftButton);
        QCOMPARE(p.scenario(), QStringLiteral("C2"));
        // The first arrival at Incl after that only passes the focus to Calculate.
        p.Check11->setFocus(Qt::TabFocusReason);
        QCOMPARE(p.scenario(), QStringLiteral("C2"));
        QCOMPARE(QApplication::focusWidget(), p.Command7);
        QTest::mouseClick(p.Check11, Qt::LeftButton);
        QCOMPARE(p.scenario(), QStringLiteral("C1"));

        choose(p.Option4A);
        QCOMPARE(p.scenario(), QStringLiteral("F1"));
        QTest::mouseClick(p.Check14, Qt::LeftButton);
        QCOMPARE(p.scenario(), QStringLiteral("F2"));

        // Leaving and coming back: A1 again, the level and multiplier as they were.
        choose(p.Option6);
        typeMultiplier(p, QStringLiteral("1.10"));
        QTest::mouseClick(p.Command6, Qt::LeftButton);
        QVERIFY(!p.isVisible());
        QVERIFY(t.app().loadedForm<Form8>()->Frame1->isEnabled());
        // The panel was hidden and not destroyed, so `p` is still valid and can show what it kept.
        QTest::mouseClick(t.app().loadedForm<Form8>()->Command1, Qt::LeftButton);
        QCOMPARE(p.scenario(), QStringLiteral("A1"));
        QVERIFY(p.Option6->isChecked());
        QCOMPARE(p.Text100->text(), QStringLiteral("1.10"));
    }

    void scenariosGiveTheirValues_data()
    {
        QTest::addColumn<QString>("decimalSymbol");
        QTest::addColumn<QString>("multiplier");
        // Both rows mean one half, each written with its own decimal symbol, and must give the
        // same results.
        QTest::newRow("point") << "." << "0.5";
        QTest::newRow("comma") << "," << "0,5";
    }
    void scenariosGiveTheirValues()
    {
        QFETCH(QString, decimalSymbol);
        QFETCH(QString, multiplier);
        qvtest::TestApp t;
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("DecimalType"), decimalSymbol}});
        // With the multiplier 0.5 the price of 11 becomes 5.5, which is 5.0 without the 10 percent
        // tax. The cost of 8 becomes 4, and 3 in stock make a stock value of 12.
        const qint64 id = item(t, {{QStringLiteral("PriceInclTax"), 11.0}, {QStringLiteral("Margin"), 25.0},
                                   {QStringLiteral("Cost"), 8.0}, {QStringLiteral("StockCount"), 3.0}});
        // A margin is a share of the cost, so a cost of 0 leaves nothing to divide by. The null
        // price checks in the same run that an item without a price does not stop the calculation.
        const qint64 free = item(t, {{QStringLiteral("PriceInclTax"), QVariant()}, {QStringLiteral("Cost"), 0.0},
                                     {QStringLiteral("Margin"), 40.0}, {QStringLiteral("StockCount"), 1.0}});
        PricePanel& p = openPanel(t);
        // A2, the currency conversion: the margin stays.
        QTest::mouseClick(p.Check14A, Qt::LeftButton);
        QCOMPARE(p.scenario(), QStringLiteral("A2"));
        typeMultiplier(p, multiplier);
        t.dialogs().clear();
        QTest::mouseClick(p.Command7, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2103, 2104}));
        QVERIFY(t.dialogs().calls.first().message.text.contains(multiplier));
        const QVariantMap r = itemRow(t, id);
        QCOMPARE(num(r, "PriceInclTax"), 5.5);
        QCOMPARE(num(r, "PriceExclTax"), 5.0);
        QCOMPARE(num(r, "Cost"), 4.0);
        QCOMPARE(num(r, "StockValue"), 12.0);
        QCOMPARE(num(r, "Margin"), 25.0);
        // An item without cost keeps a margin that cannot be computed, and says so.
        QCOMPARE(num(itemRow(t, free), "Margin"), 40.0);
        QVERIFY(t.dialogs().calls.last().message.text.contains(t.app().text(2317)));
    }

    void taxChangeRecalculatesPricesIncludingTax()
    {
        qvtest::TestApp t;
        // The multiplier works on the tax rate here: 10 x 1.5 = 15 percent, and the price of 100
        // without tax becomes 115 with it. Price without tax and cost are not changed, so the
        // margin stays (100 - 80) / 80 = 25 percent.
        const qint64 id = item(t, {{QStringLiteral("PriceExclTax"), 100.0}, {QStringLiteral("Cost"), 80.0},
                                   {QStringLiteral("Margin"), 25.0}});
        PricePanel& p = openPanel(t);
        choose(p.Option5);
        choose(p.Option3);
        QCOMPARE(p.scenario(), QStringLiteral("C1"));
        typeMultiplier(p, QStringLiteral("1.5"));
        QTest::mouseClick(p.Command7, Qt::LeftButton);
        const QVariantMap r = itemRow(t, id);
        QCOMPARE(num(r, "TaxRate"), 15.0);
        QCOMPARE(num(r, "PriceInclTax"), 115.0);
        QCOMPARE(num(r, "Margin"), 25.0);
    }

    void emptyTax2StaysEmpty()
    {
        qvtest::TestApp t;
        const qint64 id = item(t, {{QStringLiteral("PriceInclTax"), 11.0}, {QStringLiteral("Cost"), 5.0}});
        // item() fills in 0 for the second tax, so the null has to be set afterwards. A null
        // treated as a number would come back as 0. The price without tax is still worked out, 11
        // / 1.10 = 10.
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"Tax2Rate\" = NULL"));
        PricePanel& p = openPanel(t);
        choose(p.Option3B);
        QTest::mouseClick(p.Check14, Qt::LeftButton);
        QCOMPARE(p.scenario(), QStringLiteral("D2"));
        typeMultiplier(p, QStringLiteral("2"));
        QTest::mouseClick(p.Command7, Qt::LeftButton);
        const QVariantMap r = itemRow(t, id);
        QVERIFY(r.value(QStringLiteral("Tax2Rate")).isNull());
        QCOMPARE(num(r, "PriceExclTax"), 10.0);
    }

    void costChangeOnLevelBMultipliesTheCostOfEveryItem()
    {
        qvtest::TestApp t;
        const qint64 id = item(t, {{QStringLiteral("Cost"), 10.0}, {QStringLiteral("MarginB"), 50.0},
                                   {QStringLiteral("TaxRateB"), 10.0}, {QStringLiteral("PriceExclTax"), 7.0},
                                   {QStringLiteral("StockCount"), 2.0}});
        // The format has no decimals, so costs and prices with tax are rounded to whole units. It
        // is stored before the panel opens, which shows it in Text41.
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("Group04"), QStringLiteral("###,##0")}});
        PricePanel& p = openPanel(t);
        QCOMPARE(p.Text41->text(), QStringLiteral("###,##0"));
        choose(p.Option6);
        choose(p.Option4A);
        QCOMPARE(p.scenario(), QStringLiteral("F1"));
        typeMultiplier(p, QStringLiteral("1.26"));
        QTest::mouseClick(p.Command7, Qt::LeftButton);
        // Each step uses the rounded result before it: 10 x 1.26 = 12.6 becomes 13, and 13 x 1.5
        // is 19.5, where the unrounded cost would give 18.9. The stock value is 2 x 13 = 26 and
        // not 25.2.
        const QVariantMap r = itemRow(t, id);
        QCOMPARE(num(r, "Cost"), 13.0);          // 12.6 in whole units
        QCOMPARE(num(r, "PriceExclTaxB"), 19.5); // cost x 1.5, nine decimals
        QCOMPARE(num(r, "PriceInclTaxB"), 21.0); // 21.45 in whole units
        QCOMPARE(num(r, "StockValue"), 26.0);
        QCOMPARE(num(r, "PriceExclTax"), 7.0);   // level A untouched
    }

    // A recalculation of every level writes only what it computes: a value it cannot
    // use (a text that is no number) stays as it was stored, on every level.
    void fieldsThePassesCannotUseStayAsTheyWere()
    {
        if (qvtest::onServerStore())
            QSKIP("the server's typed columns keep no text in a number column");
        qvtest::TestApp t;
        const qint64 id = item(t, {{QStringLiteral("PriceInclTax"), 11.0}, {QStringLiteral("Cost"), 5.0}});
        // Puts text into number fields of several levels, and an empty text into TaxRateS. The
        // price of level A stays a number, so the run still has something to compute: 11 x 2 = 22.
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"PriceInclTaxB\" = 'ask', "
                                                  "\"TaxRateC\" = 'n/a', \"SpecIncl\" = 'see list', \"TaxRateS\" = ''"));
        PricePanel& p = openPanel(t);
        choose(p.Option9);
        QCOMPARE(p.scenario(), QStringLiteral("A1"));
        typeMultiplier(p, QStringLiteral("2"));
        QTest::mouseClick(p.Command7, Qt::LeftButton);
        const QVariantMap r = itemRow(t, id);
        QCOMPARE(num(r, "PriceInclTax"), 22.0);
        QCOMPARE(r.value(QStringLiteral("PriceInclTaxB")).toString(), QStringLiteral("ask"));
        QCOMPARE(r.value(QStringLiteral("TaxRateC")).toString(), QStringLiteral("n/a"));
        QCOMPARE(r.value(QStringLiteral("SpecIncl")).toString(), QStringLiteral("see list"));
        QCOMPARE(r.value(QStringLiteral("TaxRateS")).toString(), QString());
        // toString gives an empty string for a null as well, so the line above cannot tell the two
        // apart. This one shows that the empty text was not turned into a null.
        QVERIFY(!r.value(QStringLiteral("TaxRateS")).isNull());
    }

    void aMultiplierThatIsNotANumberChangesNothing_data()
    {
        QTest::addColumn<QString>("decimalSymbol");
        QTest::addColumn<QString>("multiplier");
        QTest::newRow("letters") << "." << "abc";
        // The point is not the decimal symbol in this row, so "1.5" has to be refused and not read
        // as 1.5 or 15.
        QTest::newRow("a point under the comma") << "," << "1.5";
        QTest::newRow("empty") << "." << "";
    }
    void aMultiplierThatIsNotANumberChangesNothing()
    {
        QFETCH(QString, decimalSymbol);
        QFETCH(QString, multiplier);
        qvtest::TestApp t;
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("DecimalType"), decimalSymbol}});
        item(t, {{QStringLiteral("PriceExclTax"), 3.333}, {QStringLiteral("Cost"), 2.0}});
        const auto before = contents(t, DataFile::Stock);
        PricePanel& p = openPanel(t);
        choose(p.Option2);
        typeMultiplier(p, multiplier);
        t.dialogs().clear();
        QTest::mouseClick(p.Command7, Qt::LeftButton);
        // 2314 is the only dialog: the multiplier is refused before 2103, the first dialog of a
        // normal run, appears.
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2314});
        QCOMPARE(contents(t, DataFile::Stock), before);
    }
};

// As the class is declared in a .cpp file, its moc output has to be included below it.
QV_TEST(PriceRecalcTest)
#include "PriceRecalcTest.moc"
