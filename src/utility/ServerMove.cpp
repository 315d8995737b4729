#include "utility/ServerMove.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Schema.h"
#include "platform/DatabaseServer.h"
#include "platform/Statement.h"
#include "utility/ServerMaintenance.h"
#include "utility/UtilityServer.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace qv::ServerMove {

namespace {

// The figures of both sides differ, or a row cannot go across: nothing is committed.
struct Differs : std::runtime_error
{
    explicit Differs(const QString& what)
        : std::runtime_error(what.toStdString())
        , text(what)
    {}
    QString text;
};

// The progress asked to stop.
struct Stopped
{};

QList<const TableDef*> sharedTables()
{
    QList<const TableDef*> out;
    // The tables a folder holds too: the stations' till figures on the server come from
    // each station's own settings row, and go back there.
    for (const TableDef& t : Schema::instance().tables()) {
        if (sharedByTills(t.name) && Schema::instance().tablesOf(t.file).contains(&t))
            out << &t;
    }
    return out;
}

QString serverName(const TableDef& t)
{
    return serverSchema(t.file) + QLatin1Char('.') + quoteIdentifier(t.name);
}

// The name as the server keeps it, for statements that go to it untranslated (COPY).
QString serverFolded(const QString& name)
{
    return quoteIdentifier(name.toLower());
}

QString serverFoldedName(const TableDef& t)
{
    return serverSchema(t.file) + QLatin1Char('.') + serverFolded(t.name);
}

// The alias a data file is attached under for the move back; the settings file is the
// connection's own.
QString folderAlias(DataFile file)
{
    return file == DataFile::Prefs ? QStringLiteral("main") : QStringLiteral("move_") + serverSchema(file);
}

QString folderName(const TableDef& t)
{
    return folderAlias(t.file) + QLatin1Char('.') + quoteIdentifier(t.name);
}

bool isNumber(const FieldDef& f)
{
    return f.type == FieldType::Real || f.type == FieldType::Integer || f.type == FieldType::Bool;
}

TableFigures figuresOf(Database& db, const QString& qualified, const TableDef& t)
{
    QStringList parts{QStringLiteral("count(*)")};
    for (const FieldDef& f : t.fields) {
        if (f.type == FieldType::Real)
            parts << QStringLiteral("SUM(%1)").arg(quoteIdentifier(f.name));
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2").arg(parts.join(QStringLiteral(", ")), qualified));
    TableFigures out;
    out.table = t.name;
    if (!nextRow(q))
        return out;
    out.rows = q.value(0).toLongLong();
    for (int i = 1; i < parts.size(); ++i)
        out.sums << q.value(i).toDouble();
    return out;
}

bool sameSum(double a, double b)
{
    // Money is kept to four places; both sides add the same doubles in their own order.
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
}

void compare(const TableFigures& from, const TableFigures& to)
{
    bool same = from.rows == to.rows && from.sums.size() == to.sums.size();
    for (int i = 0; same && i < from.sums.size(); ++i)
        same = sameSum(from.sums.at(i), to.sums.at(i));
    if (!same)
        throw Differs(QStringLiteral("%1: %2 rows, sum %3 -> %4 rows, sum %5")
                          .arg(from.table)
                          .arg(from.rows)
                          .arg(from.total(), 0, 'f', 4)
                          .arg(to.rows)
                          .arg(to.total(), 0, 'f', 4));
}

// The move's count of rows, told to its progress every so many rows.
class Counter
{
public:
    Counter(const Progress& progress, qint64 total)
        : m_progress(progress)
        , m_total(total)
        , m_every(std::clamp<qint64>(total / 64, 1, 16384))
    {
        tell();
    }
    void row()
    {
        if (++m_done % m_every == 0)
            tell();
    }
    void tell()
    {
        if (m_progress && !m_progress(std::min(m_done, m_total), m_total))
            throw Stopped{};
    }

private:
    const Progress& m_progress;
    qint64 m_total = 0;
    qint64 m_every = 1;
    qint64 m_done = 0;
};

qint64 rowsOf(const QList<TableFigures>& figures)
{
    qint64 n = 0;
    for (const TableFigures& f : figures)
        n += f.rows;
    return n;
}

std::string_view trimmed(QByteArrayView v)
{
    std::string_view s(v.data(), size_t(v.size()));
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

template <typename T>
bool parsesWhole(std::string_view s, T& value)
{
    if (s.empty())
        return false;
    const char* end = s.data() + s.size();
    const auto [at, error] = std::from_chars(s.data(), end, value);
    return error == std::errc() && at == end;
}

void appendNumber(QByteArray& out, qint64 v)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, r.ptr - buffer);
}

void appendNumber(QByteArray& out, double v)
{
    // The shortest text that reads back as the same double: the server keeps what the
    // file held, to the last bit.
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, r.ptr - buffer);
}

