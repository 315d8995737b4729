#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qv {

class App;
class Database;

// What keeps an open sale with the till that rings it, against the other programs that
// share the open-sale lines: a lock between programs on the sale's transaction number,
// which goes with the program however it ends, and a mark on the sale naming the station
// and the run of the program that owns it (a row of `OpenSales`, beside the lines), with a
// lease the owner renews while it runs. Each store has its own half: on a folder the lock
// is one byte of `localtmp.lock` (an open-file-description lock), which is all the
// liveness there is; on the shop's server it is an advisory lock of the shop's database,
// held by the program's connection, which goes with a lost connection as well as with a
// dead program, so there the lease (a time the server sets) says whether the owner still
// runs.
class OpenSaleHold
{
public:
    virtual ~OpenSaleHold() = default;

    // The hold for the open-sale lines in `db` (where `Temporary` lives now), marking
    // sales with `run` (newRun()); nothing where no lock can be made (no lock file beside
    // the lines).
    static std::unique_ptr<OpenSaleHold> on(App& app, Database& db, const QString& run);
    // A program's run, once for its whole run (the holds it makes as the lines move, or
    // as its connection is made anew, mark with the same run); and its end, when the
    // program lets go of its data while its process goes on.
    static QString newRun();
    static void endRun(const QString& run);

    // Whether this hold still serves `db` as it stands: the same file, or on the server
    // the same connection (one made anew holds none of the former's locks).
    virtual bool serves(Database& db) const = 0;
    // On the server, a connection made anew to the same server: true, and the hold follows
    // it (what was held is to be taken again on it). False on a folder or another server.
    virtual bool follows(Database& db) = 0;

    // What the owner of the hold does for it while it serves. `takeBack` takes again what
    // the owner holds, run on a connection made anew to the same server before any other
    // statement (its locks went with the former one); `renew` begins the lease of the
    // owner's marks anew, every RenewMs. On a folder neither is ever called: the lock is
    // never lost while the program runs, and it is all the liveness there is.
    struct Keeping
    {
        std::function<void()> takeBack;
        std::function<void()> renew;
    };
    virtual void keep(Keeping keeping) = 0;

    // Takes the lock on `stn` without waiting: true when taken (or held here already),
    // false when another running program holds it. Throws DbError when it cannot be asked.
    virtual bool take(int stn) = 0;
    // Gives the lock on `stn` back (nothing when it went with the connection).
    virtual void giveBack(int stn) = 0;
    // True while another running program holds the lock on `stn`.
    virtual bool lockedElsewhere(int stn) = 0;
    // True while another running program holds `stn`: its lock, or (on the server, where
    // the lock goes with a lost connection) the running lease of its mark. Throws DbError.
    bool heldElsewhere(int stn) { return lockedElsewhere(stn) || leaseRunsElsewhere(stn); }
    // The same as an SQL condition over the transaction number `stnExpression` of the
    // rows a statement reads, where the store can ask it in the statement; empty where not.
    virtual QString lockedElsewhereCondition(const QString& stnExpression) const = 0;

    // The owner's mark of a sale as stored.
    struct Owner
    {
        QString station;  // the station's key (TillTotals::stationKey)
        QString run;      // the program run that marked it
        bool leaseRunning = false; // renewed lately (only ever on the server)
    };
    // SQL over the mark's columns for one row: station, run, and whether its lease runs.
    QString ownerColumns(const QString& alias) const;
    // The mark of `stn`; nothing when none is stored. Throws DbError.
    std::optional<Owner> ownerOf(int stn);
    // Marks `stn` as this run's, its lease begun now. Throws DbError.
    void mark(int stn);
    // Begins the lease of each of this run's marks anew. Throws DbError.
    void renew();
    // Takes this run's mark off `stn`. Throws DbError.
    void unmark(int stn);
    // Marks as this run's the sales this station left when its program ended (a till
    // started again after it died, or after the computer went down): they are its own
    // again. Throws DbError.
    void adoptLeftHere();

    // This program's run, as its marks name it.
    const QString& run() const { return m_run; }
    const QString& station() const { return m_station; }
    // Whether the run of a mark is this program's.
    bool isThisRun(const QString& run) const { return run == m_run; }
    // Whether a mark's owner still runs elsewhere: its lease runs (on the server) under a
    // run other than this one, unless that run was this station's and its program has
    // ended (a till started again after it died finds its own sale at once).
    bool runsElsewhere(const Owner& owner) const;
    // Whether the sale a mark names was left by another run: its owner no longer runs (on
    // a folder: its lock is free, which the caller asks), and it is not this run.
    bool leftElsewhere(const Owner& owner) const { return !isThisRun(owner.run) && !runsElsewhere(owner); }

    // How long a lease runs without being renewed, and how often a running owner renews it.
    static constexpr int LeaseSeconds = 20;
    static constexpr int RenewMs = 4000;

protected:
    OpenSaleHold(App& app, QString run);
    // Where the open-sale lines (and the marks beside them) are now. Throws DbError.
    Database& db() const;
    // Whether the mark of `stn` names another program whose lease runs (never on a folder,
    // where no lease runs by itself: asked without a statement). Throws DbError.
    virtual bool leaseRunsElsewhere(int stn) = 0;
    // SQL: the time a lease is begun with, and whether a lease of `leaseExpression` runs.
    virtual QString leaseNow() const = 0;
    virtual QString leaseRuns(const QString& leaseExpression) const = 0;

    App& m_app;

private:
    QString m_station;
    QString m_run;
};

} // namespace qv
