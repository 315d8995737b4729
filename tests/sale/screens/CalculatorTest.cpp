/*
 * Drives the calculator through simulated clicks and keys, from plain arithmetic to handing a
 * result back to the form that opened it. The helpers open it as a user would, from the touch
 * screen's picture or from Transaction Details after a sold line, and a key string is turned into
 * button clicks. The arithmetic tests compare the display. The later ones follow what is shared
 * with the calling form: CalculatorCaller is 1 or 17, the caller is disabled while the calculator
 * is up, and closing or applying enables it again and returns the keyboard. The calling form has
 * to be open first, since its picture opens the calculator.
 */
#include "checkout/Form17.h"
#include "core/data/RuntimeState.h"
#include "sale/tools/Calculator.h"
#include "support/DecimalSymbols.h"
#include "support/TestRegistry.h"
#include "ScreensFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVariantMap>

using namespace qv;
using namespace qvtest;
using namespace screens;

namespace {

// The touch screen up and its calculator picture pressed.
Calculator& openOnTouchScreen(TestApp& t)
{
    Touch2& touch = touchwin::open<Touch2>(t);
    QTest::mouseClick(touch.Image10, Qt::LeftButton);
    Calculator* c = t.app().loadedForm<Calculator>();
    // QVERIFY expands to a plain return, which a function returning a reference cannot use, so a
    // missing form ends the run here instead of being dereferenced below.
    if (!c)
        qFatal("the calculator picture opened nothing");
    return *c;
}

// A line sold and Done: Transaction Details, with `box` touched before the picture.
Calculator& openOnTransactionDetails(TestApp& t, QLineEdit* Form17::*box)
{
    // The code 5005 has to match the one typed below; that is what brings up the Price Computer
    // for this item.
    addPricedItem(t, QStringLiteral("Tea"), QStringLiteral("5005"), 10, 11, 10);
    touchwin::open<Touch2>(t);
    typeAtKeyboard(QStringLiteral("5005"));
    keyAtKeyboard(Qt::Key_Return); // the Price Computer accepts one
    keyAtKeyboard(Qt::Key_F12);
    Form17* details = t.app().loadedForm<Form17>();
    // A loaded form may still be hidden, so both conditions are needed before its boxes can be
    // clicked.
    if (!details || !details->isVisible())
        qFatal("Done did not reach Transaction Details");
    keyboard();
    // The box must be touched before the picture: it is the box Apply writes to and the one that
    // gets the keyboard back. As a pointer to member, the parameter lets each test choose its own
    // tender box.
    QTest::mouseClick(details->*box, Qt::LeftButton);
    QTest::mouseClick(details->Image10, Qt::LeftButton);
    return *t.app().loadedForm<Calculator>();
}

// Presses the calculator's buttons: digits, "+-x/", "=", "." the decimal key, "n" +/-,
// "E" CE and "C" C.
void press(Calculator& c, const QString& keys)
{
    for (QChar k : keys) {
        // Stays null for a character outside the map, which the check after the chain reports by
        // name.
        QPushButton* b = nullptr;
        if (k.isDigit())
            b = c.cmdNumber(k.digitValue());
        else if (k == QLatin1Char('+'))
            b = c.cmdOperator(Calculator::Add);
        else if (k == QLatin1Char('-'))
            b = c.cmdOperator(Calculator::Subtract);
        else if (k == QLatin1Char('x'))
            b = c.cmdOperator(Calculator::Multiply);
        else if (k == QLatin1Char('/'))
            b = c.cmdOperator(Calculator::Divide);
        else if (k == QLatin1Char('='))
            b = c.cmdEquals;
        else if (k == QLatin1Char('.'))
            b = c.cmdDecimal;
        else if (k == QLatin1Char('n'))
            b = c.cmdPlusMinus;
        else if (k == QLatin1Char('E'))
            b = c.cmdClearEntry;
        else if (k == QLatin1Char('C'))
            b = c.cmdClear;
        // A failure here returns from press only. The remaining keys are not pressed, and the
        // calling test, already marked failed, runs on to its own comparisons.
        QVERIFY2(b, qPrintable(QStringLiteral("no button for ") + k));
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

} // namespace

// Qt Test pairs each slot ending in _data with the slot of the same name and runs that one once
// per row. Every test builds its own TestApp, so no stock, open sale or calculator state passes
// from one to the next.
class CalculatorTest : public QObject
{
    Q_OBJECT

private slots:
    // The rows separate the cut display from the full accumulator. 1/3= shows 0.3333333333, and
    // going on from that with x3= gives 0.9999999999, whereas 1/3x3= never passes through the
    // display and gives 1. In 2+x3= the second operator first adds the displayed 2 to the 2 held,
    // so 4 x 3 = 12. The huge product would read 9.9999998E+15, 13 characters, and loses its last
    // exponent digit to the cut.
    void buttonsWorkLeftToRight_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown"); // with "." for the decimal symbol
        const struct
        {
            const char* name;
            const char* keys;
            const char* shown;
        } cases[] = {
            {"no precedence", "2+3x4=", "20"},
            {"division by zero keeps the accumulator", "7/0=", "7"},
            {"a result is cut to 12 characters", "1/3=", "0.3333333333"},
            {"after = the cut display goes on", "1/3=x3=", "0.9999999999"},
            {"chaining keeps full precision", "1/3x3=", "1"},
            {"an operator applies to the display", "2+x3=", "12"},
            {"= does not repeat", "5==", "5"},
            {"decimal key idle after a fraction", "5/2=.7", "7"},
            {"a 13th digit is lost", "1234567890123", "123456789012"},
            {"leading zero stays", "05", "05"},
            {"+/- first makes a negative number", "n5+3=", "-2"},
            {"+/- twice", "5nn", "5"},
            {"decimal starts a number", "3+.5=", "3.5"},
            {"CE keeps the accumulator", "12+3E4=", "16"},
            {"C clears it", "12+3C4=", "4"},
            {"huge result in exponent form, cut", "99999999x99999999=", "9.9999998E+1"},
            {"tiny result in exponent form", "1/100000=", "1E-05"},
        };
        // Each of the 17 cases runs under both symbols, 34 rows; the symbol in the row name keeps
        // the two runs apart.
        for (const char* symbol : {".", ","})
            for (const auto& c : cases)
                QTest::addRow("%s (%s)", c.name, symbol)
                    << QString::fromLatin1(symbol) << QString::fromLatin1(c.keys) << QString::fromLatin1(c.shown);
    }

    // The buttons on a touch screen's calculator under both decimal symbols.
    void buttonsWorkLeftToRight()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        TestApp t;
        prepare(t, symbol);
        Calculator& c = openOnTouchScreen(t);
        press(c, keys);
        // The table is written with a point, so the expected text is converted: under a comma, 3.5
        // must show as 3,5. The "." in the keys still means the decimal button.
        QCOMPARE(c.txtDisplay->text(), money(shown, symbol));
    }

