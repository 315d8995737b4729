#include "shell/Form7.h"
#include "checkout/SimultaneousTransactions.h"
#include "core/data/App.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "sale/items/SaleFixture.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "TillRoad.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <cstdlib>

using namespace qv;
using namespace tillroad;

namespace {

// When the test program is started with QV_OPEN_SALE_STATION="folder;stn" it plays
// another Quorva on `folder` that has transaction `stn` in hand: it selects it, says
// "held" and keeps it until a line arrives on its input (or it is killed). A line
// "take <n>" makes it go on to transaction n, leaving the one before as it is, and say
// "held" again.
int runStation(const QByteArray& plan)
{
    const QList<QByteArray> parts = plan.split(';');
    int argc = 1;
    char name[] = "station";
    char* argv[] = {name, nullptr};
    QCoreApplication core(argc, argv);
    App app(QString::fromLocal8Bit(parts.value(0)), std::make_unique<ScriptedDialogs>());
    qvtest::startWithTheShopsChoice(app);
    OpenSaleLines lines(app);
    if (!OpenTransactionLocks::of(app).claim(parts.value(1).toInt()))
        return 2;
    for (;;) {
        // The holds it gave back went out without waiting for the server's answer: a read
        // on the same connection is answered only after them, so that "held" tells the
        // state the other program then meets.
        qvtest::storeOfTable(app, DataFile::LocalTmp, QStringLiteral("Temporary")).scalar(QStringLiteral("SELECT 1"));
        std::fputs("held\n", stdout);
        std::fflush(stdout);
        char line[64];
        if (!std::fgets(line, sizeof line, stdin))
            return 3;
        const QByteArray said = QByteArray(line).trimmed();
        if (!said.startsWith("take "))
            return 0;
        if (!OpenTransactionLocks::of(app).claim(said.mid(5).toInt()))
            return 4;
    }
}

[[maybe_unused]] const bool stationHook = [] {
    const QByteArray plan = qgetenv("QV_OPEN_SALE_STATION");
    if (!plan.isEmpty())
        std::exit(runStation(plan));
    return false;
}();

bool waitForLine(QProcess* p, const QByteArray& line)
{
    QByteArray seen;
    for (int i = 0; i < 200 && !seen.contains(line); ++i) {
        p->waitForReadyRead(100);
        seen += p->readAllStandardOutput();
    }
    return seen.contains(line);
}

// ---- Two tills on the road ---------------------------------------------------------------

// The first till, run as a program of its own on the folder of the test (the first
// argument): it sells an Espresso, says "selling <its transaction>" and keeps the sale
// open until a line arrives on its input; then it takes cash for it and says "paid".
int firstTill(const QStringList& arguments)
{
    qvtest::TestApp t(arguments.value(0));
    startTill(t);
    if (!sellAtKeyboard(t, kEspresso))
        return 2;
    std::printf("selling %d\n", int(t.app().state().CurrentStn));
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    if (!payCash(t, QStringLiteral("10")))
        return 4;
    std::puts("paid");
    std::fflush(stdout);
    return 0;
}

// The items the touch screen's sale grid lists, top to bottom (shown by the Grid button
// when hidden).
QStringList gridItems(ColourTouchScreen& screen)
{
    if (!screen.DBGrid1->isVisible())
        QTest::mouseClick(screen.Command85, Qt::LeftButton);
    constexpr int item = 5; // the item's name, by its place in the open-sale line
    QStringList out;
    const QAbstractItemModel* model = screen.DBGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, item).data().toString();
    return out;
}

// F5 on the sale screen, then New and OK on the transaction manager: the sale in hand is
// parked and the next one begun.
bool parkAtKeyboard(qvtest::TestApp& t)
{
    QTest::keyClick(keyboard(), Qt::Key_F5);
    Form7* m = road::manager(t);
    if (!m)
        return false;
    m->noticePauses = false;
    QTest::mouseClick(m->Command4, Qt::LeftButton);
    QTest::mouseClick(m->Command1, Qt::LeftButton);
    return !road::manager(t);
}

