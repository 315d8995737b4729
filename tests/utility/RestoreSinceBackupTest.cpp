// A restore of one kind of data after the shop went on selling: the question before it
// names the tables it puts back and what of the work since the backup it undoes (the
// sales, the stock they moved), and a No leaves everything as it is. The group buttons'
// colours the backup left empty keep the ones the shop has, on the folder and the server.

#include "UtilityFixture.h"
#include "day/DayPlan.h"

#include "core/NumericGuards.h"
#include "core/data/DataPaths.h"
#include "platform/NumberText.h"
#include "support/TestRegistry.h"
#include "support/TillSelling.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qvtest;
using namespace utiltest;

namespace {

const day::Product& espresso = day::products[0];

double stockOf(App& a)
{
    return databaseFor(a, QStringLiteral("Inventory"))
        .scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"), {QString::fromLatin1(espresso.item)})
        .toDouble();
}

qint64 salesStored(App& a)
{
    return databaseFor(a, QStringLiteral("Summary")).scalar(QStringLiteral("SELECT count(*) FROM \"Summary\"")).toLongLong();
}

// Another till, a program of its own, sells `sales` sales of one Espresso each and ends;
// the numbers the sales took.
QList<int> otherTillSells(TestApp& t, const QString& symbol, int sales = 1)
{
    const std::unique_ptr<QProcess> till =
        startTillSelling(t.folder(), sales, 1, QString::fromLatin1(espresso.code), QString::fromLatin1(espresso.item), symbol);
    if (!till->waitForFinished(120000) || till->exitStatus() != QProcess::NormalExit || till->exitCode() != 0) {
        qWarning("%s", till->readAllStandardError().constData());
        return {};
    }
    QList<int> numbers;
    for (const QString& line : QString::fromLatin1(till->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        numbers << line.section(QLatin1Char(' '), 1, 1).toInt();
    return numbers;
}

// Backup pressed with every kind of data ticked; whether it asked and said it was done.
bool backUpAll(TestApp& t, Form1& f)
{
    tickAll(f);
    t.dialogs().clear();
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    return t.dialogs().messageNumbers() == QList<int>{2078, 2079};
}

void tickOnly(Form1& f, QCheckBox* box)
{
    for (QCheckBox* c : dataBoxes(f))
        c->setChecked(c == box);
}

} // namespace

class RestoreSinceBackupTest : public QObject
{
    Q_OBJECT

private slots:
    void theQuestionNamesWhatTheRestoreUndoes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("sales");
        for (const auto& [symbol, sales] : {std::pair{".", 1}, std::pair{",", 2}}) {
            for (const bool yes : {true, false}) {
                QTest::addRow("inventory, %s, %d sold (%s)", yes ? "yes" : "no", sales, symbol)
                    << "inventory" << yes << QString::fromLatin1(symbol) << sales;
                QTest::addRow("sales, %s, %d sold (%s)", yes ? "yes" : "no", sales, symbol)
                    << "sales" << yes << QString::fromLatin1(symbol) << sales;
            }
        }
    }

    // Backup; another till sells an Espresso (or two, in two sales); a restore of the
    // inventory alone (or of the sales alone). The question before the Yes names the
    // tables, the sales since the backup, and for the inventory the Espresso's count that
    // goes back though the sales stay. Yes restores as asked; No changes nothing. Either
    // way the shop sells on.
    void theQuestionNamesWhatTheRestoreUndoes()
    {
        QFETCH(QString, kind);
        QFETCH(bool, yes);
        QFETCH(QString, symbol);
        QFETCH(int, sales);
        TestApp t;
        day::prepareShop(t, symbol);
        App& a = t.app();
        QTemporaryDir root;
        Form1& f = openUtility(t, root.filePath(QStringLiteral("Monday/")));
        QVERIFY(backUpAll(t, f));
        const double atBackup = stockOf(a);
        const qint64 salesAtBackup = salesStored(a);

        const QList<int> sold = otherTillSells(t, symbol, sales);
        QCOMPARE(sold.size(), sales);
        QCOMPARE(stockOf(a), atBackup - sales);
        QCOMPARE(salesStored(a), salesAtBackup + sales);

        const bool inventory = kind == QLatin1String("inventory");
        tickOnly(f, inventory ? f.Check1 : f.Check4);
        t.dialogs().clear();
        t.dialogs().answers.enqueue(Answer::Ok);
        t.dialogs().answers.enqueue(yes ? Answer::Yes : Answer::No);
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, yes ? 2085 : 2084}));
        const QString question = t.dialogs().calls.at(1).message.text;
        const QString first = QString::number(sold.first());
        const QString last = QString::number(sold.last());
        QVERIFY2(question.contains(a.text(2810)), qPrintable(question));
        const QStringList tables = inventory ? QStringList{QStringLiteral("Inventory"), QStringLiteral("InwardsGoods"),
                                                           QStringLiteral("Groups")}
                                             : QStringList{QStringLiteral("Transactions"), QStringLiteral("Summary")};
        QVERIFY2(question.contains(tables.join(QStringLiteral(", "))), qPrintable(question));
        const QString told = sales == 1 ? a.text(inventory ? 2825 : 2826).arg(first)
                                        : a.text(inventory ? 2811 : 2812).arg(QString::number(sales), first, last);
        QVERIFY2(question.contains(told), qPrintable(question));
        const QChar decimal = decimalSymbol(a);
        const QString count = a.text(2814).arg(QString::fromLatin1(espresso.item), NumberText::general(atBackup - sales, decimal),
                                               NumberText::general(atBackup, decimal), QString::number(sales));
        QVERIFY2(question.contains(count) == inventory, qPrintable(question + QStringLiteral("\n-- ") + count));
        if (inventory) {
            // The sales stay; their stock moves are what goes back.
            QCOMPARE(stockOf(a), yes ? atBackup : atBackup - sales);
            QCOMPARE(salesStored(a), salesAtBackup + sales);
        } else {
            QCOMPARE(stockOf(a), atBackup - sales);
            QCOMPARE(salesStored(a), yes ? salesAtBackup : salesAtBackup + sales);
        }

        // The shop sells on after the restore.
        QCOMPARE(otherTillSells(t, symbol).size(), 1);
        QCOMPARE(stockOf(a), (inventory && yes ? atBackup : atBackup - sales) - 1);
    }

    // Restored inventory: the groups' titles and the colours the backup holds come back,
    // the colours it left empty keep what the shop set since, on either store.
    void groupColoursTheBackupLeftEmptyAreKept()
    {
        TestApp t;
        fillShop(t);
        App& a = t.app();
        Database& stock = databaseFor(a, QStringLiteral("Groups"));
        stock.exec(QStringLiteral("UPDATE \"Groups\" SET \"Group02\" = 'Group 2', \"TextColor2\" = '', \"ButtonColor2\" = NULL"));
        QTemporaryDir root;
        Form1& f = openUtility(t, root.filePath(QStringLiteral("Monday/")));
        QVERIFY(backUpAll(t, f));

        // After the backup: a colour the backup holds changed, two it left empty set, a
        // title changed.
        stock.exec(QStringLiteral("UPDATE \"Groups\" SET \"TextColor1\" = '9', \"TextColor2\" = '5', "
                                  "\"ButtonColor2\" = '7', \"Group02\" = 'Renamed'"));
        tickOnly(f, f.Check1);
        t.dialogs().clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, 2085}));
        const QVariantList groups = {QStringLiteral("Group 1"), QStringLiteral("4"), QStringLiteral("Group 2"),
                                     QStringLiteral("5"), QStringLiteral("7")};
        QSqlQuery q = databaseFor(a, QStringLiteral("Groups"))
                          .exec(QStringLiteral("SELECT \"Group01\", \"TextColor1\", \"Group02\", \"TextColor2\", \"ButtonColor2\" "
                                               "FROM \"Groups\""));
        QVERIFY(q.next());
        QVariantList now;
        for (int i = 0; i < 5; ++i)
            now << q.value(i).toString();
        QCOMPARE(now, groups);
    }
};

QV_TEST(RestoreSinceBackupTest)
#include "RestoreSinceBackupTest.moc"
