#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "labelwriter/LabelWindows.h"
#include "labelwriter/LinkedTable.h"
#include "labelwriter/QVBarcodeMain.h"
#include "platform/Database.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace qv;
using namespace qvtest;

namespace {

// The names the main window shows from its first record to its last, as the operator
// steps through them.
QStringList namesShown(QVBarcodeMain& main)
{
    QStringList names;
    QTest::mouseClick(main.Command8, Qt::LeftButton); // the first record
    for (int guard = 0; guard < 100; ++guard) {
        names << main.Text2->text();
        QTest::mouseClick(main.Command6, Qt::LeftButton); // the next
        if (main.Text2->text() == names.last())
            break;
    }
    return names;
}

} // namespace

// The label writer of a shop that keeps the tills' shared tables on its database server:
// the data folder's own stock file holds only the copy from before the move.
class LabelLinkOnServerTest : public QObject
{
    Q_OBJECT

private slots:
    // The link to the folder's stock file shows the items the tills sell, fields named as
    // the file names them; an item added at a till since is there at the next run of
    // labels, and a query (its LIKE blind to case, as on the folder's file) reads them too.
    // The folder's stale copy never shows.
    void linkReadsTheServersItems()
    {
        TestApp t;
        QCOMPARE(t.app().state().ServerInUse, qint16(1));
        Settings& settings = t.app().settings();
        const auto [table, field] = settings.location(QStringLiteral("DecimalSymbol"));
        settings.storeField(table, field, QStringLiteral("."));
        for (const char* item : {"Espresso", "Green Tea", "Croissant", "Sparkling Water"})
            t.addItem({{QStringLiteral("Item"), QLatin1String(item)}, {QStringLiteral("BarcodeNo"), QLatin1String(item).size()},
                       {QStringLiteral("PriceInclTax"), 2.5}});
        // An item that the folder's copy still holds, sold out and deleted since.
        t.mayLeaveTheServer();
        t.app().data().local(DataFile::Stock).exec(
            QStringLiteral("INSERT INTO \"Inventory\" (\"Item\", \"BarcodeNo\") VALUES ('Folder Only Tea', '111')"));
        QStringList onServer;
        for (const QVariantMap& row : t.rows(DataFile::Stock, QStringLiteral("Inventory")))
            onServer << row.value(QStringLiteral("Item")).toString();
        QVERIFY(onServer.size() > 2);

        QVBarcodeMain& main = t.app().form<QVBarcodeMain>();
        t.app().show(main);
        main.printerFactory = [] { return PrintCanvas::recording(); };
        QTest::mouseClick(main.Check28, Qt::LeftButton); // Allow Links?
        LabelSettingsWindow& link = t.app().form<LabelSettingsWindow>();
        QCOMPARE(link.Text10->text(), QStringLiteral("Stock.db"));
        QTest::mouseClick(link.Command5, Qt::LeftButton); // the fields of the link
        QVERIFY(link.mapping[0]->findText(QStringLiteral("BarcodeNo")) >= 0);
        QVERIFY(link.mapping[0]->findText(QStringLiteral("PriceInclTax")) >= 0);
        QTest::mouseClick(link.Command1, Qt::LeftButton);
        QVERIFY(!link.isVisible());
        QCOMPARE(namesShown(main), onServer);

        // The grid of the link shows the server's rows.
        t.app().show(link);
        QTest::mouseClick(link.Command3, Qt::LeftButton);
        LabelPreview* grid = t.app().loadedForm<LabelPreview>();
        QVERIFY(grid && grid->isVisible());
        QCOMPARE(grid->DBGrid1->model()->rowCount(), int(onServer.size()));
        QTest::keyClick(grid->DBGrid1, Qt::Key_Return);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(link.Command1, Qt::LeftButton);

        // A till adds an item; the next run of labels (Print All) has it.
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Server Only Scone")}, {QStringLiteral("BarcodeNo"), "222"}});
        QTest::mouseClick(main.Command11, Qt::LeftButton);
        QCOMPARE(namesShown(main), onServer + QStringList{QStringLiteral("Server Only Scone")});

        // A filter by a query the operator writes reads a fresh copy too.
        t.addItem({{QStringLiteral("Item"), QStringLiteral("second scone")}, {QStringLiteral("BarcodeNo"), "333"}});
        QTest::mouseClick(main.Command2, Qt::LeftButton);
        RecordFilter& filter = t.app().form<RecordFilter>();
        QVERIFY(filter.isVisible());
        filter.Option1->setChecked(true);
        filter.Text1->setPlainText(QStringLiteral("SELECT * FROM Inventory WHERE Item LIKE '%SCONE' ORDER BY Item"));
        QTest::mouseClick(filter.Command1, Qt::LeftButton);
        QVERIFY(!filter.isVisible());
        LinkedTable& linked = main.linked();
        QStringList filtered;
        for (linked.moveFirst(); !linked.eof(); linked.moveNext())
            filtered << linked.value(QStringLiteral("Item")).toString();
        QCOMPARE(filtered, (QStringList{QStringLiteral("second scone"), QStringLiteral("Server Only Scone")}));
    }
};

QV_TEST(LabelLinkOnServerTest)
#include "LabelLinkOnServerTest.moc"
