// Regenerate Transaction when the stored sale cannot be read: the chosen transaction's
// details that could not be read are told with the data file named and leave the list
// showing no details rather than another transaction's; OK reads the stored type itself,
// so that a transaction whose details were not shown regenerates as it was stored instead
// of being refused as one that cannot be regenerated.

#include "sale/items/Regenerate.h"

#include "checkout/Form17.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "platform/ScriptedDialogs.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "shell/Form14.h"
#include "support/FaultyVfs.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace qvtest;

class RegenerateReadFailureTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FaultyVfs::install(); }

    // Each read of the details of sale 7 fails in turn, chosen after the job costing 8. A
    // read that failed is told, naming the sales file, and no detail of 8 stays beside 7;
    // OK then regenerates 7, a cash sale, whole.
    void detailsThatCannotBeReadAreToldAndOkReadsTheType()
    {
        TestApp t;
        touchwin::prepare(t);
        App& a = t.app();
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                    {{"RefNumber", 7}, {"Type", "Cash Sale"}, {"TotalTaxed", 11.0}, {"SaleDate", "2026-03-04T10:00:00"}});
        t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                    {{"RefNumber", 7}, {"Quantity", 1}, {"Price", 10.0}, {"Tax", 1.0}, {"Tax1", 1.0},
                     {"Description", "Tea"}, {"StockNo", "T1"}});
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                    {{"RefNumber", 8}, {"Type", "Job Costing"}, {"TotalTaxed", 3.0}, {"SaleDate", "2025-01-02T10:00:00"}});
        t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                    {{"RefNumber", 8}, {"Quantity", 1}, {"Price", 3.0}, {"Description", "Job"}});
        touchwin::open<Touch2>(t);
        Form14& menu = a.form<Form14>();
        a.show(menu);
        QTest::mouseClick(menu.Command4, Qt::LeftButton);
        QVERIFY(menu.Frame8->isVisible());
        QCOMPARE(menu.List1->count(), 2);
        QCOMPARE(menu.List1->item(0)->text(), QStringLiteral("7"));
        const QString path = regenerationDatabase(a).path();
        const QString names = a.text(2160) + QLatin1Char(' ') + QDir::toNativeSeparators(path) + QLatin1Char(' ');

        bool told = false;
        for (int n = 1; !told; ++n) {
            QVERIFY2(n < 100, "no read of the details was met");
            menu.List1->setCurrentRow(1);
            QCOMPARE(menu.Label18->text(), QStringLiteral("Job Costing"));
            const qsizetype from = t.dialogs().calls.size();
            FaultyVfs::arm(FaultyVfs::Kind::Read, n);
            menu.List1->setCurrentRow(0);
            FaultyVfs::disarm();
            QVERIFY2(FaultyVfs::fired(), "the details were read without meeting the fault");
            QStringList shown;
            for (qsizetype i = from; i < t.dialogs().calls.size(); ++i)
                if (t.dialogs().calls[i].kind == ScriptedDialogs::Call::Show)
                    shown << t.dialogs().calls[i].message.text;
            if (shown.isEmpty()) {
                // A read the details did not need: they show 7.
                QCOMPARE(menu.Label18->text(), QStringLiteral("Cash Sale"));
                continue;
            }
            told = true;
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().contains(names), qPrintable(shown.first()));
            for (QLabel* detail : {menu.Label13, menu.Label14, menu.Label16, menu.Label18})
                QVERIFY2(detail->text().isEmpty(), qPrintable(detail->objectName() + QLatin1Char(' ') + detail->text()));
            QVERIFY(menu.Text2->text().isEmpty());
        }

        // The fault gone, OK regenerates 7: its type is read as stored.
        t.dialogs().clear();
        QTest::mouseClick(menu.Command22, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
        Form17* details = a.loadedForm<Form17>();
        QVERIFY(details && details->isVisible());
        QCOMPARE(a.state().RegeneratingTransaction, qint16(1));
        QCOMPARE(a.state().RegenRefNumber, 7.0);
        QCOMPARE(a.state().RunningTotal, 11.0);
    }
};

QV_TEST(RegenerateReadFailureTest)
#include "RegenerateReadFailureTest.moc"
