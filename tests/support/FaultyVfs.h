#pragma once

// A SQLite file system for tests, in the way SQLite's own test suite fails its I/O: it
// passes every call to the default file system and, when armed, fails the Nth read, write,
// sync, truncate, lock or delete of any file from then on (or every one from the Nth, a
// fault that persists). Installed as the process's default, so that every connection the
// program opens afterwards (through Qt's driver too, which uses the same libsqlite3) goes
// through it; disarmed it changes nothing.

#include <QList>
#include <QString>

namespace qvtest {

class FaultyVfs
{
public:
    enum class Kind {
        Write, // xWrite fails with SQLITE_IOERR_WRITE
        Full, // xWrite fails with SQLITE_FULL (a full disk)
        Sync, // xSync fails with SQLITE_IOERR_FSYNC
        Truncate, // xTruncate fails with SQLITE_IOERR_TRUNCATE
        Lock, // xLock fails with SQLITE_IOERR_LOCK
        Delete, // xDelete (a journal's end) fails with SQLITE_IOERR_DELETE
        Read, // xRead fails with SQLITE_IOERR_READ
    };
    static constexpr Kind AllKinds[]
        = { Kind::Write, Kind::Full, Kind::Sync, Kind::Truncate, Kind::Lock, Kind::Delete, Kind::Read };

    // Registers the file system as the default once; connections opened before keep theirs.
    static void install();

    // From now on, the `n`th operation of `kind` (counted from 1) fails; with `persistent`,
    // every one after it too. The counts start again from 0.
    static void arm(Kind kind, int n, bool persistent = false);
    // Only counts, from 0, failing nothing, and notes each read (see reads()).
    static void count();
    // Fails nothing any more; the counts stay readable. The reads noted since count()
    // stay as they were.
    static void disarm();

    // Operations of `kind` since the last arm() or count().
    static int operations(Kind kind);
    // Whether the armed fault was met since the last arm().
    static bool fired();

    static QString name(Kind kind);

    // One read of a file: its path and where in the file it began.
    struct Read
    {
        QString file;
        qint64 offset = 0;
    };
    // The reads since the last count() until the disarm() after it, in order: the Nth
    // is the read that arm(Kind::Read, N) fails when the same steps are taken again.
    static QList<Read> reads();
};

} // namespace qvtest
