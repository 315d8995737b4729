#include "RegisterFixture.h"
#include "checkout/Form18.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "registers/AccountPostings.h"
#include "registers/Form11.h"
#include "support/DecimalSymbols.h"
#include "support/OtherStation.h"
#include "support/ServerStore.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include <unistd.h>

using namespace qv;
using namespace qvtest;
using namespace regtest;

namespace {

double till(TestApp& t, const char* field)
{
    return t.db(DataFile::Prefs).scalar(QStringLiteral("SELECT \"%1\" FROM \"Global3\"").arg(QLatin1String(field))).toDouble();
}

void setTill(TestApp& t, double turnover, double balance, double other)
{
    t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global3\" SET \"Turnover\" = ?, \"TillBalance\" = ?, \"N5\" = ?"),
                               {turnover, balance, other});
}

Form11& openAt(TestApp& t, const QString& surname)
{
    Form11& f = t.app().form<Form11>();
    t.app().show(f);
    for (f.MoveFirst(); f.Text1->text() != surname && !f.records()->isEOF();)
        f.MoveNext();
    return f;
}

} // namespace

class AccountPostingsTest : public QObject
{
    Q_OBJECT

private slots:
    // The number a new record is offered in either register: one past the highest
    // sequence number, passing over the numbers of accounts that postings or another
    // record still carry; a sequence number some record already has is told as taken.
    void newRecordNumberPassesOverNumbersInUse_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("records"); // "sequence:account" of each stored record
        QTest::addColumn<QStringList>("posted");  // accounts that postings carry
        QTest::addColumn<qlonglong>("number");
        QTest::addColumn<bool>("taken");
        for (const char* table : {"Customers", "Suppliers"}) {
            const QString name = QString::fromLatin1(table);
            QTest::addRow("%s: empty", table) << name << QStringList{} << QStringList{} << 1LL << false;
            QTest::addRow("%s: after the highest", table)
                << name << QStringList{QStringLiteral("7:A7"), QStringLiteral("3:A3")} << QStringList{} << 8LL << false;
            QTest::addRow("%s: postings of a deleted record", table)
                << name << QStringList{QStringLiteral("7:7")} << QStringList{QStringLiteral("8"), QStringLiteral("9")} << 10LL
                << false;
            QTest::addRow("%s: another record's account number", table)
                << name << QStringList{QStringLiteral("7:7"), QStringLiteral("2:8")} << QStringList{} << 9LL << false;
            // A sequence number that is not a number sorts above the numbers: the sequence
            // starts again at 1, where a record may already stand.
            QTest::addRow("%s: highest not a number, 1 taken", table)
                << name << QStringList{QStringLiteral("x:A"), QStringLiteral("1:B")} << QStringList{} << 1LL << true;
            QTest::addRow("%s: highest not a number, accounts passed over", table)
                << name << QStringList{QStringLiteral("x:1"), QStringLiteral("5:B")} << QStringList{QStringLiteral("2")}
                << 3LL << false;
            // A record without a sequence number (added in the database editor, say) is
            // passed over: the sequence goes on after the highest number.
            QTest::addRow("%s: a record without a number", table)
                << name << QStringList{QStringLiteral("3:A"), QStringLiteral(":B")} << QStringList{} << 4LL << false;
        }
    }
    void newRecordNumberPassesOverNumbersInUse()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, records);
        QFETCH(QStringList, posted);
        QFETCH(qlonglong, number);
        QFETCH(bool, taken);
        const bool customers = table == QLatin1String("Customers");
        for (const QString& record : records) {
            const QString sequence = record.section(QLatin1Char(':'), 0, 0);
            bool numeric = false;
            sequence.toLongLong(&numeric);
            // Only a folder's file, whose column takes any value, can hold a sequence
            // number that is not a number; the server's column holds numbers only.
            if (!numeric && !sequence.isEmpty() && onServerStore())
                QSKIP("the server's sequence column holds numbers only");
        }
        TestApp t;
        prepare(t);
        for (const QString& record : records) {
            const QString sequence = record.section(QLatin1Char(':'), 0, 0);
            bool numeric = false;
            const qlonglong n = sequence.toLongLong(&numeric);
            t.insertRow(DataFile::Customer, table,
                        {{customers ? QStringLiteral("CustNo") : QStringLiteral("SupplierNo"), record.section(QLatin1Char(':'), 1)},
                         {QStringLiteral("N10"), sequence.isEmpty() ? QVariant() : numeric ? QVariant(n) : QVariant(sequence)}});
        }
        for (const QString& account : posted)
            t.insertRow(DataFile::Customer, customers ? QStringLiteral("InvoiceRecord") : QStringLiteral("OrdersRecord"),
                        {{customers ? QStringLiteral("CustomerNo") : QStringLiteral("SupplierNo"), account}});
        const Accounts::NewRecordNumber offered = Accounts::newRecordNumber(t.app(), table);
        QCOMPARE(offered.number, number);
        QCOMPARE(offered.taken, taken);
    }

    // A receipt typed on the panel: the posting row, the customer's balance and the till's
    // turnover, balance and other takings change together; a second Apply starts from the
    // first's new balance. The balance is read afresh when posting, so a sale posted by
    // another station while the panel was open is not lost.
    void receiptPostsRowBalanceAndTillTogether_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void receiptPostsRowBalanceAndTillTogether()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        setTill(t, 100, 200, 5);
        addCustomer(t, QStringLiteral("C1"), QStringLiteral("Brown"), -40, 1);
        t.insertRow(DataFile::Customer, QStringLiteral("InvoiceRecord"),
                    {{QStringLiteral("CustomerNo"), QStringLiteral("C1")}, {QStringLiteral("Invoice"), -40.0}});
        Form11& f = openAt(t, QStringLiteral("Brown"));
        QTest::mouseClick(f.Command16, Qt::LeftButton);
        QVERIFY(f.Frame6->isVisible());
        QVERIFY(!f.Frame2->isEnabled());
        QCOMPARE(f.Text28->text(), QStringLiteral("-40") + symbol + QStringLiteral("00"));
        QVERIFY(!f.Command18->isEnabled());
        typeInto(f.Text27, QStringLiteral("-15"));
        QCOMPARE(f.Text29->text(), QStringLiteral("-55") + symbol + QStringLiteral("00"));
        QCOMPARE(f.Label24->text(), t.app().text(771));
        typeInto(f.Text27, QStringLiteral("25"));
        typeInto(f.Text26, QStringLiteral("cheque 101"));
        f.Check5->setChecked(true);
        QTest::mouseClick(f.Command18, Qt::LeftButton);

        QVariantMap row = t.row(DataFile::Customer, QStringLiteral("InvoiceRecord"), QStringLiteral("\"Received\" <> 0"));
        QCOMPARE(row.value(QStringLiteral("Received")).toDouble(), 25.0);
        QCOMPARE(row.value(QStringLiteral("Invoice")).toDouble(), 0.0);
        QCOMPARE(row.value(QStringLiteral("Balance")).toDouble(), -15.0);
        QCOMPARE(row.value(QStringLiteral("Layby")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("Details")).toString(), QStringLiteral("cheque 101"));
        QCOMPARE(row.value(QStringLiteral("CustomerSurname")).toString(), QStringLiteral("Brown"));
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers")).value(QStringLiteral("Balance")).toDouble(), -15.0);
        QCOMPARE(till(t, "Turnover"), 125.0);
        QCOMPARE(till(t, "TillBalance"), 225.0);
        QCOMPARE(till(t, "N5"), 30.0);
        QCOMPARE(t.app().state().RestoreTillAfterReceipt, qint16(1));
        QCOMPARE(f.Text28->text(), QStringLiteral("-15") + symbol + QStringLiteral("00"));
        QVERIFY(f.Frame6->isVisible());

        // Another station charges 10 to the account meanwhile.
        t.db(DataFile::Customer).exec(QStringLiteral("UPDATE \"Customers\" SET \"Balance\" = \"Balance\" - 10"));
        typeInto(f.Text27, QStringLiteral("5"));
        QTest::mouseClick(f.Command11, Qt::LeftButton);
        QVERIFY(!f.Frame6->isVisible());
        QVERIFY(f.Frame2->isEnabled());
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers")).value(QStringLiteral("Balance")).toDouble(), -20.0);
        QCOMPARE(till(t, "Turnover"), 130.0);
    }

    // A receipt on account is money in the till: the till window, the station's settings
    // row and the account then say the same, on a folder and on the shop's server (where
    // the sales keep the till's figures in the station's row there), and the till's next
    // change counts the receipt in.
    void receiptIsInTheTillAsTheShopReadsIt_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void receiptIsInTheTillAsTheShopReadsIt()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        // A station of a shop on its server starts with Remote, which settles it there.
        if (onServerStore())
            settleOnServer(t.app());
        App& a = t.app();
        const auto money = [&](const char* amount) { return QString::fromLatin1(amount).replace(QLatin1Char('.'), symbol); };
        const auto setTillWindow = [&](const char* startBalance, const char* addition) {
            Form18& window = a.form<Form18>();
            a.show(window);
            QTest::mouseClick(window.Command4, Qt::LeftButton);
            typeInto(window.StartBalance, money(startBalance));
            typeInto(window.Text2, money(addition));
            QTest::mouseClick(window.Command2, Qt::LeftButton);
            QVERIFY(!window.isVisible());
        };
        // The day starts with a float of 50 set on the till window.
        setTillWindow("50", "0");
        QVERIFY(!QTest::currentTestFailed());
        addCustomer(t, QStringLiteral("C1"), QStringLiteral("Brown"), -40, 1);
        t.insertRow(DataFile::Customer, QStringLiteral("InvoiceRecord"),
                    {{QStringLiteral("CustomerNo"), QStringLiteral("C1")}, {QStringLiteral("Invoice"), -40.0}});

        Form11& f = openAt(t, QStringLiteral("Brown"));
        QTest::mouseClick(f.Command16, Qt::LeftButton);
        typeInto(f.Text27, money("25.5"));
        typeInto(f.Text26, QStringLiteral("cash"));
        QTest::mouseClick(f.Command11, Qt::LeftButton);
        QVERIFY(!f.Frame6->isVisible());

        Form18& window = a.form<Form18>();
        a.show(window);
        QCOMPARE(window.StartBalance->text(), money("50.00"));
        QCOMPARE(window.Turnover->text(), money("25.50"));
        QCOMPARE(window.TillBalance->text(), money("75.50"));
        QCOMPARE(window.Text7->text(), money("25.50")); // other takings
        QCOMPARE(till(t, "Turnover"), 25.5);
        QCOMPARE(till(t, "TillBalance"), 75.5);
        QCOMPARE(till(t, "N5"), 25.5);
        QCOMPARE(Accounts::balanceFromPostings(a, QStringLiteral("C1")), -14.5);
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers")).value(QStringLiteral("Balance")).toDouble(), -14.5);
        window.hide();

        // An addition of 10 afterwards: the balance the till then stores still holds the
        // receipt.
        setTillWindow("50", "10");
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(till(t, "TillBalance"), 85.5);
        QCOMPARE(till(t, "Turnover"), 25.5);
        Form18& again = a.form<Form18>();
        a.show(again);
        QCOMPARE(again.TillBalance->text(), money("85.50"));
        QCOMPARE(again.Text7->text(), money("25.50"));
    }

    // A date that does not read refuses the posting: nothing changes, the operator is told.
    // A posting that fails midway (the till record gone) leaves the account untouched.
    void refusedReceiptChangesNothing()
    {
        TestApp t;
        prepare(t);
        setTill(t, 0, 0, 0);
        addCustomer(t, QStringLiteral("C1"), QStringLiteral("Brown"), -40, 1);
        t.insertRow(DataFile::Customer, QStringLiteral("InvoiceRecord"),
                    {{QStringLiteral("CustomerNo"), QStringLiteral("C1")}, {QStringLiteral("Invoice"), -40.0}});
        Form11& f = openAt(t, QStringLiteral("Brown"));
        QTest::mouseClick(f.Command16, Qt::LeftButton);
        typeInto(f.Text25, QStringLiteral("next Tuesday"));
        typeInto(f.Text27, QStringLiteral("25"));
        t.dialogs().clear();
        QTest::mouseClick(f.Command11, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2380});
        QVERIFY(f.Frame6->isVisible());
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("InvoiceRecord")), 1);

        typeInto(f.Text25, QStringLiteral("05 Mar 2024 10:30"));
        t.db(DataFile::Prefs).exec(QStringLiteral("DELETE FROM \"Global3\""));
        t.dialogs().clear();
        QTest::mouseClick(f.Command11, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2385});
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("InvoiceRecord")), 1);
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers")).value(QStringLiteral("Balance")).toDouble(), -40.0);
    }

    // Update Balance adds up the account's postings; the trash removes the postings of one
    // account (or all) and zeroes those balances only.
    void balancesFollowThePostings()
    {
        TestApp t;
        prepare(t);
        setAdminPassword(t.app(), QStringLiteral("boss"));
        addCustomer(t, QStringLiteral("C1"), QStringLiteral("Brown"), 99, 1);
        addCustomer(t, QStringLiteral("C2"), QStringLiteral("Green"), -7, 2);
        for (const auto& [account, invoice, received] :
             {std::tuple{"C1", -30.0, 0.0}, std::tuple{"C1", 0.0, 10.0}, std::tuple{"C2", -7.0, 0.0}})
            t.insertRow(DataFile::Customer, QStringLiteral("InvoiceRecord"),
                        {{QStringLiteral("CustomerNo"), QLatin1String(account)},
                         {QStringLiteral("Invoice"), invoice},
                         {QStringLiteral("Received"), received}});
        Form11& f = openAt(t, QStringLiteral("Brown"));
        QCOMPARE(f.Text30->text(), QStringLiteral("-20.00")); // the activation recomputes
        QCOMPARE(Accounts::balanceFromPostings(t.app(), QStringLiteral("c1")), -20.0);

        QTest::mouseClick(f.Command16, Qt::LeftButton);
        f.Check3->setChecked(true);
        answerAdminPrompt(t.app(), QStringLiteral("boss"));
        QTest::mouseClick(f.Image3, Qt::LeftButton);
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("InvoiceRecord")), 1);
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers"), QStringLiteral("\"CustNo\" = 'C1'"))
                     .value(QStringLiteral("Balance"))
                     .toDouble(),
                 0.0);
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers"), QStringLiteral("\"CustNo\" = 'C2'"))
                     .value(QStringLiteral("Balance"))
                     .toDouble(),
                 -7.0);

        t.dialogs().answers.enqueue(Answer::Yes);
        t.dialogs().answers.enqueue(Answer::No);
        answerAdminPrompt(t.app(), QStringLiteral("boss"));
        f.Check3->setChecked(false);
        t.dialogs().clear();
        QTest::mouseClick(f.Image3, Qt::LeftButton);
        QVERIFY(t.dialogs().messageNumbers().contains(1248));
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("InvoiceRecord")), 1);

        answerAdminPrompt(t.app(), QStringLiteral("boss"));
        QTest::mouseClick(f.Image3, Qt::LeftButton);
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("InvoiceRecord")), 0);
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("Customers"), QStringLiteral("\"Balance\" <> 0")), 0);
    }

    // The interlock is taken for a posting: while another station holds flag 2 and the
    // operator gives up waiting, nothing is posted.
    void postingWaitsForTheRegisterFlag()
    {
        TestApp t;
        prepare(t);
        qvtest::switchInterlockOn(t.app());
        const qvtest::AnotherStationHolds held(t, 2);
        QVERIFY(held);
        const qint64 row = addCustomer(t, QStringLiteral("C1"), QStringLiteral("Brown"), 0, 1);
        Interlock::of(t.app()).setTiming({1, 1, 2, 0});
        Interlock::of(t.app()).setBeep([] {});
        t.dialogs().answers.enqueue(Answer::No); // stop waiting
        const Accounts::Result r = Accounts::postReceipt(t.app(), row, {QDateTime::currentDateTime(), {}, 10, false});
        QVERIFY(!r.ok);
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("InvoiceRecord")), 0);
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers")).value(QStringLiteral("Balance")).toDouble(), 0.0);
    }
};

QV_TEST(AccountPostingsTest)
#include "AccountPostingsTest.moc"
