#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <set>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace qv {

class App;
class OpenSaleHold;

// The open sales a station holds at once: the lines of table `Temporary` grouped by their
// transaction number `STN` (1, 2, 3 ...; 0 for a sale begun before the transaction manager
// numbered it), each transaction described by the `SimulDetail` of its first line in table
// order. The rules here work on values; OpenSaleLines below reads and changes the table.
namespace SimultaneousTransactions {

// One open-sale line as the transaction manager sees it.
struct OpenLine
{
    qint64 rowId = -1;
    int stn = 0;
    QString detail;
    // The station that left the sale, when another program owned it and has gone: such a
    // sale is offered by its station's name and taken up only by the operator's choice,
    // never as the transaction in hand by default. Empty for this program's own sales and
    // for those nobody marked.
    QString leftAt{};
};

// The first line of a sale this program may stand on by itself (not one left elsewhere);
// nothing when there is none.
std::optional<OpenLine> firstOwn(const QList<OpenLine>& lines);

// The smallest number from 1 upward that no line carries (New).
int nextFreeNumber(const QList<OpenLine>& lines);

// The number list: walking the lines in table order, a line is listed when its number is
// above 0 and differs from the number listed last, so each run of consecutive lines of one
// transaction gives one entry. `lastDetail` is the description of the entry listed last
// (empty when nothing was listed).
struct NumberList
{
    QList<int> numbers;
    QString lastDetail;
    // Each listed transaction's description: the `SimulDetail` of its first line.
    QHash<int, QString> details;
    // The station that left each listed transaction another till left.
    QHash<int, QString> leftAt;
};
NumberList numberList(const QList<OpenLine>& lines);

// The transaction list: the same walk, each entry "<STN> - <SimulDetail>"; a sale left
// at another station followed by `leftAt` with the station's name put in (its %1), when
// given.
QStringList transactionList(const QList<OpenLine>& lines, const QString& leftAt = {});

// The transaction number at the start of an entry of the transaction list: the first
// character when the third is "-", else the value of the first three characters (numbers
// of up to three digits are read whole). Nothing when no number can be read.
std::optional<int> numberFromListEntry(const QString& entry);

// The height factor of "Show All Details" for a screen factor: 2.133 above 1.9, 1.8
// strictly between 1.7 and 1.9, 1.6 strictly between 1.3 and 1.7, 1.25 strictly between 1
// and 1.3, else 1 (also exactly at 1.3, 1.7 and 1.9).
double detailsHeightFactor(double screenScaleX);
inline constexpr double DetailsShownHeight = 4200;  // twips, before the factor
inline constexpr double DetailsHiddenHeight = 2565; // twips, before the factor

// The window caption: `title` followed by " 1 - " and `noDetails` when the number text is
// empty; else a blank, the number, " - " and the details (or `noDetails` when they are
// empty).
QString caption(const QString& title, const QString& noDetails, const QString& numberText, const QString& details);

} // namespace SimultaneousTransactions

// Which open transaction each running program has in hand, and which station owns each
// open sale. A program holds the number of the transaction it works on (OpenSaleHold: a
// lock between programs, on a folder one byte of `localtmp.lock`, on the shop's server an
// advisory lock of its database), so two programs sharing the lines never take the same
// transaction: one that another running program holds is not offered, and New never
// gives out its number. The lock goes with the program however it ends, and on the server
// also with a lost connection; so the sale carries its owner's mark as well (the station
// and the program's run, with a lease the program renews every few seconds on the
// server). A sale whose owner still runs stays its own while its lock is free for a
// moment; a till that connects again takes back its own first. A sale whose owner is gone
// is offered by its station's name and taken up only when the operator chooses it. A
// transaction the program leaves with lines in it (parked with New or another number)
// stays held until it is emptied. Where no lock file can be made, nothing is held and
// every transaction is offered, as before.
class OpenTransactionLocks : public QObject
{
    Q_OBJECT
public:
    // The program's locks, created with the application object on first use.
    static OpenTransactionLocks& of(App& app);
    ~OpenTransactionLocks() override;