// A text as COPY's text format takes it: the backslash and the characters that end a
// value or a row escaped.
void appendCopyText(QByteArray& out, QByteArrayView text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    const char* run = p;
    for (; p != end; ++p) {
        char escaped = 0;
        switch (*p) {
        case '\\': escaped = '\\'; break;
        case '\t': escaped = 't'; break;
        case '\n': escaped = 'n'; break;
        case '\r': escaped = 'r'; break;
        default: continue;
        }
        out.append(run, p - run);
        out.append('\\');
        out.append(escaped);
        run = p + 1;
    }
    out.append(run, end - run);
}

// The fields that tell the shop which row is meant, where a table has them.
const QStringList NamingFields{QStringLiteral("RefNumber"), QStringLiteral("CustomerNo"), QStringLiteral("SupplierNo"),
                               QStringLiteral("StockNo"),   QStringLiteral("Item"),       QStringLiteral("Description"),
                               QStringLiteral("Surname"),   QStringLiteral("Company")};

// A row of the folder holds in a number field what the server cannot keep there (a text
// that is no number, a fraction in a whole-number field): the row and the field named
// as the shop knows them.
[[noreturn]] void notANumber(App& app, const TableDef& t, const Statement& rows, int field)
{
    QStringList naming;
    for (const QString& name : NamingFields) {
        for (int i = 0; i < t.fields.size() && naming.size() < 2; ++i) {
            if (t.fields.at(i).name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const QString value = rows.text(i + 1).trimmed();
            if (!value.isEmpty() && value != QLatin1String("0"))
                naming << QStringLiteral("%1 '%2'").arg(t.fields.at(i).name, value);
        }
    }
    throw Differs(app.text(NotANumberText)
                      .arg(t.name)
                      .arg(rows.int64(0))
                      .arg(naming.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(naming.join(QStringLiteral(", "))))
                      .arg(t.fields.at(field).name)
                      .arg(rows.text(field + 1)));
}

// One value of a row read from a file, appended as COPY's text format takes it for the
// server's column.
void appendValue(App& app, QByteArray& out, const TableDef& t, const Statement& rows, int field)
{
    const FieldDef& f = t.fields.at(field);
    const int column = field + 1;
    const Statement::Type type = rows.type(column);
    if (type == Statement::Type::Null) {
        out.append("\\N");
        return;
    }
    if (!isNumber(f)) {
        appendCopyText(out, rows.utf8(column));
        return;
    }
    const bool whole = f.type != FieldType::Real;
    if (type == Statement::Type::Integer) {
        appendNumber(out, rows.int64(column));
        return;
    }
    if (type == Statement::Type::Real) {
        const double v = rows.real(column);
        if (!whole) {
            appendNumber(out, v);
            return;
        }
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.2e18) {
            appendNumber(out, qint64(v));
            return;
        }
        notANumber(app, t, rows, field);
    }
    // A text (or bytes) in a number field: an empty one, as an older program wrote it,
    // stands for no value as the tills read it; one that reads whole as a number is that
    // number; any other the server refuses.
    const std::string_view s = trimmed(rows.utf8(column));
    if (s.empty()) {
        out.append("\\N");
        return;
    }
    qint64 n = 0;
    double d = 0;
    if (parsesWhole(s, n)) {
        appendNumber(out, n);
        return;
    }
    if (!whole && parsesWhole(s, d) && std::isfinite(d)) {
        appendNumber(out, d);
        return;
    }
    notANumber(app, t, rows, field);
}

