#include "platform/BusyCursor.h"
#include "support/TestRegistry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

using namespace qv;

class BusyCursorTest : public QObject
{
    Q_OBJECT

    static Qt::CursorShape shown()
    {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? c->shape() : Qt::ArrowCursor;
    }

private slots:
    // The hourglass lasts as long as the guard; given back early, it is given back once
    // only, so a pointer set by a caller around the task stays.
    void givesTheCursorBackOnce_data()
    {
        QTest::addColumn<bool>("early");
        QTest::newRow("at the end of the task") << false;
        QTest::newRow("released before a question") << true;
    }
    void givesTheCursorBackOnce()
    {
        QFETCH(bool, early);
        QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
        {
            BusyCursor busy;
            QCOMPARE(shown(), Qt::WaitCursor);
            if (early) {
                busy.release();
                QCOMPARE(shown(), Qt::PointingHandCursor);
                busy.release();
            }
        }
        QCOMPARE(shown(), Qt::PointingHandCursor);
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QV_TEST(BusyCursorTest)
#include "BusyCursorTest.moc"
