/*
 * Checks how amounts are written through a format text, read back from typed text and rounded to
 * the places a format shows. Most cases are rows of two tables, one for NumberText::format() and
 * one for NumberText::read(), each with its own decimal symbol. The rounding tests tie
 * MoneyRounding to the same formats: a value rounded through a format must be written as the same
 * text as the unrounded one. The remaining tests cover values that are no numbers, the default
 * locale and the choice of the decimal symbol.
 */
#include "platform/NumberText.h"
#include "support/TestRegistry.h"
#include "platform/MoneyRounding.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

using namespace qv;

class NumberTextTest : public QObject
{
    Q_OBJECT

private slots:
    void offersTheNineMoneyFormatsInListOrder()
    {
        // The order counts as well as the content, since the lists are compared item by item.
        QCOMPARE(NumberText::moneyFormats(),
                 (QStringList{"###,##0.0000", "###,##0.000", "###,##0.00", "###,##0.0", "###,##0", "0.000", "0.00",
                              "0.0", "0"}));
    }

    void formats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("expected");

        // The nine money formats on one amount with grouping, rounding and both symbols.
        const double v = 1234567.89125;
        // The amount has five decimals, .89125, so the fourth place is decided by a final 5 and
        // goes up to .8913.
        QTest::newRow("grouped 4") << v << "###,##0.0000" << "." << "1,234,567.8913";
        QTest::newRow("grouped 3") << v << "###,##0.000" << "." << "1,234,567.891";
        QTest::newRow("grouped 2") << v << "###,##0.00" << "." << "1,234,567.89";
        QTest::newRow("grouped 1") << v << "###,##0.0" << "." << "1,234,567.9";
        // With no decimals left the .89 carries into the whole part: 1,234,567 becomes 1,234,568.
        QTest::newRow("grouped 0") << v << "###,##0" << "." << "1,234,568";
        QTest::newRow("plain 3") << v << "0.000" << "." << "1234567.891";
        QTest::newRow("plain 2") << v << "0.00" << "." << "1234567.89";
        QTest::newRow("plain 1") << v << "0.0" << "." << "1234567.9";
        QTest::newRow("plain 0") << v << "0" << "." << "1234568";
        // The format text is still written with its own comma and point; the symbol passed in
        // decides what is put out. A decimal comma makes the point the group separator.
        QTest::newRow("comma grouped") << v << "###,##0.00" << "," << "1.234.567,89";
        QTest::newRow("comma plain") << 12.5 << "0.00" << "," << "12,50";

        // Small amounts keep their leading zero; short numbers are not grouped.
        QTest::newRow("below one") << 0.5 << "###,##0.00" << "." << "0.50";
        // The 0 in the format asks for at least one digit, so zero is not written as an empty
        // text.
        QTest::newRow("zero") << 0.0 << "###,##0" << "." << "0";
        QTest::newRow("three digits") << 999.0 << "###,##0.00" << "." << "999.00";
        QTest::newRow("four digits") << 1000.0 << "###,##0.00" << "." << "1,000.00";

        // Half away from zero on the value as it reads, not on the binary double below it.
        QTest::newRow("2.675") << 2.675 << "0.00" << "." << "2.68";
        QTest::newRow("1.005") << 1.005 << "0.00" << "." << "1.01";
        QTest::newRow("-2.675") << -2.675 << "0.00" << "." << "-2.68";
        QTest::newRow("0.125") << 0.125 << "0.00" << "." << "0.13";
        // Rounding has to come before grouping: 999.995 has three whole digits and gets its
        // separator only once it has become 1000.00.
        QTest::newRow("carry into thousands") << 999.995 << "###,##0.00" << "." << "1,000.00";
        QTest::newRow("carry to one") << 0.9999 << "0" << "." << "1";
        QTest::newRow("half to whole") << 2.5 << "###,##0" << "." << "3";
        QTest::newRow("negative half") << -2.5 << "0" << "." << "-3";
        QTest::newRow("sum error") << 0.1 + 0.2 << "0.0000" << "." << "0.3000";
        // The value rounds to zero, and the minus sign has to go with it, or the text would read
        // -0.00.
        QTest::newRow("no negative zero") << -0.004 << "0.00" << "." << "0.00";
        QTest::newRow("negative grouped") << -1234.5 << "###,##0.00" << "." << "-1,234.50";
        QTest::newRow("tax 0.004 vanishes") << 0.004 << "0.00" << "." << "0.00";

