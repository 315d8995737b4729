/*
 * Finds a named entry point in a module library, loading the library at the first request and
 * answering later ones from a table kept for the life of the program. The first folder whose copy
 * loads wins. One mutex covers the whole lookup, so two threads cannot load the same module side
 * by side.
 */
#include "platform/Modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <memory>

namespace qv {

namespace Modules {

namespace {

QStringList folders()
{
    QStringList out;
    // applicationDirPath() needs an application object, so the program's own folder is left out
    // until there is one.
    if (QCoreApplication::instance())
        out << QCoreApplication::applicationDirPath();
#ifdef QV_MODULE_DIR
    out << QStringLiteral(QV_MODULE_DIR);
#endif
    return out;
}

} // namespace

QFunctionPointer entry(const char* name, const char* symbol, QString* error)
{
    static QMutex mutex;
    // Never unloaded: objects a module made may be alive until the program ends.
    static QHash<QByteArray, std::shared_ptr<QLibrary>> loaded;
    const QMutexLocker lock(&mutex);

    std::shared_ptr<QLibrary>& library = loaded[QByteArray(name)];
    // A failed load leaves a null pointer in the table, so the next request searches the folders
    // again.
    if (!library || !library->isLoaded()) {
        const QString file = QStringLiteral("lib%1.so").arg(QLatin1String(name));
        QString why = QStringLiteral("the module %1 was not found").arg(file);
        library.reset();
        for (const QString& folder : folders()) {
            const QString path = QDir(folder).filePath(file);
            if (!QFileInfo::exists(path))
                continue;
            auto candidate = std::make_shared<QLibrary>(path);
            if (candidate->load()) {
                library = candidate;
                break;
            }
            // A file that is there but does not load gives the more telling reason; the next
            // folder is still tried.
            why = candidate->errorString();
        }
        if (!library) {
            if (error)
                *error = why;
            return nullptr;
        }
    }
    const QFunctionPointer found = library->resolve(symbol);
    if (!found && error)
        *error = QStringLiteral("the module %1 has no entry %2").arg(library->fileName(), QLatin1String(symbol));
    return found;
}

} // namespace Modules

} // namespace qv
