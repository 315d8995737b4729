#include "support/TestApp.h"
#include "shell/ShellWiring.h"

#include "core/Language.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qvtest {

QString sourceDir()
{
    const QString fromEnv = qEnvironmentVariable("QV_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(QV_SOURCE_DIR) : fromEnv;
}

TestApp::TestApp(bool createFiles)
    : m_dir(std::make_unique<QTemporaryDir>())
    , m_folder(m_dir->path())
{
    auto dialogs = std::make_unique<qv::ScriptedDialogs>();
    m_dialogs = dialogs.get();
    m_app = std::make_unique<qv::App>(m_folder.path(), std::move(dialogs));
    qv::provideShellPorts(*m_app);
    if (createFiles)
        m_app->data().createAll();
}

TestApp::TestApp(const QString& existingFolder)
    : m_folder(existingFolder)
{
    auto dialogs = std::make_unique<qv::ScriptedDialogs>();
    m_dialogs = dialogs.get();
    m_app = std::make_unique<qv::App>(m_folder.path(), std::move(dialogs));
    qv::provideShellPorts(*m_app);
}

TestApp::~TestApp()
{
    m_app.reset();
}

qv::Database& TestApp::db(qv::DataFile file)
{
    return m_app->data().local(file);
}

qint64 TestApp::insertRow(qv::DataFile file, const QString& table, const QVariantMap& fields)
{
    qv::Database& d = db(file);
    QStringList names;
    QVariantList values;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        names << qv::quoteIdentifier(it.key());
        values << it.value();
    }
    QSqlQuery q = names.isEmpty()
        ? d.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(qv::quoteIdentifier(table)))
        : d.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(qv::quoteIdentifier(table), names.join(QStringLiteral(", ")),
                          QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                 values);
    return q.lastInsertId().toLongLong();
}

void TestApp::writeSettingsRow(const QString& table, const QVariantMap& fields)
{
    QStringList sets;
    QVariantList values;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        sets << qv::quoteIdentifier(it.key()) + QStringLiteral(" = ?");
        values << it.value();
    }
    db(qv::DataFile::Prefs)
        .exec(QStringLiteral("UPDATE %1 SET %2").arg(qv::quoteIdentifier(table), sets.join(QStringLiteral(", "))),
              values);
    m_app->settings().load();
}

qint64 TestApp::addItem(const QVariantMap& fields)
{
    QVariantMap all{{QStringLiteral("Item"), QStringLiteral("Item")}, {QStringLiteral("Group"), QStringLiteral("Group 1")}};
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        all.insert(it.key(), it.value());
    return insertRow(qv::DataFile::Stock, QStringLiteral("Inventory"), all);
}

QList<QVariantMap> TestApp::rows(qv::DataFile file, const QString& table, const QString& where,
                                 const QVariantList& params)
{
    QString sql = QStringLiteral("SELECT * FROM %1").arg(qv::quoteIdentifier(table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY rowid");
    QSqlQuery q = db(file).exec(sql, params);
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap m;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i), r.value(i));
        out << m;
    }
    return out;
}

QVariantMap TestApp::row(qv::DataFile file, const QString& table, const QString& where, const QVariantList& params)
{
    const auto all = rows(file, table, where, params);
    return all.isEmpty() ? QVariantMap() : all.first();
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void switchInterlockOn(qv::App& app)
{
    qv::Settings& set = app.settings();
    const auto [table, field] = set.location(QStringLiteral("MultiUserInterlockOn"));
    set.storeField(table, field, 1);
    qv::CopyNetworkSettingsToState(app);
}

void TestApp::chooseLanguage(const QString& name)
{
    installLanguageFiles();
    writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("Group07"), name}});
    qv::SelectLanguage(app());
}

void TestApp::installLanguageFiles()
{
    const QString from = sourceDir() + QStringLiteral("/data/language");
    QDir().mkpath(path(QStringLiteral("language")));
    QDirIterator it(from, {QStringLiteral("*.txt")}, QDir::Files);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile::copy(f, path(QStringLiteral("language/") + QFileInfo(f).fileName()));
    }
}

} // namespace qvtest
