#include "checkout/Form17.h"
#include "sale/tools/Form15.h"
#include "sale/tools/Keypad.h"
#include "support/DecimalSymbols.h"
#include "support/TestRegistry.h"
#include "ScreensFixture.h"

#include <QCheckBox>
#include <QPushButton>

using namespace qv;
using namespace qvtest;
using namespace screens;

namespace {

// The non-inventory form up on the touch screen, `box` touched, then its TouchPad.
Keypad& openOn(TestApp& t, QLineEdit* Form15::*box)
{
    Touch2& touch = touchwin::open<Touch2>(t);
    touch.ShowNonInventoryItems();
    Form15& f = *t.app().loadedForm<Form15>();
    keyboard(); // the form has become the active window
    QTest::mouseClick(f.*box, Qt::LeftButton);
    QTest::mouseClick(f.Command17, Qt::LeftButton);
    return *t.app().loadedForm<Keypad>();
}

// A line sold and Done: Transaction Details, `box` touched, then its TouchPad.
Keypad& openOnDetails(TestApp& t, QLineEdit* Form17::*box)
{
    addPricedItem(t, QStringLiteral("Tea"), QStringLiteral("5005"), 10, 11, 10);
    touchwin::open<Touch2>(t);
    typeAtKeyboard(QStringLiteral("5005"));
    keyAtKeyboard(Qt::Key_Return);
    keyAtKeyboard(Qt::Key_F12);
    Form17& f = *t.app().loadedForm<Form17>();
    keyboard();
    QTest::mouseClick(f.*box, Qt::LeftButton);
    QTest::mouseClick(f.Command17, Qt::LeftButton);
    return *t.app().loadedForm<Keypad>();
}

void press(Keypad& k, std::initializer_list<int> keys)
{
    for (int n : keys)
        QTest::mouseClick(k.key(n), Qt::LeftButton);
}

} // namespace

class KeypadTest : public QObject
{
    Q_OBJECT

private slots:
    void amountsAreWrittenAsMoney_data()
    {
        qvtest::bothDecimalSymbols();
    }

    // An amount box gets the numeric mode: letters, Shift and the other decimal key are
    // off; a second decimal symbol is refused; OK writes 12.5 as 12.50 under the decimal
    // symbol and hands the keyboard back to the box, the rest of the form untouched.
    void amountsAreWrittenAsMoney()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        Keypad& k = openOn(t, &Form15::Text4);
        Form15& f = *t.app().loadedForm<Form15>();
        QVERIFY(k.isVisible());
        QVERIFY(!f.isEnabled());
        QVERIFY(k.numericMode());
        const bool comma = symbol == QLatin1String(",");
        QCOMPARE(k.key(38)->isEnabled(), comma);  // ","
        QCOMPARE(k.key(39)->isEnabled(), !comma); // "."
        QVERIFY(!k.key(26)->isEnabled() && !k.key(48)->isEnabled() && !k.key(51)->isEnabled());
        f.Text1->setText(QStringLiteral("Gift wrap"));
        press(k, {1, 2, comma ? 38 : 39, comma ? 38 : 39, 12});
        QCOMPARE(k.Text1->text(), QStringLiteral("12") + symbol + QStringLiteral("5"));
        press(k, {49});
        QVERIFY(f.isEnabled());
        QCOMPARE(f.Text4->text(), money(QStringLiteral("12.50"), symbol));
        QCOMPARE(keyboard(), static_cast<QWidget*>(f.Text4));
        QTRY_COMPARE(f.Text4->selectedText(), f.Text4->text());
        // Coming back from the keypad starts nothing afresh.
        QCOMPARE(f.Text1->text(), QStringLiteral("Gift wrap"));
        QCOMPARE(f.Text11->text().isEmpty(), false);
    }

    // A text box gets the text mode with every key; Shift switches the captions both
    // ways ("7" types "&", "=" types "+"), BkSp on an empty entry does nothing, and the
    // name reaches its box exactly as typed. A lone "-" in an amount box stays as it is.
    void textModeShiftAndBackspace()
    {
        TestApp t;
        prepare(t);
        Keypad& k = openOn(t, &Form15::Text1);
        Form15& f = *t.app().loadedForm<Form15>();
        QVERIFY(!k.numericMode());
        QVERIFY(k.key(26)->isEnabled() && k.key(38)->isEnabled() && k.key(39)->isEnabled());
        press(k, {4});
        QCOMPARE(k.Text1->text(), QString());
        press(k, {48, 10, 5, 48, 26, 51, 1});
        QCOMPARE(k.key(1)->text(), QStringLiteral("1"));
        QCOMPARE(k.Text1->text(), QStringLiteral("&+q 1"));
        press(k, {39, 38}); // a point, then the comma refused: the entry holds the symbol
        QCOMPARE(k.Text1->text(), QStringLiteral("&+q 1."));
        press(k, {4, 4});
        press(k, {49});
        QCOMPARE(f.Text1->text(), QStringLiteral("&+q "));

        Keypad& again = openOn(t, &Form15::Text3);
        press(again, {6});
        press(again, {49});
        QCOMPARE(t.app().loadedForm<Form15>()->Text3->text(), QStringLiteral("-"));
    }

    void transactionDetailsBoxes_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QString>("written"); // with "." for the decimal symbol
        for (const char* symbol : {".", ","}) {
            const QString sym = QString::fromLatin1(symbol);
            QTest::addRow("order number (%s)", symbol) << sym << QStringLiteral("order") << false << QStringLiteral("123");
            QTest::addRow("cash tendered (%s)", symbol) << sym << QStringLiteral("cash") << true << QStringLiteral("123.00");
        }
    }

    // The keypad's writes into Transaction Details: the order number as typed, in text
    // mode; the cash tender as money, in numeric mode. The box gets the keyboard back.
    void transactionDetailsBoxes()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, box);
        QFETCH(bool, numeric);
        QFETCH(QString, written);
        TestApp t;
        prepare(t, symbol);
        QLineEdit* Form17::*member = box == QLatin1String("order") ? &Form17::CustomerOrderNumber : &Form17::CashTendered;
        Keypad& k = openOnDetails(t, member);
        Form17& f = *t.app().loadedForm<Form17>();
        QCOMPARE(k.numericMode(), numeric);
        press(k, {1, 2, 3, 49});
        QVERIFY(f.isEnabled());
        QCOMPARE((f.*member)->text(), money(written, symbol));
        QCOMPARE(keyboard(), static_cast<QWidget*>(f.*member));
    }

    // Cancel writes nothing; the form is enabled again with the keyboard.
    void cancelWritesNothing()
    {
        TestApp t;
        prepare(t);
        Keypad& k = openOn(t, &Form15::Text2);
        Form15& f = *t.app().loadedForm<Form15>();
        press(k, {1, 2});
        press(k, {50});
        QVERIFY(f.isEnabled());
        QCOMPARE(f.Text2->text(), QString());
        QVERIFY(keyboard() && keyboard()->window() == &f);
    }
};

QV_TEST(KeypadTest)
#include "KeypadTest.moc"
