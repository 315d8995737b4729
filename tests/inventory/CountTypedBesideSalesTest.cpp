// A stock count typed in the back office while another till, a program of its own, sells
// the item: the count stored is the one typed changed by the sales made since the count
// was shown, in each window that edits it, and the window says what it stored and why; an
// edit that leaves the count alone leaves the other till's sales on the stock, without a
// word.

#include "day/DayPlan.h"
#include "InventoryFixture.h"

#include "core/Form20.h"
#include "core/GroupTitles.h"
#include "core/data/DataPaths.h"
#include "inventory/Form60.h"
#include "platform/NumberText.h"
#include "support/ShopSteps.h"
#include "support/StartNotices.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "support/TillSelling.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace qv;
using namespace qvtest;

namespace {

enum class Window { EditorGrid, InventoryGrid, InventoryRecord, InventoryRecordPriceOnly };

const day::Product& espresso = day::products[0];

double stockOf(App& a)
{
    return databaseFor(a, QStringLiteral("Inventory"))
        .scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"), {QString::fromLatin1(espresso.item)})
        .toDouble();
}

double costOf(App& a)
{
    return databaseFor(a, QStringLiteral("Inventory"))
        .scalar(QStringLiteral("SELECT \"Cost\" FROM \"Inventory\" WHERE \"Item\" = ?"), {QString::fromLatin1(espresso.item)})
        .toDouble();
}

// A figure as a window shows it, read whatever the decimal symbol.
double figure(QString text)
{
    return text.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// The other till sells two Espressos in one sale, start to finish, and ends.
void otherTillSellsTwo(TestApp& t, const QString& symbol)
{
    const std::unique_ptr<QProcess> till =
        startTillSelling(t.folder(), 1, 2, QString::fromLatin1(espresso.code), QString::fromLatin1(espresso.item), symbol);
    QVERIFY(till->waitForFinished(120000));
    QCOMPARE(till->exitStatus(), QProcess::NormalExit);
    QCOMPARE(till->exitCode(), 0);
}

// What the window told of the count it stored: the two sold since it was shown, and the
// count stored.
QString toldStored(App& a, double stored, const QString& symbol)
{
    return a.text(2817).arg(NumberText::general(2, symbol.at(0)), NumberText::general(stored, symbol.at(0)));
}

// Opens the editor on a cell of a grid by a double click and gives back the box it opened.
QWidget* openCell(QAbstractItemView* grid, const QModelIndex& cell)
{
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QWidget* editor = QApplication::focusWidget();
    return editor && grid->viewport()->isAncestorOf(editor) ? editor : nullptr;
}

// Types `text` over the cell's box and Enter, which stores it once the grid has its turn.
bool typeAndEnter(QWidget* editor, const QString& text)
{
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    const QPointer<QWidget> box(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    return QTest::qWaitFor([&box] { return !box || !box->isVisible(); });
}

} // namespace

class CountTypedBesideSalesTest : public QObject
{
    Q_OBJECT

private slots:
    void aCountTypedKeepsTheSalesMadeSinceItWasShown_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("symbol");
        const std::pair<const char*, Window> windows[] = {{"database editor", Window::EditorGrid},
                                                          {"inventory grid", Window::InventoryGrid},
                                                          {"inventory record", Window::InventoryRecord},
                                                          {"inventory record, cost only", Window::InventoryRecordPriceOnly}};
        for (const auto& [name, window] : windows)
            for (const char* symbol : {".", ","})
                QTest::addRow("%s (%s)", name, symbol) << int(window) << QString::fromLatin1(symbol);
    }

    // The item shown, the other till sells two of it, the operator types a count 5.5 over
    // the one shown (or, in the record, changes only the cost): the stock is the count
    // shown less the two sold plus 5.5 (or less the two sold), and the window shows it and
    // says that two were sold since the count was shown (nothing when only the cost changed).
    void aCountTypedKeepsTheSalesMadeSinceItWasShown()
    {
        QFETCH(int, window);
        QFETCH(QString, symbol);
        TestApp t;
        day::prepareShop(t, symbol);
        App& a = t.app();
        startAsTheShop(a);
        QVERIFY(LoadGroupTitles(a));
        startNoticesAnswered(t);
        const double shown = stockOf(a);
        const QString typed = QString::number(shown + 5) + symbol + QStringLiteral("5");
        const QString item = QString::fromLatin1(espresso.item);
        const auto priceOnly = Window(window) == Window::InventoryRecordPriceOnly;
        const double expected = shown - 2 + (priceOnly ? 0 : 5.5);

        switch (Window(window)) {
        case Window::EditorGrid: {
            Form20& f = a.form<Form20>();
            a.show(f);
            QApplication::setActiveWindow(&f);
            const int choice = int(Form20::choiceTexts().indexOf(917));
            f.Combo1->setCurrentIndex(choice);
            emit f.Combo1->activated(choice);
            int row = -1;
            int column = -1;
            for (int c = 0; c < f.DBGrid1->columnCount(); ++c) {
                if (f.DBGrid1->horizontalHeaderItem(c)->text() == QLatin1String("StockCount"))
                    column = c;
                if (f.DBGrid1->horizontalHeaderItem(c)->text() == QLatin1String("Item"))
                    for (int r = 0; r < f.DBGrid1->rowCount(); ++r)
                        if (f.DBGrid1->item(r, c)->text() == item)
                            row = r;
            }
            QVERIFY(row >= 0 && column >= 0);
            QCOMPARE(figure(f.DBGrid1->item(row, column)->text()), shown);
            QWidget* editor = openCell(f.DBGrid1, f.DBGrid1->model()->index(row, column));
            QVERIFY(editor);
            otherTillSellsTwo(t, symbol);
            QVERIFY(typeAndEnter(editor, typed));
            QCOMPARE(figure(f.DBGrid1->item(row, column)->text()), expected);
            QCOMPARE(figure(f.Text3->text()), expected);
            QCOMPARE(t.dialogs().messageNumbers().count(2817), 1);
            QCOMPARE(t.dialogs().calls.last().message.text, toldStored(a, expected, symbol));
            f.Command1_Click();
            break;
        }
        case Window::InventoryGrid: {
            Form60& f = invtest::openInventory(t);
            QTest::mouseClick(f.Command24, Qt::LeftButton);
            QVERIFY(f.DBGrid1->isVisible());
            QAbstractItemModel* m = f.DBGrid1->model();
            int row = -1;
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 3).data().toString() == item)
                    row = r;
            QVERIFY(row >= 0);
            QCOMPARE(m->index(row, 9).data().toDouble(), shown);
            QWidget* editor = openCell(f.DBGrid1, m->index(row, 9));
            QVERIFY(editor);
            otherTillSellsTwo(t, symbol);
            QVERIFY(typeAndEnter(editor, typed));
            QCOMPARE(m->index(row, 9).data().toDouble(), expected);
            QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2817});
            QCOMPARE(t.dialogs().calls.last().message.text, toldStored(a, expected, symbol));
            break;
        }
        case Window::InventoryRecord:
        case Window::InventoryRecordPriceOnly: {
            Form60& f = invtest::openInventory(t);
            for (int step = 0; step < 40 && f.Text1->text() != item; ++step)
                QTest::mouseClick(f.Command9, Qt::LeftButton);
            QCOMPARE(f.Text1->text(), item);
            QCOMPARE(figure(f.Text12->text()), shown);
            QTest::keyClick(&f, Qt::Key_F2);
            QCOMPARE(f.state(), Form60::State::Editing);
            otherTillSellsTwo(t, symbol);
            if (priceOnly)
                invtest::typeInto(f.Text4, QStringLiteral("3") + symbol + QStringLiteral("5"));
            else
                invtest::typeInto(f.Text12, typed);
            QTest::keyClick(&f, Qt::Key_F2);
            QCOMPARE(f.state(), Form60::State::Browsing);
            QCOMPARE(t.dialogs().messageNumbers(), priceOnly ? QList<int>{} : QList<int>{2817});
            if (!priceOnly)
                QCOMPARE(t.dialogs().calls.last().message.text, toldStored(a, expected, symbol));
            QCOMPARE(figure(f.Text12->text()), expected);
            if (priceOnly)
                QCOMPARE(costOf(a), 3.5);
            break;
        }
        }
        QCOMPARE(stockOf(a), expected);
    }
};

QV_TEST(CountTypedBesideSalesTest)
#include "CountTypedBesideSalesTest.moc"
