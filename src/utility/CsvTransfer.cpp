#include "utility/CsvTransfer.h"

#include "core/data/LanguageTexts.h"
#include "core/data/Schema.h"
#include "platform/Database.h"
#include "platform/Statement.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstring>
#include <optional>
#include <memory>
#include <map>

namespace qv::CsvTransfer {

namespace {

// Rows between two progress reports: often enough for the bar to move on a large table,
// seldom enough to cost nothing beside the rows themselves.
constexpr qint64 ProgressRows = 1000;
// Rows between two looks whether the work may go on (each look itself costs little).
constexpr qint64 GoingRows = 100;

// What stops an import: a quote never closed, text after a closing quote; a field the
// table lacks, a key field the map does not name; a record of another length than the
// map, a value with a NUL byte or one its field cannot take, a key no record holds; a
// file without records that would empty the table it replaces.
constexpr int QuoteNeverClosedText = 2579;
constexpr int TextAfterQuoteText = 2580;
constexpr int NoSuchFieldText = 2581;
constexpr int KeyNotMappedText = 2582;
constexpr int ItemCountText = 2583;
constexpr int NulByteText = 2584;
constexpr int DoesNotFitText = 2585;
constexpr int NoSuchKeyText = 2586;
constexpr int WouldEmptyText = 2587;

bool needsQuotes(const char* p, int n)
{
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

void appendItem(QByteArray& out, const char* p, int n)
{
    if (!needsQuotes(p, n)) {
        out.append(p, n);
        return;
    }
    out += '"';
    for (int i = 0; i < n; ++i) {
        if (p[i] == '"')
            out += '"';
        out += p[i];
    }
    out += '"';
}

// The characters of Windows-1252's bytes 0x80 to 0x9F; the five it leaves undefined keep
// their C1 code points, as Windows itself reads them.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Converts an item to the value its field stores; false when the text is not one.
// A file's item as the value its field takes: nothing when it does not fit.
struct Value
{
    enum class Kind { Null, Integer, Real, Text } kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray text;
};

std::optional<Value> valueOf(const QByteArray& item, const FieldDef* def)
{
    const FieldType type = def ? def->type : FieldType::Text;
    // SQLite would keep the NUL, but every reader of the text would stop at it.
    if (item.contains('\0'))
        return std::nullopt;
    Value v;
    if (type == FieldType::Text) {
        v.kind = Value::Kind::Text;
        v.text = item;
        return v;
    }
    const QByteArray t = item.trimmed();
    if (t.isEmpty())
        return v;
    bool ok = false;
    switch (type) {
    case FieldType::Integer:
        v.kind = Value::Kind::Integer;
        v.integer = t.toLongLong(&ok);
        break;
    case FieldType::Real:
        v.kind = Value::Kind::Real;
        v.real = t.toDouble(&ok);
        break;
    case FieldType::Bool: {
        const QByteArray l = t.toLower();
        v.kind = Value::Kind::Integer;
        ok = true;
        if (l == "1" || l == "-1" || l == "true" || l == "yes")
            v.integer = 1;
        else if (l == "0" || l == "false" || l == "no")
            v.integer = 0;
        else
            ok = false;
        break;
    }
    case FieldType::DateTime: {
        const QString s = QString::fromUtf8(t);
        ok = QDateTime::fromString(s, Qt::ISODate).isValid() || QDateTime::fromString(s, Qt::ISODateWithMs).isValid()
            || QDate::fromString(s, Qt::ISODate).isValid()
            || QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid();
        v.kind = Value::Kind::Text;
        v.text = t;
        break;
    }
    case FieldType::Text: break;
    }
    if (!ok)
        return std::nullopt;
    return v;
}

// Binds a file's item as the value its field takes to `target` (a Statement or a
// TableAppend); false when it does not fit.
template <typename Target>
bool bindItem(Target& target, int index, const QByteArray& item, const FieldDef* def)
{
    const std::optional<Value> v = valueOf(item, def);
    if (!v)
        return false;
    switch (v->kind) {
    case Value::Kind::Null: target.bindNull(index); break;
    case Value::Kind::Integer: target.bindInt64(index, v->integer); break;
    case Value::Kind::Real: target.bindDouble(index, v->real); break;
    case Value::Kind::Text: target.bindText(index, v->text); break;
    }
    return true;
}

} // namespace

QByteArray toUtf8(const QByteArray& content, QString* encoding)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(content);
    if (!utf8.hasError()) {
        *encoding = QStringLiteral("UTF-8");
        return content.startsWith("\xEF\xBB\xBF") ? content.mid(3) : content;
    }
    *encoding = QStringLiteral("Windows-1252");
    QString wide(content.size(), Qt::Uninitialized);
    QChar* out = wide.data();
    for (const char c : content) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return wide.toUtf8();
}

QByteArray quoted(const QByteArray& item)
{
    QByteArray out;
    appendItem(out, item.constData(), int(item.size()));
    return out;
}

Result exportTable(Database& db, const QString& table, const QStringList& fields, const QString& path, bool header,
                   const Progress& progress, const Going& going)
{
    Result result;
    try {
        if (!db.hasTable(table)) {
            result.error = QStringLiteral("%1: no table %2").arg(db.path(), table);
            return result;
        }
        // Each position reads its own column; positions naming nothing read NULL, so every
        // line keeps as many columns as the map has positions.
        QStringList select;
        for (const QString& f : fields) {
            const QString column = f.trimmed().isEmpty() ? QString() : db.columnName(table, f.trimmed());
            select << (column.isEmpty() ? QStringLiteral("NULL") : quoteIdentifier(column));
        }
        if (select.isEmpty()) {
            result.error = QStringLiteral("no fields");
            return result;
        }
        qint64 total = 0;
        if (progress) {
            total = db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(table))).toLongLong();
            progress(0, 0, total);
        }
        Statement rowsOf(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(select.join(QLatin1Char(',')), quoteIdentifier(table)));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            result.error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return result;
        }
        QByteArray buffer;
        buffer.reserve(1 << 20);
        const int n = int(fields.size());
        if (header) {
            for (int k = 0; k < n; ++k) {
                if (k)
                    buffer += ',';
                // The header names are always quoted: they are text for people, and the
                // import skips this record without reading it.
                buffer += '"' + fields[k].trimmed().toUtf8().replace("\"", "\"\"") + '"';
            }
            buffer += "\r\n";
        }
        qint64 rows = 0;
        bool written = true;
        try {
            while (written && rowsOf.step()) {
                for (int k = 0; k < n; ++k) {
                    if (k)
                        buffer += ',';
                    switch (rowsOf.type(k)) {
                    case Statement::Type::Null: break;
                    case Statement::Type::Integer: buffer += QByteArray::number(rowsOf.int64(k)); break;
                    case Statement::Type::Real:
                        buffer += QString::number(rowsOf.real(k), 'g', QLocale::FloatingPointShortest).toLatin1();
                        break;
                    case Statement::Type::Blob: {
                        const QByteArray bytes = rowsOf.blob(k);
                        appendItem(buffer, bytes.constData(), int(bytes.size()));
                        break;
                    }
                    case Statement::Type::Text: {
                        const QByteArrayView text = rowsOf.utf8(k);
                        appendItem(buffer, text.data(), int(text.size()));
                    }
                    }
                }
                buffer += "\r\n";
                ++rows;
                if (buffer.size() > (1 << 20) - 4096) {
                    written = file.write(buffer) == buffer.size();
                    buffer.clear();
                }
                if (progress && rows % ProgressRows == 0)
                    progress(rows, rows, total);
                if (going && rows % GoingRows == 0 && !going()) {
                    // The file is never written: one of another moment stays as it was.
                    file.cancelWriting();
                    result.stopped = true;
                    return result;
                }
            }
        } catch (const DbError&) {
            file.cancelWriting();
            throw;
        }
        if (!written || file.write(buffer) != buffer.size() || !file.commit()) {
            result.error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return result;
        }
        if (progress)
            progress(rows, rows, qMax(rows, total));
        result.ok = true;
        result.rows = rows;
    } catch (const DbError& e) {
        result.error = e.message();
    }
    return result;
}

