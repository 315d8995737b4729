#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace qvtest {

// The folder the three programs are built in, beside the tests' own folder.
inline QString programFolder()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
}

// The built program `name` (Quorva, QVBarcode or Utility), to start as a process of its own.
inline QString programPath(const QString& name)
{
    return QDir(programFolder()).filePath(name);
}

} // namespace qvtest