// A till of its own on the folder of the test (the first argument), started once the
// other till has a line: it sells an Espresso and an Earl Grey, parks them, sells a
// Croissant in the next transaction and says "grid <items>" for what its grid lists; it
// keeps the sales open until a line arrives on its input.
int parkingTill(const QStringList& arguments)
{
    qvtest::TestApp t(arguments.value(0));
    ColourTouchScreen& screen = startTill(t);
    if (!sellAtKeyboard(t, kEspresso) || !sellAtKeyboard(t, kEarlGrey))
        return 2;
    if (!parkAtKeyboard(t))
        return 3;
    if (!sellAtKeyboard(t, kCroissant))
        return 4;
    std::printf("grid %s\n", qPrintable(gridItems(screen).join(QLatin1Char(','))));
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return 5;
    return 0;
}

QStringList listed(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// This program just started, with the transaction manager in front of the colour touch
// screen for the log-in; the open lines of two transactions are in the table.
struct Station
{
    qvtest::TestApp t;

    Station()
    {
        t.installLanguageFiles();
        t.app().language().loadFile(t.path(QStringLiteral("language/English Default.txt")));
        touchwin::prepare(t);
        salefixture::storeStation(t, false);
        touchwin::startUp<Touch2>(t);
        addLine(1, QStringLiteral("Live sale of the other till"));
        addLine(2, QStringLiteral("Left open"));
    }

    void addLine(int stn, const QString& detail)
    {
        t.insertRow(DataFile::LocalTmp, QStringLiteral("Temporary"),
                    {{QStringLiteral("STN"), stn},
                     {QStringLiteral("SimulDetail"), detail},
                     {QStringLiteral("Description"), QStringLiteral("Pear")},
                     {QStringLiteral("Quantity"), 1},
                     {QStringLiteral("Gross_"), 10.0},
                     {QStringLiteral("Price"), 10.0},
                     {QStringLiteral("RefNumber"), 5 + stn}});
    }

    // A second Quorva on the same folder with transaction `stn` in hand.
    QProcess* otherTill(int stn, QObject* parent)
    {
        auto* p = new QProcess(parent);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_OPEN_SALE_STATION"), QStringLiteral("%1;%2").arg(t.folder()).arg(stn));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {});
        return p;
    }

    Form7& showManager()
    {
        Form7& f = t.app().form<Form7>();
        f.noticePauses = false;
        t.app().show(f);
        return f;
    }
};

} // namespace

QV_TEST_HELPER(firstTill, firstTill)
QV_TEST_HELPER(parkingTill, parkingTill)

