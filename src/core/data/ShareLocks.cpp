#include "core/data/ShareLocks.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace qv {

namespace {

// The table writes a blank, a tab, a line end and a backslash in a path as octal escapes.
QString unescaped(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == QLatin1Char('\\') && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += QChar(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool holds(const QString& mountPoint, const QString& path)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

QString lockOptionIn(const QString& options)
{
    for (const QString& option : options.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (option == QLatin1String("nolock") || option == QLatin1String("nobrl"))
            return option;
        if (option.startsWith(QLatin1String("local_lock=")) && option != QLatin1String("local_lock=none"))
            return option;
    }
    return {};
}

} // namespace

QString localOnlyLockOption(const QString& mountInfo, const QString& path)
{
    // A line: id, parent, device, root, mount point, mount options, optional fields, "-",
    // file system type, source, the file system's own options. Of the mounts that hold the
    // path the deepest counts, and of two on one point the later (it covers the other).
    int deepest = -1;
    QString option;
    for (const QStringView line : QStringView(mountInfo).split(QLatin1Char('\n'))) {
        const QStringList fields = line.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int dash = int(fields.indexOf(QStringLiteral("-")));
        if (fields.size() < 6 || dash < 6 || dash + 3 >= fields.size())
            continue;
        const QString mountPoint = unescaped(fields[4]);
        if (!holds(mountPoint, path) || mountPoint.size() < deepest)
            continue;
        deepest = int(mountPoint.size());
        option = lockOptionIn(fields[5]);
        if (option.isEmpty())
            option = lockOptionIn(fields[dash + 3]);
    }
    return option;
}

QString localOnlyLockOptionOf(const QString& folder, const QString& mountInfoPath)
{
    QFile table(mountInfoPath);
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QFileInfo info(folder);
    const QString path = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    return localOnlyLockOption(QString::fromLocal8Bit(table.readAll()), path);
}

} // namespace qv