Reader::Reader(const QByteArray& content)
    : m_begin(content.constData())
    , m_p(content.constData())
    , m_end(content.constData() + content.size())
{}

bool Reader::next(QList<QByteArray>& items)
{
    items.clear();
    if (m_p >= m_end)
        return false;
    ++m_record;
    QByteArray item;
    for (;;) {
        if (m_p < m_end && *m_p == '"') {
            ++m_p;
            for (;;) {
                const char* q = static_cast<const char*>(memchr(m_p, '"', size_t(m_end - m_p)));
                if (!q) {
                    m_error = QuoteNeverClosedText;
                    return false;
                }
                item.append(m_p, int(q - m_p));
                m_p = q + 1;
                if (m_p < m_end && *m_p == '"') {
                    item += '"';
                    ++m_p;
                    continue;
                }
                break;
            }
            if (m_p < m_end && *m_p != ',' && *m_p != '\r' && *m_p != '\n') {
                m_error = TextAfterQuoteText;
                return false;
            }
        } else {
            const char* s = m_p;
            while (m_p < m_end && *m_p != ',' && *m_p != '\r' && *m_p != '\n')
                ++m_p;
            item = QByteArray(s, int(m_p - s));
        }
        items << item;
        item.clear();
        if (m_p >= m_end)
            return true;
        if (*m_p == ',') {
            ++m_p;
            continue;
        }
        // A line end ends the record: CR LF, or a lone LF or CR.
        if (*m_p == '\r')
            ++m_p;
        if (m_p < m_end && *m_p == '\n')
            ++m_p;
        return true;
    }
}

