#pragma once

#include <QString>

namespace qv {
class Database;
}

namespace qvtest {

// A kind of write that the store refuses by a rule of its own, as a locked or full file
// refuses it on a folder and the shop's server refuses it there: every `event` ("DELETE",
// "UPDATE", "UPDATE OF \"StockCount\"", "INSERT") on `table` of `db` whose row meets `when`
// (a condition over NEW or OLD; empty for every row) fails. On either store the rule is a
// trigger in the store's own words. Lifted by lift(), or when it goes.
class RefusedWrite
{
public:
    RefusedWrite(qv::Database& db, const QString& table, const QString& event, const QString& when = {});
    ~RefusedWrite();
    RefusedWrite(const RefusedWrite&) = delete;
    RefusedWrite& operator=(const RefusedWrite&) = delete;

    void lift();

private:
    qv::Database* m_db = nullptr;
    QString m_table;
    QString m_name;
};

} // namespace qvtest
