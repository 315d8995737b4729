// A sale another till left open when it stopped (killed with a line in hand) and this
// till's transaction manager between two sales, driven by its keys and clicks: the manager
// stands on this till's own next sale, never on the one left; the one left is listed by
// the name of the station that left it and is taken up only when the operator picks it.

#include "TillRoad.h"

#include "checkout/SimultaneousTransactions.h"
#include "core/data/App.h"
#include "core/data/OpenSaleHold.h"
#include "core/data/RuntimeState.h"
#include "core/data/StationKey.h"
#include "platform/ScriptedDialogs.h"
#include "road/RoadFixture.h"
#include "support/DecimalSymbols.h"
#include "support/ServerStore.h"
#include "support/StoredSale.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace tillroad;

namespace {

// The items of the sale stored under reference number `ref`, in the order stored.
QStringList storedItems(qvtest::TestApp& t, int ref)
{
    QStringList out;
    for (const QVariantMap& row : t.rows(DataFile::Sales, QStringLiteral("Transactions"), QStringLiteral("\"RefNumber\" = ?"), {ref}))
        out << row.value(QStringLiteral("Description")).toString();
    return out;
}

// The reference number of the last sale stored.
int lastStored(qvtest::TestApp& t)
{
    int last = 0;
    for (const QVariantMap& row : t.rows(DataFile::Sales, QStringLiteral("Summary")))
        last = std::max(last, row.value(QStringLiteral("RefNumber")).toInt());
    return last;
}

} // namespace

class SaleLeftElsewhereTest : public QObject
{
    Q_OBJECT

private slots:
    void theSaleLeftIsTakenUpOnlyByChoice_data() { qvtest::bothDecimalSymbols(); }
    void theSaleLeftIsTakenUpOnlyByChoice()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        road::fillShop(t);
        road::setDecimalSymbol(t, symbol);
        RuntimeState& s = t.app().state();
        startTill(t);

        // The other till: on the shop's server a station of its own (its own data folder
        // naming the server), on a folder another program of this one. It sells an
        // Espresso and is killed with the sale in hand.
        QTemporaryDir otherStation;
        QString otherFolder = t.folder();
        if (qvtest::onServerStore()) {
            otherFolder = otherStation.path();
            qvtest::copyFolder(t.folder(), otherFolder);
        }
        std::unique_ptr<QProcess> other = qvtest::startTestHelper(QStringLiteral("firstTill"), {otherFolder});
        QByteArray said;
        for (QDeadlineTimer deadline(60000); !said.contains('\n') && !deadline.hasExpired();) {
            other->waitForReadyRead(100);
            said += other->readAllStandardOutput();
        }
        QVERIFY2(said.startsWith("selling "), said.constData());
        const int left = said.mid(8).trimmed().toInt();
        QVERIFY(left > 0);
        other->kill();
        QVERIFY(other->waitForFinished(10000));
        // Gone once its hold has gone (on the server also once its lease has run out).
        QVERIFY(QTest::qWaitFor([&] { return !OpenTransactionLocks::of(t.app()).heldElsewhere(left); },
                                1000 * (OpenSaleHold::LeaseSeconds + 15)));

        // A sale of this till's own, with the other's line standing first in the table.
        QVERIFY(sellAtKeyboard(t, kEarlGrey));
        const int own = s.CurrentStn;
        QVERIFY(own != left);
        QVERIFY(payCash(t, QStringLiteral("10")));
        QCOMPARE(storedItems(t, lastStored(t)), QStringList{QStringLiteral("Earl Grey")});

        // After the sale the manager stands on this till's next sale; its OK (Enter)
        // begins it, and the sale stores this till's line alone.
        Form7* m = road::manager(t);
        QVERIFY(m);
        QVERIFY(m->Combo1->currentText() != QString::number(left));
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QVERIFY(!road::manager(t));
        QVERIFY(s.CurrentStn != left);
        QVERIFY(sellAtKeyboard(t, kCroissant));
        QVERIFY(payCash(t, QStringLiteral("10")));
        QCOMPARE(storedItems(t, lastStored(t)), QStringList{QStringLiteral("Croissant")});
        QList<QVariantMap> open = road::openLines(t);
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().value(QStringLiteral("STN")).toInt(), left);
        const int leftRef = open.first().value(QStringLiteral("RefNumber")).toInt();

        // F5 shows the open transactions: the number box still stands on this till's own,
        // and Show All Details lists the one left by the name of its station.
        m = road::manager(t);
        QVERIFY(m);
        QTest::keyClick(m, Qt::Key_F5);
        QVERIFY(m->Combo1->currentText() != QString::number(left));
        QVERIFY(s.CurrentStn != left);
        if (!m->Check3->isChecked())
            QTest::mouseClick(m->Check3, Qt::LeftButton, {}, QPoint(6, m->Check3->height() / 2));
        QVERIFY(m->Check3->isChecked());
        QListWidgetItem* entry = nullptr;
        for (int i = 0; i < m->List2->count(); ++i)
            if (m->List2->item(i)->text().startsWith(QString::number(left) + QStringLiteral(" - ")))
                entry = m->List2->item(i);
        QVERIFY(entry);
        // The station is named as a station names itself: its computer and data folder.
        App otherNamed(otherFolder, std::make_unique<ScriptedDialogs>());
        const QString named = t.app().text(2921).arg(stationKey(otherNamed));
        QVERIFY2(entry->text().endsWith(QStringLiteral("(") + named + QStringLiteral(")")), qPrintable(entry->text()));

        // Picked in the list and OK: the sale left is taken up with its line, and stores it.
        QTest::mouseClick(m->List2->viewport(), Qt::LeftButton, {}, m->List2->visualItemRect(entry).center());
        QCOMPARE(int(s.CurrentStn), left);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY(!road::manager(t));
        QVERIFY(payCash(t, QStringLiteral("10")));
        // Under the number its first line took, with that line alone: three sales stored.
        QCOMPARE(storedItems(t, leftRef), QStringList{QStringLiteral("Espresso")});
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 3);
        QVERIFY(road::openLines(t).isEmpty());
    }
};

QV_TEST(SaleLeftElsewhereTest)
#include "SaleLeftElsewhereTest.moc"
