/*
 * Rebuilds, inside an SQLite database, the tables of one data file that the tills share, from the
 * rows on the shop's server. forFile() decides whether a path needs this and fixes the server and
 * data file; refresh() can then be called repeatedly, each call opening its own server connection
 * and replacing the tables whole. Table and field names come from Schema on both sides, so the two
 * statements for a table always list the same fields.
 */
#include "core/data/SharedTablesCopy.h"

#include "core/data/DataFiles.h"
#include "platform/Statement.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>

namespace qv {

namespace {

// The column type of a field in the copy, as a folder's file declares it.
QString copyType(const FieldDef& f)
{
    const Dialect sqlite(Engine::Sqlite);
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::Bool: return sqlite.columnType(Dialect::Column::Integer);
    case FieldType::Real: return sqlite.columnType(Dialect::Column::Real);
    case FieldType::Text:
    case FieldType::DateTime: break;
    }
    // Text and dates both end here; a date is kept as text, and only a field marked nocase gets
    // the case-blind type.
    return sqlite.columnType(f.nocase ? Dialect::Column::CaseBlindText : Dialect::Column::Text);
}

} // namespace

SharedTablesCopy::SharedTablesCopy(ServerAddress server, DataFile file)
    : m_server(std::move(server))
    , m_file(file)
{}

std::unique_ptr<SharedTablesCopy> SharedTablesCopy::forFile(const QString& file, const QString& dataFolder,
                                                            const std::optional<ServerAddress>& server)
{
    if (!server)
        return nullptr;
    // Canonical paths make a link or a relative spelling match the folder's own file. A missing
    // file has an empty canonical path, so without the exists() test below two missing files would
    // count as the same.
    const QString named = QFileInfo(file).canonicalFilePath();
    for (DataFile f : {DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp,
                       DataFile::QVBarcode}) {
        const QFileInfo own(findCaseInsensitive(dataFolder, canonicalFileName(f)));
        if (!own.exists() || own.canonicalFilePath() != named)
            continue;
        for (const TableDef* t : Schema::instance().tablesOf(f)) {
            // One shared table is enough to need a copy; refresh() goes through the list again and
            // picks out each of them.
            if (sharedByTills(t->name))
                return std::unique_ptr<SharedTablesCopy>(new SharedTablesCopy(*server, f));
        }
    }
    return nullptr;
}

QString SharedTablesCopy::refresh(Database& copy) const
{
    try {
        // Read in one snapshot, on a connection that can only read.
        Database server(m_server);
        server.open();
        // With repeatable read every SELECT below sees the same moment, so a sale stored between
        // two tables cannot show up in only one of them.
        server.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        copy.exec(QStringLiteral("PRAGMA query_only = OFF"));
        // Declared before the transaction and so destroyed after it: the copy becomes read-only
        // again only once the transaction has ended, on failure too.
        const auto readOnlyAgain = qScopeGuard([&copy] {
            try {
                copy.exec(QStringLiteral("PRAGMA query_only = ON"));
            } catch (const DbError& e) {
                // Logged instead of thrown, since an exception leaving the guard's destructor
                // would end the program.
                logDroppedFailure(e);
            }
        });
        Transaction written(copy);
        for (const TableDef* t : Schema::instance().tablesOf(m_file)) {
            if (!sharedByTills(t->name))
                continue;
            QStringList columns;
            QStringList names;
            for (const FieldDef& f : t->fields) {
                columns << quoteIdentifier(f.name) + QLatin1Char(' ') + copyType(f);
                names << quoteIdentifier(f.name);
            }
            copy.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(t->name)));
            copy.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(t->name), columns.join(QStringLiteral(", "))));
            // Columns are named in the order CREATE TABLE used, because the INSERT below names
            // none and fills them by position.
            QSqlQuery in = server.exec(QStringLiteral("SELECT %1 FROM %2.%3 ORDER BY rowid")
                                           .arg(names.join(QStringLiteral(", ")), serverSchema(t->file),
                                                quoteIdentifier(t->name)));
            Statement insert(copy, QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                       .arg(quoteIdentifier(t->name),
                                            QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
            while (nextRow(in)) {
                // Parameters count from 1 and result columns from 0; three fields give `VALUES
                // (?,?,?)`, with value 0 going to parameter 1.
                for (int i = 0; i < names.size(); ++i)
                    insert.bind(i + 1, in.value(i));
                insert.step();
                insert.reset();
            }
        }
        server.exec(QStringLiteral("COMMIT"));
        // Comes last, so that a failure at any earlier step, the server's COMMIT included, skips
        // it.
        written.commit();
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

} // namespace qv
