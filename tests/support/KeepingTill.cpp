/*
 * Runs a till in a process of its own and checks afterwards what it stored. startKeepingTill
 * starts this program again as the helper keepingTill, which sells random sales through the real
 * windows and appends one JSON line a sale to its record. The parent follows it through its output
 * with waitForSaid, loads the record with readRecord and has differences compare it with the
 * Transactions table. Seed, record path and currency symbol reach the child as arguments, in the
 * order keepingTill reads them.
 */
#include "support/KeepingTill.h"

#include "day/DayPlan.h"
#include "support/StoredSale.h"
#include "support/TestRegistry.h"

#include "core/data/App.h"
#include "platform/Database.h"
#include "platform/ScriptedDialogs.h"
#include "shell/ShellWiring.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

#include <cstdio>
#include <random>

using namespace qv;

namespace qvtest {

namespace {

// An item the till can scan. The name must equal the Price Computer's text for the code and the
// Description stored with the line, since sell() and differences() compare both exactly.
struct Item
{
    const char* code;
    const char* name;
};
constexpr Item Items[] = {{"4000000000013", "Espresso"}, {"4000000000129", "Earl Grey"}, {"4000000000211", "Croissant"}};

// How often the cashier presses again what the store told her was not done.
constexpr int Presses = 12;

// The cashier: each step is pressed up to Presses times, and whether it succeeded is judged by
// which window is up afterwards, not by the messages shown. A step that gives up leaves its reason
// in error().
class KeepingTill
{
public:
    KeepingTill(App& app, ScriptedDialogs& dialogs, const QString& symbol)
        : m_till(app, dialogs, symbol)
        , m_dialogs(dialogs)
    {}

    bool begin() { return day::beginDay(m_till); }
    const QString& error() const { return m_till.error; }

    // The scan typed over whatever the entry box holds (a scan the store did not answer
    // leaves its code there), the quantity typed on the Price Computer, Enter; both pressed
    // again while the line is told as not stored.
    bool sell(const Item& item, int quantity)
    {
        const QString name = QLatin1String(item.name);
        for (int press = 0; press < Presses; ++press) {
            // A Price Computer still up from the last round means that the scan was taken but the
            // line was not stored, so only the quantity is entered again.
            if (!m_till.shown<Form55>()) {
                auto* box = qobject_cast<QLineEdit*>(day::keyboard());
                if (!box)
                    return m_till.fail(QStringLiteral("nothing that takes a scan holds the keyboard"));
                day::typeOver(box, QLatin1String(item.code));
                QTest::keyClick(box, Qt::Key_Return);
            }
            Form55* pc = m_till.shown<Form55>();
            // The scan brought nothing up, so the next round types it again.
            if (!pc)
                continue;
            if (pc->LineItem->text() != name)
                return m_till.fail(QStringLiteral("the Price Computer shows %1 for %2").arg(pc->LineItem->text(), name));
            day::typeOver(pc->LineQuantity, QString::number(quantity));
            QTest::keyClick(pc->LineQuantity, Qt::Key_Return);
            // The Price Computer closing is the sign that the line was stored.
            if (!m_till.shown<Form55>())
                return true;
        }
        return m_till.fail(QStringLiteral("%1 was never sold (%2)").arg(name, m_till.lastMessage()));
    }