    // The operator label and +/- follow the keys: the symbol shows right after an
    // operator and goes with the next digit; +/- is off after an operator, =, C and CE.
    void operatorLabelAndPlusMinus()
    {
        TestApp t;
        prepare(t);
        Calculator& c = openOnTouchScreen(t);
        QVERIFY(c.cmdPlusMinus->isEnabled());
        press(c, QStringLiteral("4x"));
        QCOMPARE(c.Label1->text(), QStringLiteral("x"));
        QVERIFY(!c.cmdPlusMinus->isEnabled());
        press(c, QStringLiteral("2"));
        QCOMPARE(c.Label1->text(), QString());
        QVERIFY(c.cmdPlusMinus->isEnabled());
        press(c, QStringLiteral("="));
        QVERIFY(!c.cmdPlusMinus->isEnabled());
        // The result of 4 x 2 stays in the accumulator after =, not just on the display.
        QCOMPARE(c.accumulator(), 8.0);
    }

    // Operators work left to right here too: 9-3/2= is 6 / 2 = 3. In 9+5c1= the c drops only the
    // 5, leaving 9 + 1 = 10. Backspace on the last digit leaves 0 rather than an empty display,
    // and for 9-14= it takes the minus sign of -5 along with the digit.
    void keyboardMap_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // with "." for the decimal symbol
        const struct
        {
            const char* name;
            const char* typed;
            const char* shown;
        } cases[] = {
            {"star and Enter", "2+3*4\r", "20"},
            {"x and X multiply", "2x3X2=", "12"},
            {"minus and slash", "9-3/2=", "3"},
            {"point is the decimal key", "1.5+1=", "2.5"},
            {"c clears the entry only", "9+5c1=", "10"},
            {"other characters are ignored", "1a2 b", "12"},
            {"backspace", "123\b", "12"},
            {"backspace on one digit", "7\b", "0"},
            {"backspace on a negative digit", "9-14=\b", "0"},
        };
        for (const char* symbol : {".", ","})
            for (const auto& c : cases)
                QTest::addRow("%s (%s)", c.name, symbol)
                    << QString::fromLatin1(symbol) << QString::fromLatin1(c.typed) << QString::fromLatin1(c.shown);
    }

    // Keys typed at whatever holds the keyboard: the display never takes a character
    // itself, the calculator works them.
    void keyboardMap()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TestApp t;
        prepare(t, symbol);
        Calculator& c = openOnTouchScreen(t);
        QCOMPARE(keyboard(), static_cast<QWidget*>(c.txtDisplay));
        // Carriage return and backspace in the table stand for real key presses; other characters
        // are typed one at a time, so each reaches the calculator as its own key.
        for (QChar ch : typed) {
            if (ch == QLatin1Char('\r'))
                keyAtKeyboard(Qt::Key_Return);
            else if (ch == QLatin1Char('\b'))
                keyAtKeyboard(Qt::Key_Backspace);
            else
                typeAtKeyboard(QString(ch), false);
        }
        QCOMPARE(c.txtDisplay->text(), money(shown, symbol));
    }

    // The keypad keys: digits, operators, Enter, Delete as backspace, and the keypad's
    // decimal key inserting the decimal symbol even where it types a comma.
    void numberPadKeys()
    {
        TestApp t;
        prepare(t, QStringLiteral(","));
        Calculator& c = openOnTouchScreen(t);
        QWidget* w = keyboard();
        QTest::keyClick(w, Qt::Key_1, Qt::KeypadModifier);
        QTest::keyClick(w, Qt::Key_Comma, Qt::KeypadModifier);
        QTest::keyClick(w, Qt::Key_5, Qt::KeypadModifier);
        QCOMPARE(c.txtDisplay->text(), QStringLiteral("1,5"));
        QTest::keyClick(w, Qt::Key_Asterisk, Qt::KeypadModifier);
        QTest::keyClick(w, Qt::Key_4, Qt::KeypadModifier);
        // Delete takes back the 4, so the sum is 1.5 x 2 = 3. Were it ignored, the factor would
        // become 42 and the result 63.
        QTest::keyClick(w, Qt::Key_Delete);
        QTest::keyClick(w, Qt::Key_2, Qt::KeypadModifier);
        QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(c.txtDisplay->text(), QStringLiteral("3"));
    }

    // From a touch screen the calculator only calculates: Apply stays off; Close, Escape
    // and the close box give the keyboard back to the screen's entry box, and the next
    // opening starts from nothing.
    void touchScreenOnlyCalculates()
    {
        TestApp t;
        prepare(t);
        Calculator& c = openOnTouchScreen(t);
        auto* touch = qobject_cast<Touch2*>(t.app().state().ActiveTouchScreen.data());
        // 1 marks a touch screen as the caller; Transaction Details sets 17.
        QCOMPARE(t.app().state().CalculatorCaller, qint16(1));
        QVERIFY(c.isVisible());
        QVERIFY(!touch->isEnabled());
        QVERIFY(!c.Command1->isEnabled());
        // Leaves an addition pending on purpose. If it survived closing, the 2= after the next
        // opening would give 8 instead of 2.
        press(c, QStringLiteral("6+"));
        QTest::mouseClick(c.OK, Qt::LeftButton);
        // Closing unloads the form rather than hiding it, so c must not be used from here on; the
        // next opening returns its own reference.
        QVERIFY(!t.app().loadedForm<Calculator>());
        QVERIFY(touch->isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch->Text18));

        Calculator& again = openOnTouchScreen(t);
        QCOMPARE(again.txtDisplay->text(), QString());
        press(again, QStringLiteral("2="));
        QCOMPARE(again.txtDisplay->text(), QStringLiteral("2")); // no pending "+6"
        keyAtKeyboard(Qt::Key_Escape);
        QVERIFY(!t.app().loadedForm<Calculator>());
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch->Text18));

        closeBox(openOnTouchScreen(t));
        QVERIFY(!t.app().loadedForm<Calculator>());
        QVERIFY(touch->isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch->Text18));
    }

    void applyWritesThePriceComputersQuantity_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("quantity"); // with "." for the decimal symbol
        for (const char* symbol : {".", ","}) {
            QTest::addRow("trailing symbol dropped (%s)", symbol) << QString::fromLatin1(symbol) << "3." << "3";
            // 2.5 and not 2.50 shows that the quantity skips the money format.
            QTest::addRow("fraction as shown (%s)", symbol) << QString::fromLatin1(symbol) << "5/2=" << "2.5";
        }
    }

    // From the Price Computer Apply writes the quantity as shown, without money format;
    // the line then sells that quantity.
    void applyWritesThePriceComputersQuantity()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, keys);
        QFETCH(QString, quantity);
        TestApp t;
        prepare(t, symbol);
        addPricedItem(t, QStringLiteral("Rice"), QStringLiteral("6006"), 2, 2.2, 10);
        touchwin::open<Touch2>(t);
        typeAtKeyboard(QStringLiteral("6006"));
        Form55& pc = *t.app().loadedForm<Form55>();
        QTest::mouseClick(pc.Image10, Qt::LeftButton);
        Calculator& c = *t.app().loadedForm<Calculator>();
        QVERIFY(!pc.isEnabled());
        QVERIFY(c.Command1->isEnabled());
        press(c, keys);
        QTest::mouseClick(c.Command1, Qt::LeftButton);
        QVERIFY(pc.isEnabled());
        QCOMPARE(pc.LineQuantity->text(), money(quantity, symbol));
        QCOMPARE(keyboard(), static_cast<QWidget*>(pc.LineQuantity));
        // With the whole text selected, the next typed digit replaces the quantity instead of
        // adding to it.
        QCOMPARE(pc.LineQuantity->selectedText(), pc.LineQuantity->text());
        keyAtKeyboard(Qt::Key_Return);
        const QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value(QStringLiteral("Quantity")).toDouble(), quantity.toDouble());
    }

    void applyWritesMoneyToTransactionDetails_data()
    {
        // Has to supply the "symbol" column that the test fetches.
        qvtest::bothDecimalSymbols();
    }

    // Opened on Transaction Details after the card tender was touched: Apply writes the
    // result as money into that box, which gets the keyboard with its text selected.
    void applyWritesMoneyToTransactionDetails()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        Calculator& c = openOnTransactionDetails(t, &Form17::CardTendered);
        Form17& details = *t.app().loadedForm<Form17>();
        QCOMPARE(t.app().state().CalculatorCaller, qint16(17));
        QVERIFY(!details.isEnabled());
        QVERIFY(c.Command1->isEnabled());
        press(c, QStringLiteral("25/2="));
        QTest::mouseClick(c.Command1, Qt::LeftButton);
        QVERIFY(!t.app().loadedForm<Calculator>());
        QVERIFY(details.isEnabled());
        // 25 / 2 is 12.5 on the calculator; the second decimal comes from the money format.
        QCOMPARE(details.CardTendered->text(), money(QStringLiteral("12.50"), symbol));
        QCOMPARE(keyboard(), static_cast<QWidget*>(details.CardTendered));
        QCOMPARE(details.CardTendered->selectedText(), details.CardTendered->text());
    }

    // Close writes nothing and gives the keyboard back to the touched box.
    void closeOnTransactionDetailsWritesNothing()
    {
        TestApp t;
        prepare(t);
        Calculator& c = openOnTransactionDetails(t, &Form17::CashTendered);
        Form17& details = *t.app().loadedForm<Form17>();
        // Read before any key is pressed, so a 99 written by Close would show as a difference.
        const QString cash = details.CashTendered->text();
        press(c, QStringLiteral("99"));
        QTest::mouseClick(c.OK, Qt::LeftButton);
        QVERIFY(!t.app().loadedForm<Calculator>());
        QVERIFY(details.isEnabled());
        QCOMPARE(details.CashTendered->text(), cash);
        QCOMPARE(keyboard(), static_cast<QWidget*>(details.CashTendered));
    }
};

// Registers the class with the test runner. The moc file included after it is needed because a
// class with Q_OBJECT is defined in this .cpp rather than in a header.
QV_TEST(CalculatorTest)
#include "CalculatorTest.moc"
