#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

class Database;
class LanguageTexts;

// The comma-separated transfer files of the import/export window (RFC 4180): one record
// per line ending CR LF; an item is quoted, with its double quotes doubled, only when it
// holds a comma, a double quote, CR or LF; numbers are written as SQLite stores them,
// without locale separators. Column k of a file belongs to position k of the field map.
namespace CsvTransfer {

// Called now and then while a file is written or read, and once at the end: the rows
// written or stored so far, and how far the whole is done (`done` of `total`: rows of the
// table for an export, bytes of the file for an import).
using Progress = std::function<void(qint64 rows, qint64 done, qint64 total)>;
// Asked now and then whether the work may go on; false stops it with nothing written.
using Going = std::function<bool()>;

struct Result
{
    bool ok = false;
    qint64 rows = 0;      // rows written or stored
    QString error;        // why it stopped
    // Where an import stopped: the record (1-based, counting a header), the field and the
    // value that could not be taken.
    qint64 record = 0;
    QString field;
    QString value;
    bool fileUnreadable = false;
    // The encoding an import read the file in: "UTF-8", or "Windows-1252" for a file that
    // is not valid UTF-8 (the 8-bit code page of older exports).
    QString encoding;
    // Stopped because `going` said so: the file or the table is as it was.
    bool stopped = false;
};

// The item of one value for a file: quoted only when it must be.
QByteArray quoted(const QByteArray& item);

// Writes every row of `table` in its stored order. `fields` names the field at each
// position; an empty position (or a field the table lacks) gives an empty column. The
// file is written under a temporary name and replaces `path` only when complete.
Result exportTable(Database& db, const QString& table, const QStringList& fields, const QString& path, bool header,
                   const Progress& progress = {}, const Going& going = {});

enum class Mode { Append, ReplaceAll, ReplaceSelected };

// Reads `path` into `table` in one transaction: every record is stored or none. A record
// with another item count than `fields`, a value its field cannot take (a NUL byte in a
// text included), a field the table lacks or (Replace selected) a key that no row holds
// stops the import, rolls it back and says where. Replace all with a file that holds no
// record is refused: it would empty the table. A file that is not valid UTF-8 is read as
// Windows-1252, never stored as broken text. Why it stopped is said in `words`.
Result importTable(const LanguageTexts& words, Database& db, const QString& table, const QStringList& fields,
                   const QString& path, Mode mode, const QString& keyField, bool header, const Progress& progress = {},
                   const Going& going = {});

// The file's text in UTF-8: as it is when it is valid UTF-8 (a byte-order mark dropped),
// else converted from Windows-1252. `encoding` gets the name of the one used.
QByteArray toUtf8(const QByteArray& content, QString* encoding);

// Splits RFC 4180 text into records; a quoted item may span lines. False with `error`
// (the number of the language text that says it) on a quote that is never closed or
// text after a closing quote.
class Reader
{
public:
    explicit Reader(const QByteArray& content);
    // The next record's items; false at the end of the text or on an error.
    bool next(QList<QByteArray>& items);
    int error() const { return m_error; }
    qint64 record() const { return m_record; }
    // How many bytes of the text are read.
    qint64 position() const { return m_p - m_begin; }

private:
    const char* m_begin;
    const char* m_p;
    const char* m_end;
    int m_error = 0;
    qint64 m_record = 0;
};

} // namespace CsvTransfer

} // namespace qv
