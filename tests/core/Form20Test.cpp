#include "core/data/DataPaths.h"
#include "core/Form20.h"
#include "core/data/App.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qvtest;

namespace {

const Interlock::Timing Fast{20, 21, 40, 100};

// Chooses a table in the editor's list, as a click on the entry does.
void choose(Form20& f, int text)
{
    const int index = int(Form20::choiceTexts().indexOf(text));
    QVERIFY(index >= 0);
    f.Combo1->setCurrentIndex(index);
    emit f.Combo1->activated(index);
}

qint64 count(TestApp& t, DataFile file, const QString& table)
{
    return t.db(file).scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
}

Form20& openEditor(TestApp& t)
{
    Form20& f = t.app().form<Form20>();
    t.app().show(f);
    return f;
}

} // namespace

class Form20Test : public QObject
{
    Q_OBJECT

private slots:
    void rowsAreAddedAndDeleted_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("table");
        QTest::newRow("inventory") << 917 << int(DataFile::Stock) << QStringLiteral("Inventory");
        QTest::newRow("suppliers") << 704 << int(DataFile::Customer) << QStringLiteral("Suppliers");
        QTest::newRow("sales lines") << 1076 << int(DataFile::Sales) << QStringLiteral("Transactions");
    }
    // Add Row stores a row of the field defaults and makes it current; Delete Row asks,
    // and deletes the current row only on Yes.
    void rowsAreAddedAndDeleted()
    {
        QFETCH(int, choice);
        QFETCH(int, file);
        QFETCH(QString, table);
        TestApp t;
        const DataFile df = DataFile(file);
        const qint64 before = count(t, df, table);
        Form20& f = openEditor(t);
        choose(f, choice);
        QCOMPARE(f.currentTable().toLower(), table.toLower());
        QVERIFY(f.AddRow->isEnabled() && f.DeleteRow->isEnabled());

        QTest::mouseClick(f.AddRow, Qt::LeftButton);
        QCOMPARE(count(t, df, table), before + 1);
        QCOMPARE(f.DBGrid1->rowCount(), int(before + 1));
        const qint64 added = t.db(df).scalar(QStringLiteral("SELECT MAX(rowid) FROM \"%1\"").arg(table)).toLongLong();

        // The new row is the current one: a value typed goes into it.
        f.DBGrid1->setCurrentCell(f.DBGrid1->currentRow(), 0);
        const QString field = f.DBGrid1->horizontalHeaderItem(0)->text();
        QVERIFY(f.writeCurrentCell(QStringLiteral("7")));
        QCOMPARE(t.db(df).scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE rowid = ?").arg(field, table), {added})
                     .toString(),
                 QStringLiteral("7"));

        t.dialogs().answers << Answer::No;
        QTest::mouseClick(f.DeleteRow, Qt::LeftButton);
        QCOMPARE(count(t, df, table), before + 1);
        t.dialogs().answers << Answer::Yes;
        QTest::mouseClick(f.DeleteRow, Qt::LeftButton);
        QCOMPARE(count(t, df, table), before);
        QCOMPARE(t.db(df).scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE rowid = ?").arg(table), {added}).toInt(),
                 0);
        QCOMPARE(f.DBGrid1->rowCount(), int(before));
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1247, 1247}));
    }

    void aRowMarkedByItsHeaderIsTheRowDeleted_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("inventory") << 917 << int(DataFile::Stock) << QStringLiteral("Inventory")
                                   << QStringLiteral("BarcodeNo");
        QTest::newRow("customers") << 703 << int(DataFile::Customer) << QStringLiteral("Customers")
                                   << QStringLiteral("CustNo");
    }
    // A click on a row's header marks that row, wherever the current cell was: Delete Row
    // asks about that row by its key field (No keeps it) and then deletes it, not the row
    // of the cell that was current before.
    void aRowMarkedByItsHeaderIsTheRowDeleted()
    {
        QFETCH(int, choice);
        QFETCH(int, file);
        QFETCH(QString, table);
        QFETCH(QString, key);
        TestApp t;
        const DataFile df = DataFile(file);
        for (const char* code : {"K1", "K2", "K3"})
            t.insertRow(df, table, {{key, QLatin1String(code)}});
        Form20& f = openEditor(t);
        choose(f, choice);
        QCOMPARE(f.DBGrid1->rowCount(), 3);
        int keyColumn = -1;
        for (int c = 0; c < f.DBGrid1->columnCount(); ++c)
            if (f.DBGrid1->horizontalHeaderItem(c)->text() == key)
                keyColumn = c;
        QVERIFY(keyColumn >= 0);
        const QString marked = f.DBGrid1->item(1, keyColumn)->text();
        f.DBGrid1->setCurrentCell(0, 1);

        QHeaderView* rows = f.DBGrid1->verticalHeader();
        const QPoint onSecond(rows->width() / 2, rows->sectionViewportPosition(1) + rows->sectionSize(1) / 2);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, onSecond);
        QCOMPARE(f.DBGrid1->currentRow(), 1);
        QVERIFY(f.DBGrid1->selectionModel()->isRowSelected(1, {}));

        t.dialogs().answers << Answer::No << Answer::Yes;
        QTest::mouseClick(f.DeleteRow, Qt::LeftButton);
        QCOMPARE(count(t, df, table), 3);
        QTest::mouseClick(f.DeleteRow, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1247, 1247}));
        QVERIFY2(t.dialogs().calls.last().message.text.endsWith(key + QStringLiteral(": ") + marked),
                 qPrintable(t.dialogs().calls.last().message.text));
        QStringList left;
        for (const QVariantMap& r : t.rows(df, table))
            left << r.value(key).toString();
        QCOMPARE(left.size(), 2);
        QVERIFY2(!left.contains(marked), qPrintable(left.join(QLatin1Char(' '))));
        QCOMPARE(f.DBGrid1->rowCount(), 2);
    }

    // The exchange rates are one row the convertor keeps: neither added to nor deleted.
    void exchangeRatesKeepTheirOneRow()
    {
        TestApp t;
        Form20& f = openEditor(t);
        choose(f, 1074);
        QVERIFY(!f.AddRow->isEnabled());
        QVERIFY(!f.DeleteRow->isEnabled());
        choose(f, 703);
        QVERIFY(f.AddRow->isEnabled());
    }

    // Given up waiting for the flag of a shared table, the editor shows the table but
    // neither the grid nor the cell box nor the row buttons change it.
    void aSharedTableWithoutItsFlagIsOnlyShown()
    {
        TestApp t;
        qvtest::switchInterlockOn(t.app());
        App other(t.folder(), std::make_unique<ScriptedDialogs>());
        qvtest::startWithTheShopsChoice(other);
        Interlock::of(t.app()).setTiming(Fast);
        Interlock::of(t.app()).setBeep({});
        InterlockHold theirFlag(other, 1);
        QVERIFY(theirFlag);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}, {QStringLiteral("Cost"), 2.5}});

        Form20& f = openEditor(t);
        t.dialogs().answers << Answer::No; // keep waiting? No
        choose(f, 917);
        QCOMPARE(f.heldFlag(), 0);
        QCOMPARE(f.currentTable(), QStringLiteral("Inventory"));
        QVERIFY(f.DBGrid1->rowCount() > 0);
        QVERIFY(!f.editable());
        QCOMPARE(f.DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!f.AddRow->isEnabled() && !f.DeleteRow->isEnabled());
        const QString item = f.DBGrid1->item(0, 0)->text();
        f.DBGrid1->setCurrentCell(0, 0);
        f.Text3->setFocus();
        QTest::keyClicks(f.Text3, QStringLiteral("x"));
        QVERIFY(!f.writeCurrentCell(QStringLiteral("Coffee")));
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("Inventory")).first().value(QStringLiteral("Item")).toString(),
                 QStringLiteral("Tea"));
        QCOMPARE(f.DBGrid1->item(0, 0)->text(), item);

        // Once the other station is done, choosing the table again takes the flag and edits.
        theirFlag.release();
        choose(f, 917);
        QCOMPARE(f.heldFlag(), 1);
        QVERIFY(f.editable() && f.AddRow->isEnabled());
        f.Command1_Click();
    }

    // A value the field refuses: the message says the field keeps its value, and the cell
    // box shows that value again instead of what was typed.
    void aRefusedValueLeavesTheBoxOnTheKeptValue()
    {
        TestApp t;
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}, {QStringLiteral("Cost"), 2.5}});
        Form20& f = openEditor(t);
        choose(f, 917);
        int cost = -1;
        for (int c = 0; c < f.DBGrid1->columnCount(); ++c)
            if (f.DBGrid1->horizontalHeaderItem(c)->text() == QLatin1String("Cost"))
                cost = c;
        QVERIFY(cost >= 0);
        f.DBGrid1->setCurrentCell(0, cost);
        QCOMPARE(f.Text3->text(), QStringLiteral("2.5"));
        f.Text3->setFocus();
        f.Text3->end(false);
        QTest::keyClicks(f.Text3, QStringLiteral("x"));
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2262}));
        QCOMPARE(f.Text3->text(), QStringLiteral("2.5"));
        QCOMPARE(f.DBGrid1->item(0, cost)->text(), QStringLiteral("2.5"));
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("Inventory")).first().value(QStringLiteral("Cost")).toDouble(), 2.5);
    }
};

QV_TEST(Form20Test)
#include "Form20Test.moc"