Result importTable(const LanguageTexts& words, Database& db, const QString& table, const QStringList& fields,
                   const QString& path, Mode mode, const QString& keyField, bool header, const Progress& progress,
                   const Going& going)
{
    Result result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.fileUnreadable = true;
        result.error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return result;
    }
    if (!db.hasTable(table)) {
        result.error = QStringLiteral("%1: no table %2").arg(db.path(), table);
        return result;
    }
    const TableDef* def = Schema::instance().table(table);
    const int n = int(fields.size());
    // Map positions to the table's columns; a position naming a field the table lacks
    // stops the import before anything changes.
    QStringList columns(n);
    QList<const FieldDef*> defs(n, nullptr);
    for (int k = 0; k < n; ++k) {
        const QString f = fields[k].trimmed();
        if (f.isEmpty())
            continue;
        columns[k] = db.columnName(table, f);
        if (columns[k].isEmpty()) {
            result.error = words.text(NoSuchFieldText).arg(f);
            result.field = f;
            return result;
        }
        defs[k] = def ? def->field(columns[k]) : nullptr;
    }
    QString key;
    int keyPosition = -1;
    if (mode == Mode::ReplaceSelected) {
        key = db.columnName(table, keyField.trimmed());
        if (key.isEmpty()) {
            result.error = words.text(NoSuchFieldText).arg(keyField);
            result.field = keyField;
            return result;
        }
        for (int k = 0; k < n; ++k) {
            if (columns[k] == key)
                keyPosition = k;
        }
        if (keyPosition < 0) {
            result.error = words.text(KeyNotMappedText).arg(key);
            result.field = key;
            return result;
        }
    }
    const QByteArray content = toUtf8(file.readAll(), &result.encoding);
    file.close();

    QStringList used;
    for (const QString& c : columns) {
        if (!c.isEmpty())
            used << c;
    }
    Reader reader(content);
    const auto stop = [&](const QString& why, int position, const QByteArray& value) {
        result.error = why;
        result.record = reader.record();
        result.field = position >= 0 && position < n ? fields[position].trimmed() : QString();
        result.value = QString::fromUtf8(value).replace(QChar(0), QStringLiteral("\\0"));
    };
    try {
        const LargeWriteCache cache(db);
        Transaction transaction(db);
        if (mode == Mode::ReplaceAll)
            db.exec(QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(table)));
        std::unique_ptr<TableAppend> append;
        std::unique_ptr<Statement> find;
        std::map<QByteArray, std::unique_ptr<Statement>> updates;
        QByteArray filled;
        if (mode != Mode::ReplaceSelected) {
            append = std::make_unique<TableAppend>(db, table, used);
        } else {
            find = std::make_unique<Statement>(db, QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ? ORDER BY rowid LIMIT 1")
                                                       .arg(quoteIdentifier(table), quoteIdentifier(key)));
        }
        QList<QByteArray> items;
        bool skipHeader = header;
        qint64 stored = 0;
        const auto refused = [&](int k) {
            stop(words.text(items[k].contains('\0') ? NulByteText : DoesNotFitText), k, items[k]);
            return result;
        };
        while (reader.next(items)) {
            if (skipHeader) {
                skipHeader = false;
                continue;
            }
            // A blank line between records holds no record.
            if (items.size() == 1 && items[0].isEmpty() && n > 1)
                continue;
            if (items.size() != n) {
                stop(words.text(ItemCountText).arg(items.size()).arg(n), -1, {});
                return result;
            }
            if (mode != Mode::ReplaceSelected) {
                int bind = 0;
                for (int k = 0; k < n; ++k) {
                    if (!columns[k].isEmpty() && !bindItem(*append, ++bind, items[k], defs[k]))
                        return refused(k);
                }
                try {
                    append->add();
                } catch (const DbError& e) {
                    stop(e.message(), -1, {});
                    return result;
                }
            } else {
                if (!bindItem(*find, 1, items[keyPosition], defs[keyPosition])) {
                    stop(words.text(DoesNotFitText), keyPosition, items[keyPosition]);
                    return result;
                }
                const bool found = find->step();
                const qint64 rowid = found ? find->int64(0) : 0;
                find->reset();
                if (!found) {
                    stop(words.text(NoSuchKeyText), keyPosition, items[keyPosition]);
                    return result;
                }
                // An empty item leaves its field as it was. The positions that hold an
                // item pick the statement: a file has few such patterns, each prepared once.
                filled.fill('\0', n);
                bool any = false;
                for (int k = 0; k < n; ++k) {
                    if (!columns[k].isEmpty() && !items[k].isEmpty()) {
                        filled[k] = 1;
                        any = true;
                    }
                }
                if (any) {
                    std::unique_ptr<Statement>& update = updates[filled];
                    if (!update) {
                        QStringList sets;
                        for (int k = 0; k < n; ++k) {
                            if (filled[k])
                                sets << quoteIdentifier(columns[k]) + QStringLiteral(" = ?");
                        }
                        update = std::make_unique<Statement>(db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                                                     .arg(quoteIdentifier(table), sets.join(QLatin1Char(','))));
                    }
                    int bind = 0;
                    for (int k = 0; k < n; ++k) {
                        if (filled[k] && !bindItem(*update, ++bind, items[k], defs[k]))
                            return refused(k);
                    }
                    update->bindInt64(++bind, rowid);
                    try {
                        update->step();
                        update->reset();
                    } catch (const DbError& e) {
                        stop(e.message(), -1, {});
                        return result;
                    }
                }
            }
            ++stored;
            if (progress && stored % ProgressRows == 0)
                progress(stored, reader.position(), content.size());
            if (going && stored % GoingRows == 0 && !going()) {
                // Rolled back with the transaction: the table is as it was.
                result.stopped = true;
                return result;
            }
        }
        if (reader.error()) {
            stop(words.text(reader.error()), -1, {});
            return result;
        }
        if (append)
            append->finish();
        // An empty file (or one holding only its header) would leave the table empty and
        // call that a success.
        if (mode == Mode::ReplaceAll && stored == 0) {
            result.error = words.text(WouldEmptyText).arg(table);
            return result;
        }
        transaction.commit();
        result.ok = true;
        result.rows = stored;
        if (progress)
            progress(stored, content.size(), content.size());
    } catch (const DbError& e) {
        result.ok = false;
        result.error = e.message();
    }
    return result;
}

} // namespace qv::CsvTransfer
