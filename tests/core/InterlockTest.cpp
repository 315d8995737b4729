#include "checkout/Form17.h"
#include "checkout/TransComplete.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/PrintCanvas.h"
#include "sale/items/Form55.h"
#include "sale/items/SaleFixture.h"
#include "sale/touch/TouchScreenWindow.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "support/DecimalSymbols.h"
#include "support/OtherStation.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/file.h>

using namespace qv;

namespace {

const Interlock::Timing Fast{20, 21, 40, 600000};

// The shop's interlock setting, stored as the Networking page stores it; a station takes
// it (and the flag files' place) into its run-time copy as Local and Remote do.
void storeInterlockSetting(App& app, bool on)
{
    Settings& set = app.settings();
    const auto [table, field] = set.location(QStringLiteral("MultiUserInterlockOn"));
    set.storeField(table, field, on ? 1 : 0);
}

} // namespace

class InterlockTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TestApp> t; // this station
    std::unique_ptr<App> other;         // a second station on the same folder
    ScriptedDialogs* otherDialogs = nullptr;
    int beeps = 0;

    Interlock& mine()
    {
        Interlock& l = Interlock::of(t->app());
        l.setBeep([this] { ++beeps; });
        return l;
    }
    Interlock& theirs() { return Interlock::of(*other); }

    QByteArray content(int flag) const
    {
        QFile f(t->path(QStringLiteral("FlagN%1.txt").arg(flag)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    void writeFlag(int flag, const QByteArray& text)
    {
        QFile f(t->path(QStringLiteral("FlagN%1.txt").arg(flag)));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // The shop with `decimal` as its decimal symbol, the day begun at the touch screen, an
    // Espresso scanned and Done: Transaction Details up with 50 typed as the cash.
    void typeCashOnDetails(const QString& decimal, Form17*& details)
    {
        {
            Settings& set = t->app().settings();
            const auto [table, field] = set.location(QStringLiteral("DecimalSymbol"));
            set.storeField(table, field, decimal);
        }
        road::fillShop(*t);
        TouchScreenWindow& screen = road::startUpScreen(*t);
        Form7* manager = road::manager(*t);
        QVERIFY(manager);
        manager->noticePauses = false;
        QTest::mouseClick(manager->Command1, Qt::LeftButton);
        QVERIFY(road::confirmFloat(*t));
        road::scan(screen, QStringLiteral("4000000000013"));
        Form55* pc = road::priceComputer(*t);
        QVERIFY(pc);
        road::acceptWithQuantity(*pc, QStringLiteral("1"));
        QVERIFY(!road::priceComputer(*t));
        QTest::keyClick(screen.Text18, Qt::Key_F12);
        details = t->app().loadedForm<Form17>();
        QVERIFY(details && details->isVisible());
        QTest::mouseClick(details->CashTendered, Qt::LeftButton);
        details->CashTendered->selectAll();
        QTest::keyClicks(details->CashTendered, QStringLiteral("50"));
    }

    // Transaction Complete up, and the sale stored with the 50 typed as its cash.
    void storedWithTheCashTyped()
    {
        QVERIFY2(t->app().loadedForm<TransComplete>() && t->app().loadedForm<TransComplete>()->isVisible(),
                 qPrintable(t->dialogs().messageNumbers().isEmpty() ? QStringLiteral("no message")
                                                                    : t->app().text(t->dialogs().messageNumbers().last())));
        const QList<QVariantMap> stored = t->rows(DataFile::Sales, QStringLiteral("Summary"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(QStringLiteral("Recd")).toDouble(), 50.0);
    }

    // Another station in a process of its own on this station's folder (startInterlockStation).
    QProcess* station(const char* mode, int flag)
    {
        std::unique_ptr<QProcess> p = qvtest::startInterlockStation(QLatin1String(mode), t->folder(), flag);
        p->setParent(this);
        return p.release();
    }
    // The process may already have ended while a take let events run.
    static bool ended(QProcess* p)
    {
        return p->state() == QProcess::NotRunning || p->waitForFinished(10000);
    }
    static bool waitForLine(QProcess* p, const QByteArray& line) { return qvtest::waitForLine(*p, line); }
    // The processes waiting in the queue of a file lock taken by flock, as the system's lock
    // table lists them ("1: -> FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF").
    static QList<qint64> waitingInQueue()
    {
        QList<qint64> waiting;
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return waiting;
        for (const QByteArray& line : locks.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() > 5 && f.at(1) == "->" && f.at(2) == "FLOCK")
                waiting << f.at(5).toLongLong();
        }
        return waiting;
    }

    // The shop's settings file in a shared folder of its own, which the station's Networking
    // settings name; the station started on it as a shop does, the start-up window's OK
    // and Remote. Returns the folder.
    QString startOnSharedSettings()
    {
        QDir(t->folder()).mkpath(QStringLiteral("shared"));
        const QString shared = t->path(QStringLiteral("shared"));
        {
            DataFiles files(shared);
            files.createAll();
            files.closeAll();
        }
        Settings& set = t->app().settings();
        set.setField(QStringLiteral("Local"), QStringLiteral("GlobalNetwork"), 1);
        set.setField(QStringLiteral("Local"), QStringLiteral("GlobalLocation"), shared);
        set.store(QStringLiteral("Local"));
        Form3& start = qvtest::showStartUp(t->app());
        start.Command1_Click();
        QTest::mouseClick(start.Command5, Qt::LeftButton);
        if (t->app().state().RemotePathsInUse != 1)
            qFatal("Remote did not connect to the shared settings");
        mine().setTiming(Fast);
        return shared;
    }

    // The start-up window, its OK and Local, as a station starts.
    void startLocal()
    {
        Form3& start = qvtest::showStartUp(t->app());
        start.Command1_Click();
        QTest::mouseClick(start.Command4, Qt::LeftButton);
    }

    // Logged in at the manager, the float confirmed, an item scanned into the sale
    // screen's entry box: the Price Computer is up with its line.
    Form55* priceComputerAfterLogIn()
    {
        Form7* m = road::manager(*t);
        if (!m)
            return nullptr;
        m->noticePauses = false;
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        if (!road::confirmFloat(*t))
            return nullptr;
        salefixture::handOver(*t, QStringLiteral("Widget"));
        return road::priceComputer(*t);
    }

private slots:
    void init()
    {
        beeps = 0;
        t = std::make_unique<qvtest::TestApp>();
        storeInterlockSetting(t->app(), true);
        auto d = std::make_unique<ScriptedDialogs>();
        otherDialogs = d.get();
        other = std::make_unique<App>(t->folder(), std::move(d));
        CopyNetworkSettingsToState(t->app());
        CopyNetworkSettingsToState(*other);
        QCOMPARE(t->app().state().InterlockSwitch, qint16(1));
        mine().setTiming(Fast);
        theirs().setTiming(Fast);
        theirs().setBeep({});
    }
    void cleanup()
    {
        other.reset();
        t.reset();
    }

    void switchedOffTouchesNothing()
    {
        storeInterlockSetting(t->app(), false);
        CopyNetworkSettingsToState(t->app());
        QCOMPARE(t->app().state().InterlockSwitch, qint16(0));
        InterlockHold flag1(t->app(), 1);
        QVERIFY(flag1);
        QCOMPARE(t->app().state().FlagHeld1, qint16(0));
        QVERIFY(!QFile::exists(t->path(QStringLiteral("FlagN1.txt"))));
        flag1.release();
        QVERIFY(!QFile::exists(t->path(QStringLiteral("FlagN1.txt"))));
    }

    void takeAndReleaseWriteTheFileAsPeersReadIt()
    {
        RuntimeState& s = t->app().state();
        InterlockHold flag3(t->app(), 3); // the missing file is created
        QVERIFY(flag3);
        QCOMPARE(content(3), QByteArray(" 1\r\n"));
        QCOMPARE(s.FlagValue3, qint16(1));
        QCOMPARE(s.FlagHeld3, qint16(1));
        QCOMPARE(beeps, 0);
        flag3.release();
        QCOMPARE(content(3), QByteArray(" 0\r\n"));
        QCOMPARE(s.FlagValue3, qint16(0));
        QCOMPARE(s.FlagHeld3, qint16(0));
    }

    void releaseOfAFlagNotHeldWritesNothing()
    {
        writeFlag(2, " 1\r\n");
        InterlockHold().release(); // a hold of nothing
        const InterlockHold theirFlag(*other, 2);
        QVERIFY(theirFlag);
        // This station gives up waiting for the other station's flag: its hold is empty.
        mine().setTiming({20, 21, 40, 100});
        t->dialogs().answers.enqueue(Answer::No);
        InterlockHold refused(t->app(), 2);
        QVERIFY(!refused);
        refused.release();
        QCOMPARE(content(2), QByteArray(" 1\r\n"));
        QVERIFY(theirs().holds(2));
    }

    void nestedTakeCountsInsteadOfWaitingForItself()
    {
        InterlockHold outer(t->app(), 1);
        InterlockHold inner(t->app(), 1);
        QVERIFY(outer && inner);
        QCOMPARE(beeps, 0);
        QCOMPARE(mine().takeCount(1), 2);
        inner.release();
        QCOMPARE(content(1), QByteArray(" 1\r\n"));
        QCOMPARE(t->app().state().FlagHeld1, qint16(1));

        // Still held: the other station cannot have it.
        theirs().setTiming({20, 21, 40, 100});
        otherDialogs->answers.enqueue(Answer::No);
        QVERIFY(!InterlockHold(*other, 1));
        QCOMPARE(other->state().FlagHeld1, qint16(0));

        outer.release();
        QCOMPARE(content(1), QByteArray(" 0\r\n"));
        QVERIFY(InterlockHold(*other, 1));
    }

    void waitingStationTakesTheFlagOnceItIsGivenBack()
    {
        auto theirFlag = std::make_shared<InterlockHold>(*other, 2);
        QVERIFY(*theirFlag);
        QTimer::singleShot(150, this, [theirFlag] { theirFlag->release(); });
        const InterlockHold flag2(t->app(), 2);
        QVERIFY(flag2);
        QVERIFY(beeps > 0); // it polled while the other held it
        QVERIFY(!theirs().holds(2));
        QCOMPARE(t->app().state().FlagHeld2, qint16(1));
        QCOMPARE(content(2), QByteArray(" 1\r\n"));
        QVERIFY(t->dialogs().calls.isEmpty());
    }

    void longWaitAsksTheOperator()
    {
        const InterlockHold theirFlag(*other, 3);
        QVERIFY(theirFlag);
        mine().setTiming({20, 21, 40, 100});
        t->dialogs().answers << Answer::Yes << Answer::No;
        QVERIFY(!InterlockHold(t->app(), 3));
        QCOMPARE(t->dialogs().calls.size(), 2);
        const auto& asked = t->dialogs().calls.first();
        QCOMPARE(asked.buttons, Buttons::YesNo);
        QVERIFY(asked.message.text.contains(QStringLiteral("flag 3")));
        QVERIFY(asked.message.text.contains(QStringLiteral("FlagN3.txt")));
        QVERIFY(asked.message.text.endsWith(t->app().text(2532)));
        QCOMPARE(t->dialogs().messageNumbers(), (QList<int>{2530, 2530}));
        QCOMPARE(t->app().state().FlagHeld3, qint16(0));
        QVERIFY(theirs().holds(3));
        QCOMPARE(content(3), QByteArray(" 1\r\n"));
    }

    void resetWritesZerosButLiveHoldersKeepTheirFlags()
    {
        RuntimeState& s = t->app().state();
        InterlockHold flag1(t->app(), 1);
        QVERIFY(flag1);
        writeFlag(2, "1\r\n\r\n\r\n"); // left by a station that is gone, written by another tool
        ReadInterlockFlags(t->app()); // as a start reads the flags left set
        QCOMPARE(s.FlagValue2, qint16(1));
        ResetInterlockFlags(t->app());
        for (int flag = 1; flag <= 3; ++flag)
            QCOMPARE(content(flag), QByteArray(" 0\r\n"));
        QCOMPARE(s.FlagValue1, qint16(0));
        QCOMPARE(s.FlagValue2, qint16(0));
        QCOMPARE(s.FlagHeld1, qint16(1)); // held marks unchanged

        theirs().setTiming({20, 21, 40, 100});
        otherDialogs->answers.enqueue(Answer::No);
        QVERIFY(!InterlockHold(*other, 1)); // this station is alive and still locks it
        const InterlockHold theirFlag(*other, 2);
        QVERIFY(theirFlag);

        flag1.release();
        QCOMPARE(content(1), QByteArray(" 0\r\n"));
        QCOMPARE(s.FlagHeld1, qint16(0));
    }

    void endOfTransactionGivesBackOnlyThisStationsFlags()
    {
        InterlockHold outer(t->app(), 1);
        InterlockHold inner(t->app(), 1);
        InterlockHold flag3(t->app(), 3);
        const InterlockHold theirFlag(*other, 2);
        QVERIFY(outer && inner && flag3 && theirFlag);
        ReleaseHeldInterlockFlags(t->app());
        QCOMPARE(content(1), QByteArray(" 0\r\n"));
        QCOMPARE(content(2), QByteArray(" 1\r\n"));
        QCOMPARE(content(3), QByteArray(" 0\r\n"));
        QVERIFY(!mine().holds(1));
        QVERIFY(!mine().holds(3));
        QVERIFY(theirs().holds(2));
    }

    // A hold gives its flag back whichever way its update ends, and only once.
    void holdGivesBackOnEveryWayOut_data()
    {
        QTest::addColumn<QString>("way");
        for (const char* way : {"return", "exception", "release", "assigned over", "moved on"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void holdGivesBackOnEveryWayOut()
    {
        QFETCH(QString, way);
        App& a = t->app();
        const auto heldNow = [&] {
            return mine().holds(1) && content(1) == QByteArray(" 1\r\n") && a.state().FlagHeld1 == 1;
        };
        bool held = false;
        if (way == QLatin1String("return")) {
            const auto update = [&] {
                const InterlockHold flag1(a, 1);
                held = flag1 && heldNow();
                if (held)
                    return true;
                return false;
            };
            QVERIFY(update());
        } else if (way == QLatin1String("exception")) {
            try {
                const InterlockHold flag1(a, 1);
                held = flag1 && heldNow();
                throw std::runtime_error("the update failed");
            } catch (const std::runtime_error&) {
                QVERIFY(!mine().holds(1)); // given back before the failure is handled
            }
        } else if (way == QLatin1String("release")) {
            InterlockHold flag1(a, 1);
            held = flag1 && heldNow();
            flag1.release();
            QVERIFY(!flag1);
            flag1.release(); // a second time gives back nothing more
        } else if (way == QLatin1String("assigned over")) {
            InterlockHold flag1(a, 1);
            held = flag1 && heldNow();
            flag1 = InterlockHold();
            QVERIFY(!flag1);
            QVERIFY(!mine().holds(1));
        } else {
            std::optional<InterlockHold> first(std::in_place, a, 1);
            InterlockHold second(std::move(*first));
            QVERIFY(!*first);
            first.reset(); // the hold moved from ends: the take went with the move
            held = second && second.flag() == 1 && heldNow() && mine().takeCount(1) == 1;
        }
        QVERIFY(held);
        QVERIFY(!mine().holds(1));
        QCOMPARE(mine().takeCount(1), 0);
        QCOMPARE(content(1), QByteArray(" 0\r\n"));
        QCOMPARE(a.state().FlagHeld1, qint16(0));
        QVERIFY(InterlockHold(*other, 1)); // the other station takes it at once
    }

    // Two flags held one inside the other (the numbering inside an update of the stock):
    // each goes back at the end of its own hold.
    void nestedHoldsOfTwoFlagsGiveBackEachItsOwn()
    {
        App& a = t->app();
        theirs().setTiming({20, 21, 40, 100});
        {
            const InterlockHold stock(a, 1);
            QVERIFY(stock);
            {
                const InterlockHold numbering(a, 3);
                QVERIFY(numbering);
                QCOMPARE(content(1), QByteArray(" 1\r\n"));
                QCOMPARE(content(3), QByteArray(" 1\r\n"));
            }
            QCOMPARE(content(3), QByteArray(" 0\r\n"));
            QVERIFY(!mine().holds(3) && mine().holds(1));
            QVERIFY(InterlockHold(*other, 3));
            otherDialogs->answers.enqueue(Answer::No);
            QVERIFY(!InterlockHold(*other, 1));
            QCOMPARE(content(1), QByteArray(" 1\r\n"));
        }
        QCOMPARE(content(1), QByteArray(" 0\r\n"));
        QVERIFY(!mine().holds(1));
        QVERIFY(beeps == 0);
    }

    // A hold whose take went back another way (the end of a transaction gives back all this
    // station holds) or that counted no take (the interlock was off) gives back nothing
    // when it ends: the flag taken again since for an update in hand stays held.
    void holdGivesBackOnlyItsOwnTake_data()
    {
        QTest::addColumn<bool>("switchedOff");
        QTest::newRow("given back by the end of the transaction") << false;
        QTest::newRow("taken while the interlock was off") << true;
    }
    void holdGivesBackOnlyItsOwnTake()
    {
        QFETCH(bool, switchedOff);
        App& a = t->app();
        std::optional<InterlockHold> earlier;
        if (switchedOff) {
            storeInterlockSetting(a, false);
            CopyNetworkSettingsToState(a);
            earlier.emplace(a, 1);
            storeInterlockSetting(a, true);
            CopyNetworkSettingsToState(a);
        } else {
            earlier.emplace(a, 1);
            ReleaseHeldInterlockFlags(a);
        }
        QVERIFY(*earlier);
        QVERIFY(!mine().holds(1));

        const InterlockHold now(a, 1);
        QVERIFY(now);
        earlier.reset();
        QVERIFY(mine().holds(1));
        QCOMPARE(content(1), QByteArray(" 1\r\n"));
        QCOMPARE(a.state().FlagHeld1, qint16(1));
        theirs().setTiming({20, 21, 40, 100});
        otherDialogs->answers.enqueue(Answer::No);
        QVERIFY(!InterlockHold(*other, 1));
    }

    // The station's test button on the Price Computer prints the flag files' paths, then
    // their values read again, behind its controls. The files lie in the shared settings
    // folder the station connected to.
    void diagnosticShowsPathsThenValues()
    {
        const QString shared = startOnSharedSettings();
        RuntimeState& s = t->app().state();
        const QStringList paths{shared + QStringLiteral("/FlagN1.txt"), shared + QStringLiteral("/FlagN2.txt"),
                                shared + QStringLiteral("/FlagN3.txt")};
        QCOMPARE(QStringList({s.FlagFilePath1, s.FlagFilePath2, s.FlagFilePath3}), paths);
        Form55* pc = priceComputerAfterLogIn();
        QVERIFY(pc);

        // Flag 2 taken by this station; flag 1 written by another station since this one
        // last read it; flag 3 taken, then written free by another tool behind its back.
        InterlockHold flag2(t->app(), 2);
        InterlockHold flag3(t->app(), 3);
        QVERIFY(flag2 && flag3);
        const auto write = [](const QString& path, const QByteArray& text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        write(paths[0], "1\r\n");
        write(paths[2], " 0\r\n");
        QCOMPARE(s.FlagValue1, qint16(0));
        QCOMPARE(s.FlagValue3, qint16(1));

        QTest::mouseClick(pc->Command7, Qt::LeftButton);
        const QStringList expected = paths + QStringList{"1", "1", "0"};
        QCOMPARE(pc->Surface->canvas().texts(), expected);
        QCOMPARE(s.FlagValue1, qint16(1));
        QCOMPARE(s.FlagValue2, qint16(1));
        QCOMPARE(s.FlagValue3, qint16(0));
        QVERIFY(!QFile::exists(t->path(QStringLiteral("FlagN2.txt")))); // the shared folder's files were used
        flag2.release();
        flag3.release();
    }

    void readsFlagFilesLikePeers_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("value");
        QTest::newRow("written") << QByteArray(" 1\r\n") << 1;
        QTest::newRow("free") << QByteArray(" 0\r\n") << 0;
        QTest::newRow("bare") << QByteArray("1") << 1;
        QTest::newRow("blanks") << QByteArray("\t  1  \r\n0\r\n") << 1;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("garbage") << QByteArray("x1") << 0;
    }

    void readsFlagFilesLikePeers()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, value);
        QCOMPARE(Interlock::parseFlag(file), value);
    }

    // The shared folder the station connected to goes away (the share drops): a flag
    // file that cannot be reached counts as free, and nothing waits on it.
    void unreachableFlagFileCountsAsFree()
    {
        const QString shared = startOnSharedSettings();
        QCOMPARE(t->app().state().FlagFilePath1, shared + QStringLiteral("/FlagN1.txt"));
        QVERIFY(QDir(shared).removeRecursively());
        InterlockHold flag1(t->app(), 1);
        QVERIFY(flag1);
        QCOMPARE(beeps, 0);
        QCOMPARE(t->app().state().FlagHeld1, qint16(1));
        flag1.release();
        QCOMPARE(t->app().state().FlagHeld1, qint16(0));
    }

    // Between processes.

    void anotherProcessWaitsWhileThisStationHolds()
    {
        InterlockHold flag3(t->app(), 3);
        QVERIFY(flag3);
        QProcess* p = station("take", 3);
        QVERIFY(p->waitForStarted());
        QTest::qWait(400);
        QCOMPARE(p->state(), QProcess::Running);
        QVERIFY(p->readAllStandardOutput().isEmpty());
        flag3.release();
        QVERIFY(ended(p));
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(p->readAllStandardOutput(), QByteArray("took\nreleased\n"));
        QCOMPARE(content(3), QByteArray(" 0\r\n"));
    }

    void thisStationWaitsForAnotherProcess()
    {
        QProcess* p = station("hold", 1);
        QVERIFY(waitForLine(p, "held"));
        QCOMPARE(content(1), QByteArray(" 1\r\n"));
        QTimer::singleShot(300, p, [p] { p->write("go\n"); });
        const InterlockHold flag1(t->app(), 1);
        QVERIFY(flag1);
        QVERIFY(beeps > 0);
        QVERIFY(ended(p));
        QCOMPARE(p->exitCode(), 0);
        QVERIFY(p->readAllStandardOutput().contains("released"));
        QCOMPARE(content(1), QByteArray(" 1\r\n")); // now this station's
        QVERIFY(mine().holds(1));
    }

    // A station waiting for a flag another process holds takes it the moment that process
    // lets go, whatever the time between two of its beeps: it looks at the file again every
    // few milliseconds rather than sleeping out a poll. (The bound is a thousand times what
    // the take needs; a station that slept out its poll would take a minute.)
    void waitingStationTakesTheFlagOnceItIsFreed()
    {
        QProcess* p = station("hold", 1);
        QVERIFY(waitForLine(p, "held"));
        Interlock::Timing slowBeep = Fast;
        slowBeep.pollMs = 60000;
        mine().setTiming(slowBeep);
        QTimer::singleShot(0, p, [p] { p->write("go\n"); });
        QElapsedTimer clock;
        clock.start();
        const InterlockHold flag1(t->app(), 1);
        QVERIFY(flag1);
        QVERIFY2(clock.elapsed() < 30000, "the waiting station slept out its poll after the flag was freed");
        QVERIFY(ended(p));
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(content(1), QByteArray(" 1\r\n"));
        QVERIFY(t->dialogs().calls.isEmpty());
    }

    // Another station holds flag 1 while this one accepts a line. The Price Computer says
    // that it waits for another station; once the other gives the flag back, the lock this
    // station takes is kept at once (a long back-off is set and not slept) and the line
    // goes in; the notice goes with the wait.
    void lineWaitsForAnotherStationAndSaysSo()
    {
        startLocal();
        Form55* pc = priceComputerAfterLogIn();
        QVERIFY(pc);
        QProcess* p = station("hold", 1);
        QVERIFY(waitForLine(p, "held"));
        Interlock::Timing longBackoff = Fast;
        longBackoff.backoffMinMs = longBackoff.backoffMaxMs = 30000;
        longBackoff.showWaitAfterMs = 100;
        mine().setTiming(longBackoff);
        QString noticed;
        bool inFront = false;
        QObject during;
        QTimer::singleShot(600, &during, [&] {
            if (auto* notice = pc->findChild<QLabel*>(QStringLiteral("InterlockWaitNotice")); notice && notice->isVisible()) {
                noticed = notice->text();
                inFront = pc->childAt(notice->geometry().center()) == notice;
            }
            p->write("go\n");
        });
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(pc->Image1, Qt::LeftButton);
        QVERIFY2(clock.elapsed() < 15000, "the flag was let go after its lock was taken, and the back-off slept");
        QCOMPARE(noticed, t->app().text(2236).arg(1));
        QVERIFY(inFront);
        QVERIFY(!pc->findChild<QLabel*>(QStringLiteral("InterlockWaitNotice")));
        QVERIFY(beeps > 0);
        QVERIFY(!road::priceComputer(*t));
        QCOMPARE(t->rows(DataFile::LocalTmp, QStringLiteral("Temporary"), QStringLiteral("\"Description\" = 'Widget'")).size(), 1);
        QVERIFY(ended(p));
        QCOMPARE(content(1), QByteArray(" 0\r\n")); // taken and given back by this station
    }

    void completionWaitsForAnotherStationAndKeepsTheTender_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("givesUp");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("stock and lines, given back") << 1 << false << ".";
        QTest::newRow("registers, given back") << 2 << false << ",";
        QTest::newRow("numbering, given back") << 3 << false << ".";
        QTest::newRow("stock and lines, the operator gives up") << 1 << true << ".";
        QTest::newRow("numbering, the operator gives up") << 3 << true << ",";
    }

    // Another station, a process of its own, holds a flag while this one presses OK on
    // Transaction Details with the cash typed. The window says what it waits for, and
    // nothing else comes up meanwhile; once the flag is given back the sale is stored. An
    // operator who gives up after the long wait's question finds the sale open, the cash
    // typed still in its box.
    void completionWaitsForAnotherStationAndKeepsTheTender()
    {
        QFETCH(int, flag);
        QFETCH(bool, givesUp);
        QFETCH(QString, decimal);
        Form17* details = nullptr;
        typeCashOnDetails(decimal, details);
        if (QTest::currentTestFailed())
            return;
        QProcess* p = station("hold", flag);
        QVERIFY(waitForLine(p, "held"));
        Interlock::Timing slow = Fast;
        slow.showWaitAfterMs = 100;
        slow.noticeAfterMs = givesUp ? 800 : 600000;
        mine().setTiming(slow);
        if (givesUp)
            t->dialogs().answers.enqueue(Answer::No);
        t->dialogs().clear();
        QString noticed;
        QList<int> shownWhileWaiting{-1};
        QObject during;
        QTimer::singleShot(500, &during, [&] {
            if (auto* notice = details->findChild<QLabel*>(QStringLiteral("InterlockWaitNotice")); notice && notice->isVisible())
                noticed = notice->text();
            shownWhileWaiting = t->dialogs().messageNumbers();
            if (!givesUp)
                p->write("go\n");
        });
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QCOMPARE(noticed, t->app().text(2236).arg(flag));
        QCOMPARE(shownWhileWaiting, QList<int>{});
        QVERIFY(!details->findChild<QLabel*>(QStringLiteral("InterlockWaitNotice")));
        if (givesUp) {
            QCOMPARE(t->dialogs().messageNumbers(), QList<int>{2530});
            QVERIFY(details->isVisible());
            QCOMPARE(details->CashTendered->text(), QStringLiteral("50")); // as typed
            QCOMPARE(t->rows(DataFile::Sales, QStringLiteral("Summary")).size(), 0);
            QCOMPARE(t->rows(DataFile::LocalTmp, QStringLiteral("Temporary")).size(), 1);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(details->CashTendered));
            // Once the other station lets go, OK again stores the sale with the cash typed.
            p->write("go\n");
            QVERIFY(ended(p));
            t->dialogs().clear();
            QTest::keyClick(details->CashTendered, Qt::Key_Return);
        }
        storedWithTheCashTyped();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(ended(p));
    }

    void completionWaitsForAFileAnotherStationWrites_data() { qvtest::bothDecimalSymbols("decimal"); }

    // The interlock off, as a shop has it: another station, a process of its own, is in
    // the middle of writing the sales file while this one presses OK on Transaction
    // Details with the cash typed. While SQLite waits for that file, the window goes on
    // painting and, past a second, names the file it waits for; nothing else comes up.
    // Once the other station commits, the sale is stored with the cash typed and the notice
    // goes.
    void completionWaitsForAFileAnotherStationWrites()
    {
        QFETCH(QString, decimal);
        storeInterlockSetting(t->app(), false);
        Form17* details = nullptr;
        typeCashOnDetails(decimal, details);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(t->app().state().InterlockSwitch, qint16(0));
        const std::unique_ptr<QProcess> writer = qvtest::startFileWriter(t->folder(), QStringLiteral("Sales.db"));
        QVERIFY(qvtest::waitForLine(*writer, "writing"));
        t->dialogs().clear();

        // What the window says while the OK waits, once it has painted it; the other
        // station lets go then.
        qvtest::NoticePaints painted;
        QString noticed;
        QList<int> shownWhileWaiting{-1};
        // Transaction Details goes with the completion.
        const QPointer<Form17> held(details);
        QTimer during;
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (!noticed.isEmpty() || !held)
                return;
            auto* notice = details->findChild<QLabel*>(QStringLiteral("InterlockWaitNotice"));
            if (!notice || !notice->isVisible() || painted.paints == 0)
                return;
            noticed = notice->text();
            shownWhileWaiting = t->dialogs().messageNumbers();
            writer->write("go\n");
            writer->waitForBytesWritten(5000);
        });
        during.start(50);
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        during.stop();

        QCOMPARE(noticed, t->app().text(2903).arg(QDir::toNativeSeparators(t->path(QStringLiteral("Sales.db")))));
        QCOMPARE(shownWhileWaiting, QList<int>{});
        storedWithTheCashTyped();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QTest::qWaitFor([&] { return !held || !held->findChild<QLabel*>(QStringLiteral("InterlockWaitNotice")); }));
        QVERIFY(qvtest::waitForLine(*writer, "written"));
        QVERIFY(writer->state() == QProcess::NotRunning || writer->waitForFinished(10000));
        QCOMPARE(writer->exitCode(), 0);
    }

    // A station starting while another runs and holds a flag is not offered to reset it:
    // its file says 1 for as long as it is held. A flag left by a station that was killed
    // is offered, and only that one is reset.
    void startOffersOnlyFlagsLeftByStationsThatAreGone_data()
    {
        QTest::addColumn<bool>("oneGone");
        QTest::newRow("a live station's flag") << false;
        QTest::newRow("beside a flag left by a killed station") << true;
    }
    void startOffersOnlyFlagsLeftByStationsThatAreGone()
    {
        QFETCH(bool, oneGone);
        QProcess* live = station("hold", 2);
        QVERIFY(waitForLine(live, "held"));
        if (oneGone) {
            QProcess* gone = station("hold", 3);
            QVERIFY(waitForLine(gone, "held"));
            gone->kill();
            QVERIFY(gone->waitForFinished(5000));
            t->dialogs().answers.enqueue(Answer::Yes);
        }
        startLocal();
        QVERIFY(t->app().state().ActiveTouchScreen);
        QCOMPARE(t->dialogs().messageNumbers().contains(1261), oneGone);
        QCOMPARE(content(2), QByteArray(" 1\r\n"));
        if (oneGone)
            QCOMPARE(content(3), QByteArray(" 0\r\n"));
        live->write("go\n");
        QVERIFY(ended(live));
        QCOMPARE(content(2), QByteArray(" 0\r\n"));
    }

    // A station that gives its flag back between the start's reading of the flags and its
    // look at the lock has written 0 before letting go: the flag is not offered for reset.
    void aFlagGivenBackWhileTheStartLooksIsNotLeftSet()
    {
        writeFlag(1, " 1\r\n");
        writeFlag(2, " 1\r\n"); // left by a station that is gone
        static QString released;
        released = QFileInfo(mine().flagPath(1)).canonicalFilePath();
        const Seam<Interlock::LockCall>::Override givenBack(Interlock::lockCall, [](int fd, int operation) {
            // At the look, the holder of flag 1 has just given it back.
            if ((operation & LOCK_SH) && QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget() == released) {
                QFile f(released);
                if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    f.write(" 0\r\n");
            }
            return ::flock(fd, operation);
        });
        QCOMPARE(InterlockFlagsLeftSet(t->app()), QList<int>{2});
    }

    // A lock the file system refuses. EACCES (SMB from Linux 5.5) and EAGAIN/EWOULDBLOCK
    // say that another holds it: busy, whatever the file says, until the operator gives
    // up. ENOLCK, EOPNOTSUPP and EINVAL say that nothing can be locked here: the file's
    // content decides.
    void refusedLockIsBusyUnlessNothingCanBeLocked_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("taken");
        QTest::newRow("EWOULDBLOCK, file free") << int(EWOULDBLOCK) << QByteArray(" 0\r\n") << false;
        QTest::newRow("EACCES, file free") << int(EACCES) << QByteArray(" 0\r\n") << false;
        QTest::newRow("EACCES, no file content") << int(EACCES) << QByteArray() << false;
        QTest::newRow("ENOLCK, file free") << int(ENOLCK) << QByteArray(" 0\r\n") << true;
        QTest::newRow("EOPNOTSUPP, file free") << int(EOPNOTSUPP) << QByteArray(" 0\r\n") << true;
        QTest::newRow("EINVAL, file free") << int(EINVAL) << QByteArray(" 0\r\n") << true;
        QTest::newRow("ENOLCK, file held") << int(ENOLCK) << QByteArray(" 1\r\n") << false;
    }
    void refusedLockIsBusyUnlessNothingCanBeLocked()
    {
        QFETCH(int, error);
        QFETCH(QByteArray, file);
        QFETCH(bool, taken);
        static int refusal = 0;
        refusal = error;
        const Seam<Interlock::LockCall>::Override refusing(Interlock::lockCall, [](int, int operation) {
            if (operation & LOCK_UN)
                return 0;
            errno = refusal;
            return -1;
        });
        writeFlag(1, file);
        mine().setTiming({20, 21, 40, 100});
        t->dialogs().answers.enqueue(Answer::No);
        InterlockHold flag1(t->app(), 1);
        QCOMPARE(bool(flag1), taken);
        QCOMPARE(t->app().state().FlagHeld1, qint16(taken ? 1 : 0));
        QCOMPARE(content(1), taken ? QByteArray(" 1\r\n") : file);
        // A busy flag is waited for until the operator gives up.
        QCOMPARE(t->dialogs().calls.size(), taken ? 0 : 1);
        flag1.release();
    }

    // Stations waiting for one flag take it in the order they came, each woken by the one
    // before it letting go, while the window's timers run on: a station that comes to the
    // flag after another process began to wait for it has it only once that process has
    // had it. (By looks at the file, whichever looked first after the holder let go took
    // it, and a station that gave it back and asked again at once mostly came first.)
    void waitingStationsTakeTheFlagInTheOrderTheyCame()
    {
        QProcess* holder = station("hold", 1);
        QVERIFY(waitForLine(holder, "held"));
        QProcess* first = station("take", 1);
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(waitingInQueue().contains(first->processId()), 30000);
        // Once this station waits behind it, the holder lets go.
        bool queued = false;
        QTimer whileWaiting;
        connect(&whileWaiting, &QTimer::timeout, this, [&] {
            if (queued || !waitingInQueue().contains(QCoreApplication::applicationPid()))
                return;
            queued = true;
            holder->write("go\n");
        });
        whileWaiting.start(5);
        const InterlockHold flag1(t->app(), 1);
        whileWaiting.stop();
        QVERIFY(flag1);
        QVERIFY(queued);
        // The other process had the flag and gave it back before this station took it.
        QByteArray seen = first->readAllStandardOutput();
        if (!seen.contains("took") && first->waitForReadyRead(0))
            seen += first->readAllStandardOutput();
        QVERIFY2(seen.contains("took"), "the station that came later took the flag first");
        QVERIFY(ended(first) && ended(holder));
        QCOMPARE(first->exitCode(), 0);
        QCOMPARE(content(1), QByteArray(" 1\r\n"));
        QVERIFY(t->dialogs().calls.isEmpty());
    }

    // A wait in the queue is bounded as a wait always was: the operator is asked after the
    // long wait and may give up, and the update is left undone. The wait given up keeps its
    // place until its turn and then lets the flag go at once: the next station takes it.
    void waitGivenUpInTheQueueLetsTheFlagGoAtItsTurn()
    {
        QProcess* holder = station("hold", 1);
        QVERIFY(waitForLine(holder, "held"));
        mine().setTiming({20, 21, 40, 100});
        t->dialogs().answers << Answer::Yes << Answer::No;
        QVERIFY(!InterlockHold(t->app(), 1));
        QCOMPARE(t->dialogs().messageNumbers(), (QList<int>{2530, 2530}));
        QCOMPARE(t->app().state().FlagHeld1, qint16(0));
        const qint64 me = QCoreApplication::applicationPid();
        QTRY_VERIFY_WITH_TIMEOUT(waitingInQueue().contains(me), 30000);
        holder->write("go\n");
        QVERIFY(ended(holder));
        QCOMPARE(holder->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!waitingInQueue().contains(me), 30000);
        QCOMPARE(content(1), QByteArray(" 0\r\n")); // the wait given up wrote nothing
        const InterlockHold theirFlag(*other, 1);
        QVERIFY(theirFlag);
        QCOMPARE(content(1), QByteArray(" 1\r\n"));
        QVERIFY(!mine().holds(1));
    }

    void flagLeftByAKilledProcessIsTakenAtOnce()
    {
        QProcess* p = station("hold", 2);
        QVERIFY(waitForLine(p, "held"));
        p->kill();
        QVERIFY(p->waitForFinished(5000));
        QCOMPARE(content(2), QByteArray(" 1\r\n")); // the dead station's 1 stays in the file
        const InterlockHold flag2(t->app(), 2);
        QVERIFY(flag2);
        QCOMPARE(beeps, 0);
        QCOMPARE(t->app().state().FlagHeld2, qint16(1));
    }
};

QV_TEST(InterlockTest)
#include "InterlockTest.moc"
