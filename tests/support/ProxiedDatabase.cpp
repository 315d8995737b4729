#include "support/ProxiedDatabase.h"

#include <QDir>

#include <utility>

namespace qvtest {

ProxiedDatabase::ProxiedDatabase(qv::ServerAddress database)
    : direct(std::move(database))
    , proxy(folder.path(), direct.port, QDir(direct.host).filePath(QStringLiteral(".s.PGSQL.%1").arg(direct.port)))
{}

qv::ServerAddress ProxiedDatabase::throughProxy() const
{
    qv::ServerAddress a = direct;
    a.host = folder.path();
    return a;
}

} // namespace qvtest
