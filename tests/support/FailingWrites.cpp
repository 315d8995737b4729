/*
 * Makes the Nth write fail through one of two back ends. On a folder the calls go to FaultyVfs,
 * installed by the constructor; on a server, watch() puts a row trigger on the tables and the
 * calls change two settings of the session, which the trigger reads to count and refuse. So
 * watch() has to run before count() or arm() there.
 */
#include "support/FailingWrites.h"
#include "support/FaultyVfs.h"
#include "support/ServerStore.h"

#include "platform/Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qvtest {

namespace {

// A statement as it stands, past the dialect: a trigger's body keeps its own words.
QSqlQuery onServer(qv::Database& db, const QString& sql)
{
    QSqlQuery q(db.handle());
    if (!q.exec(sql))
        throw qv::DbError(q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']'));
    return q;
}

} // namespace

FailingWrites::FailingWrites()
{
    if (!onServerStore())
        FaultyVfs::install();
}

void FailingWrites::watch(qv::Database& db, const QStringList& tables)
{
    if (!onServerStore())
        return;
    // Being set is what sends the other methods to the server. The pointer is not owned, so db
    // must outlive their calls.
    m_server = &db;
    // The count and the write that fails are settings of the station's own session, where
    // its writes run.
    onServer(db, QStringLiteral(
                     "CREATE OR REPLACE FUNCTION qvt_failing_write() RETURNS trigger LANGUAGE plpgsql AS $$ "
                     "DECLARE n int := coalesce(nullif(current_setting('qvt.writes', true), ''), '0')::int + 1; "
                     "BEGIN PERFORM set_config('qvt.writes', n::text, false); "
                     "IF n = coalesce(nullif(current_setting('qvt.fail_at', true), ''), '0')::int "
                     "THEN RAISE EXCEPTION 'write % refused by the test''s rule', n; END IF; "
                     "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $$"));
    // The trigger runs per row, so one statement that changes three rows counts as three writes.
    // Creating it a second time on a table throws DbError.
    for (const QString& table : tables)
        onServer(db, QStringLiteral("CREATE TRIGGER qvt_failing_write BEFORE INSERT OR UPDATE OR DELETE ON %1 "
                                    "FOR EACH ROW EXECUTE FUNCTION qvt_failing_write()")
                         .arg(qv::quoteIdentifier(table.toLower())));
    set(0);
}

// Needs m_server set. After set(3) the rows numbered 1 and 2 pass and the third raises; 0 matches
// no row, because the trigger's first number is 1.
void FailingWrites::set(int failAt)
{
    onServer(*m_server, QStringLiteral("SELECT set_config('qvt.writes', '0', false), set_config('qvt.fail_at', '%1', false)")
                            .arg(failAt));
}

void FailingWrites::count()
{
    if (m_server)
        set(0);
    else
        FaultyVfs::count();
}

void FailingWrites::arm(int n)
{
    if (m_server)
        set(n);
    else
        FaultyVfs::arm(FaultyVfs::Kind::Write, n);
}

void FailingWrites::disarm()
{
    if (!m_server) {
        FaultyVfs::disarm();
        return;
    }
    // The count stays readable: only the failing write goes.
    onServer(*m_server, QStringLiteral("SELECT set_config('qvt.fail_at', '0', false)"));
}

int FailingWrites::writes()
{
    if (!m_server)
        return FaultyVfs::operations(FaultyVfs::Kind::Write);
    // A setting never made gives NULL here rather than an error; that and an empty text both read
    // as 0.
    QSqlQuery q = onServer(*m_server, QStringLiteral("SELECT coalesce(nullif(current_setting('qvt.writes', true), ''), '0')"));
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace qvtest
