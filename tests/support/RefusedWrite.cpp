#include "support/RefusedWrite.h"

#include "platform/Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qvtest {

RefusedWrite::RefusedWrite(qv::Database& db, const QString& table, const QString& event, const QString& when)
    : m_db(&db), m_table(table)
{
    static int made = 0;
    m_name = QStringLiteral("qvt_refused_%1").arg(++made);
    const QString condition = when.isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(when);
    if (!db.onServer()) {
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3%4 BEGIN SELECT RAISE(ABORT, 'refused by the test''s rule'); END")
                    .arg(m_name, event, qv::quoteIdentifier(table), condition));
        return;
    }
    // The function's body keeps its own words: it goes past the dialect.
    QSqlQuery q(db.handle());
    const QString function = QStringLiteral(
        "CREATE OR REPLACE FUNCTION qvt_refused_write() RETURNS trigger LANGUAGE plpgsql AS $$ "
        "BEGIN RAISE EXCEPTION 'refused by the test''s rule'; END $$");
    if (!q.exec(function))
        throw qv::DbError(q.lastError().text() + QStringLiteral(" [") + function + QLatin1Char(']'));
    db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW%4 EXECUTE FUNCTION qvt_refused_write()")
                .arg(m_name, event, qv::quoteIdentifier(table), condition));
}

RefusedWrite::~RefusedWrite()
{
    try {
        lift();
    } catch (const qv::DbError&) {
        // The store the rule lived in is gone with the test's shop.
    }
}

void RefusedWrite::lift()
{
    if (!m_db)
        return;
    qv::Database& db = *m_db;
    m_db = nullptr;
    db.exec(db.onServer() ? QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(m_name, qv::quoteIdentifier(m_table))
                          : QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(m_name));
}

} // namespace qvtest
