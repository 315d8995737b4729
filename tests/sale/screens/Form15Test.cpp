#include "core/IPBox.h"
#include "core/Passwords.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "sale/tools/Form15.h"
#include "sale/tools/Keypad.h"
#include "support/DecimalSymbols.h"
#include "support/ShopSteps.h"
#include "support/TestRegistry.h"
#include "ScreensFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace qv;
using namespace qvtest;
using namespace screens;

class Form15Test : public QObject
{
    Q_OBJECT

private slots:
    void nonInventoryLineCarriesItsOwnTax_data()
    {
        qvtest::bothDecimalSymbols();
    }

    // The "Not In Stock" picture opens the form in front of the touch screen; a price
    // typed including 12 % tax gives 10.00 + 1.20, and OK sells the item through the
    // Price Computer. The stored line counts all its tax as tax 1 at its own rate, even
    // though the item sold before it had a tax-2 rate; no stock moves.
    void nonInventoryLineCarriesItsOwnTax()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        addPricedItem(t, QStringLiteral("Wine"), QStringLiteral("9100"), 10, 12, 10, 10);
        Touch2& touch = touchwin::open<Touch2>(t);
        App& a = t.app();
        // The item before leaves its tax-2 rate in the current item.
        typeAtKeyboard(QStringLiteral("9100"));
        keyAtKeyboard(Qt::Key_Return);
        QCOMPARE(openLines(t).size(), 1);
        QCOMPARE(a.state().CurrentItem.tax2Rate, 10.0);

        QTest::mouseClick(touch.findChild<QToolButton*>(QStringLiteral("Image5")), Qt::LeftButton);
        Form15* f = a.loadedForm<Form15>();
        QVERIFY(f && f->isVisible());
        QVERIFY(!touch.isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(f->Text1));
        QCOMPARE(f->Text1->text(), QStringLiteral("Sundry"));
        QCOMPARE(f->Text4->text(), money(QStringLiteral("0.00"), symbol));

        typeAtKeyboard(QStringLiteral("Gift wrap"), false);
        if (!f->Check1->isChecked())
            QTest::mouseClick(f->Check1, Qt::LeftButton);
        retype(f->Text7, QStringLiteral("12"));
        retype(f->Text4, money(QStringLiteral("11.20"), symbol));
        QCOMPARE(f->Text10->text(), money(QStringLiteral("10.00"), symbol));
        QCOMPARE(f->Text11->text(), money(QStringLiteral("11.20"), symbol));
        QCOMPARE(f->Text8->text(), money(QStringLiteral("1.20"), symbol));

        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QVERIFY(!a.isLoaded<Form15>() || !a.loadedForm<Form15>()->isVisible());
        RuntimeState& s = a.state();
        QVERIFY(qAbs(s.CurrentItem.priceExclTax - 10.0) < 1e-9);
        QCOMPARE(s.CurrentItem.priceInclTax1, 11.2);
        QCOMPARE(s.CurrentItem.lowStockAlarm, -1000000.0);
        Form55& pc = a.form<Form55>();
        QVERIFY(pc.isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(pc.LineQuantity));
        QCOMPARE(pc.LineItem->text(), QStringLiteral("Gift wrap"));
        QVERIFY(!pc.Command4->isEnabled()); // no second price change for such a line
        keyAtKeyboard(Qt::Key_Return);

