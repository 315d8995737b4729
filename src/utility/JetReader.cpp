/*
 * Turns a Jet or Access database into an SQLite one by running the mdbtools programs and parsing
 * the text they print. A conversion lists the tables, exports each as text, parses that text into
 * columns and rows, and inserts these into a table of the same name, all in one transaction. Both
 * tools run through one helper, which waits for the program and checks how it ended before handing
 * back its output. A failure comes back as false with a reason; inside the conversion it becomes a
 * DbError, so that nothing is committed and the half-made file is removed.
 */
#include "utility/JetReader.h"

#include "core/data/LanguageTexts.h"
#include "platform/Database.h"
#include "platform/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace qv::JetReader {

Seam<QString> toolFolder{QString()};

namespace {

// A stuck reader must not hold the maintenance window for ever.
constexpr int ToolTimeoutMs = 10 * 60 * 1000;

// What the reading of an Access file stops on: a tool of mdbtools that is not installed,
// that did not finish or ended with a code; a line of its output with a quote left open,
// with text after a closing quote, or with another number of values than the fields; an
// output without field names; and the table the failure was found in.
constexpr int ToolMissingText = 2588;
constexpr int ToolUnfinishedText = 2589;
constexpr int ExitCodeText = 2590;
constexpr int QuoteNotClosedText = 2591;
constexpr int TextAfterQuoteText = 2592;
constexpr int ValueCountText = 2593;
constexpr int NoFieldNamesText = 2594;
constexpr int TableUnreadText = 2595;

// Types a value that stood without quotes. 12 becomes a whole number and 1.50 a decimal one; a run
// of digits too long for 64 bits fails toLongLong and falls through to a double. What neither
// conversion accepts, such as a date with dashes and colons, stays text.
QVariant unquotedValue(const QByteArray& raw)
{
    if (raw.isEmpty())
        return QVariant(); // Null: mdbtools writes an empty text as ""
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = QString::fromUtf8(raw);
    if (whole.match(text).hasMatch()) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (ok)
            return n;
    }
    bool ok = false;
    const double d = text.toDouble(&ok); // QString::toDouble reads "." whatever the locale
    if (ok)
        return d;
    return text;
}

// Writes `out` just on success and `error` just on failure. With a tool folder set, the program is
// looked for there and not on the search path.
bool run(const LanguageTexts& words, const QString& tool, const QStringList& args, QByteArray* out, QString* error)
{
    const QString program
        = toolFolder.get().isEmpty() ? QStandardPaths::findExecutable(tool) : QDir(toolFolder.get()).filePath(tool);
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        *error = words.text(ToolMissingText).arg(tool);
        return false;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Numbers with "." and dates in the form asked for, whatever this computer's language.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted()) {
        *error = QStringLiteral("%1: %2").arg(tool, p.errorString());
        return false;
    }
    if (!p.waitForFinished(ToolTimeoutMs)) {
        // The second wait collects the killed process, so that the QProcess is not destroyed while
        // its program still runs.
        p.kill();
        p.waitForFinished();
        *error = words.text(ToolUnfinishedText).arg(tool);
        return false;
    }
    // A tool may have printed some rows before it crashed or gave up. The exit is therefore
    // checked before the output is taken, or a cut-off table would pass for a short one.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        *error = QStringLiteral("%1 %2: %3")
                     .arg(tool, args.join(QLatin1Char(' ')),
                          said.isEmpty() ? words.text(ExitCodeText).arg(p.exitCode()) : said);
        return false;
    }
    *out = p.readAllStandardOutput();
    return true;
}

bool startsWith(const QString& path, qint64 offset, const QByteArray& magic)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return false;
    return f.read(magic.size()) == magic;
}

} // namespace

