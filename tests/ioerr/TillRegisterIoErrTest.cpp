// The till window's OK and an account payment taken in the customer register while the
// writes of the files they touch fail one after another: the float and the additions, or
// the posting, the balance and the till's takings, are stored together or not at all, the
// window says so and shows what the files hold, and the same step again with the fault
// gone stores it once.

#include "IoErrFixture.h"
#include "support/TestRegistry.h"

#include <QFrame>

using namespace qv;
using namespace ioerr;

namespace {

// Reads the row straight from the preferences file at each call, so what the checks compare is
// what was stored and not what a window shows.
QVariantMap till3(day::Till& till)
{
    // A table without rows gives an empty map here, from which field() then reads zeros.
    return day::rowsOf(till.db(DataFile::Prefs), QStringLiteral("SELECT * FROM \"Global3\"")).value(0);
}

// A column that is missing or null reads as 0. A misspelt name therefore does not fail by itself;
// it shows only as a wrong sum, or as two zeros that compare equal.
double field(const QVariantMap& row, const char* name)
{
    return row.value(QLatin1String(name)).toDouble();
}

// The Main Menu's till window, its Modify pressed.
Form18* tillWindowToModify(day::Till& till)
{
    // A window already up is handed back untouched: Modify is not pressed again, so the amounts
    // typed before a refused OK stay in place.
    if (Form18* up = till.shown<Form18>())
        return up;
    if (Form7* m = till.shown<Form7>()) {
        // Has to be cleared before the click, because mouseClick delivers the press at once and
        // the handler runs inside it.
        m->noticePauses = false;
        QTest::mouseClick(m->Command1, Qt::LeftButton);
    }
    Form14* menu = till.mainMenu();
    if (!menu)
        return nullptr;
    QTest::mouseClick(menu->Image2, Qt::LeftButton);
    Form18* w = till.shown<Form18>();
    if (w)
        QTest::mouseClick(w->Command4, Qt::LeftButton);
    return w;
}

} // namespace

