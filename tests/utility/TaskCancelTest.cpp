// Utility's tasks that can run for a while (backup, restore, compaction, export and import)
// show their progress with a Cancel beside it. The Cancel, Escape or the close box, pressed
// while the task runs, stops it: the shop's data is as it was before the task (a restore
// stopped after some of its parts is put back whole), the operator is told, the window
// is as it was, and the next press of the same button runs the task to its end.

#include "UtilityFixture.h"

#include "core/data/DataPaths.h"
#include "support/TestRegistry.h"
#include "utility/Form8.h"
#include "utility/ServerMaintenance.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qvtest;
using namespace utiltest;

namespace {

// The operator's close box, delivered as the window system delivers it.
void closeBox(QWidget& window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(&window, &close);
}

double price(TestApp& t, qint64 item)
{
    return databaseFor(t.app(), QStringLiteral("Inventory"))
        .scalar(QStringLiteral("SELECT \"PriceInclTax\" FROM \"Inventory\" WHERE rowid = ?"), {item})
        .toDouble();
}

double saleTotal(TestApp& t, int ref)
{
    return databaseFor(t.app(), QStringLiteral("Summary"))
        .scalar(QStringLiteral("SELECT \"TotalTaxed\" FROM \"Summary\" WHERE \"RefNumber\" = ?"), {ref})
        .toDouble();
}

qint64 items(TestApp& t)
{
    return rowCount(databaseFor(t.app(), QStringLiteral("Inventory")), QStringLiteral("Inventory"));
}

// A shop with an item "Tea" at 2.50 and a sale, its Utility window up with a backup
// folder remembered.
struct Shop
{
    Shop()
    {
        t.installLanguageFiles();
        fillShop(t);
        tea = teaAndASale(t);
    }
    TestApp t;
    App& app = t.app();
    qint64 tea = 0;
    QTemporaryDir root;
    QString backup = root.filePath(QStringLiteral("Monday/"));
    Form1& f = openUtility(t, backup);
};

} // namespace

