/*
 * Ties Qt widgets to database fields through Binder and checks both sides: what the widgets show
 * after a load, and what the tables hold after a store. The usual path is to write a starting row,
 * bind widgets, call load(), edit the widgets as a user would, call store(), and read the row back
 * through the test application. Refused input and failed writes are seen through the return value
 * of store() and the message numbers the test application records. The tests share no data, since
 * the application and the parent window are built anew for each run.
 */
#include "core/data/Schema.h"
#include "core/data/Binder.h"
#include "platform/Recordset.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

using namespace qv;

class BinderTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TestApp> t;
    // Owns the widgets that make() creates. A test's Binder is a local variable, so it is gone
    // before cleanup() destroys the widgets it was bound to.
    std::unique_ptr<QWidget> window;

    App& app() { return t->app(); }
    Database& prefs() { return t->db(DataFile::Prefs); }

    void writeRow(const QString& table, const QVariantMap& fields) { t->writeSettingsRow(table, fields); }
    // Reads the row through the test application and not through the Binder, so a comparison shows
    // what reached the table and not what a control or the Binder still holds.
    QVariant stored(const QString& field, const QString& table = QStringLiteral("Global3"))
    {
        return t->row(DataFile::Prefs, table).value(field);
    }
    // The window is the parent, so tests never delete a widget themselves, even when the bind() it
    // was made for throws.
    template<class W>
    W* make()
    {
        return new W(window.get());
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so a value
    // stored by one row is not seen by the next.
    void init()
    {
        t = std::make_unique<qvtest::TestApp>();
        window = std::make_unique<QWidget>();
    }
    // Runs after a failed check too. The widgets go first, while the application they were used
    // with still exists.
    void cleanup()
    {
        window.reset();
        t.reset();
    }

    void showsAndStoresEachKindOfControl()
    {
        writeRow(QStringLiteral("Global3"), {{"StockCon1", 0}, {"Currency", "$"}, {"Fee", 1.5},
                                             {"SpeedControl", "Medium"}, {"RoundDoll", 0.1}, {"Group07", "French"}});
        auto* check = make<QCheckBox>();
        auto* currency = make<QLineEdit>();
        auto* fee = make<QLineEdit>();
        auto* speed = make<QComboBox>();
        speed->addItems({"Fast", "Medium", "Slow"});
        auto* unit = make<QListWidget>();
        // The items are texts while the field holds a number, so the stored 0.1 has to find the
        // item "0.1", and choosing row 2 ("1") has to store 1.0.
        unit->addItems({"0.05", "0.1", "1"});
        auto* language = make<QLabel>();

        Binder binder(app());
        binder.bind(check, "Global3", "StockCon1");
        binder.bind(currency, "Global3", "Currency");
        binder.bind(fee, "Global3", "Fee");
        binder.bind(speed, "Global3", "SpeedControl");
        binder.bind(unit, "Global3", "RoundDoll");
        binder.bind(language, "Global3", "Group07");
        binder.load();

        QVERIFY(!check->isChecked());
        QCOMPARE(currency->text(), QStringLiteral("$"));
        QCOMPARE(fee->text(), QStringLiteral("1.5"));
        QCOMPARE(speed->currentText(), QStringLiteral("Medium"));
        QCOMPARE(unit->currentItem()->text(), QStringLiteral("0.1"));
        QCOMPARE(language->text(), QStringLiteral("French"));
        // Filling the controls fires their change signals as well, but load() must not leave those
        // counted as edits.
        QVERIFY(!binder.hasChanges());

        check->setChecked(true);
        currency->setText(QStringLiteral("EUR"));
        fee->setText(QStringLiteral("2.75"));
        speed->setCurrentText(QStringLiteral("Slow"));
        unit->setCurrentRow(2);
        language->setText(QStringLiteral("German")); // a label only shows
        QVERIFY(binder.store());

        QCOMPARE(stored("StockCon1").toInt(), 1);
        QCOMPARE(stored("Currency").toString(), QStringLiteral("EUR"));
        QCOMPARE(stored("Fee").toDouble(), 2.75);
        QCOMPARE(stored("SpeedControl").toString(), QStringLiteral("Slow"));
        QCOMPARE(stored("RoundDoll").toDouble(), 1.0);
        QCOMPARE(stored("Group07").toString(), QStringLiteral("French"));
        // The label still differs from its field here ("German" against "French"), yet it does not
        // count as a change.
        QVERIFY(!binder.hasChanges());
        QVERIFY(t->dialogs().calls.isEmpty());

        // Unticked is stored as 0.
        check->setChecked(false);
        QVERIFY(binder.store());
        QCOMPARE(stored("StockCon1").toInt(), 0);
    }

    void numberTextUsesTheDecimalSymbol_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("expected"); // invalid: does not convert; null: stored empty

        QTest::newRow("point") << "." << "12.5" << QVariant(12.5);
        QTest::newRow("comma") << "," << "12,5" << QVariant(12.5);
        QTest::newRow("minus") << "." << "-3" << QVariant(-3.0);
        // The other symbol is refused, not skipped as a thousands separator: "12.5" under a comma
        // must not become 125.
        QTest::newRow("point under comma") << "," << "12.5" << QVariant();
        QTest::newRow("comma under point") << "." << "1,5" << QVariant();
        QTest::newRow("second symbol") << "." << "1.2.3" << QVariant();
        QTest::newRow("minus after digits") << "." << "3-" << QVariant();
        QTest::newRow("letters") << "." << "abc" << QVariant();
        // A QVariant built from a type alone is valid but null, which keeps this case apart from
        // the plain QVariant() of the rows that must be refused.
        QTest::newRow("empty") << "." << "" << QVariant(QMetaType::fromType<double>());
    }

    void numberTextUsesTheDecimalSymbol()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, typed);
        QFETCH(QVariant, expected);
        // Fee starts at 7 and StockCon1 at 0, values no case expects after a successful store, so
        // an unwritten row can be told from a written one.
        writeRow(QStringLiteral("Global3"), {{"DecimalType", symbol}, {"Fee", 7}, {"StockCon1", 0}});

        auto* fee = make<QLineEdit>();
        auto* check = make<QCheckBox>();
        Binder binder(app());
        binder.bind(fee, "Global3", "Fee");
        binder.bind(check, "Global3", "StockCon1");
        binder.load();
        QCOMPARE(fee->text(), QStringLiteral("7"));

        // A good edit beside the typed text: if the text is refused, this one must stay out of the
        // table too, because the row is written whole or not at all.
        check->setChecked(true);
        fee->setText(typed);
        // The argument is the number of the message shown when a text does not convert; the rows
        // that do convert must raise no message.
        const bool ok = binder.store(1300);
        if (!expected.isValid()) {
            // Reported, nothing of the row written, the edits still in the controls.
            QVERIFY(!ok);
            QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1300});
            QCOMPARE(t->dialogs().calls.first().message.icon, Icon::Exclamation);
            QCOMPARE(binder.firstInvalid(), fee);
            QCOMPARE(stored("Fee").toDouble(), 7.0);
            QCOMPARE(stored("StockCon1").toInt(), 0);
            QCOMPARE(fee->text(), typed);
            QVERIFY(check->isChecked());
            // Corrected, the whole row goes in.
            fee->setText(QStringLiteral("8"));
            QVERIFY(binder.store());
            QCOMPARE(stored("Fee").toDouble(), 8.0);
            QCOMPARE(stored("StockCon1").toInt(), 1);
        } else {
            QVERIFY(ok);
            QVERIFY(t->dialogs().calls.isEmpty());
            // For the empty text both sides are null: Fee goes from 7 to null, not to 0, and the
            // comparison as a double is skipped.
            QCOMPARE(stored("Fee").isNull(), expected.isNull());
            if (!expected.isNull())
                QCOMPARE(stored("Fee").toDouble(), expected.toDouble());
            QCOMPARE(stored("StockCon1").toInt(), 1);
        }
    }

    void numbersAreShownWithTheDecimalSymbol()
    {
        writeRow(QStringLiteral("Global3"), {{"DecimalType", ","}, {"Fee", 0.25}});
        auto* fee = make<QLineEdit>();
        Binder binder(app());
        binder.bind(fee, "Global3", "Fee");
        binder.load();
        QCOMPARE(fee->text(), QStringLiteral("0,25"));
        fee->setText(QStringLiteral("1,75"));
        QVERIFY(binder.store());
        QCOMPARE(stored("Fee").toDouble(), 1.75);
        // The text keeps the comma after the store, though the field now holds the number 1.75.
        QCOMPARE(fee->text(), QStringLiteral("1,75"));
    }

    void aRowThatCannotBeWrittenIsReportedAndKeepsTheEdits()
    {
        auto* currency = make<QLineEdit>();
        Binder binder(app());
        binder.bind(currency, "Global3", "Currency");
        binder.load();
        // The trigger aborts any UPDATE of the table, so the text passes conversion and the
        // failure comes from the database itself.
        prefs().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Global3 BEGIN SELECT RAISE(ABORT, 'refused'); END"));

        currency->setText(QStringLiteral("CHF"));
        QVERIFY(!binder.store());
        // A failed write has its own message number, and the database's text is kept in
        // lastError().
        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1277});
        QVERIFY(binder.lastError().contains(QStringLiteral("refused")));
        QCOMPARE(currency->text(), QStringLiteral("CHF"));
        QVERIFY(binder.isChanged(currency));
        QCOMPARE(stored("Currency").toString(), QStringLiteral("$"));

        prefs().exec(QStringLiteral("DROP TRIGGER refuse"));
        // The edit was still pending, so a second store() is enough and nothing has to be typed
        // again.
        QVERIFY(binder.store());
        QCOMPARE(stored("Currency").toString(), QStringLiteral("CHF"));
    }

    void fieldOnTwoControlsStoresTheOneChangedLast_data()
    {
        QTest::addColumn<bool>("listFirst");
        QTest::addColumn<double>("expected");
        // The name gives the order of the edits; the later one wins. With the list first (0.1) and
        // the box second (0.25), 0.25 is stored.
        QTest::newRow("list, then box") << true << 0.25;
        QTest::newRow("box, then list") << false << 0.1;
    }

    void fieldOnTwoControlsStoresTheOneChangedLast()
    {
        QFETCH(bool, listFirst);
        QFETCH(double, expected);
        writeRow(QStringLiteral("Global3"), {{"RoundDoll", 0.05}});
        auto* list = make<QListWidget>();
        list->addItems({"0.05", "0.1", "1"});
        auto* box = make<QLineEdit>();
        Binder binder(app());
        binder.bind(list, "Global3", "RoundDoll");
        binder.bind(box, "Global3", "RoundDoll");
        binder.load();
        QCOMPARE(list->currentItem()->text(), QStringLiteral("0.05"));
        QCOMPARE(box->text(), QStringLiteral("0.05"));

        if (listFirst) {
            list->setCurrentRow(1);
            box->setText(QStringLiteral("0.25"));
        } else {
            box->setText(QStringLiteral("0.25"));
            list->setCurrentRow(1);
        }
        QVERIFY(binder.store());
        QCOMPARE(stored("RoundDoll").toDouble(), expected);
        // Both show what was stored.
        QCOMPARE(box->text(), expected == 0.1 ? QStringLiteral("0.1") : QStringLiteral("0.25"));
        // 0.25 is not among the items, so the list must end with no current item, and the empty
        // string stands for that. Leaving "0.1" selected would show a value that is not stored.
        QCOMPARE(list->currentItem() ? list->currentItem()->text() : QString(),
                 expected == 0.1 ? QStringLiteral("0.1") : QString());
        QVERIFY(!binder.hasChanges());
    }

    void twinCheckBoxesShowTheStoredValue()
    {
        auto* forceLogIn = make<QCheckBox>();
        auto* hidden = make<QCheckBox>();
        Binder binder(app());
        binder.bind(forceLogIn, "Global3", "StockDB");
        binder.bind(hidden, "Global3", "StockDB");
        binder.load();
        // Only one of the pair is edited. The untouched one must neither override it with its old
        // state nor go on showing that state after the store.
        hidden->setChecked(true);
        QVERIFY(binder.store());
        QCOMPARE(stored("StockDB").toInt(), 1);
        QVERIFY(forceLogIn->isChecked());
    }

    void aListFilledAfterLoadKeepsTheStoredChoice_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("drop-down list") << false;
        QTest::newRow("editable") << true;
    }

    void aListFilledAfterLoadKeepsTheStoredChoice()
    {
        QFETCH(bool, editable);
        writeRow(QStringLiteral("Global3"), {{"SpeedControl", "Medium"}});
        auto* speed = make<QComboBox>();
        speed->setEditable(editable);
        Binder binder(app());
        binder.bind(speed, "Global3", "SpeedControl");
        // The list is still empty, so a combo box that is not editable cannot show "Medium" yet;
        // the value has to be remembered until a matching item arrives.
        binder.load();

        // Qt selects the first item added to an empty, non-editable combo box, here "Fast". The
        // stored choice must replace it without being counted as an edit.
        speed->addItems({"Fast", "Medium", "Slow"});
        QCOMPARE(speed->currentText(), QStringLiteral("Medium"));
        // The same again with items arriving one by one: "Medium" can be selected only after the
        // second addItem().
        speed->clear();
        speed->addItem(QStringLiteral("Fast"));
        speed->addItem(QStringLiteral("Medium"));
        QCOMPARE(speed->currentText(), QStringLiteral("Medium"));
        QVERIFY(!binder.hasChanges());
        QVERIFY(binder.store());
        QCOMPARE(stored("SpeedControl").toString(), QStringLiteral("Medium"));

        // A choice made afterwards is an edit.
        speed->setCurrentIndex(0);
        // "Fast" was also selected by Qt while the list was filling, but now the stored choice was
        // available and was left on purpose, so it is written.
        QVERIFY(binder.store());
        QCOMPARE(stored("SpeedControl").toString(), QStringLiteral("Fast"));
    }

    void refreshKeepsUnsavedEditsAndShowsTheRest()
    {
        auto* currency = make<QLineEdit>();
        auto* fee = make<QLineEdit>();
        Binder binder(app());
        binder.bind(currency, "Global3", "Currency");
        binder.bind(fee, "Global3", "Fee");
        binder.load();
        currency->setText(QStringLiteral("typed"));
        // Changes both fields behind the Binder's back, including the one with a pending edit, so
        // that refresh() has a newer value for each.
        writeRow(QStringLiteral("Global3"), {{"Fee", 4}, {"Currency", "other"}});
        binder.refresh();
        QCOMPARE(currency->text(), QStringLiteral("typed"));
        QCOMPARE(fee->text(), QStringLiteral("4"));
    }

    void storesOnlyTheTablesNamed()
    {
        auto* currency = make<QLineEdit>();
        auto* margin = make<QLineEdit>();
        Binder binder(app());
        binder.bind(currency, "Global3", "Currency");
        binder.bind(margin, "PrintSettings", "LHHeader");
        binder.load();
        QCOMPARE(binder.tables(), (QStringList{"Global3", "PrintSettings"}));
        currency->setText(QStringLiteral("NZ$"));
        margin->setText(QStringLiteral("12"));
        // Only the named table is written. The PrintSettings edit stays pending, its field keeps
        // 9, and the later store() without a list writes it.
        QVERIFY(binder.store(QStringList{QStringLiteral("Global3")}));
        QCOMPARE(stored("Currency").toString(), QStringLiteral("NZ$"));
        QCOMPARE(stored("LHHeader", "PrintSettings").toInt(), 9);
        QVERIFY(binder.isChanged(margin));
        QVERIFY(binder.store());
        QCOMPARE(stored("LHHeader", "PrintSettings").toInt(), 12);
    }

    void recordsetFieldsAreLoadedAndUpdated()
    {
        t->addItem({{"Item", "Apple"}, {"StockCount", 5}, {"YN1", 0}});
        writeRow(QStringLiteral("Global3"), {{"DecimalType", ","}});
        Recordset rs = Recordset::table(t->db(DataFile::Stock), QStringLiteral("Inventory"));
        // Puts the recordset on a row before load() reads the fields from it.
        rs.MoveFirst();
        auto* item = make<QLineEdit>();
        auto* count = make<QLineEdit>();
        auto* picture = make<QCheckBox>();
        Binder binder(app());
        binder.bind(item, rs, "Item");
        binder.bind(count, rs, "StockCount");
        binder.bind(picture, rs, "YN1");
        binder.load();
        QCOMPARE(item->text(), QStringLiteral("Apple"));
        QCOMPARE(count->text(), QStringLiteral("5"));

        // The decimal symbol from Global3 applies to recordset fields too, so "6,5" is stored as
        // 6.5.
        count->setText(QStringLiteral("6,5"));
        picture->setChecked(true);
        QVERIFY(binder.store());
        const auto row = t->row(DataFile::Stock, QStringLiteral("Inventory"));
        QCOMPARE(row.value("StockCount").toDouble(), 6.5);
        QCOMPARE(row.value("YN1").toInt(), 1);
        QCOMPARE(row.value("Item").toString(), QStringLiteral("Apple"));
    }

    void bindingsAreCheckedAgainstTheSchema()
    {
        Binder binder(app());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, binder.bind(make<QLineEdit>(), "Global3", "NoSuchField"));
        // Item is a field of Inventory, as the recordset test shows, but that table lies in the
        // stock file and is bound through a Recordset; by name it is refused.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, binder.bind(make<QLineEdit>(), "Inventory", "Item"));
        // The field is a valid one here; it is the kind of control that bind() does not accept.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, binder.bind(make<QSpinBox>(), "Global3", "Fee"));
        Recordset rs = Recordset::table(t->db(DataFile::Stock), QStringLiteral("Inventory"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, binder.bind(make<QLineEdit>(), rs, "NoSuchField"));
    }
};

// Because the Q_OBJECT class is declared in a .cpp, moc's output must be included after it, or its
// meta-object code is undefined at link time.
QV_TEST(BinderTest)
#include "BinderTest.moc"
