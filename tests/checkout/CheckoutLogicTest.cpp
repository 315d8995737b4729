/*
 * Checks the figures and texts that checkout hands on: a total rounded for cash, a card number
 * tested and masked, and the bytes and print command that open a drawer. QTest runs each _data
 * method before the method of the same name, then calls that one once per row. The rounding and
 * card tests pass plain values and need no App. The drawer test builds a TestApp and changes its
 * settings between calls, so the order of its steps matters.
 */
#include "checkout/CardCheck.h"
#include "printing/CashDrawer.h"
#include "checkout/CashRounding.h"
#include "core/data/App.h"
#include "core/data/Settings.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace qv;
using namespace qvtest;

class CheckoutLogicTest : public QObject
{
    Q_OBJECT

private slots:
    void cashRounding_data()
    {
        // Rows stream their values in this column order and with these exact types, which QTest
        // checks: a whole unit is written 1.0, as 1 would be an int.
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("unit");
        // CashRounding::Mode as its number: 1 goes up, 2 down, 3 to the nearest, and 0 leaves the
        // total alone. The test casts it back, so renumbering the enum would change what the rows
        // ask for.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("expected");
        const QString f = QStringLiteral("0.00");
        // 0.05, nearest: below 2.5 hundredths down, from 2.5 to the 5, from 7.5 up.
        QTest::newRow("5c nearest 12.32") << 12.32 << 0.05 << 3 << f << 12.30;
        QTest::newRow("5c nearest 12.33") << 12.33 << 0.05 << 3 << f << 12.35;
        QTest::newRow("5c nearest 12.37") << 12.37 << 0.05 << 3 << f << 12.35;
        QTest::newRow("5c nearest 12.38") << 12.38 << 0.05 << 3 << f << 12.40;
        QTest::newRow("5c nearest 12.30") << 12.30 << 0.05 << 3 << f << 12.30;
        QTest::newRow("5c up 12.31") << 12.31 << 0.05 << 1 << f << 12.35;
        QTest::newRow("5c up 12.36") << 12.36 << 0.05 << 1 << f << 12.40;
        // A total already on a multiple stays there: going up must not add a whole step.
        QTest::newRow("5c up 12.35") << 12.35 << 0.05 << 1 << f << 12.35;
        QTest::newRow("5c down 12.34") << 12.34 << 0.05 << 2 << f << 12.30;
        QTest::newRow("5c down 12.39") << 12.39 << 0.05 << 2 << f << 12.35;
        QTest::newRow("10c nearest 12.34") << 12.34 << 0.10 << 3 << f << 12.30;
        QTest::newRow("10c nearest 12.35") << 12.35 << 0.10 << 3 << f << 12.40;
        QTest::newRow("10c up 12.31") << 12.31 << 0.10 << 1 << f << 12.40;
        QTest::newRow("10c down 12.39") << 12.39 << 0.10 << 2 << f << 12.30;
        QTest::newRow("1 up 12.01") << 12.01 << 1.0 << 1 << f << 13.00;
        QTest::newRow("1 up 12.00") << 12.00 << 1.0 << 1 << f << 12.00;
        QTest::newRow("1 down 12.99") << 12.99 << 1.0 << 2 << f << 12.00;
        QTest::newRow("1 nearest 12.49") << 12.49 << 1.0 << 3 << f << 12.00;
        QTest::newRow("1 nearest 12.50") << 12.50 << 1.0 << 3 << f << 13.00;
        // Below 0 the magnitude is rounded and the sign kept.
        QTest::newRow("5c up -12.31") << -12.31 << 0.05 << 1 << f << -12.35;
        // A total of four stored decimals goes by its cents as shown, "1.03" for 1.025 (held
        // as 1.02499999...), so the rounding agrees with the total the customer reads.
        QTest::newRow("5c nearest 1.025 shown 1.03") << 1.025 << 0.05 << 3 << f << 1.05;
        // From the raw 12.345 the nearest would be 12.30, as 4.5 hundredths is under half of 0.10;
        // from the shown 12.35 it is 12.40.
        QTest::newRow("10c nearest 12.345 shown 12.35") << 12.345 << 0.10 << 3 << f << 12.40;
        QTest::newRow("5c nearest -1.025 shown -1.03") << -1.025 << 0.05 << 3 << f << -1.05;
        QTest::newRow("grouped format") << 1234.56 << 0.05 << 3 << QStringLiteral("###,##0.00") << 1234.55;
        // Formats and units the rules cannot work on round nothing.
        QTest::newRow("three decimals") << 12.33 << 0.05 << 3 << QStringLiteral("0.000") << 12.33;
        QTest::newRow("one decimal") << 12.33 << 0.05 << 3 << QStringLiteral("###,##0.0") << 12.33;
        // The nearest quarter would be 12.25, so an unchanged 12.33 shows that no rounding took
        // place.
        QTest::newRow("unit 0.25") << 12.33 << 0.25 << 3 << f << 12.33;
        QTest::newRow("no mode") << 12.33 << 0.05 << 0 << f << 12.33;
    }
    void cashRounding()
    {
        QFETCH(double, total);
        QFETCH(double, unit);
        QFETCH(int, mode);
        QFETCH(QString, format);
        QFETCH(double, expected);
        const double got = CashRounding::round(total, CashRounding::Mode(mode), CashRounding::unitOf(unit), format);
        // Compared in whole cents, because a result reached by arithmetic can differ from the
        // literal in its last binary digits.
        QCOMPARE(qRound64(got * 100), qRound64(expected * 100));
    }

