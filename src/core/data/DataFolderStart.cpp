#include "core/data/DataFolderStart.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>
#include <future>
#include <vector>
#include <optional>
#include <unistd.h>

namespace qv {

namespace DataFolderStart {

namespace {

QAtomicInt checkConnections;

// Why the system refuses writes to `path`, or nothing when it allows them.
std::optional<QString> writeRefusal(const QString& path)
{
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(errno));
}

// SQLite's own check of one existing, writable file. The file is opened for writing as
// the programs open it, so that a transaction cut short by a crash is rolled back first
// (a read-only look would take the rollback journal it leaves for damage).
std::optional<Problem> checkFile(const QString& path)
{
    const QString connection = QStringLiteral("qv-check-%1").arg(checkConnections.fetchAndAddRelaxed(1));
    std::optional<Problem> problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        auto fault = [&](Problem::Kind kind, const QSqlError& error) {
            // Busy or locked: another program is writing it just now, which it could not
            // do with a damaged file; the check is left to the next start.
            const QString code = error.nativeErrorCode();
            if (code == QLatin1String("5") || code == QLatin1String("6"))
                return;
            problem = Problem{kind, path, error.databaseText().isEmpty() ? error.text() : error.databaseText()};
        };
        if (!db.open()) {
            fault(Problem::Kind::CannotOpen, db.lastError());
        } else {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("PRAGMA quick_check(5)"))) {
                fault(Problem::Kind::Damaged, q.lastError());
            } else {
                QStringList report;
                while (q.next())
                    report << q.value(0).toString();
                if (report != QStringList{QStringLiteral("ok")}) {
                    problem = Problem{Problem::Kind::Damaged, path, report.join(QStringLiteral("; "))};
                } else if (q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")) && q.next()
                           && q.value(0).toInt() == 0) {
                    problem = Problem{Problem::Kind::Empty, path, {}};
                }
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return problem;
}

QString joined(std::initializer_list<QString> parts)
{
    QStringList out;
    for (const QString& p : parts) {
        if (!p.isEmpty())
            out << p;
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

QList<DataFile> allDataFiles()
{
    return {DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp,
            DataFile::QVBarcode};
}

void clearReadOnlyMarks(const QString& dataFolder)
{
    ClearReadOnlyDataFiles(dataFolder);
    // The label writer's file is a data file of the folder as well.
    QFile f(findCaseInsensitive(dataFolder, canonicalFileName(DataFile::QVBarcode)));
    if (f.exists())
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

void installLanguageFiles(const QString& dataFolder)
{
    const QString folder = findCaseInsensitive(dataFolder, QStringLiteral("language"));
    QDirIterator it(LanguageTexts::shippedFolder(), QDir::Files);
    while (it.hasNext()) {
        const QString shipped = it.next();
        const QString name = QFileInfo(shipped).fileName();
        if (QFileInfo::exists(findCaseInsensitive(folder, name)))
            continue;
        if (!QDir().mkpath(folder))
            return;
        const QString target = QDir(folder).filePath(name);
        // Written under a temporary name and renamed, so that a start cut short never
        // leaves a half-written language file that would be taken as the language.
        const QString partial = target + QStringLiteral(".part");
        QFile::remove(partial);
        if (!QFile::copy(shipped, partial))
            continue;
        QFile(partial).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
        if (!QFile::rename(partial, target))
            QFile::remove(partial);
    }
}

QList<Problem> checkDataFiles(const QString& dataFolder, const QList<DataFile>& files)
{
    QList<Problem> problems;
    if (const auto refusal = writeRefusal(dataFolder))
        problems << Problem{Problem::Kind::FolderNotWritable, QDir(dataFolder).absolutePath(), *refusal};

    // A folder that holds none of the data files is new: its files are made at the first
    // use. Asked under the lock a first start creates them under, so that a folder half
    // made by another program starting just now is not taken for one that lost a file.
    bool newFolder = true;
    {
        const FolderCreationLock lock(dataFolder);
        newFolder = !DataFiles(dataFolder).anyDataFileExists();
    }
    std::vector<std::future<std::optional<Problem>>> checks;
    for (DataFile file : files) {
        const QString path = findCaseInsensitive(dataFolder, canonicalFileName(file));
        const QFileInfo fi(path);
        if (!fi.exists()) {
            if (!newFolder)
                problems << Problem{Problem::Kind::Missing, path, {}};
            continue;
        }
        if (fi.size() == 0) {
            problems << Problem{Problem::Kind::Empty, path, {}};
            continue;
        }
        if (const auto refusal = writeRefusal(path)) {
            problems << Problem{Problem::Kind::ReadOnly, path, *refusal};
            continue;
        }
        checks.push_back(std::async(std::launch::async, checkFile, path));
    }
    for (auto& check : checks) {
        if (const std::optional<Problem> p = check.get())
            problems << *p;
    }
    return problems;
}

QString describe(App& app, const QList<Problem>& problems, bool leaving)
{
    QStringList lines;
    bool restorable = false;
    bool permissions = false;
    for (const Problem& p : problems) {
        const QString path = QDir::toNativeSeparators(p.path);
        switch (p.kind) {
        case Problem::Kind::FolderNotWritable:
            lines << joined({app.text(2164), path, app.text(2165), p.cause});
            permissions = true;
            break;
        case Problem::Kind::ReadOnly:
            lines << joined({app.text(2160), path, app.text(2163), p.cause});
            permissions = true;
            break;
        case Problem::Kind::Empty:
            lines << joined({app.text(2160), path, app.text(2161)});
            restorable = true;
            break;
        case Problem::Kind::Missing:
            lines << joined({app.text(2160), path, app.text(2173)});
            restorable = true;
            break;
        case Problem::Kind::Damaged:
            lines << joined({app.text(2160), path, app.text(2162), p.cause});
            restorable = true;
            break;
        case Problem::Kind::CannotOpen:
            lines << joined({app.text(2160), path, app.text(2166), p.cause});
            break;
        }
    }
    if (restorable)
        lines << QString() << app.text(2167);
    if (permissions)
        lines << QString() << app.text(2168);
    if (leaving)
        lines << QString() << app.text(2169);
    return lines.join(QLatin1Char('\n'));
}

bool prepare(App& app)
{
    RuntimeState& s = app.state();
    if (s.AppTitle.isEmpty())
        s.AppTitle = QCoreApplication::applicationName();
    const QString folder = app.dataFolder();
    clearReadOnlyMarks(folder);
    installLanguageFiles(folder);
    QList<Problem> problems = checkDataFiles(folder, allDataFiles());
    if (problems.isEmpty()) {
        for (DataFile file : allDataFiles()) {
            try {
                app.data().local(file);
            } catch (const DbError& e) {
                problems << Problem{Problem::Kind::CannotOpen, app.data().localPath(file), e.message()};
            }
        }
    }
    if (problems.isEmpty())
        return true;
    app.data().closeAll();
    app.messageText(describe(app, problems), Icon::Critical);
    return false;
}

} // namespace DataFolderStart

} // namespace qv
