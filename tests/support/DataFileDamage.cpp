#include "support/DataFileDamage.h"

#include "support/TestApp.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "platform/Database.h"
#include "platform/ScriptedDialogs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace qvtest {

void fillInventoryPages(TestApp& t)
{
    qv::Database& stock = t.db(qv::DataFile::Stock);
    stock.begin();
    for (int i = 0; i < 400; ++i)
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1 with a longer name to fill pages").arg(i)}});
    stock.commit();
    t.app().data().closeAll();
}

QMap<QString, QByteArray> fingerprints(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        out.insert(name, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
    }
    return out;
}

void damageDataFile(const QString& path, const QString& how)
{
    if (how == QLatin1String("missing")) {
        QFile::remove(path);
    } else if (how == QLatin1String("truncate")) {
        QFile(path).resize(0);
    } else if (how == QLatin1String("garbage")) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QByteArray(8192, 'x'));
    } else if (how == QLatin1String("no tables")) {
        QFile::remove(path);
        qv::Database empty(path);
        empty.open();
        empty.exec(QStringLiteral("PRAGMA user_version = 1"));
        empty.close();
    } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite))
            return;
        for (qint64 page = 2; page < f.size() / 4096; page += 2) {
            f.seek(page * 4096 + 8);
            f.write(QByteArray(200, '\x7f'));
        }
    }
}

QString messageOfAWholeCheck(const QString& folder)
{
    qv::ScriptedDialogs* dialogs = nullptr;
    const std::unique_ptr<qv::App> app = programOn(folder, dialogs);
    if (qv::DataFolderStart::prepare(*app) || dialogs->calls.isEmpty())
        return {};
    return dialogs->calls.first().message.text;
}

std::unique_ptr<qv::App> programOn(const QString& folder, qv::ScriptedDialogs*& dialogs)
{
    auto d = std::make_unique<qv::ScriptedDialogs>();
    dialogs = d.get();
    return std::make_unique<qv::App>(folder, std::move(d));
}

DamagedFolder::DamagedFolder(int file, const QString& how)
{
    fillInventoryPages(t);
    if (file >= 0) {
        path = t.app().data().localPath(qv::DataFile(file));
        damageDataFile(path, how);
    }
    before = fingerprints(t.folder());
    app = programOn(t.folder(), dialogs);
}

} // namespace qvtest
