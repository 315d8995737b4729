// The customer register's find list at 10,000, 30,000 and 100,000 customers: choosing the
// find field (the value list filled from the surnames) and a keystroke in its search box.
// Usage: register_bench. Prints `find list N: median X ms` against the goal of 100 ms and
// ends with status 1 when a fill passes it by more than the noise.

#include "BenchSupport.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "registers/Form11.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QTest>

using namespace qv;

namespace {

void fill(Database& db, int customers)
{
    Transaction tx(db);
    QSqlQuery q(db.handle());
    q.prepare(QStringLiteral("INSERT INTO \"Customers\" (\"CustNo\", \"Surname\", \"N10\") VALUES (?, ?, ?)"));
    for (int i = 0; i < customers; ++i) {
        q.bindValue(0, QString::number(i + 1));
        // Surnames in no order, as a shop adds its customers over the years.
        q.bindValue(1, QStringLiteral("Surname %1").arg((qint64(i) * 7919) % customers, 6, 10, QLatin1Char('0')));
        q.bindValue(2, i + 1);
        if (!q.exec())
            qFatal("insert failed");
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTextStream(stdout) << "load " << qvbench::loadAverage() << "\n";
    for (const int customers : {10000, 30000, 100000}) {
        qvtest::TestApp t;
        App& app = t.app();
        qvtest::startAsTheShop(app);
        fill(t.db(DataFile::Customer), customers);
        Form11& f = app.form<Form11>();
        app.show(f);
        const QList<QListWidgetItem*> surname = f.List1->findItems(app.text(750), Qt::MatchExactly);
        if (surname.isEmpty())
            qFatal("no surname find field");
        f.List1->setCurrentItem(surname.first());
        const qvbench::Samples fills = qvbench::samplesMs(9, [&] {
            f.List1_Click();
            if (f.List2->count() != customers)
                qFatal("the list is not whole");
        }, [] { QCoreApplication::processEvents(); });
        qvbench::checkAgainst(QStringLiteral("find list %1").arg(customers), fills, 100.0);

        int n = 0;
        const qvbench::Samples keys = qvbench::samplesMs(21, [&] {
            f.Text14->setText(QStringLiteral("Surname %1").arg((n++ * 4099) % customers, 6, 10, QLatin1Char('0')).left(12));
        });
        qvbench::report(QStringLiteral("search keystroke at %1").arg(customers), keys.median());
        app.unload(f);
    }
    return qvbench::exitStatus();
}