    // How a transaction comes to be claimed.
    enum class Choice {
        // The program's own pick (the sale in hand, the first open one): never a sale
        // another program left.
        Own,
        // The operator chose its number: a sale another program left is taken up too.
        Operator,
        // A number no line carries (New): a mark left on it counts only while its owner runs.
        Unused,
    };
    // Makes `stn` the transaction this program works on, and marks it as this program's.
    // The one it worked on before is given back once it holds no lines; while it does (a
    // parked sale) it stays held. False (nothing changed) when another running program
    // holds `stn`, or (but for the operator's choice) another program left it.
    bool claim(int stn, Choice how = Choice::Own);
    // True while another running program holds `stn` (its lock, or its running lease).
    bool heldElsewhere(int stn);
    // The hold on the open sales where their lines are now; nothing when nothing can be
    // held there.
    OpenSaleHold* hold();
    // The number this program works on, -1 for none.
    int held() const { return m_held; }
    // Gives back every transaction this program holds.
    void release();

private:
    explicit OpenTransactionLocks(App& app);
    bool ensureOpen();
    bool hasLines(int stn);
    // Gives back the parked transactions that hold no lines any more.
    void releaseEmptied();
    void unlock(int stn);
    // The sale in hand and the parked ones taken again on a connection made anew.
    void takeBack();
    // The lease of this program's sales begun anew, on the server, when the connection
    // stands idle (never inside a transaction, never connecting for it).
    void renew();

    App& m_app;
    const QString m_run; // this program's run, as its marks name it
    std::unique_ptr<OpenSaleHold> m_hold;
    int m_held = -1;
    std::set<int> m_parked; // held for their lines, not worked on
};

// The open-sale lines with the one current line the transaction manager's operations pass
// on to each other: a selection leaves it on the first line of the selected transaction,
// Update Details writes there, a walk to the end leaves no current line. Reads and writes
// go to `Temporary` wherever the path rule puts it (shared by stations on a network).
// Every read throws DbError when the table cannot be read.
class OpenSaleLines
{
public:
    using OpenLine = SimultaneousTransactions::OpenLine;

    explicit OpenSaleLines(App& app);

    // Every line in table order, but for the lines of transactions that another running
    // program holds (those are not offered here); the lines of a sale another program
    // left name its station (OpenLine::leftAt).
    QList<OpenLine> read();
    // Every line in table order, whoever holds it.
    QList<OpenLine> readAll();
    // Reads the lines again and stands on the first one of a sale this program may take
    // by itself (firstOwn); nothing when there is none.
    std::optional<OpenLine> refresh();
    // The same with `lines` read already (by read()).
    std::optional<OpenLine> standOnFirst(const QList<OpenLine>& lines);

    // Lines read (by read()) for a showing and kept for the step that ends it, which then
    // stands on what was shown without reading the table again; none kept for a reading
    // that failed. Whatever is written here to the lines (Update Details, Clear Data) lets
    // them go, so that the step reads the lines as they are stored; another program's
    // change counts from the next showing.
    void keep(std::optional<QList<OpenLine>> lines);
    // Stands on the first of the lines kept, letting them go; reads afresh (refresh()) when
    // none are kept.
    std::optional<OpenLine> standOnFirstKept();
    // New: the smallest number that no line carries and no other running program holds,
    // which this program then holds; the walk ends past the last line (no current line).
    int nextFreeNumber();
    // The transaction manager's New: the lines it lists (as read() gives them) and the next
    // free number (as nextFreeNumber() gives it), read and taken under flag 1 so that two
    // tills pressing New together list and number alike. On the shop's server the flag is
    // taken inside a transaction of the station's connection and goes with its commit: it
    // is held for those round trips only, never across a window. Throws DbError.
    struct NewTransaction
    {
        QList<OpenLine> listed;
        int number = 0;
    };
    NewTransaction takeNew();
    // Select: stands on the first line carrying `stn` and gives its description, and this
    // program holds `stn`; nothing (and no current line) when no line carries it or
    // another running program holds it.
    std::optional<QString> select(int stn, OpenTransactionLocks::Choice how = OpenTransactionLocks::Choice::Own);
    // Update Details: writes `detail` into the current line. False when there is none (or
    // it has gone meanwhile).
    bool writeDetail(const QString& detail);
    std::optional<qint64> currentRowId() const { return m_current; }

    // Every stored field of the lines of one transaction, in table order (for re-posting);
    // none when another running program holds it.
    QList<QVariantMap> linesOf(int stn);

    // Clear Data: deletes every line of the table, of every transaction and station, but
    // for the transactions that other running programs hold (their lines stay). With
    // `returnStock`, each deleted line gives back the stock it took (its `Description`
    // names the item, by the parent and stock-control rules of the inventory record); the
    // deletes and the stock movements are one SQLite transaction, so either all lines go
    // with all their stock back, or nothing changes. Throws DbError on failure.
    struct Cleared
    {
        int lines = 0;
        int stockReturned = 0; // lines whose stock was given back
    };
    Cleared clearAll(bool returnStock);

private:
    App& m_app;
    std::optional<qint64> m_current;
    std::optional<QList<OpenLine>> m_kept;
};

} // namespace qv
