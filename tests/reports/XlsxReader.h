/*
 * Takes a path and returns cell values keyed by reference, in two stages: the archive is unpacked
 * into memory as a map from member name to bytes, then two XML parts are picked from that map by
 * name. The shared strings are collected before the sheet is walked, because its cells refer to
 * them by index. A file that cannot be opened, or has no end record, gives an empty result rather
 * than an error.
 */
#pragma once

// Reads a written workbook back: the .xlsx file opened as the zip it is, the first
// sheet's XML read cell by cell (shared or inline strings resolved).

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QtEndian>

#include <zlib.h>

namespace xlsxtest {

struct Cell
{
    QString type;  // "s" shared string, "inlineStr", "n" or empty for a number
    QString value; // the text, or the number as written
    int style = 0;
};

// The members of a zip archive by name, uncompressed.
inline QHash<QString, QByteArray> unzip(const QString& path)
{
    QHash<QString, QByteArray> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray zip = f.readAll();
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    // The end record is at least 22 bytes long and may be followed by a comment, so its signature
    // is sought backwards from the last place it fits.
    qsizetype end = zip.size() - 22;
    while (end >= 0 && u32(end) != 0x06054b50)
        --end;
    if (end < 0)
        return out;
    const int entries = u16(end + 10);
    qsizetype at = u32(end + 16);
    for (int i = 0; i < entries && u32(at) == 0x02014b50; ++i) {
        const int method = u16(at + 10);
        const quint32 packed = u32(at + 20);
        const quint32 size = u32(at + 24);
        const int nameLength = u16(at + 28);
        const int extraLength = u16(at + 30);
        const int commentLength = u16(at + 32);
        const quint32 local = u32(at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // The local header repeats the name and extra lengths, and its extra field may differ from
        // the directory's, so its own are used: local 100, name 19, extra 0 puts the data at 149.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        QByteArray content;
        if (method == 0) {
            content = zip.mid(data, packed);
        } else {
            content.resize(size);
            z_stream z{};
            // Negative window bits select raw deflate, as zip members carry no zlib header.
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef*>(content.data());
            z.avail_out = size;
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
        }
        out.insert(name, content);
        at += 46 + nameLength + extraLength + commentLength;
    }
    return out;
}

// The cells of the first sheet by reference ("A1", "B2").
inline QHash<QString, Cell> readSheet(const QString& path)
{
    const QHash<QString, QByteArray> files = unzip(path);
    QStringList shared;
    {
        QXmlStreamReader x(files.value(QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("t"))
                shared << x.readElementText();
        }
    }
    QHash<QString, Cell> cells;
    QXmlStreamReader x(files.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    Cell cell;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QStringLiteral("r")).toString();
            cell = Cell{x.attributes().value(QStringLiteral("t")).toString(), QString(),
                        x.attributes().value(QStringLiteral("s")).toInt()};
        } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
            cell.value = x.readElementText();
            // The stored value is a zero-based index here: "2" takes the third string, and an
            // index outside the list gives an empty one.
            if (cell.type == QLatin1String("s"))
                cell.value = shared.value(cell.value.toInt());
        } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
            // Stored at the end tag, once the value has been read; a cell with only a style is
            // kept with an empty value.
            cells.insert(ref, cell);
        }
    }
    return cells;
}

} // namespace xlsxtest