    // Done, a note typed as cash, OK (pressed again while the sale is told as not
    // stored), Enter on Transaction Complete and the manager's OK: the number it named.
    int pay(const QString& what)
    {
        Form17* details = nullptr;
        for (int press = 0; press < Presses && !details; ++press)
            details = m_till.done();
        if (!details) {
            m_till.fail(what + QStringLiteral(": Done did not bring up Transaction Details"));
            return 0;
        }
        day::Sale sale;
        sale.what = what;
        day::typeOver(details->CashTendered, day::written(100, m_till.symbol));
        // Stops as soon as Transaction Complete is up or Transaction Details has gone, so OK is
        // not clicked on a window that is no longer there.
        for (int press = 0; press < Presses && !m_till.shown<TransComplete>() && m_till.shown<Form17>(); ++press)
            QTest::mouseClick(details->Command3, Qt::LeftButton);
        TransComplete* complete = m_till.shown<TransComplete>();
        if (!complete) {
            m_till.fail(QStringLiteral("%1: Transaction Complete did not come up (%2)").arg(what, m_till.lastMessage()));
            return 0;
        }
        // The number is taken from the window's title: the last word that is wholly a number wins,
        // and a title without one leaves 0, which keepingTill treats as a failed payment.
        for (const QString& word : complete->windowTitle().split(QLatin1Char(' '))) {
            bool whole = false;
            const int n = word.toInt(&whole);
            if (whole)
                sale.number = n;
        }
        QTest::keyClick(day::keyboard(), Qt::Key_Return);
        for (int press = 0; press < Presses; ++press) {
            Form7* m = m_till.shown<Form7>();
            // The sale counts as finished only once the manager has gone.
            if (!m)
                return sale.number;
            m->noticePauses = false;
            QTest::mouseClick(m->Command1, Qt::LeftButton);
        }
        m_till.fail(QStringLiteral("%1: the manager's OK left the manager up (%2)").arg(what, m_till.lastMessage()));
        return 0;
    }