    void cardCheck_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("result");
        // The results follow the Luhn sum: from the right, every second digit is doubled, less 9
        // when above 9, and the total must divide by 10. 59 gives 9 + 1 = 10, while 58 gives 8 + 1
        // = 9.
        QTest::newRow("59") << QStringLiteral("59") << int(CardCheck::Result::Valid);
        QTest::newRow("58") << QStringLiteral("58") << int(CardCheck::Result::Invalid);
        // Doubling counts from the right: 5 + 4 + 1 = 10. Counted from the left it would be 2 + 2
        // + 1 = 5 and fail.
        QTest::newRow("125 odd length") << QStringLiteral("125") << int(CardCheck::Result::Valid);
        QTest::newRow("0") << QStringLiteral("0") << int(CardCheck::Result::Valid);
        QTest::newRow("5") << QStringLiteral("5") << int(CardCheck::Result::Invalid);
        QTest::newRow("sixteen digits") << QStringLiteral("4111111111111111") << int(CardCheck::Result::Valid);
        QTest::newRow("one digit wrong") << QStringLiteral("4111111111111112") << int(CardCheck::Result::Invalid);
        // Text that is no number has a result of its own, apart from a number whose sum is wrong.
        QTest::newRow("not a digit") << QStringLiteral("41x1") << int(CardCheck::Result::Unreadable);
    }
    void cardCheck()
    {
        QFETCH(QString, number);
        QFETCH(int, result);
        QCOMPARE(int(CardCheck::check(number)), result);
    }

    void cardNumberMaskedToLastFour()
    {
        // The mask keeps the length: 16 digits become 12 stars and the last four. A text of just
        // four has nothing before them to hide and comes back whole.
        QCOMPARE(CardCheck::masked(QStringLiteral("4111111111111111")), QStringLiteral("************1111"));
        QCOMPARE(CardCheck::masked(QStringLiteral("1234")), QStringLiteral("1234"));
    }

    // A drawer on the receipt printer: the opening code encoded as its type says, or one
    // blank, raw to the queue the settings name through the print command.
    void drawerPrinterBytesAndCommand()
    {
        TestApp t;
        Settings& s = t.app().settings();
        s.setValue(QStringLiteral("DrawerOpeningChar"), QStringLiteral("7"));
        s.setValue(QStringLiteral("DrawerCharType"), QStringLiteral("Chr"));
        // With "Chr" the setting is a character code, so "7" becomes the single byte 7, followed
        // by CR LF.
        QCOMPARE(CashDrawer::printerBytes(t.app(), CashDrawer::Mode::PrinterCode), QByteArray("\x07\r\n"));
        s.setValue(QStringLiteral("DrawerCharType"), QStringLiteral("Hex"));
        s.setValue(QStringLiteral("DrawerOpeningChar"), QStringLiteral("27"));
        // With "Hex" the code is written out as hexadecimal text: 27 becomes the two characters
        // "1B", not the one byte 0x1B.
        QCOMPARE(CashDrawer::printerBytes(t.app(), CashDrawer::Mode::PrinterCode), QByteArray("1B\r\n"));
        // The opening code is still 27 here, yet this mode sends a blank instead.
        QCOMPARE(CashDrawer::printerBytes(t.app(), CashDrawer::Mode::PrinterBlank), QByteArray(" \r\n"));
        s.setValue(QStringLiteral("DrawerPrintQueue"), QStringLiteral("receipts"));
        QCOMPARE(CashDrawer::printCommand(t.app()),
                 (QStringList{QStringLiteral("lp"), QStringLiteral("-d"), QStringLiteral("receipts"), QStringLiteral("-o"),
                              QStringLiteral("raw")}));
    }
};

QV_TEST(CheckoutLogicTest)
#include "CheckoutLogicTest.moc"