        // The other formats the windows use.
        QTest::newRow("percent ##.0") << 12.345 << "##.0" << "." << "12.3";
        // A # stands for a digit only where there is one, so nothing is written before the point,
        // unlike with 0.0.
        QTest::newRow("##.0 below one") << 0.5 << "##.0" << "." << ".5";
        QTest::newRow("rates 0.0000") << 0.5 << "0.0000" << "." << "0.5000";
        QTest::newRow("nine decimals") << 57.5 << "0.000000000" << "." << "57.500000000";
        // The second # has no digit to show and adds no zero, where 0.00 would give 2.50.
        QTest::newRow("optional decimals") << 2.5 << "0.##" << "." << "2.5";
        // Characters that are not part of the number pattern are copied as they stand.
        QTest::newRow("literal prefix") << 3.0 << "Fr 0.00" << "." << "Fr 3.00";

        // No format: the general form.
        QTest::newRow("general") << 12.5 << "" << "." << "12.5";
        QTest::newRow("general whole") << 3.0 << "" << "." << "3";
        // The decimal symbol is applied in the general form too.
        QTest::newRow("general small") << 0.1 << "" << "," << "0,1";
        QTest::newRow("general negative") << -0.25 << "" << "." << "-0.25";
        // The sum is 0.30000000000000004 as a double; cut to 15 digits the error disappears and
        // the trailing zeros are dropped.
        QTest::newRow("general 15 digits") << 0.1 + 0.2 << "" << "." << "0.3";
    }

    void formats()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, symbol);
        QFETCH(QString, expected);
        // Only the first character of the symbol column is used, so each row must give one.
        QCOMPARE(NumberText::format(value, format, symbol[0]), expected);
    }

    void notANumberGivesNoText()
    {
        // Neither value has digits to show, so the caller gets an empty text.
        QCOMPARE(NumberText::format(std::numeric_limits<double>::quiet_NaN(), "0.00"), QString());
        QCOMPARE(NumberText::format(std::numeric_limits<double>::infinity(), "0.00"), QString());
    }

    void roundsToTheCurrencyDecimals()
    {
        // The number of places is the number of digits after the point in the format, and -1 when
        // there is no format.
        QCOMPARE(NumberText::decimals("###,##0.00"), 2);
        QCOMPARE(NumberText::decimals("###,##0"), 0);
        QCOMPARE(NumberText::decimals("0.0000"), 4);
        QCOMPARE(NumberText::decimals(""), -1);
        // The double nearest 2.675 lies just below it, so plain rounding in binary would give
        // 2.67.
        QCOMPARE(MoneyRounding::toPlaces(2.675, 2), 2.68);
        QCOMPARE(MoneyRounding::toPlaces(-2.675, 2), -2.68);
        QCOMPARE(MoneyRounding::toPlaces(18.975, 2), 18.98);
        QCOMPARE(MoneyRounding::toPlaces(1234.5, 0), 1235.0);
        // Places of -1 mean no rounding at all. It is the same -1 that decimals() returns, and
        // toFormat() without a format likewise leaves its value alone.
        QCOMPARE(MoneyRounding::toPlaces(12.345, -1), 12.345);
        QCOMPARE(MoneyRounding::toFormat(17.6400000001, "###,##0.00"), 17.64);
        // The third decimal is a 2, so the 5 further right plays no part: 18.1125 goes to 18.11,
        // not up in two steps.
        QCOMPARE(MoneyRounding::toFormat(18.1125, "0.00"), 18.11);
        QCOMPARE(MoneyRounding::toFormat(1.23456, ""), 1.23456);
        // What is stored through a format reads back as the same text.
        for (const QString& f : NumberText::moneyFormats()) {
            // With the format 0.00, for example, 1234.56789 is stored as 1234.57, and both values
            // are then written as 1234.57.
            const double stored = MoneyRounding::toFormat(1234.56789, f);
            QCOMPARE(NumberText::format(stored, f), NumberText::format(1234.56789, f));
        }
    }

    void readsTypedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");

        QTest::newRow("plain") << "12.5" << "." << true << 12.5;
        QTest::newRow("comma symbol") << "12,5" << "," << true << 12.5;
        QTest::newRow("blanks") << "  7 " << "." << true << 7.0;
        QTest::newRow("minus") << "-3.25" << "." << true << -3.25;
        QTest::newRow("plus") << "+3" << "." << true << 3.0;
        QTest::newRow("leading point") << ".5" << "." << true << 0.5;
        QTest::newRow("trailing point") << "5." << "." << true << 5.0;
        // Group separators are accepted where they part the whole digits into threes.
        QTest::newRow("grouped") << "1,234,567.89" << "." << true << 1234567.89;
        QTest::newRow("grouped comma") << "1.234,50" << "," << true << 1234.5;
        QTest::newRow("formatted back") << "1,000.00" << "." << true << 1000.0;

        // The rows from here on must be refused. Their last column is only a filler, as the value
        // is not compared for them.
        QTest::newRow("empty") << "" << "." << false << 0.0;
        QTest::newRow("only point") << "." << "." << false << 0.0;
        QTest::newRow("only minus") << "-" << "." << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << "." << false << 0.0;
        // Under a decimal comma the point is a group separator, and one digit after it makes no
        // group of three. The next row is the same case the other way round.
        QTest::newRow("point under comma") << "1.5" << "," << false << 0.0;
        QTest::newRow("comma under point") << "1,5" << "." << false << 0.0;
        QTest::newRow("bad group") << "12,34.5" << "." << false << 0.0;
        // With the point as decimal symbol, a comma to its right cannot part groups.
        QTest::newRow("group after point") << "1.234,5" << "." << false << 0.0;
        QTest::newRow("minus after digits") << "12-" << "." << false << 0.0;
        QTest::newRow("letters") << "12a" << "." << false << 0.0;
        // QString's own conversion would take 1e5 as 100000, so the reader has to be stricter than
        // that.
        QTest::newRow("exponent") << "1e5" << "." << false << 0.0;
        QTest::newRow("currency prefix") << "$5" << "." << false << 0.0;
    }

    void readsTypedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto v = NumberText::read(text, symbol[0]);
        QCOMPARE(v.has_value(), valid);
        // A refused text leaves the optional empty, so it may be dereferenced only for valid rows.
        if (valid)
            QCOMPARE(*v, value);
    }

    void ignoresTheMachineLocale()
    {
        // The default locale belongs to the whole process. It is put back before the first
        // comparison because a failing QCOMPARE leaves the function at once, and the tests after
        // it would then run in German.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Under the German locale a conversion that followed it would write 1.234,50 and would
        // misread 1,234.50.
        const QString written = NumberText::format(1234.5, "###,##0.00", QLatin1Char('.'));
        const auto read = NumberText::read(QStringLiteral("1,234.50"), QLatin1Char('.'));
        QLocale::setDefault(before);
        QCOMPARE(written, QStringLiteral("1,234.50"));
        QVERIFY(read.has_value());
        QCOMPARE(*read, 1234.5);
    }

    void decimalSymbolSetting()
    {
        QCOMPARE(NumberText::decimalSymbolFrom(QStringLiteral(",")), QLatin1Char(','));
        QCOMPARE(NumberText::decimalSymbolFrom(QStringLiteral(".")), QLatin1Char('.'));
        // Without a setting the point is used.
        QCOMPARE(NumberText::decimalSymbolFrom(QString()), QLatin1Char('.'));
        QCOMPARE(NumberText::groupSeparatorFor(QLatin1Char(',')), QLatin1Char('.'));
    }
};

QV_TEST(NumberTextTest)
#include "NumberTextTest.moc"
