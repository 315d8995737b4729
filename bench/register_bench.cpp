// The customer register's find list at 10,000, 30,000 and 100,000 customers: choosing the
// find field (the value list filled from the surnames, in the locale's order) against the
// plain read of the same surnames in the same run (SQLite's C API on a connection of its
// own, each surname made a string of the list, in the order they were stored), and a
// keystroke in its search box. The locale is the environment's (LANG).
// Usage: register_bench. Prints `find list N: median X ms, reference Y ms, ratio R` against
// the goal of 1.5 times the plain read and ends with status 1 when a fill passes it by more
// than the noise.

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
#include <QLocale>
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
    QTextStream(stdout) << "load " << qvbench::loadAverage() << ", locale " << QLocale().name() << "\n";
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
        qvbench::RawDb raw(t.db(DataFile::Customer).path());
        sqlite3_stmt* read = raw.prepare("SELECT \"Surname\" FROM \"Customers\"");
        // The two in turn, so that what else the machine does falls on both alike.
        qvbench::Samples fills;
        qvbench::Samples reads;
        // Kept from one read to the next, as the window keeps its list: each read frees the
        // surnames of the one before, and takes their memory again.
        QStringList surnames;
        for (int run = 0; run < 15; ++run) {
            fills.add(qvbench::medianMs(1, [&] {
                f.List1_Click();
                if (f.List2->count() != customers)
                    qFatal("the list is not whole");
            }));
            QCoreApplication::processEvents();
            reads.add(qvbench::medianMs(1, [&] {
                surnames = QStringList();
                while (sqlite3_step(read) == SQLITE_ROW) {
                    const void* text = sqlite3_column_text16(read, 0);
                    surnames << QString(static_cast<const QChar*>(text), sqlite3_column_bytes16(read, 0) / 2);
                }
                sqlite3_reset(read);
                if (surnames.size() != customers)
                    qFatal("the read is not whole");
            }));
        }
        qvbench::checkRatio(QStringLiteral("find list %1").arg(customers), fills, reads, 1.5);

        int n = 0;
        const qvbench::Samples keys = qvbench::samplesMs(21, [&] {
            f.Text14->setText(QStringLiteral("Surname %1").arg((n++ * 4099) % customers, 6, 10, QLatin1Char('0')).left(12));
        });
        qvbench::report(QStringLiteral("search keystroke at %1").arg(customers), keys.median());
        app.unload(f);
    }
    return qvbench::exitStatus();
}