class TaskCancelTest : public QObject
{
    Q_OBJECT

private slots:
    void aStoppedTaskLeavesTheDataAsItWas_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QList<int>>("stopped");
        QTest::addColumn<QList<int>>("finished");
        QTest::newRow("backup, Cancel") << "backup" << "Cancel" << QList<int>{2078, 2911} << QList<int>{2078, 2079};
        QTest::newRow("restore, Cancel") << "restore" << "Cancel" << QList<int>{2081, 2082, 2911}
                                         << QList<int>{2081, 2082, 2085};
        QTest::newRow("restore, Escape") << "restore" << "Escape" << QList<int>{2081, 2082, 2911}
                                         << QList<int>{2081, 2082, 2085};
        QTest::newRow("compaction, Cancel") << "compact" << "Cancel" << QList<int>{2090, 2911} << QList<int>{2090, 2092};
        QTest::newRow("export, Cancel") << "export" << "Cancel" << QList<int>{2107, 2911} << QList<int>{2107, 2109};
        QTest::newRow("import, Cancel") << "import" << "Cancel" << QList<int>{2112, 2911} << QList<int>{2112, 2115};
        QTest::newRow("import, close box") << "import" << "close box" << QList<int>{2112, 2911}
                                           << QList<int>{2112, 2115};
    }

    void aStoppedTaskLeavesTheDataAsItWas()
    {
        QFETCH(QString, task);
        QFETCH(QString, how);
        QFETCH(QList<int>, stopped);
        QFETCH(QList<int>, finished);
        Shop shop;
        auto& [t, app, tea, root, backup, f] = shop;
        QVERIFY(QTest::qWaitForWindowActive(&f));
        UtilityWindow* window = &f;
        QPushButton* button = nullptr;
        QString exported;
        QByteArray exportedBefore;
        // What the task would change, and what it is once the task has run to its end.
        std::function<void()> sameAsBefore;
        std::function<void()> changed = [] {};

        if (task == QLatin1String("backup")) {
            tickAll(f);
            button = f.Command1;
            // Nothing of a stopped backup is left half-written; the last of its files is
            // never reached.
            sameAsBefore = [&] {
                const QDir folder(backup);
                QCOMPARE(folder.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
                QVERIFY(!folder.exists(QStringLiteral("QVBarcode.db")));
            };
        } else if (task == QLatin1String("restore") || task == QLatin1String("compact")) {
            tickAll(f);
            t.dialogs().clear();
            QTest::mouseClick(f.Command1, Qt::LeftButton);
            QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));
            // After the backup the price goes up and the sale is changed.
            databaseFor(app, QStringLiteral("Inventory"))
                .exec(QStringLiteral("UPDATE \"Inventory\" SET \"PriceInclTax\" = 3.75 WHERE rowid = ?"), {tea});
            databaseFor(app, QStringLiteral("Summary"))
                .exec(QStringLiteral("UPDATE \"Summary\" SET \"TotalTaxed\" = 12 WHERE \"RefNumber\" = 7"));
            const auto stock = contents(t, DataFile::Stock);
            sameAsBefore = [&, stock] {
                QCOMPARE(price(t, tea), 3.75);
                QCOMPARE(saleTotal(t, 7), 12.0);
                QCOMPARE(contents(t, DataFile::Stock), stock);
            };
            if (task == QLatin1String("restore")) {
                for (QCheckBox* c : dataBoxes(f))
                    c->setChecked(c == f.Check1 || c == f.Check2 || c == f.Check4);
                button = f.Command3;
                changed = [&] {
                    QCOMPARE(price(t, tea), 2.5);
                    QCOMPARE(saleTotal(t, 7), 10.0);
                };
            } else {
                tickAll(f);
                button = f.Command4;
            }
        } else {
            // A table long enough for the bar to move before its end.
            t.db(DataFile::Stock).exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3500) "
                "INSERT INTO \"Inventory\" (\"Item\", \"BarcodeNo\", \"PriceInclTax\") "
                "SELECT 'Item ' || i, 9300000 + i, i / 4.0 FROM n"));
            QTest::mouseClick(f.Command8, Qt::LeftButton);
            Form8& g = *app.loadedForm<Form8>();
            g.playSound = {};
            g.Combo21->setCurrentText(QStringLiteral("Inventory"));
            QVERIFY(QTest::qWaitForWindowActive(&g));
            for (int k = 0; k < 20; ++k)
                g.Text[k]->clear();
            QTest::keyClicks(g.Text[0], QStringLiteral("Item"));
            QTest::keyClicks(g.Text[1], QStringLiteral("PriceInclTax"));
            window = &g;
            t.dialogs().clear();
            QTest::mouseClick(g.Command4, Qt::LeftButton);
            QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2107, 2109}));
            exported = QDir(findCaseInsensitive(app.dataFolder(), Maintenance::exportFolderName()))
                           .filePath(g.Text1->text().trimmed() + QStringLiteral(".txt"));
            exportedBefore = readFile(exported);
            QVERIFY(!exportedBefore.isEmpty());
            // One more item: an export of another moment would hold it, an import of the
            // file above takes it away.
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Coffee")}});
            const qint64 count = items(t);
            if (task == QLatin1String("export")) {
                button = g.Command4;
                sameAsBefore = [&] { QCOMPARE(readFile(exported), exportedBefore); };
                changed = [&] { QVERIFY(readFile(exported) != exportedBefore); };
            } else {
                g.Check4->setChecked(true);
                button = g.Command5;
                sameAsBefore = [&, count] {
                    QCOMPARE(items(t), count);
                    QCOMPARE(price(t, tea), 2.5);
                };
                changed = [&, count] { QCOMPARE(items(t), count - 1); };
            }
        }

        // The first move of the bar past its start: the task is under way.
        bool pressed = false;
        bool cancelInSight = false;
        const auto watch = connect(window->Progress, &QProgressBar::valueChanged, window, [&](int value) {
            if (pressed || value <= 0)
                return;
            pressed = true;
            cancelInSight = window->TaskCancel->isVisible() && window->TaskCancel->isEnabled()
                            && QApplication::focusWidget() == window->TaskCancel && !button->isEnabled();
            if (how == QLatin1String("Cancel"))
                QTest::mouseClick(window->TaskCancel, Qt::LeftButton);
            else if (how == QLatin1String("Escape"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                closeBox(*window);
        });
        t.dialogs().clear();
        QTest::mouseClick(button, Qt::LeftButton);
        disconnect(watch);
        QVERIFY(pressed);
        QVERIFY(cancelInSight);
        QVERIFY2(t.dialogs().messageNumbers() == stopped, qPrintable(t.dialogs().calls.last().message.text));
        QVERIFY(t.dialogs().calls.last().message.text.startsWith(app.text(2911)));
        sameAsBefore();
        QVERIFY(window->isVisible());
        QVERIFY(!window->TaskCancel->isVisible());
        QVERIFY(!window->Progress->isVisible());
        QVERIFY(button->isEnabled());

        // Nothing of the stop stays behind: the next press runs to its end.
        if (task == QLatin1String("backup") || task == QLatin1String("compact"))
            tickAll(f);
        if (task == QLatin1String("restore"))
            for (QCheckBox* c : {f.Check1, f.Check2, f.Check4})
                c->setChecked(true);
        t.dialogs().clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(t.dialogs().messageNumbers() == finished, qPrintable(t.dialogs().calls.last().message.text));
        changed();
    }

    // A restore that fails part-way puts back what it had replaced and says it failed: on
    // the folder a kind whose file the backup lacks, after another kind came back; on the
    // server a backup file cut short, whose rows end in the middle of a table.
    void aRestoreThatFailsPartWayLeavesTheShopAsItWas()
    {
        Shop shop;
        auto& [t, app, tea, root, backup, f] = shop;
        tickAll(f);
        t.dialogs().clear();
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));
        Database& stock = databaseFor(app, QStringLiteral("Inventory"));
        const bool onServer = stock.onServer();
        if (onServer) {
            QFile dump(QDir(backup).filePath(ServerMaintenance::backupFileName()));
            QVERIFY(dump.open(QIODevice::ReadWrite));
            QVERIFY(dump.resize(dump.size() * 3 / 4));
        } else {
            QVERIFY(QFile::remove(QDir(backup).filePath(QStringLiteral("Sales.db"))));
        }
        stock.exec(QStringLiteral("UPDATE \"Inventory\" SET \"PriceInclTax\" = 3.75 WHERE rowid = ?"), {tea});
        databaseFor(app, QStringLiteral("Summary"))
            .exec(QStringLiteral("UPDATE \"Summary\" SET \"TotalTaxed\" = 12 WHERE \"RefNumber\" = 7"));
        const qint64 count = items(t);
        for (QCheckBox* c : dataBoxes(f))
            c->setChecked(c == f.Check1 || c == f.Check4);
        t.dialogs().clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QVERIFY2(t.dialogs().messageNumbers() == (QList<int>{2081, 2082, 2088}),
                 qPrintable(t.dialogs().calls.last().message.text));
        QCOMPARE(price(t, tea), 3.75);
        QCOMPARE(saleTotal(t, 7), 12.0);
        QCOMPARE(items(t), count);
        QVERIFY(!f.Command11->isVisible());
        QVERIFY(f.Command3->isEnabled());
    }
};

QV_TEST(TaskCancelTest)

#include "TaskCancelTest.moc"