    // Times the till was told that its sale went to another till.
    int lostTold() const
    {
        // Counts over the whole list of recorded calls, which nothing here empties, so the result
        // is a running total for the till and not the figure of one sale.
        int n = 0;
        for (const auto& c : m_dialogs.calls)
            n += c.message.number == 2904 ? 1 : 0;
        return n;
    }

private:
    day::Till m_till;
    ScriptedDialogs& m_dialogs;
};

// The child's main function. Its exit code tells how far it came: 2 for missing arguments or a
// record that cannot be opened, 3 when the day did not begin, 4 for a line not sold, 5 for a
// payment not finished, 0 when all sales were made.
int keepingTill(const QStringList& arguments)
{
    if (arguments.size() < 5)
        return 2;
    const QString folder = arguments.at(0);
    const int sales = arguments.at(1).toInt();
    // The same seed gives the same items and quantities, so a run's draws can be repeated.
    std::mt19937 draw(arguments.at(2).toUInt());
    QFile record(arguments.at(3));
    if (!record.open(QIODevice::Append | QIODevice::Text))
        return 2;
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // Taken before the pointer is moved into the App, because lostTold() still needs the dialogs
    // afterwards.
    ScriptedDialogs& scripted = *dialogs;
    App app(folder, std::move(dialogs));
    provideShellPorts(app);
    KeepingTill till(app, scripted, arguments.at(4));
    if (!till.begin()) {
        std::fprintf(stderr, "the day did not begin: %s\n", qPrintable(till.error()));
        return 3;
    }
    std::puts("ready");
    // Output to a pipe is buffered, so without the flush the parent would go on waiting for the
    // line.
    std::fflush(stdout);
    for (int i = 0; i < sales; ++i) {
        const QString what = QStringLiteral("sale %1").arg(i + 1);
        QMap<QString, double> sold;
        // The remainder is 0 to 2, so there are one to three lines: a draw of 7 leaves 1 and gives
        // two.
        const int lines = 1 + int(draw() % 3);
        for (int k = 0; k < lines; ++k) {
            const Item& item = Items[draw() % std::size(Items)];
            const int quantity = 1 + int(draw() % 3);
            if (!till.sell(item, quantity)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(till.error()));
                return 4;
            }
            // An item drawn twice is added up, as the SUM in differences() does: Espresso 2 and
            // then Espresso 3 are recorded as Espresso 5.
            sold[QLatin1String(item.name)] += quantity;
        }
        const int number = till.pay(what);
        if (number <= 0) {
            std::fprintf(stderr, "%s\n", qPrintable(till.error()));
            return 5;
        }
        QJsonObject items;
        for (auto it = sold.cbegin(); it != sold.cend(); ++it)
            items.insert(it.key(), it.value());
        const QJsonObject line{{QStringLiteral("number"), number}, {QStringLiteral("sold"), items},
                               {QStringLiteral("lostTold"), till.lostTold()}};
        // The record is flushed before "sold" is said, so a parent that has read that line finds
        // the sale in the file.
        record.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        record.flush();
        std::printf("sold %d\n", number);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

std::unique_ptr<QProcess> startKeepingTill(const QString& folder, int sales, int seed, const QString& record,
                                           const QString& symbol)
{
    return startTestHelper(QStringLiteral("keepingTill"),
                           {folder, QString::number(sales), QString::number(seed), record, symbol});
}

// Reads one sale from each line that is not blank, in the order written. A record that cannot be
// opened gives an empty list, the same as a till that sold nothing, so a caller who expects sales
// should check the count.
QList<RecordedSale> readRecord(const QString& record)
{
    QList<RecordedSale> out;
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The newline that ends the last record leaves an empty piece after the split.
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        RecordedSale sale;
        sale.number = o.value(QStringLiteral("number")).toInt();
        sale.lostTold = o.value(QStringLiteral("lostTold")).toInt();
        const QJsonObject sold = o.value(QStringLiteral("sold")).toObject();
        for (auto it = sold.begin(); it != sold.end(); ++it)
            sale.sold.insert(it.key(), it.value().toDouble());
        out << sale;
    }
    return out;
}

// Goes from the records to the table only: lines stored under a number that no till recorded are
// not reported.
QStringList differences(Database& sales, const QList<RecordedSale>& recorded)
{
    QStringList out;
    QSet<int> seen;
    for (const RecordedSale& sale : recorded) {
        if (seen.contains(sale.number))
            out << QStringLiteral("sale %1 was recorded twice").arg(sale.number);
        seen.insert(sale.number);
        // The total runs on through a till's records, so one such message shows up for the sale it
        // came with and for those after it.
        if (sale.lostTold > 0)
            out << QStringLiteral("the till of sale %1 was told %2 times that its sale went to another till")
                       .arg(sale.number)
                       .arg(sale.lostTold);
        QMap<QString, double> stored;
        QSqlQuery q = sales.exec(QStringLiteral("SELECT \"Description\", SUM(\"Quantity\") FROM \"Transactions\" "
                                                "WHERE \"RefNumber\" = ? GROUP BY \"Description\""),
                                 {sale.number});
        while (q.next())
            stored.insert(q.value(0).toString(), q.value(1).toDouble());
        // The maps differ when an item is missing, is extra or has another quantity. Quantities
        // are small whole numbers, which a double holds exactly, so comparing with != is sound.
        if (stored != sale.sold) {
            QStringList sold;
            for (auto it = sale.sold.cbegin(); it != sale.sold.cend(); ++it)
                sold << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
            QStringList kept;
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                kept << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
            out << QStringLiteral("sale %1: sold %2, stored %3")
                       .arg(sale.number)
                       .arg(sold.join(QStringLiteral(", ")), kept.join(QStringLiteral(", ")));
        }
    }
    return out;
}

// Gathers the output in pieces, since a line may arrive split over two reads. What was read along
// with the line is dropped on return, so a later call sees only newer output.
bool waitForSaid(QProcess& till, const QByteArray& line, int ms)
{
    const QDeadlineTimer deadline(ms);
    QByteArray seen;
    while (!deadline.hasExpired()) {
        // A till that has ended may still have output waiting, so it is given up on only when that
        // is used up too.
        if (till.state() == QProcess::NotRunning && !till.bytesAvailable())
            return false;
        // Waits in short slices so that the deadline and the till's state are looked at again.
        till.waitForReadyRead(100);
        seen += till.readAllStandardOutput();
        if (seen.contains(line))
            return true;
    }
    return false;
}

} // namespace qvtest

// The name must stay the one that startKeepingTill passes to startTestHelper.
QV_TEST_HELPER(keepingTill, qvtest::keepingTill)
