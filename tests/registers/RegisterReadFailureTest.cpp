// The registers when a record cannot be read: a read failing behind First, Previous, Next
// or Last, or a damaged page of the customers met there, is told with the data file
// named (and the restore, where the file is damaged); the register stays on the record it
// shows, and the next press moves from there. A regenerated sale's customer looked up in a
// register that cannot be read is told, not taken from a cursor that was never opened.
// Update Balance that cannot read the postings, or store their sum, says so.

#include "RegisterFixture.h"
#include "checkout/Form17.h"
#include "core/data/DataPaths.h"
#include "platform/ScriptedDialogs.h"
#include "registers/Form11.h"
#include "registers/Form99.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "shell/Form14.h"
#include "support/DataFileDamage.h"
#include "support/ExpectedDrops.h"
#include "support/FaultyVfs.h"
#include "support/MenuSteps.h"
#include "support/TestRegistry.h"

#include <QDir>

using namespace qv;
using namespace qvtest;
using namespace regtest;

namespace {

QList<Message> shownSince(const ScriptedDialogs& d, qsizetype from)
{
    QList<Message> out;
    for (qsizetype i = from; i < d.calls.size(); ++i)
        if (d.calls[i].kind == ScriptedDialogs::Call::Show)
            out << d.calls[i].message;
    return out;
}

// A message that names the data file at `path` as one that could not be read, or as
// damaged with the sentence that Utility restores it.
bool namesTheFile(App& a, const QString& text, const QString& path, bool damaged)
{
    const QString file = a.text(2160) + QLatin1Char(' ') + QDir::toNativeSeparators(path) + QLatin1Char(' ');
    return damaged ? text.contains(file + a.text(2162)) && text.contains(a.text(2167))
                   : text.contains(file + a.text(2174));
}

// The customer or supplier register, brought up from the Main Menu.
RegisterForm* registerFromTheMenu(App& a, bool customers)
{
    Form14& menu = a.form<Form14>();
    a.show(menu);
    QTest::mouseClick(customers ? menu.Image4 : menu.Image7, Qt::LeftButton);
    if (customers)
        return a.loadedForm<Form11>();
    return a.loadedForm<Form99>();
}

QPushButton* button(RegisterForm& f, const QString& name)
{
    return name == QLatin1String("First")      ? f.DataFirst
           : name == QLatin1String("Previous") ? f.DataPrevious
           : name == QLatin1String("Next")     ? f.DataNext
                                               : f.DataLast;
}

// Where a button takes the register from record `at` of `count`.
int movedTo(const QString& name, int at, int count)
{
    return name == QLatin1String("First")      ? 1
           : name == QLatin1String("Previous") ? std::max(1, at - 1)
           : name == QLatin1String("Next")     ? std::min(count, at + 1)
                                               : count;
}

} // namespace

class RegisterReadFailureTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FaultyVfs::install(); }

    // Each read of a navigation press fails in turn, on the record in the middle of three.
    // A press whose read failed says so, naming the file, and the boxes still show the
    // middle record; a press that did not meet the fault moves. Either way the press after
    // it (the other direction, the fault gone) moves from the record shown: a cursor left
    // where the failed press took it would land elsewhere.
    void navigationReadFailureStaysOnTheRecordShown_data()
    {
        QTest::addColumn<bool>("customers");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("then");
        for (bool customers : {true, false})
            for (const auto& [pressed, then] : {std::pair{"First", "Next"}, std::pair{"Previous", "Next"},
                                                std::pair{"Next", "Previous"}, std::pair{"Last", "Previous"}})
                QTest::addRow("%s, %s", customers ? "customers" : "suppliers", pressed)
                    << customers << QString::fromLatin1(pressed) << QString::fromLatin1(then);
    }
    void navigationReadFailureStaysOnTheRecordShown()
    {
        QFETCH(bool, customers);
        QFETCH(QString, pressed);
        QFETCH(QString, then);
        TestApp t;
        prepare(t);
        App& a = t.app();
        const int count = 3;
        for (int i = 1; i <= count; ++i) {
            if (customers)
                addCustomer(t, QString::number(i), QStringLiteral("Surname %1").arg(i), 0, i);
            else
                t.insertRow(DataFile::Customer, QStringLiteral("Suppliers"),
                            {{QStringLiteral("SupplierNo"), QString::number(i)},
                             {QStringLiteral("Surname"), QStringLiteral("Surname %1").arg(i)},
                             {QStringLiteral("N10"), i}});
        }
        RegisterForm* f = registerFromTheMenu(a, customers);
        QVERIFY(f && f->isVisible());
        const QString path = databaseFor(a, customers ? QStringLiteral("Customers") : QStringLiteral("Suppliers")).path();
        int failed = 0;
        for (int n = 1;; ++n) {
            QVERIFY2(n < 100, "the press still meets the fault far past its reads");
            QTest::mouseClick(f->DataFirst, Qt::LeftButton);
            QTest::mouseClick(f->DataNext, Qt::LeftButton);
            QCOMPARE(f->Text31->text(), QStringLiteral("2"));
            const qsizetype from = t.dialogs().calls.size();
            FaultyVfs::arm(FaultyVfs::Kind::Read, n);
            QTest::mouseClick(button(*f, pressed), Qt::LeftButton);
            FaultyVfs::disarm();
            const QList<Message> shown = shownSince(t.dialogs(), from);
            QVERIFY(f->isVisible());
            if (!FaultyVfs::fired()) {
                QCOMPARE(f->Text31->text(), QString::number(movedTo(pressed, 2, count)));
                QVERIFY(shown.isEmpty());
                break;
            }
            const int at = f->Text31->text().toInt();
            if (shown.isEmpty()) {
                QCOMPARE(at, movedTo(pressed, 2, count));
            } else {
                ++failed;
                QCOMPARE(at, 2);
                QCOMPARE(f->Text1->text(), QStringLiteral("Surname 2"));
                QCOMPARE(shown.size(), 1);
                QVERIFY2(namesTheFile(a, shown.first().text, path, false), qPrintable(shown.first().text));
            }
            QTest::mouseClick(button(*f, then), Qt::LeftButton);
            QCOMPARE(f->Text31->text(), QString::number(movedTo(then, at, count)));
            QCOMPARE(f->Text1->text(), QStringLiteral("Surname %1").arg(movedTo(then, at, count)));
        }
        QVERIFY(failed > 0);
    }

    void aRegisterThatCannotBeReadAsItOpensSaysSoAndGoes_data()
    {
        QTest::addColumn<bool>("customers");
        QTest::newRow("customers") << true;
        QTest::newRow("suppliers") << false;
    }

    // The register opened from the Main Menu while each read of its opening fails in turn.
    // Where its records could not be read it does not stay up empty, as a register without
    // records would look: it says in its own words that it cannot be opened, names the
    // file, and goes, the sale screen back in front. Where no read failed it opens on its
    // first record.
    void aRegisterThatCannotBeReadAsItOpensSaysSoAndGoes()
    {
        QFETCH(bool, customers);
        int refused = 0;
        for (int n = 1;; ++n) {
            QVERIFY2(n < 80, "the opening still meets the fault far past its reads");
            TestApp t;
            prepare(t);
            App& a = t.app();
            if (customers)
                addCustomer(t, QStringLiteral("1"), QStringLiteral("Brown"), 0, 1);
            else
                t.insertRow(DataFile::Customer, QStringLiteral("Suppliers"),
                            {{QStringLiteral("SupplierNo"), QStringLiteral("1")}, {QStringLiteral("Surname"), QStringLiteral("Brown")},
                             {QStringLiteral("N10"), 1}});
            const QString path = databaseFor(a, customers ? QStringLiteral("Customers") : QStringLiteral("Suppliers")).path();
            Form14& menu = a.form<Form14>();
            a.show(menu);
            t.dialogs().clear();
            FaultyVfs::arm(FaultyVfs::Kind::Read, n);
            QTest::mouseClick(customers ? menu.Image4 : menu.Image7, Qt::LeftButton);
            FaultyVfs::disarm();
            QCoreApplication::processEvents();
            RegisterForm* f = customers ? static_cast<RegisterForm*>(a.loadedForm<Form11>())
                                        : static_cast<RegisterForm*>(a.loadedForm<Form99>());
            const bool up = f && f->isVisible();
            const QList<Message> shown = shownSince(t.dialogs(), 0);
            const int own = customers ? 2823 : 2824;
            const bool said = std::any_of(shown.cbegin(), shown.cend(), [&](const Message& m) { return m.number == own; });
            if (said) {
                ++refused;
                const Message m = *std::find_if(shown.cbegin(), shown.cend(), [&](const Message& m) { return m.number == own; });
                QVERIFY2(m.text.startsWith(a.text(own)), qPrintable(m.text));
                QVERIFY2(namesTheFile(a, m.text, path, false), qPrintable(m.text));
                QVERIFY2(!up, "the register stayed up after saying it cannot be opened");
            } else if (up) {
                // Opened: on its record, not empty.
                QCOMPARE(f->Text1->text(), QStringLiteral("Brown"));
            }
            if (!FaultyVfs::fired())
                break;
        }
        QVERIFY(refused > 0);
    }

    // Update Balance while each read of it fails in turn: the customer's stored balance is
    // -10.00, the postings add up to -30.00. A press that could not read the postings, or
    // not store their sum, says so naming the customers' file, and the register shows the
    // balance as stored; one that met no fault stores -30.00 and shows it.
    void updateBalanceThatCannotReadIsTold()
    {
        TestApp t;
        prepare(t);
        App& a = t.app();
        const qint64 row = addCustomer(t, QStringLiteral("C1"), QStringLiteral("Brown"), -10, 1);
        t.insertRow(DataFile::Customer, QStringLiteral("InvoiceRecord"),
                    {{QStringLiteral("CustomerNo"), QStringLiteral("C1")}, {QStringLiteral("Invoice"), -30.0},
                     {QStringLiteral("Balance"), -30.0}, {QStringLiteral("Date"), QStringLiteral("2024-01-10T10:00:00")}});
        Form11* f = static_cast<Form11*>(registerFromTheMenu(a, true));
        QVERIFY(f && f->isVisible());
        const QString path = databaseFor(a, QStringLiteral("Customers")).path();
        const auto stored = [&] {
            return t.row(DataFile::Customer, QStringLiteral("Customers"), QStringLiteral("rowid = ?"), {row})
                .value(QStringLiteral("Balance"))
                .toDouble();
        };
        int failed = 0;
        for (int n = 1;; ++n) {
            QVERIFY2(n < 100, "Update Balance still meets the fault far past its reads");
            t.db(DataFile::Customer).exec(QStringLiteral("UPDATE \"Customers\" SET \"Balance\" = -10"));
            QTest::mouseClick(f->Command3, Qt::LeftButton);
            QCOMPARE(f->Text30->text(), QStringLiteral("-10.00"));
            const qsizetype from = t.dialogs().calls.size();
            FaultyVfs::arm(FaultyVfs::Kind::Read, n);
            QTest::mouseClick(f->Command4, Qt::LeftButton);
            FaultyVfs::disarm();
            const QList<Message> shown = shownSince(t.dialogs(), from);
            if (!FaultyVfs::fired()) {
                QVERIFY(shown.isEmpty());
                QCOMPARE(stored(), -30.0);
                QCOMPARE(f->Text30->text(), QStringLiteral("-30.00"));
                break;
            }
            if (stored() == -10.0) {
                ++failed;
                QCOMPARE(shown.size(), 1);
                QVERIFY2(namesTheFile(a, shown.first().text, path, false), qPrintable(shown.first().text));
                QCOMPARE(f->Text30->text(), QStringLiteral("-10.00"));
            } else {
                QCOMPARE(stored(), -30.0);
                // Stored, and shown unless the register could not read it back (told).
                if (shown.isEmpty())
                    QCOMPARE(f->Text30->text(), QStringLiteral("-30.00"));
                else
                    QVERIFY2(namesTheFile(a, shown.first().text, path, false), qPrintable(shown.first().text));
            }
        }
        QVERIFY(failed > 0);
    }

    // The customers' file broken in the page of the last customers, its size and time kept.
    // Last meets the damage: the message names the file as damaged and Utility's restore;
    // the register stays on the first customer, Next goes on to the second, and OK goes
    // back from it (opened from the Main Menu, it hands nobody to a sale) with nothing
    // more said.
    void lastOnADamagedPage()
    {
        TestApp t;
        prepare(t);
        App& a = t.app();
        const int count = 400;
        t.db(DataFile::Customer).begin();
        for (int i = 1; i <= count; ++i)
            addCustomer(t, QString::number(i), QStringLiteral("Customer %1").arg(i, 4, 10, QLatin1Char('0')), 0, i,
                        {{QStringLiteral("Notes"), QString(150, QLatin1Char('n'))}});
        t.db(DataFile::Customer).commit();
        // The file is broken while the program has no connection to it: it reads it anew.
        const QString path = a.data().localPath(DataFile::Customer);
        a.data().release(path);
        QVERIFY(damageLeafHoldingKeepingStamp(path, QStringLiteral("Customers"),
                                              QStringLiteral("Customer %1").arg(count, 4, 10, QLatin1Char('0')))
                > 0);

        Form11* f = static_cast<Form11*>(registerFromTheMenu(a, true));
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->Text31->text(), QStringLiteral("1"));
        t.dialogs().clear();
        QTest::mouseClick(f->DataLast, Qt::LeftButton);
        const QList<Message> shown = shownSince(t.dialogs(), 0);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(namesTheFile(a, shown.first().text, path, true), qPrintable(shown.first().text));
        QVERIFY(f->isVisible());
        QCOMPARE(f->Text31->text(), QStringLiteral("1"));
        QCOMPARE(f->Text1->text(), QStringLiteral("Customer 0001"));

        t.dialogs().clear();
        QTest::mouseClick(f->DataNext, Qt::LeftButton);
        QCOMPARE(f->Text31->text(), QStringLiteral("2"));
        QVERIFY(shownSince(t.dialogs(), 0).isEmpty());
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QVERIFY(!f->isVisible());
        QVERIFY(shownSince(t.dialogs(), 0).isEmpty());
        QCOMPARE(a.state().CustomerChosenForSale, qint16(0));
    }

    // A stored charge regenerated from the Main Menu while the page of the first customers
    // is broken: the register cannot be read when it comes up, though the customer's number
    // is found through its index. The register says so, naming the file, stays up and
    // assigns nobody; nothing ends the program.
    void regeneratedCustomerInAnUnreadableRegister()
    {
        TestApp t;
        touchwin::prepare(t);
        prepare(t);
        App& a = t.app();
        t.db(DataFile::Customer).begin();
        for (int i = 1; i <= 400; ++i)
            addCustomer(t, QStringLiteral("C%1").arg(i), QStringLiteral("Customer %1").arg(i, 4, 10, QLatin1Char('0')),
                        0, i, {{QStringLiteral("Notes"), QString(150, QLatin1Char('n'))}});
        t.db(DataFile::Customer).commit();
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                    {{QStringLiteral("RefNumber"), 41},
                     {QStringLiteral("Type"), a.text(985)},
                     {QStringLiteral("SaleDate"), QStringLiteral("2024-03-05T10:30:00")},
                     {QStringLiteral("CashPd"), 5.5}});
        t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                    {{QStringLiteral("RefNumber"), 41},
                     {QStringLiteral("Quantity"), 1},
                     {QStringLiteral("Price"), 5.0},
                     {QStringLiteral("Tax"), 0.5},
                     {QStringLiteral("Tax1"), 0.5},
                     {QStringLiteral("Description"), QStringLiteral("Mug")},
                     {QStringLiteral("Customer"), QStringLiteral("C7")}});
        const QString path = a.data().localPath(DataFile::Customer);
        a.data().release(path);
        QVERIFY(damageLeafHoldingKeepingStamp(path, QStringLiteral("Customers"), QStringLiteral("Customer 0001")) > 0);

        touchwin::open<Touch2>(t);
        t.dialogs().clear();
        Form17* details = regenerateFromTheMenu(a, 41);
        QVERIFY(details);
        Form11* reg = a.loadedForm<Form11>();
        QVERIFY(reg && reg->isVisible());
        const QList<Message> shown = shownSince(t.dialogs(), 0);
        QVERIFY(!shown.isEmpty());
        for (const Message& m : shown)
            QVERIFY2(namesTheFile(a, m.text, path, true), qPrintable(m.text));
        QCOMPARE(a.state().CustomerChosenForSale, qint16(0));
        QVERIFY(reg->Text31->text().isEmpty());
        // The operator cancels the register and is back on Transaction Details.
        QTest::mouseClick(reg->Command7, Qt::LeftButton);
        QVERIFY(details->isVisible() && details->isEnabled());
    }
};

QV_TEST(RegisterReadFailureTest)
#include "RegisterReadFailureTest.moc"