bool parseExport(const LanguageTexts& words, const QByteArray& text, Table* table, QString* error)
{
    table->columns.clear();
    table->rows.clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    bool header = true;
    while (i < n) {
        // A quoted value may run over several lines, so the line where the record began is kept
        // apart from the running count. A message about an open quote or a wrong number of values
        // points to the beginning.
        const int recordLine = line;
        QVariantList record;
        QStringList names;
        // One record: values up to the line end that lies outside quotes.
        for (;;) {
            QVariant value;
            QByteArray raw;
            if (i < n && text[i] == '"') {
                ++i;
                bool closed = false;
                while (i < n) {
                    const char c = text[i];
                    if (c == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            raw += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == '\n')
                        ++line;
                    raw += c;
                    ++i;
                }
                if (!closed) {
                    *error = words.text(QuoteNotClosedText).arg(recordLine);
                    return false;
                }
                // A quoted value skips unquotedValue(), so a text such as "007" keeps its zeros.
                value = QString::fromUtf8(raw);
                if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                    *error = words.text(TextAfterQuoteText).arg(line);
                    return false;
                }
            } else {
                while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                    raw += text[i++];
                value = header ? QVariant(QString::fromUtf8(raw)) : unquotedValue(raw);
            }
            if (header)
                names << value.toString();
            else
                record << value;
            // A comma promises one more value even at the end of the line: 1, gives 1 and Null.
            if (i < n && text[i] == ',') {
                ++i;
                continue;
            }
            if (i < n && text[i] == '\r')
                ++i;
            if (i < n && text[i] == '\n') {
                ++i;
                ++line;
            }
            break;
        }
        if (header) {
            table->columns = names;
            header = false;
            continue;
        }
        // An empty line reads as one Null value, which makes it a row of a one-field table and an
        // error for a wider one.
        if (record.size() != table->columns.size()) {
            *error = words.text(ValueCountText).arg(recordLine).arg(record.size()).arg(table->columns.size());
            return false;
        }
        table->rows << record;
    }
    if (header) {
        *error = words.text(NoFieldNamesText);
        return false;
    }
    return true;
}

bool isJetFile(const QString& path)
{
    return startsWith(path, 4, QByteArrayLiteral("Standard Jet DB")) || startsWith(path, 4, QByteArrayLiteral("Standard ACE DB"));
}

bool isSqliteFile(const QString& path)
{
    // The length is given because the signature ends in a zero byte, at which a plain C string
    // would stop.
    return startsWith(path, 0, QByteArray("SQLite format 3\0", 16));
}

bool tableNames(const LanguageTexts& words, const QString& path, QStringList* names, QString* error)
{
    QByteArray out;
    if (!run(words, QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path}, &out, error))
        return false;
    names->clear();
    for (const QByteArray& line : out.split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (!name.isEmpty())
            names->append(name);
    }
    return true;
}

bool convertToSqlite(const LanguageTexts& words, const QString& jetPath, const QString& sqlitePath, QString* error)
{
    QStringList tables;
    if (!tableNames(words, jetPath, &tables, error))
        return false;
    QFile::remove(sqlitePath);
    bool ok = false;
    {
        // The inner block closes and destroys the database before a failed file is removed below.
        Database db(sqlitePath);
        try {
            db.open();
            Transaction t(db);
            for (const QString& name : tables) {
                QByteArray text;
                const QString dateFormat = QStringLiteral("%Y-%m-%d %H:%M:%S");
                if (!run(words, QStringLiteral("mdb-export"),
                         {QStringLiteral("-D"), dateFormat, QStringLiteral("-T"), dateFormat, QStringLiteral("-b"),
                          QStringLiteral("hex"), jetPath, name},
                         &text, error))
                    throw DbError(*error);
                Table table;
                if (!parseExport(words, text, &table, error))
                    throw DbError(words.text(TableUnreadText).arg(QFileInfo(jetPath).fileName(), name, *error));
                QStringList columns;
                QStringList marks;
                for (const QString& c : table.columns) {
                    columns << quoteIdentifier(c);
                    marks << QStringLiteral("?");
                }
                // The columns are declared without a type, so SQLite stores each value as it was
                // bound and does not turn the text 007 into the number 7.
                db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(name), columns.join(QLatin1Char(','))));
                Statement insert(db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoteIdentifier(name), marks.join(QLatin1Char(','))));
                for (const QVariantList& row : table.rows) {
                    for (int k = 0; k < row.size(); ++k)
                        insert.bind(k + 1, row[k]);
                    // The statement is prepared once per table; SQLite takes new values for it
                    // only after the reset.
                    insert.step();
                    insert.reset();
                    insert.clearBindings();
                }
            }
            t.commit();
            ok = true;
        } catch (const DbError& e) {
            *error = e.message();
        }
        db.close();
    }
    if (!ok)
        QFile::remove(sqlitePath);
    return ok;
}

} // namespace qv::JetReader
