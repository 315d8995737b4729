#pragma once

#include "platform/Seam.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

class LanguageTexts;

// Reads the Access (Jet) files that older installations and their backups hold. Jet is
// read through the mdbtools programs: `mdb-tables` lists a file's tables and
// `mdb-export` writes each one as comma-separated text, which one reader here turns into
// values. A Jet file is taken in whole into a new SQLite file, so that the restore reads
// it as it reads any backup of ours.
namespace JetReader {

struct Table
{
    QStringList columns;
    QList<QVariantList> rows;
};

// Reads the text `mdb-export` writes: a header line of field names, then one line per
// row. A quoted value is text (a doubled quote inside stands for one, and line breaks
// inside stay in the value); an unquoted empty value is Null; an unquoted value is a
// whole number, a decimal number with "." or, failing both, text. False with the line
// number and the reason in `error` when a line does not hold one value per field or a
// quote is left open, said in `words`.
bool parseExport(const LanguageTexts& words, const QByteArray& text, Table* table, QString* error);

// The folder of the mdbtools programs; empty: found on the search path.
extern Seam<QString> toolFolder;

// Whether `path` starts as a Jet or Access database does.
bool isJetFile(const QString& path);
// Whether `path` starts as an SQLite database does.
bool isSqliteFile(const QString& path);

// The names of the tables of the Jet file `path`, in the file's order. False with the
// reason when mdbtools is missing or cannot read the file.
bool tableNames(const LanguageTexts& words, const QString& path, QStringList* names, QString* error);

// Writes every table of the Jet file `jetPath` with its rows into a new SQLite file at
// `sqlitePath`, in one transaction. False with the reason when a table cannot be read,
// leaving no file at `sqlitePath`.
bool convertToSqlite(const LanguageTexts& words, const QString& jetPath, const QString& sqlitePath, QString* error);

} // namespace JetReader

} // namespace qv