// A table's own indexes are put away while it is filled and made again from its rows
// afterwards, in the move's transaction (see ServerMaintenance::ownIndexesOf). Returns the
// statements that make them again.
QStringList dropServerIndexes(Database& db, const TableDef& t)
{
    QStringList names;
    QStringList made;
    QSqlQuery q = db.exec(ServerMaintenance::ownIndexesOf(QStringLiteral("ARRAY[to_regclass(?)]")),
                          {serverSchema(t.file) + QLatin1Char('.') + t.name.toLower()});
    while (nextRow(q)) {
        names << q.value(0).toString();
        made << q.value(1).toString();
    }
    for (const QString& name : std::as_const(names))
        db.exec(QStringLiteral("DROP INDEX %1").arg(name));
    return made;
}

QStringList dropFolderIndexes(Database& db, const QString& alias, const TableDef& t)
{
    // The statement that made each, with the file's alias put before the index's name.
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(IF\\s+NOT\\s+EXISTS\\s+)?"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    QStringList made;
    QSqlQuery q = db.exec(QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                         "COLLATE NOCASE AND sql IS NOT NULL")
                              .arg(alias),
                          {t.name});
    while (nextRow(q)) {
        QString sql = q.value(1).toString();
        const QRegularExpressionMatch m = head.match(sql);
        if (!m.hasMatch())
            continue;
        sql.insert(m.capturedEnd(), alias + QLatin1Char('.'));
        names << q.value(0).toString();
        made << sql;
    }
    q = QSqlQuery();
    for (const QString& name : std::as_const(names))
        db.exec(QStringLiteral("DROP INDEX %1.%2").arg(alias, quoteIdentifier(name)));
    return made;
}

void makeIndexes(Database& db, const QStringList& made)
{
    for (const QString& sql : made)
        db.exec(sql);
}

// Every row of `t` from its file into its table on the server (emptied first), keys kept.
void copyToServer(App& app, Database& from, Database& to, const TableDef& t, Counter& count)
{
    QStringList fields;
    QStringList columns;
    for (const FieldDef& f : t.fields) {
        fields << quoteIdentifier(f.name);
        columns << serverFolded(f.name);
    }
    // The key: the file's row key, which a single-row table's `id` names as well.
    QStringList keys{QStringLiteral("rowid")};
    if (t.singleRow)
        keys.prepend(QStringLiteral("id"));
    const QString table = serverFoldedName(t);
    // Emptied at once, whatever it held; as much part of the transaction as the rows that
    // follow.
    to.exec(QStringLiteral("TRUNCATE %1").arg(table));
    const QStringList indexes = dropServerIndexes(to, t);
    Statement rows(from, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(fields.join(QStringLiteral(", ")),
                                                                                    quoteIdentifier(t.name)));
    const StatementRowsDropped dropped(rows);
    const QString copy = QStringLiteral("COPY %1 (%2, %3) FROM STDIN").arg(table, keys.join(QStringLiteral(", ")),
                                                                           columns.join(QStringLiteral(", ")));
    const int n = int(t.fields.size());
    bool stopped = false;
    const bool done = copyIntoServer(to, copy, [&](QByteArray& chunk, bool& stop) {
        while (chunk.size() < (1 << 18)) {
            if (!rows.step())
                return false;
            for (int k = 0; k < keys.size(); ++k) {
                appendNumber(chunk, rows.int64(0));
                chunk.append('\t');
            }
            for (int i = 0; i < n; ++i) {
                if (i > 0)
                    chunk.append('\t');
                appendValue(app, chunk, t, rows, i);
            }
            chunk.append('\n');
            try {
                count.row();
            } catch (const Stopped&) {
                stopped = stop = true;
                return false;
            }
        }
        return true;
    });
    if (!done || stopped)
        throw Stopped{};
    makeIndexes(to, indexes);
    // The server numbers the rows added later from past the highest key moved.
    to.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'rowid'), "
                           "COALESCE((SELECT max(rowid) FROM %2), 0) + 1, false)")
                .arg(serverSchema(t.file) + QLatin1Char('.') + t.name.toLower(), table));
}