class OpenTransactionLocksTest : public QObject
{
    Q_OBJECT

private slots:
    // The other till's live transaction 1 is not offered here: not listed, not selected,
    // and New does not give out its number. Once that till has gone, transaction 1 is
    // offered like any other left open.
    void liveTransactionOfAnotherProgramIsNotOffered()
    {
        Station st;
        QProcess* other = st.otherTill(1, this);
        QVERIFY(waitForLine(other, "held"));

        Form7& f = st.showManager();
        f.PopulateF7Combo1();
        QCOMPARE(listed(f.Combo1), QStringList{QStringLiteral("2")});
        f.Combo1->setEditText(QStringLiteral("1"));
        f.Combo1_Click();
        QVERIFY(f.Text3->text() != QStringLiteral("Live sale of the other till"));
        QCOMPARE(OpenSaleLines(st.t.app()).linesOf(1).size(), 0);
        // Not taken either: the transaction in hand stays, and the box shows it again.
        QCOMPARE(st.t.app().state().CurrentStn, qint16(2));
        QCOMPARE(f.Combo1->currentText(), QStringLiteral("2"));

        QTest::mouseClick(f.Command4, Qt::LeftButton); // New
        QCOMPARE(f.Combo1->currentText(), QStringLiteral("3"));

        other->kill();
        QVERIFY(other->waitForFinished(10000));
        // A killed program's hold dies with it; the shop's server ends its session (and
        // what it held) a moment after the program has gone.
        QVERIFY(QTest::qWaitFor([&] { return !OpenTransactionLocks::of(st.t.app()).heldElsewhere(1); }, 10000));
        f.PopulateF7Combo1();
        QCOMPARE(listed(f.Combo1), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        f.Combo1->setEditText(QStringLiteral("1"));
        f.Combo1_Click();
        QCOMPARE(f.Text3->text(), QStringLiteral("Live sale of the other till"));
        QCOMPARE(OpenSaleLines(st.t.app()).linesOf(1).size(), 1);
    }

    // A till that leaves a sale with lines (parked) and goes on to another keeps the parked
    // one: no other till is offered it or takes it. Once its lines are gone (completed or
    // cancelled) and the till moves on, it is free again.
    void parkedTransactionStaysWithItsTill()
    {
        Station st;
        QProcess* other = st.otherTill(1, this);
        QVERIFY(waitForLine(other, "held"));
        other->write("take 4\n");
        QVERIFY(waitForLine(other, "held"));
        OpenTransactionLocks& locks = OpenTransactionLocks::of(st.t.app());
        QVERIFY(locks.heldElsewhere(1));
        QVERIFY(locks.heldElsewhere(4));
        Form7& f = st.showManager();
        f.PopulateF7Combo1();
        QCOMPARE(listed(f.Combo1), QStringList{QStringLiteral("2")});

        // The parked sale is completed elsewhere (its lines go) and the till moves on.
        st.t.db(DataFile::LocalTmp).exec(QStringLiteral("DELETE FROM \"Temporary\" WHERE \"STN\" = 1"));
        other->write("take 5\n");
        QVERIFY(waitForLine(other, "held"));
        QVERIFY(!locks.heldElsewhere(1));
        QVERIFY(!locks.heldElsewhere(4)); // left without lines: not kept
        QVERIFY(locks.heldElsewhere(5));
        other->write("\n");
        QVERIFY(other->waitForFinished(10000));
    }

    // The transaction this program took is not offered to the other program, even before
    // it has a line: its New skips the number.
    void newNumberIsHeldBeforeItsFirstLine()
    {
        Station st;
        Form7& f = st.showManager();
        QTest::mouseClick(f.Command4, Qt::LeftButton);
        QCOMPARE(f.Combo1->currentText(), QStringLiteral("3"));

        App second(st.t.folder(), std::make_unique<ScriptedDialogs>());
        qvtest::startWithTheShopsChoice(second);
        OpenSaleLines theirs(second);
        QCOMPARE(theirs.nextFreeNumber(), 4);
        // Their new transaction 4 is theirs alone in turn.
        QCOMPARE(OpenSaleLines(st.t.app()).nextFreeNumber(), 3);
        QVERIFY(!OpenSaleLines(st.t.app()).select(4));
    }

    // Two tills on one data folder, each its own program. The second one's manager, after
    // each completed sale, neither offers nor takes the transaction the first one has in
    // hand: its next sales go under a number of its own, and each till stores and bills
    // its own lines.
    void twoTillsKeepTheirOwnSales()
    {
        qvtest::TestApp t;
        road::fillShop(t);
        auto* first = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_TEST_HELPER"), QStringLiteral("firstTill"));
        first->setProcessEnvironment(env);
        first->start(QCoreApplication::applicationFilePath(), {t.folder()});
        QVERIFY(waitForLine(first, "selling 1"));

        startTill(t);
        RuntimeState& s = t.app().state();
        for (const QString& code : {kEarlGrey, kCroissant}) {
            QVERIFY(sellAtKeyboard(t, code));
            QVERIFY(s.CurrentStn != 1);
            QVERIFY(payCash(t, QStringLiteral("10")));
            Form7* m = road::manager(t);
            QVERIFY(!listed(m->Combo1).contains(QStringLiteral("1")));
            QVERIFY(m->Combo1->currentText() != QStringLiteral("1"));
            // Shown again (F5 on a sale screen behind it does so), it still keeps its own.
            t.app().show(*m);
            QVERIFY(m->Combo1->currentText() != QStringLiteral("1"));
            QTest::keyClick(keyboard(), Qt::Key_Return); // the manager's OK
            QVERIFY(!road::manager(t));
            QVERIFY(s.CurrentStn != 1);
        }
        // The first till's sale is as it left it: its one line, under its number.
        const QList<QVariantMap> open = road::openLines(t);
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().value(QStringLiteral("Description")).toString(), QStringLiteral("Espresso"));
        QCOMPARE(open.first().value(QStringLiteral("STN")).toInt(), 1);

        first->write("pay\n");
        QVERIFY(waitForLine(first, "paid"));
        QVERIFY(first->waitForFinished(10000));
        QCOMPARE(first->exitCode(), 0);
        // Each line stored once, by the till that sold it.
        QStringList stored;
        for (const QVariantMap& row : t.rows(DataFile::Sales, QStringLiteral("Transactions"))) {
            const QString item = row.value(QStringLiteral("Description")).toString();
            stored << item;
        }
        stored.sort();
        QCOMPARE(stored, (QStringList{QStringLiteral("Croissant"), QStringLiteral("Earl Grey"), QStringLiteral("Espresso")}));
        QVERIFY(road::openLines(t).isEmpty());
    }

