/*
 * Checks what numeric entry boxes accept key by key, and how typed amounts are read, kept, rounded
 * and written. The box tests attach a guard or filter to a bare widget, send it simulated keys and
 * compare the text left behind. The decimal guard works through a flag and scan position in the
 * application's runtime state, shared between boxes, while the key filters judge a key by its kind
 * and the decimal symbol in the settings. The amount tests call the conversion functions directly
 * and compare doubles or formatted text.
 */
#include "core/NumericGuards.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "platform/MoneyRounding.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace qv;

class NumericGuardsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TestApp> t;

    // Can be called in the middle of a test as well as at its start, since the guards, filters and
    // amount functions read the symbol from these same application settings.
    void setSymbol(const QString& symbol)
    {
        t->app().settings().setValue(QStringLiteral("DecimalSymbol"), symbol);
        t->app().settings().store(t->app().settings().location(QStringLiteral("DecimalSymbol")).first);
    }

    // Sends the keys straight to the given widget, so its key handling runs as it would for a
    // user, which setText would bypass. Characters must fit Latin-1. A '\b' in the string presses
    // Backspace, which lets one data row mix typing and deleting.
    static void type(QWidget* box, const QString& keys)
    {
        for (QChar c : keys) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                QTest::keyClick(box, c.toLatin1());
        }
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so a decimal symbol
    // or point flag left by one row can't affect the next.
    void init() { t = std::make_unique<qvtest::TestApp>(); }
    // Runs after the test function has returned, when its local boxes are already destroyed, so
    // the application outlives the widgets guarded with it.
    void cleanup() { t.reset(); }

    // What a guarded box holds after typing into a box that held `before` (caret at its end).
    void guardKeepsOneDecimalSymbol_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("allowMinus");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");

        QTest::newRow("first point passes") << "." << true << "12" << "." << "12.";
        // A second point discards the whole entry: 1.5 plus a point becomes "0.", not "1.5" or
        // "1.5.".
        QTest::newRow("second point resets") << "." << true << "1.5" << "." << "0.";
        // With the existing point in first place there is no reset to "0."; the text ends as it
        // began.
        QTest::newRow("point at front removed quietly") << "." << true << ".5" << "." << ".5";
        QTest::newRow("point in empty box") << "." << true << "" << "." << ".";
        QTest::newRow("comma is the symbol") << "," << true << "12" << "," << "12,";
        QTest::newRow("point refused under comma") << "," << true << "12" << "." << "12";
        QTest::newRow("second comma resets with comma") << "," << true << "1,5" << "," << "0,";
        QTest::newRow("minus anywhere") << "." << true << "12" << "-" << "12-";
        QTest::newRow("no minus in convertor") << "." << false << "12" << "-" << "12";
        QTest::newRow("letters refused") << "." << true << "1" << "a2b" << "12";
        QTest::newRow("backspace passes") << "." << true << "12" << "\b" << "1";
        // The reset leaves the caret behind "0.", so the 7 that follows lands after the point and
        // gives 0.7.
        QTest::newRow("typing after reset") << "." << true << "1.5" << ".7" << "0.7";
    }

    void guardKeepsOneDecimalSymbol()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, allowMinus);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        setSymbol(symbol);
        QLineEdit box;
        box.setObjectName(QStringLiteral("Text1"));
        DecimalEntryGuard::install(t->app(), &box, allowMinus);
        // Text set by the program sends no key events, so the guard first meets it when the next
        // key arrives.
        box.setText(before);
        box.setCursorPosition(int(before.size()));
        type(&box, typed);
        QCOMPARE(box.text(), after);
        QCOMPARE(box.cursorPosition(), int(after.size()));
    }

    // The point flag belongs to the application, not to a box. The guard therefore has to look at
    // the box being typed in: going by the 1 left from the first box, it would take the opening
    // point of ".25" for a second one.
    void flagFromAnEarlierBoxDoesNotRefuseTheFirstPoint()
    {
        QLineEdit first, second;
        DecimalEntryGuard::install(t->app(), &first, true);
        DecimalEntryGuard::install(t->app(), &second, true);
        first.setText(QStringLiteral("1.5"));
        first.setCursorPosition(3);
        type(&first, QStringLiteral("2"));
        QCOMPARE(t->app().state().DecimalPointSeen, qint16(1));

        // An on-screen decimal key checks the empty box alone and may add the point.
        CheckDecimalPoint(t->app(), QString());
        QCOMPARE(t->app().state().DecimalPointSeen, qint16(0));

        // The earlier box typed in again leaves its point seen.
        type(&first, QStringLiteral("3"));
        QCOMPARE(t->app().state().DecimalPointSeen, qint16(1));
        type(&second, QStringLiteral(".25"));
        QCOMPARE(second.text(), QStringLiteral(".25"));
    }

    void rejectReportsWhereTheScanStopped()
    {
        RuntimeState& s = t->app().state();
        CheckDecimalPoint(t->app(), QStringLiteral("1.5"));
        // This call takes no text and works on what CheckDecimalPoint left in the state, so the
        // check has to come first.
        QVERIFY(RejectSecondDecimalPoint(t->app()));
        // The scan position counts from one: the point in "1.5" is at 2, the one in ".5" at 1.
        QCOMPARE(s.DecimalScanPos, qint16(2));
        CheckDecimalPoint(t->app(), QStringLiteral(".5"));
        QVERIFY(RejectSecondDecimalPoint(t->app()));
        QCOMPARE(s.DecimalScanPos, qint16(1));
        CheckDecimalPoint(t->app(), QStringLiteral("12"));
        QVERIFY(!RejectSecondDecimalPoint(t->app()));
        // Letting the point through also sets the flag, although "12" itself holds none.
        QCOMPARE(s.DecimalPointSeen, qint16(1));
    }

    void tenderBoxMarksTheTenderFirst()
    {
        QLineEdit tender;
        int marks = 0;
        // The callback runs on the key press itself, before and regardless of whether the
        // character is accepted.
        DecimalEntryGuard::install(t->app(), &tender, true, [&marks] { ++marks; });
        QTest::keyClick(&tender, 'x'); // even a refused key marks it
        QCOMPARE(marks, 1);
        QCOMPARE(tender.text(), QString());
    }

    void guardWorksOnAnEditableCombo()
    {
        QComboBox combo;
        combo.setEditable(true);
        combo.setObjectName(QStringLiteral("Combo1"));
        DecimalEntryGuard::install(t->app(), &combo, false);
        // Traced: 7 stays, a is refused, the point and 5 give "7.5", the minus is refused because
        // allowMinus is false, and the last point resets the text to "0.".
        type(&combo, QStringLiteral("7a.5-."));
        QCOMPARE(combo.currentText(), QStringLiteral("0."));
        combo.setEditText(QString());
        // Keys sent to the inner line edit are filtered like those sent to the combo itself, and
        // the emptied text accepts a point again.
        type(combo.lineEdit(), QStringLiteral("2.5x"));
        QCOMPARE(combo.currentText(), QStringLiteral("2.5"));
    }

    void pageKeyFilters_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");

        QTest::newRow("digits") << int(NumericKeys::Digits) << "." << "1a.-2\b3" << "13";
        // Unlike the guard, the filter looks at single keys and not at the text, so a second point
        // passes and "1.2.3" results.
        QTest::newRow("decimal") << int(NumericKeys::DigitsDecimal) << "." << "1.-2.3" << "1.2.3";
        QTest::newRow("decimal comma") << int(NumericKeys::DigitsDecimal) << "," << "1.,5" << "1,5";
        // For the same reason a minus is accepted at the end as well as at the front.
        QTest::newRow("minus decimal") << int(NumericKeys::DigitsMinusDecimal) << "." << "-1x.5-" << "-1.5-";
    }

    void pageKeyFilters()
    {
        QFETCH(int, keys);
        QFETCH(QString, symbol);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        setSymbol(symbol);
        QLineEdit box;
        NumericKeyFilter::install(t->app(), &box, NumericKeys(keys));
        type(&box, typed);
        QCOMPARE(box.text(), after);
    }

    // The filter is installed before either symbol is set. The comma refused after the 1 is
    // accepted once the setting changes, and the point is then refused, which a symbol remembered
    // at installation would not give.
    void filterReadsTheSymbolAtEachKey()
    {
        QLineEdit box;
        NumericKeyFilter::install(t->app(), &box, NumericKeys::DigitsDecimal);
        setSymbol(QStringLiteral("."));
        type(&box, QStringLiteral("1,"));
        setSymbol(QStringLiteral(","));
        type(&box, QStringLiteral(".,5"));
        QCOMPARE(box.text(), QStringLiteral("1,5"));
    }

    // Despite the field names nothing is rounded here: 12.345 keeps its three decimals. Doubles,
    // integers and text are all accepted, and a false result means the field was left untouched.
    void storedAmountsKeepEveryDecimal()
    {
        RuntimeState& s = t->app().state();
        QVERIFY(StoreRoundedAmount1(t->app(), 12.345));
        QCOMPARE(s.RoundedAmount1, 12.345);
        QVERIFY(StoreRoundedAmount2(t->app(), QStringLiteral("7.125")));
        QCOMPARE(s.RoundedAmount2, 7.125);
        QVERIFY(StoreRoundedAmount2(t->app(), 3));
        QCOMPARE(s.RoundedAmount2, 3.0);

        // Not a number: the kept amount stays.
        QVERIFY(!StoreRoundedAmount1(t->app(), QStringLiteral("12.3x")));
        QVERIFY(!StoreRoundedAmount1(t->app(), QVariant()));
        QCOMPARE(s.RoundedAmount1, 12.345);

        setSymbol(QStringLiteral(","));
        // Under a decimal comma the point separates thousands, so "1.234,5" reads as 1234.5, while
        // "1.5" is refused rather than taken as 15 or one and a half.
        QVERIFY(StoreRoundedAmount1(t->app(), QStringLiteral("1.234,5")));
        QCOMPARE(s.RoundedAmount1, 1234.5);
        QVERIFY(!StoreRoundedAmount1(t->app(), QStringLiteral("1.5")));
        QCOMPARE(s.RoundedAmount1, 1234.5);
    }

    // What a table keeps of an amount: 4 decimals, halves away from zero, taken on the
    // decimal digits the amount is written with rather than on its binary value.
    void amountsAreStoredAtFourDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        // The subtraction is left in place because its result carries the binary error under test;
        // a literal 0.38 would not.
        QTest::newRow("binary noise of a difference") << (5.58 - 5.2) << 0.38;
        QTest::newRow("half held below in binary") << 10.00265 << 10.0027;
        QTest::newRow("small half held below") << 0.00145 << 0.0015;
        QTest::newRow("negative half") << -10.01175 << -10.0118;
        QTest::newRow("below a half") << 3.00004 << 3.0;
        QTest::newRow("noise near zero") << -1e-12 << 0.0;
        QTest::newRow("large amount") << 123456.78905 << 123456.7891;
    }

    void amountsAreStoredAtFourDecimals()
    {
        QFETCH(double, value);
        QFETCH(double, stored);
        // Exactly the double the written amount reads as, so the file holds no noise.
        QCOMPARE(MoneyRounding::asStored(value), stored);
    }

    void moneyIsWrittenWithTheFormatsInUse()
    {
        qvtest::startAsTheShop(t->app(), {.normalFormat = QStringLiteral("###,##0.00"), .alternativeFormat = QStringLiteral("0.000")});
        QCOMPARE(formatMoney(t->app(), 1234.565), QStringLiteral("1,234.57"));
        QCOMPARE(formatAlternativeMoney(t->app(), 2.5), QStringLiteral("2.500"));
        setSymbol(QStringLiteral(","));
        // The format pattern is unchanged; the comma setting alone swaps both separators in the
        // output.
        QCOMPARE(formatMoney(t->app(), 1234.565), QStringLiteral("1.234,57"));
        // Reading back gives the rounded 1234.57, not 1234.565. A failed read falls back to 0 and
        // so fails the comparison.
        QCOMPARE(readTypedNumber(t->app(), formatMoney(t->app(), 1234.565)).value_or(0), 1234.57);
    }
};

QV_TEST(NumericGuardsTest)
#include "NumericGuardsTest.moc"