        const QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), 2);
        const QVariantMap line = lines.at(1);
        QCOMPARE(line.value(QStringLiteral("Description")).toString(), QStringLiteral("Gift wrap"));
        QCOMPARE(line.value(QStringLiteral("PriceTaxed")).toDouble(), 11.2);
        QCOMPARE(line.value(QStringLiteral("Tax2")).toDouble(), 0.0);
        QVERIFY(qAbs(line.value(QStringLiteral("Tax1")).toDouble() - 1.2) < 0.005);
        QVERIFY(qAbs(line.value(QStringLiteral("Tax")).toDouble() - 1.2) < 0.005);
        QCOMPARE(s.NisCaller, qint16(0));
        // Back on the touch screen, ready for the next scan.
        QVERIFY(touch.isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));
    }

    // An emptied cost becomes 1 and an emptied tax percentage 0, and the prices follow.
    void emptiedCostAndTaxGetDefaults()
    {
        TestApp t;
        prepare(t);
        Touch2& touch = touchwin::open<Touch2>(t);
        touch.ShowNonInventoryItems();
        Form15* f = t.app().loadedForm<Form15>();
        QVERIFY(f);
        QTest::mouseClick(f->Check1, Qt::LeftButton);
        if (f->Check1->isChecked())
            QTest::mouseClick(f->Check1, Qt::LeftButton);
        retype(f->Text4, QStringLiteral("5"));
        retype(f->Text3, QString());
        QCOMPARE(f->Text3->text(), QStringLiteral("1"));
        QCOMPARE(f->Text6->text(), QStringLiteral("4.00")); // profit 5 - 1
        retype(f->Text7, QString());
        QCOMPARE(f->Text7->text(), QStringLiteral("0"));
        QCOMPARE(f->Text11->text(), QStringLiteral("5.00"));
        QCOMPARE(f->Text8->text(), QStringLiteral("0.00"));
        // Leaving a box that holds no number leaves it for the operator to mend.
        f->Text3->setText(QStringLiteral("1x"));
        f->Text4->setFocus();
        QCOMPARE(f->Text3->text(), QStringLiteral("1x"));
    }

    // Cancel gives the touch screen back untouched, its entry box holding the keyboard;
    // so does the close box.
    void cancelAndCloseBoxReturnToTheSaleScreen()
    {
        TestApp t;
        prepare(t);
        Touch2& touch = touchwin::open<Touch2>(t);
        keyAtKeyboard(Qt::Key_F9);
        Form15* f = t.app().loadedForm<Form15>();
        QVERIFY(f && f->isVisible());
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QVERIFY(touch.isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));
        QCOMPARE(t.app().state().NisCaller, qint16(0));

        keyAtKeyboard(Qt::Key_F9);
        f = t.app().loadedForm<Form15>();
        QVERIFY(f);
        closeBox(*f);
        QVERIFY(touch.isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));
        QVERIFY(openLines(t).isEmpty());
    }

    void priceChangeStoresDiscountAndOriginalPrice_data()
    {
        qvtest::bothDecimalSymbols();
    }

    // Change Price [F5] on the Price Computer: with "Incl tax?" ticked the price goes from
    // 10.00 to 9.00 including tax; the line keeps its quantity and stores the discount
    // 1.00 and the original price 10.00, its tax all tax 1 at its own rate.
    void priceChangeStoresDiscountAndOriginalPrice()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        addPricedItem(t, QStringLiteral("Cheese"), QStringLiteral("9200"), 8, 10, 25, 5);
        touchwin::open<Touch2>(t);
        App& a = t.app();
        typeAtKeyboard(QStringLiteral("9200"));
        Form55& pc = a.form<Form55>();
        QVERIFY(pc.isVisible());
        retype(pc.LineQuantity, QStringLiteral("2"));
        keyAtKeyboard(Qt::Key_F5);
        Form15* f = a.loadedForm<Form15>();
        QVERIFY(f && f->isVisible());
        QVERIFY(!pc.isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(f->Text4));
        QCOMPARE(f->windowTitle(), QStringLiteral("Change Price"));
        QCOMPARE(f->Text1->text(), QStringLiteral("Cheese"));
        QVERIFY(f->Text1->isReadOnly());
        QVERIFY(f->Text3->isHidden());
        QVERIFY(!f->Check2->isEnabled()); // no administrator password was asked
        QCOMPARE(f->Text7->text(), money(QStringLiteral("25.0"), symbol));
        QCOMPARE(f->Text9->text(), money(QStringLiteral("10.00"), symbol));
        if (!f->Check1->isChecked())
            QTest::mouseClick(f->Check1, Qt::LeftButton);
        retype(f->Text4, money(QStringLiteral("9.00"), symbol));
        QCOMPARE(f->Text11->text(), money(QStringLiteral("9.00"), symbol));
        QCOMPARE(f->Text10->text(), money(QStringLiteral("7.20"), symbol));
        QCOMPARE(f->Text12->text(), money(QStringLiteral("1.00"), symbol));
        QTest::mouseClick(f->Command1, Qt::LeftButton);

        QVERIFY(pc.isVisible() && pc.isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(pc.LineQuantity));
        QCOMPARE(pc.LineQuantity->text(), QStringLiteral("2"));
        QCOMPARE(pc.LineUnitPriceInclTax->text(), money(QStringLiteral("9.00"), symbol));
        QCOMPARE(pc.Text24->text(), money(QStringLiteral("10.00"), symbol));
        QCOMPARE(pc.Text25->text(), money(QStringLiteral("1.00"), symbol));
        keyAtKeyboard(Qt::Key_Return);

        const QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), 1);
        const QVariantMap line = lines.first();
        QCOMPARE(line.value(QStringLiteral("Quantity")).toDouble(), 2.0);
        QCOMPARE(line.value(QStringLiteral("PriceTaxed")).toDouble(), 9.0);
        QCOMPARE(line.value(QStringLiteral("N3")).toDouble(), 1.0);
        QCOMPARE(line.value(QStringLiteral("N4")).toDouble(), 10.0);
        QCOMPARE(line.value(QStringLiteral("Tax2")).toDouble(), 0.0);
        QVERIFY(qAbs(line.value(QStringLiteral("Tax1")).toDouble() - 3.6) < 0.01);
        QCOMPARE(t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("Item = ?"), {QStringLiteral("Cheese")})
                     .value(QStringLiteral("StockCount"))
                     .toDouble(),
                 48.0);
    }

    void priceChangeBehindThePassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("right password") << "Boss 1" << true;
        QTest::newRow("wrong password") << "boss" << false;
    }

    // With price changing restricted, Change Price asks the administrator password: the
    // right one opens the price form with "Show Cost and Profit?" usable, and ticking it
    // shows the cost; a wrong one says 1242 and leaves the Price Computer as it was, with
    // the keyboard.
    void priceChangeBehindThePassword()
    {
        QFETCH(QString, typed);
        QFETCH(bool, allowed);
        TestApp t;
        prepare(t);
        App& a = t.app();
        a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("AdminPW"), Passwords::hash(QStringLiteral("Boss 1")));
        a.settings().setValue(QStringLiteral("RestrictPriceChanging"), true);
        a.settings().store(QStringLiteral("Global3"));
        addPricedItem(t, QStringLiteral("Cheese"), QStringLiteral("9200"), 8, 10, 25, 0, {{QStringLiteral("Cost"), 6}});
        touchwin::open<Touch2>(t);
        typeAtKeyboard(QStringLiteral("9200"));
        Form55& pc = a.form<Form55>();
        QWidget* quantity = keyboard(); // the events run before the prompt's answer waits
        bool prompted = false;
        QTimer::singleShot(0, this, [&] {
            IPBox* box = a.loadedForm<IPBox>();
            prompted = box && box->isVisible() && !pc.isEnabled();
            if (box) {
                QTest::keyClicks(box->Text1, typed);
                QTest::mouseClick(box->Command1, Qt::LeftButton);
            }
        });
        QTest::keyClick(quantity, Qt::Key_F5);
        QVERIFY(prompted);
        Form15* f = a.loadedForm<Form15>();
        if (!allowed) {
            QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1242});
            QVERIFY(!f || !f->isVisible());
            QVERIFY(pc.isVisible() && pc.isEnabled());
            QCOMPARE(keyboard(), static_cast<QWidget*>(pc.LineQuantity));
            return;
        }
        QVERIFY(f && f->isVisible());
        QVERIFY(f->Check2->isVisible() && f->Check2->isEnabled());
        QVERIFY(f->Text3->isHidden());
        QTest::mouseClick(f->Check2, Qt::LeftButton);
        QVERIFY(f->Text3->isVisible() && f->Text3->isReadOnly());
        QCOMPARE(f->Text3->text(), QStringLiteral("6.00"));
        QCOMPARE(keyboard(), static_cast<QWidget*>(f->Text4));
    }

    // The guided help shows the form's own steps for its topic and goes with OK; the
    // TouchPad explains itself while help tooltips are on.
    void helpPanelAndTooltip()
    {
        TestApp t;
        prepare(t);
        App& a = t.app();
        for (const auto& [n, text] : {std::pair{1602, "Selling"}, std::pair{1715, "Type the item."},
                                      std::pair{1716, "Then its price."}, std::pair{1433, "Opens the keypad."}})
            a.language().setText(n, QString::fromUtf8(text));
        Touch2& touch = touchwin::open<Touch2>(t);
        qvtest::switchTooltips(a, true);
        touchwin::startGuidedHelpFrom(t, touch, 1602);
        RuntimeState& s = a.state();
        touch.ShowNonInventoryItems();
        Form15& f = *a.loadedForm<Form15>();
        QVERIFY(f.Frame1000->isVisible());
        QVERIFY(f.Frame1000->findChild<QPlainTextEdit*>()->toPlainText().startsWith(
            QStringLiteral("Type the item.\n\nThen its price.")));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(f.Command17, &enter);
        QCOMPARE(f.Command17->toolTip(), QStringLiteral("Opens the keypad."));
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(s.WizardActive, qint16(0));
        QVERIFY(!a.loadedForm<Form15>() || !a.loadedForm<Form15>()->isVisible());
    }

    // Cancel in price-change mode leaves the Price Computer's line as it was.
    void priceChangeCancelLeavesTheLine()
    {
        TestApp t;
        prepare(t);
        addPricedItem(t, QStringLiteral("Cheese"), QStringLiteral("9200"), 8, 10, 25);
        touchwin::open<Touch2>(t);
        App& a = t.app();
        typeAtKeyboard(QStringLiteral("9200"));
        Form55& pc = a.form<Form55>();
        keyAtKeyboard(Qt::Key_F5);
        Form15* f = a.loadedForm<Form15>();
        QVERIFY(f);
        retype(f->Text4, QStringLiteral("3"));
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QVERIFY(pc.isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(pc.LineQuantity));
        QCOMPARE(pc.LineUnitPriceInclTax->text(), QStringLiteral("10.00"));
        QCOMPARE(pc.Text24->text(), QStringLiteral("0"));
        QCOMPARE(pc.Text25->text(), QStringLiteral("0"));
        QCOMPARE(a.state().NisCaller, qint16(0));
    }
};

QV_TEST(Form15Test)
#include "Form15Test.moc"