// Each test describes one step as an Operation for runLoop. Its prepare brings the window up and
// notes what the file holds, attempt presses the button and tells by the window whether the step
// was taken, and check compares the files with that claim. The three lambdas share the test's
// local variables by reference, so those must stay alive until runLoop returns, and the counters
// advance only in check.
class TillRegisterIoErrTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the faulty file layer is in place
    // before a Shop is built.
    void initTestCase() { FaultyVfs::install(); }

    void tillWindowOkUnderFaults_data() { day::bothDecimalSymbols(); }
    void tillWindowOkUnderFaults()
    {
        QFETCH(QString, symbol);
        Shop shop(symbol);
        day::Till& till = shop.till;
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        // One cash sale goes through before the faults start, so the balance and turnover are
        // checked on a till that has already sold something.
        day::Sale sale;
        day::Till::Payment cash;
        cash.cash = -1;
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000013"), QStringLiteral("Espresso"))
                     && till.doneAndPay(sale, cash),
                 qPrintable(till.error));
        int oks = 0;
        double floatTyped = 0;
        QVariantMap before;
        // Taken after the day's start and the sale; the additions are measured from here, whatever
        // they were by then.
        const double addedAtStart = field(till3(till), "AddWith");

        Operation op;
        op.name = QStringLiteral("the till window's OK (%1)").arg(symbol);
        op.prepare = [&](QString& error) {
            Form18* w = till.shown<Form18>();
            // Typing happens only when the window has to be opened afresh. After a refused OK it
            // is still up, and the next attempt presses OK on the same amounts, which is the
            // operator's retry.
            if (!w) {
                w = tillWindowToModify(till);
                if (!w) {
                    error = QStringLiteral("the till window did not come up: ") + till.error;
                    return false;
                }
                // A different float after each stored OK: 100 at first, 101 after one, 102 after
                // two. A float left over from the previous OK can then not pass for the one just
                // typed.
                floatTyped = 100 + oks;
                day::typeOver(w->StartBalance, day::written(floatTyped, symbol));
                day::typeOver(w->Text2, day::written(10, symbol));
            }
            // Taken again before each attempt, also when the window stayed up, so a refusal is
            // compared with the state right before it.
            before = till3(till);
            return true;
        };
        op.attempt = [&] {
            Form18* w = till.shown<Form18>();
            QTest::mouseClick(w->Command2, Qt::LeftButton);
            // The window closing is the claim that the OK was stored; if it stays up, the OK
            // counts as refused.
            return !till.shown<Form18>();
        };
        op.check = [&](bool claimed, const QStringList& messages) {
            QStringList out;
            const QVariantMap now = till3(till);
            if (claimed) {
                // Counted before the sums further down, which expect this OK's 10 to be in the
                // additions already.
                ++oks;
                if (!day::same(field(now, "StartBalance"), floatTyped))
                    out << QStringLiteral("the float stored is %1, %2 typed")
                               .arg(field(now, "StartBalance"))
                               .arg(floatTyped);
            } else {
                if (messages.isEmpty())
                    out << QStringLiteral("the till window's OK stored nothing and no message said so");
                // These four fields must move together or not at all; one that changed under a
                // refused OK means that part of the step was stored.
                for (const char* f : { "StartBalance", "AddWith", "TillBalance", "Turnover" })
                    if (!day::same(field(now, f), field(before, f)))
                        out << QStringLiteral("nothing stored, but %1 went from %2 to %3")
                                   .arg(QLatin1String(f))
                                   .arg(field(before, f))
                                   .arg(field(now, f));
                Form18* w = till.shown<Form18>();
                if (!w)
                    out << QStringLiteral("the till window went though nothing was stored");
                else {
                    // What was typed must survive the refusal, because prepare does not type it
                    // again: a lost amount would make the next OK store something other than
                    // floatTyped.
                    if (!day::same(shownNumber(w->StartBalance->text(), symbol), floatTyped)
                        || !day::same(shownNumber(w->Text2->text(), symbol), 10))
                        out << QStringLiteral("the till window lost what was typed: %1, %2")
                                   .arg(w->StartBalance->text(), w->Text2->text());
                    if (!day::same(shownNumber(w->Turnover->text(), symbol), field(now, "Turnover")))
                        out << QStringLiteral("the till window shows turnover %1, the file %2")
                                   .arg(w->Turnover->text())
                                   .arg(field(now, "Turnover"));
                }
            }
            // Each OK that stored adds the 10 once.
            if (!day::same(field(now, "AddWith"), addedAtStart + 10 * oks))
                out << QStringLiteral("the additions are %1 after %2 stored OKs").arg(field(now, "AddWith")).arg(oks);
            // The balance must equal the float, the additions and the five N fields of the same
            // row. With a float of 101, additions of 20 and 4 in the N fields, it has to be 125.
            const double inDrawer = field(now, "StartBalance") + field(now, "AddWith") + field(now, "N1")
                + field(now, "N2") + field(now, "N3") + field(now, "N4") + field(now, "N5");
            if (!day::same(field(now, "TillBalance"), inDrawer))
                out << QStringLiteral("the till balance is %1, the float and money taken %2")
                           .arg(field(now, "TillBalance"))
                           .arg(inDrawer);
            return out;
        };
        const QStringList findings = runLoop(shop.t, op);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    }

    void accountPaymentUnderFaults_data() { day::bothDecimalSymbols(); }
    void accountPaymentUnderFaults()
    {
        QFETCH(QString, symbol);
        Shop shop(symbol);
        day::Till& till = shop.till;
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        // The state that ledgerFaults measures from; taken once, so the payments add up over the
        // whole loop.
        const Ledger start = ledgerOf(shop.t.app());
        int paid = 0;
        int postingsBefore = 0;
        // Set by prepare and used by attempt and check, which rely on prepare having returned
        // true.
        Form11* reg = nullptr;
        const auto postings = [&] {
            return till.db(DataFile::Customer).scalar(QStringLiteral("SELECT COUNT(*) FROM \"InvoiceRecord\"")).toInt();
        };
        // Read from the customer file at each call, so it can be held against the figure in the
        // register window.
        const auto balance = [&] {
            return till.db(DataFile::Customer)
                .scalar(QStringLiteral("SELECT \"Balance\" FROM \"Customers\" WHERE \"Surname\" = 'Rivera'"))
                .toDouble();
        };

        Operation op;
        op.name = QStringLiteral("an account payment (%1)").arg(symbol);
        op.prepare = [&](QString& error) {
            reg = till.shown<Form11>();
            if (!reg) {
                Form14* menu = till.shown<Form14>() ? till.shown<Form14>() : till.mainMenu();
                if (!menu) {
                    error = till.error;
                    return false;
                }
                QTest::mouseClick(menu->Image4, Qt::LeftButton);
                reg = till.shown<Form11>();
                if (!reg || !till.findCustomer(*reg, QStringLiteral("Rivera"))) {
                    error = QStringLiteral("the register did not come up on Rivera");
                    return false;
                }
            }
            // The panel is still open after a refused payment, with its 25 and its text, and is
            // then left alone so that the same payment is tried again.
            if (!reg->Frame6->isVisible()) {
                QTest::mouseClick(reg->Command16, Qt::LeftButton);
                day::typeOver(reg->Text27, day::written(25, symbol));
                day::typeOver(reg->Text26, QStringLiteral("on account"));
            }
            // Counted before each attempt, so one attempt is judged by its own posting only.
            postingsBefore = postings();
            return true;
        };
        op.attempt = [&] {
            QTest::mouseClick(reg->Command11, Qt::LeftButton);
            // The receipts panel closing is the claim that the payment was taken.
            return !reg->Frame6->isVisible();
        };
        op.check = [&](bool claimed, const QStringList& messages) {
            // Must come first: the ledger and the balance below are expected to include this
            // payment.
            if (claimed)
                ++paid;
            QStringList out = ledgerFaults(shop.t.app(), start, 25.0 * paid);
            // Exactly one posting more for a payment taken and none for a refused one; a posting
            // stored without its balance, or twice, is caught here or by the balance check.
            if (postings() != postingsBefore + (claimed ? 1 : 0))
                out << QStringLiteral("%1 postings after %2 (%3)")
                           .arg(postings())
                           .arg(postingsBefore)
                           .arg(claimed ? "taken" : "refused");
            // Counts on Rivera owing and holding nothing at the start: two payments give 50, and a
            // refused third leaves it at 50.
            if (!day::same(balance(), 25.0 * paid))
                out << QStringLiteral("Rivera's balance is %1 after %2 payments of 25").arg(balance()).arg(paid);
            // A balance the register could not read back after the posting is left blank.
            if (claimed && !reg->Text30->text().isEmpty()
                && !day::same(shownNumber(reg->Text30->text(), symbol), balance()))
                out << QStringLiteral("the register shows the balance %1, the file %2")
                           .arg(reg->Text30->text())
                           .arg(balance());
            if (!claimed) {
                if (messages.isEmpty())
                    out << QStringLiteral("the payment was not taken and no message said so");
                // The amount has to stay for the retry, since prepare types only into a panel it
                // has just opened.
                if (!day::same(shownNumber(reg->Text27->text(), symbol), 25))
                    out << QStringLiteral("the receipts panel lost the amount typed: %1").arg(reg->Text27->text());
            }
            return out;
        };
        const QStringList findings = runLoop(shop.t, op);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included after
// it.
QV_TEST(TillRegisterIoErrTest)
#include "TillRegisterIoErrTest.moc"
