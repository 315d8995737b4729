#pragma once

#include "support/TestApp.h"
#include "utility/Form1.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProgressBar>
#include <QTest>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

#include <algorithm>
#include <functional>

namespace utiltest {

// Opens the maintenance window on the test's data folder with `backupFolder` remembered,
// silent and without the wait at close.
inline qv::Form1& openUtility(qvtest::TestApp& t, const QString& backupFolder = {})
{
    if (!backupFolder.isEmpty())
        qv::Form1::writeBUPath(QDir(t.folder()).filePath(QStringLiteral("BUPath")), backupFolder);
    qv::Form1& f = t.app().form<qv::Form1>();
    f.closeWaitMs = 0;
    f.playSound = {};
    t.app().show(f);
    return f;
}

// The window's ticks of the data to back up, restore or compact.
inline QList<QCheckBox*> dataBoxes(qv::Form1& f)
{
    return {f.Check1, f.Check2, f.Check4, f.Check6, f.Check8, f.Check9, f.Check3, f.Check11};
}

inline void tickAll(qv::Form1& f)
{
    for (QCheckBox* c : dataBoxes(f))
        c->setChecked(true);
}

// A shop with stock, groups, customers, suppliers and sales.
inline void fillShop(qvtest::TestApp& t, int items = 3)
{
    for (int i = 1; i <= items; ++i)
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1").arg(i)},
                   {QStringLiteral("BarcodeNo"), QStringLiteral("9000%1").arg(i)},
                   {QStringLiteral("PriceInclTax"), 1.25 * i},
                   {QStringLiteral("StockCount"), 10 + i}});
    t.db(qv::DataFile::Stock).exec(QStringLiteral("UPDATE \"Groups\" SET \"Group01\" = 'Group 1', \"TextColor1\" = '4'"));
    t.insertRow(qv::DataFile::Customer, QStringLiteral("Customers"),
                {{QStringLiteral("Surname"), QStringLiteral("Smith, Jones & Co")}, {QStringLiteral("Balance"), 12.5}});
    t.insertRow(qv::DataFile::Customer, QStringLiteral("Customers"), {{QStringLiteral("Surname"), QStringLiteral("Brown")}});
    t.insertRow(qv::DataFile::Customer, QStringLiteral("Suppliers"), {{QStringLiteral("Company"), QStringLiteral("Acme")}});
    t.insertRow(qv::DataFile::Sales, QStringLiteral("Transactions"),
                {{QStringLiteral("RefNumber"), 1}, {QStringLiteral("Description"), QStringLiteral("Item 1")},
                 {QStringLiteral("Quantity"), 2}});
    t.insertRow(qv::DataFile::Sales, QStringLiteral("Summary"), {{QStringLiteral("RefNumber"), 1}});
}

// An item "Tea" at 2.50 and the sale number 7 of 10.00, the rows a restore is seen by;
// the item's row key.
inline qint64 teaAndASale(qvtest::TestApp& t)
{
    const qint64 item = t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}, {QStringLiteral("PriceInclTax"), 2.5}});
    t.insertRow(qv::DataFile::Sales, QStringLiteral("Summary"), {{QStringLiteral("RefNumber"), 7}, {QStringLiteral("TotalTaxed"), 10.0}});
    return item;
}

// Every row of every table of a data file, for comparing a file before and after.
inline QMap<QString, QList<QVariantMap>> contents(qvtest::TestApp& t, qv::DataFile file)
{
    QMap<QString, QList<QVariantMap>> out;
    for (const QString& table : t.db(file).tables())
        out.insert(table, t.rows(file, table));
    return out;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// Runs `task` (a button press) and checks what the window's progress bar did meanwhile:
// it was in sight, moved forward through at least one value between empty and full,
// ended full, and is out of sight again once the task is over.
inline void verifyBarRunsToFull(QProgressBar* bar, const std::function<void()>& task)
{
    QList<int> values;
    int maximum = 0;
    bool inSight = true;
    const auto watch = QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        if (value < bar->minimum())
            return; // a new range resets the bar below it
        values << value;
        maximum = bar->maximum();
        inSight = inSight && bar->isVisible();
    });
    task();
    QObject::disconnect(watch);
    QVERIFY2(!values.isEmpty(), "the bar never moved");
    QVERIFY(inSight);
    QVERIFY2(std::is_sorted(values.cbegin(), values.cend()), qPrintable(QString::number(values.size())));
    QVERIFY(maximum > 0);
    QCOMPARE(values.last(), maximum);
    QVERIFY2(std::any_of(values.cbegin(), values.cend(), [&](int v) { return v > 0 && v < maximum; }),
             "the bar jumped from empty to full");
    QVERIFY(!bar->isVisible());
}

inline qint64 rowCount(qv::Database& db, const QString& table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(qv::quoteIdentifier(table))).toLongLong();
}

} // namespace utiltest