// Reads one value of a COPY row in the text format from `p` up to the tab or the end of
// line that ends it, into `value`: a view of the row itself, or of `unescaped` where it
// holds escapes to undo; false for the null mark \N.
bool copyValue(const char*& p, const char* end, QByteArrayView& value, QByteArray& unescaped)
{
    const char* stop = p;
    bool escapes = false;
    while (stop != end && *stop != '\t' && *stop != '\n') {
        escapes = escapes || *stop == '\\';
        ++stop;
    }
    const char* from = p;
    p = stop == end ? end : stop + 1;
    if (!escapes) {
        value = QByteArrayView(from, stop - from);
        return true;
    }
    if (stop - from == 2 && from[1] == 'N')
        return false;
    unescaped.clear();
    for (const char* q = from; q != stop;) {
        if (*q != '\\' || q + 1 == stop) {
            unescaped.append(*q++);
            continue;
        }
        const char c = q[1];
        q += 2;
        switch (c) {
        case 'b': unescaped.append('\b'); break;
        case 'f': unescaped.append('\f'); break;
        case 'n': unescaped.append('\n'); break;
        case 'r': unescaped.append('\r'); break;
        case 't': unescaped.append('\t'); break;
        case 'v': unescaped.append('\v'); break;
        case 'x': {
            int v = 0;
            for (int k = 0; k < 2 && q != stop && std::isxdigit(uchar(*q)); ++k, ++q)
                v = v * 16 + (std::isdigit(uchar(*q)) ? *q - '0' : (std::tolower(uchar(*q)) - 'a' + 10));
            unescaped.append(char(v));
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                int v = c - '0';
                for (int k = 0; k < 2 && q != stop && *q >= '0' && *q <= '7'; ++k, ++q)
                    v = v * 8 + (*q - '0');
                unescaped.append(char(v));
            } else {
                unescaped.append(c);
            }
        }
    }
    value = unescaped;
    return true;
}

// Every row of `t` from the server into its file (emptied first), keys kept: one insert
// prepared once and stepped for each row, in the move's transaction.
void copyToFolder(Database& from, Database& to, const TableDef& t, Counter& count)
{
    QStringList fields;
    QStringList columns;
    for (const FieldDef& f : t.fields) {
        fields << quoteIdentifier(f.name);
        columns << serverFolded(f.name);
    }
    // The key: a single-row table's `id` (the file's row key), the row key elsewhere.
    const QString fromKey = t.singleRow ? QStringLiteral("id") : QStringLiteral("rowid");
    to.exec(QStringLiteral("DELETE FROM %1").arg(folderName(t)));
    const QStringList indexes = dropFolderIndexes(to, folderAlias(t.file), t);
    Statement insert(to, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4)")
                             .arg(folderName(t), t.singleRow ? QStringLiteral("id") : QStringLiteral("rowid"),
                                  fields.join(QStringLiteral(", ")),
                                  QStringList(fields.size() + 1, QStringLiteral("?")).join(QStringLiteral(", "))));
    const QString copy = QStringLiteral("COPY (SELECT %1, %2 FROM %3 ORDER BY %1) TO STDOUT")
                             .arg(fromKey, columns.join(QStringLiteral(", ")), serverFoldedName(t));
    const int n = int(t.fields.size());
    QByteArrayView value;
    QByteArray unescaped;
    bool stopped = false;
    const auto bindNumber = [&](int index, FieldType type) {
        const std::string_view s(value.data(), size_t(value.size()));
        qint64 whole = 0;
        double real = 0;
        if (type != FieldType::Real && parsesWhole(s, whole))
            insert.bindInt64(index, whole);
        else if (parsesWhole(s, real))
            insert.bindDouble(index, real);
        else
            insert.bindText(index, value);
    };
    copyFromServer(from, copy, [&](QByteArrayView row) {
        const char* p = row.data();
        const char* end = p + row.size();
        insert.clearBindings();
        if (copyValue(p, end, value, unescaped))
            bindNumber(1, FieldType::Integer);
        for (int i = 0; i < n; ++i) {
            if (!copyValue(p, end, value, unescaped))
                continue; // no value: the binding stays null
            const FieldType type = t.fields.at(i).type;
            if (type == FieldType::Real || type == FieldType::Integer || type == FieldType::Bool)
                bindNumber(i + 2, type);
            else
                insert.bindText(i + 2, value);
        }
        insert.step();
        insert.reset();
        try {
            count.row();
        } catch (const Stopped&) {
            stopped = true;
            return false;
        }
        return true;
    });
    if (stopped)
        throw Stopped{};
    makeIndexes(to, indexes);
}