    // Two tills on one folder share the open-sale lines, and each parks a sale: each
    // till's sale grid lists the lines of its sale in hand only, not the other till's
    // lines written between its own, nor those of the sale it parked. The transaction
    // after a parked one starts with an empty grid.
    void eachTillsGridListsItsSaleInHand()
    {
        qvtest::TestApp t;
        road::fillShop(t);
        ColourTouchScreen& screen = startTill(t);
        QVERIFY(sellAtKeyboard(t, kCroissant));
        QCOMPARE(gridItems(screen), QStringList{QStringLiteral("Croissant")});

        auto* other = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_TEST_HELPER"), QStringLiteral("parkingTill"));
        other->setProcessEnvironment(env);
        other->start(QCoreApplication::applicationFilePath(), {t.folder()});
        QVERIFY(waitForLine(other, "grid Croissant\n"));

        // The other till's three lines stand between this till's two in the table.
        QVERIFY(sellAtKeyboard(t, kEspresso));
        QCOMPARE(road::openLines(t).size(), 5);
        QCOMPARE(gridItems(screen), (QStringList{QStringLiteral("Croissant"), QStringLiteral("Espresso")}));

        const int parked = t.app().state().CurrentStn;
        QVERIFY(parkAtKeyboard(t));
        QVERIFY(t.app().state().CurrentStn != parked);
        QCOMPARE(gridItems(screen), QStringList{});
        QVERIFY(sellAtKeyboard(t, kEarlGrey));
        QCOMPARE(gridItems(screen), QStringList{QStringLiteral("Earl Grey")});
        // Paid, the next sale starts empty too, the parked one still there.
        QVERIFY(payCash(t, QStringLiteral("10")));
        // Enter on the manager: New where a sale is left open (the next one here), then OK.
        QTest::keyClick(keyboard(), Qt::Key_Return);
        if (Form7* m = road::manager(t))
            QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY(!road::manager(t));
        QVERIFY(t.app().state().CurrentStn != parked);
        QCOMPARE(gridItems(screen), QStringList{});
        QCOMPARE(road::openLines(t).size(), 5);

        other->write("done\n");
        QVERIFY(other->waitForFinished(10000));
        QCOMPARE(other->exitCode(), 0);
    }

    // Clear Data leaves the lines of a transaction that another running program bills.
    void clearDataLeavesTheLiveTransactionOfAnotherProgram()
    {
        Station st;
        QProcess* other = st.otherTill(1, this);
        QVERIFY(waitForLine(other, "held"));
        OpenSaleLines mine(st.t.app());
        const OpenSaleLines::Cleared cleared = mine.clearAll(false);
        QCOMPARE(cleared.lines, 1);
        const QList<QVariantMap> left = st.t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().value(QStringLiteral("STN")).toInt(), 1);
        other->write("done\n");
        QVERIFY(other->waitForFinished(10000));
        QCOMPARE(other->exitCode(), 0);
    }
};

QV_TEST(OpenTransactionLocksTest)
#include "OpenTransactionLocksTest.moc"
