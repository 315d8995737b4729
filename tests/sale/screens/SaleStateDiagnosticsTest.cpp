#include "core/data/RuntimeState.h"
#include "platform/PrintCanvas.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/selector/Form4.h"
#include "sale/tools/SaleStateDiagnostics.h"
#include "support/ServerStore.h"
#include "support/TestRegistry.h"
#include "ScreensFixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QToolButton>

using namespace qv;
using namespace qvtest;
using namespace screens;

class SaleStateDiagnosticsTest : public QObject
{
    Q_OBJECT

private slots:
    // The schedule's hidden button prints its four lines below the journal, which stays;
    // pressed again it prints them again further down.
    void scheduleFlagsPrintBelowTheJournal()
    {
        TestApp t;
        prepare(t);
        addPricedItem(t, QStringLiteral("Soap"), QStringLiteral("3003"), 1, 1.1, 10);
        App& a = t.app();
        touchwin::open<Touch2>(t);
        keyAtKeyboard(Qt::Key_F11);
        Form56* schedule = a.loadedForm<Form56>();
        QVERIFY(schedule && schedule->isVisible());
        typeAtKeyboard(QStringLiteral("3003"));
        keyAtKeyboard(Qt::Key_Return);
        QCOMPARE(openLines(t).size(), 1);
        RuntimeState& s = a.state();
        QCOMPARE(s.SaleScreenMode, qint16(56));
        const QStringList journal = schedule->ScheduleCanvas->canvas().texts();
        QVERIFY(journal.contains(QStringLiteral("Soap")));

        QTest::mouseClick(schedule->Command3, Qt::LeftButton);
        const QStringList expected{
            QStringLiteral("%1 %2 %3 56").arg(s.TransDetailsFilled).arg(s.RegeneratingTransaction).arg(s.PriceComputerAuto),
            QStringLiteral("%1 %2 %3 0").arg(s.LogInPriceComputerPass).arg(s.SuppressAutoReturn).arg(s.LogInLineAccepted),
            QStringLiteral("%1 %2 %3 %4")
                .arg(s.TransactionOkPressed)
                .arg(s.SaleScreenReturnedFlag)
                .arg(s.TransCompleteShown)
                .arg(s.TransDetailsOpen),
            QStringLiteral("56")};
        QCOMPARE(StateFlagLinesSchedule(a), expected);
        QStringList texts = schedule->ScheduleCanvas->canvas().texts();
        QCOMPARE(texts.mid(0, journal.size()), journal);
        QCOMPARE(texts.mid(journal.size()), expected);
        QTest::mouseClick(schedule->Command3, Qt::LeftButton);
        QCOMPARE(schedule->ScheduleCanvas->canvas().texts().size(), journal.size() + 2 * expected.size());
        QVERIFY(schedule->isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
    }

    // The selector's hidden button clears its surface first: its six lines stand alone
    // however often it is pressed; the flags the selector sets show in its own lines.
    void selectorFlagsReplaceWhatWasPrinted()
    {
        TestApp t;
        prepare(t);
        App& a = t.app();
        touchwin::open<Touch2>(t);
        keyAtKeyboard(Qt::Key_F10);
        Form4* selector = a.loadedForm<Form4>();
        QVERIFY(selector && selector->isVisible());
        RuntimeState& s = a.state();
        QCOMPARE(s.SaleScreenMode, qint16(4));
        QTest::mouseClick(selector->Command8, Qt::LeftButton);
        QTest::mouseClick(selector->Command8, Qt::LeftButton);
        const QStringList texts = selector->Surface->canvas().texts();
        QCOMPARE(texts.size(), 6);
        QCOMPARE(texts.at(0).split(QLatin1Char(' ')).size(), 4);
        QCOMPARE(texts.at(3),
                 QStringLiteral("%1 %2 %3 ").arg(s.StockSelectorLeft).arg(s.StockSelectorItemChosen).arg(s.StockSelectorDone));
        QCOMPARE(texts.at(4), QStringLiteral("0 0"));
        QCOMPARE(texts.at(5), QStringLiteral("4"));
        QCOMPARE(keyboard(), static_cast<QWidget*>(selector->Text18));
    }

    // The Price Computer's "n1..n3" reads the three flag files again and prints their
    // values on a cleared surface; a file that cannot be read is left out without a
    // message. Its other button prints the flags' paths and values.
    void interlockValuesOnThePriceComputer()
    {
        // On the server a flag is held only by a live station's connection, and its value
        // read there (tests/server/ServerLocksTest): there are no files to leave set.
        if (onServerStore())
            QSKIP("the flag files of the folder's interlock");
        TestApp t;
        prepare(t);
        addPricedItem(t, QStringLiteral("Soap"), QStringLiteral("3003"), 1, 1.1, 10);
        App& a = t.app();
        RuntimeState& s = a.state();
        const auto writeFlag = [](const QString& path, const char* value) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(value) > 0;
        };
        // A station that stopped holding flag 3: the start reads the files and asks to
        // reset them; the operator leaves them.
        QVERIFY(writeFlag(t.path(QStringLiteral("FlagN1.txt")), " 0\r\n"));
        QVERIFY(writeFlag(t.path(QStringLiteral("FlagN3.txt")), " 1\r\n"));
        t.dialogs().answers.enqueue(Answer::No);
        touchwin::open<Touch2>(t);
        QCOMPARE(s.FlagValue1, qint16(0));
        QCOMPARE(s.FlagValue3, qint16(1));
        // Meanwhile the flag files where the station's start placed them change: the second
        // cannot be read.
        QFile::remove(s.FlagFilePath2);
        QVERIFY(writeFlag(s.FlagFilePath1, "1\r\n"));
        QVERIFY(writeFlag(s.FlagFilePath3, "0\r\n"));
        typeAtKeyboard(QStringLiteral("3003"));
        Form55& pc = *a.loadedForm<Form55>();
        QVERIFY(pc.isVisible());
        QTest::mouseClick(pc.Command8, Qt::LeftButton);
        QCOMPARE(pc.Surface->canvas().texts(), (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
        QCOMPARE(s.FlagValue1, qint16(1));
        QCOMPARE(s.FlagValue3, qint16(0));
        QTest::mouseClick(pc.Command7, Qt::LeftButton);
        QCOMPARE(pc.Surface->canvas().texts().mid(0, 3),
                 (QStringList{QDir::toNativeSeparators(s.FlagFilePath1), QDir::toNativeSeparators(s.FlagFilePath2),
                              QDir::toNativeSeparators(s.FlagFilePath3)}));
        // Flag 1 given back meanwhile: read again, on a cleared surface.
        QVERIFY(writeFlag(s.FlagFilePath1, "0\r\n"));
        QTest::mouseClick(pc.Command8, Qt::LeftButton);
        QCOMPARE(pc.Surface->canvas().texts(), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
        QCOMPARE(s.FlagValue1, qint16(0));
        QVERIFY(t.dialogs().calls.isEmpty());
        QCOMPARE(keyboard(), static_cast<QWidget*>(pc.LineQuantity));
    }
};

QV_TEST(SaleStateDiagnosticsTest)
#include "SaleStateDiagnosticsTest.moc"