// The folder's data files, attached to the settings file's connection so that the move
// back is one transaction; detached again when it goes.
class AttachedFolder
{
public:
    explicit AttachedFolder(App& app)
        : m_db(app.data().local(DataFile::Prefs))
    {
        for (DataFile file : {DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp, DataFile::QVBarcode}) {
            app.data().local(file); // made complete before it is written
            m_db.attach(app.data().localPath(file), folderAlias(file));
            m_attached << folderAlias(file);
            m_db.exec(QStringLiteral("PRAGMA %1.cache_size = -262144").arg(folderAlias(file)));
        }
    }
    ~AttachedFolder()
    {
        for (const QString& alias : std::as_const(m_attached)) {
            try {
                m_db.detach(alias);
            } catch (const DbError& e) {
                logDroppedFailure(e);
            }
        }
    }
    Database& db() { return m_db; }

private:
    Database& m_db;
    QStringList m_attached;
};

Outcome failed(App& app, const DbError& e)
{
    return Outcome{false, false, describeFailure(app, e), {}};
}

// Every file of the folder that the move reads or writes, read whole: a damaged file
// could hand out rows twice or not at all, and the server would be blamed for what it
// then refuses. Empty when all are sound, else the message naming each file at fault.
QString folderFilesAtFault(App& app)
{
    QList<DataFile> files;
    for (const TableDef* t : sharedTables()) {
        if (!files.contains(t->file))
            files << t->file;
    }
    const QList<DataFolderStart::Problem> problems = DataFolderStart::checkDataFiles(app.dataFolder(), files);
    return problems.isEmpty() ? QString() : DataFolderStart::describe(app, problems, false);
}

} // namespace

double TableFigures::total() const
{
    double sum = 0;
    for (double s : sums)
        sum += s;
    return sum;
}

QList<TableFigures> serverFigures(App& app, const ServerAddress& server)
{
    Database& db = UtilityServer::connect(app, server);
    QList<TableFigures> out;
    for (const TableDef* t : sharedTables())
        out << figuresOf(db, serverName(*t), *t);
    return out;
}

QList<TableFigures> folderFigures(App& app)
{
    QList<TableFigures> out;
    for (const TableDef* t : sharedTables())
        out << figuresOf(app.data().local(t->file), quoteIdentifier(t->name), *t);
    return out;
}

Outcome toServer(App& app, const ServerAddress& server, const Progress& progress)
{
    Outcome out;
    try {
        if (const QString fault = folderFilesAtFault(app); !fault.isEmpty())
            return Outcome{false, false, fault, {}};
        const QList<TableFigures> before = folderFigures(app);
        Counter count(progress, rowsOf(before));
        Database& to = UtilityServer::connect(app, server);
        Transaction tx(to);
        const QList<const TableDef*> tables = sharedTables();
        for (int i = 0; i < tables.size(); ++i) {
            const TableDef& t = *tables.at(i);
            copyToServer(app, app.data().local(t.file), to, t, count);
            const TableFigures there = figuresOf(to, serverName(t), t);
            compare(before.at(i), there);
            out.figures << there;
        }
        count.tell();
        tx.commit();
    } catch (const DbError& e) {
        return failed(app, e);
    } catch (const Differs& d) {
        return Outcome{false, false, d.text, {}};
    } catch (const Stopped&) {
        return Outcome{false, true, {}, {}};
    }
    return out;
}

Outcome toFolder(App& app, const ServerAddress& server, const Progress& progress)
{
    Outcome out;
    try {
        if (const QString fault = folderFilesAtFault(app); !fault.isEmpty())
            return Outcome{false, false, fault, {}};
        const QList<TableFigures> before = serverFigures(app, server);
        Counter count(progress, rowsOf(before));
        Database& from = UtilityServer::connect(app, server);
        AttachedFolder folder(app);
        Database& to = folder.db();
        {
            Transaction tx(to);
            const QList<const TableDef*> tables = sharedTables();
            for (int i = 0; i < tables.size(); ++i) {
                const TableDef& t = *tables.at(i);
                copyToFolder(from, to, t, count);
                const TableFigures here = figuresOf(to, folderName(t), t);
                compare(before.at(i), here);
                out.figures << here;
            }
            count.tell();
            tx.commit();
        }
    } catch (const DbError& e) {
        return failed(app, e);
    } catch (const Differs& d) {
        return Outcome{false, false, d.text, {}};
    } catch (const Stopped&) {
        return Outcome{false, true, {}, {}};
    }
    return out;
}

} // namespace qv::ServerMove
