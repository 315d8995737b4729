#pragma once

#include "core/data/App.h"
#include "core/data/Schema.h"
#include "platform/ScriptedDialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

namespace qvtest {

// A temporary data folder with every data file created, an App on it and scripted
// dialogs. Every test starts from one.
class TestApp
{
public:
    // With `createFiles` false the folder is left empty (first-start tests).
    explicit TestApp(bool createFiles = true);
    // An App on the data folder of another test's TestApp, as a second program on the
    // same data (the folder is that test's and stays when this one goes). An empty folder
    // the test keeps becomes a new shop's, as TestApp() makes one.
    explicit TestApp(const QString& existingFolder);
    ~TestApp();

    qv::App& app() { return *m_app; }
    qv::ScriptedDialogs& dialogs() { return *m_dialogs; }
    QString folder() const { return m_folder.path(); }
    QString path(const QString& name) const { return m_folder.filePath(name); }
    qv::Database& db(qv::DataFile file);
    // The database that holds `table` of `file` (the server's, on the server store).
    qv::Database& dbOf(qv::DataFile file, const QString& table);

    // Adds an inventory item: `fields` override the defaults (a name, group "Group 1",
    // prices 0). Returns its row id.
    qint64 addItem(const QVariantMap& fields);
    // Inserts a row into any table; returns its row id.
    qint64 insertRow(qv::DataFile file, const QString& table, const QVariantMap& fields);
    // The rows of a table (or of a WHERE expression on it), each as column -> value.
    QList<QVariantMap> rows(qv::DataFile file, const QString& table, const QString& where = {},
                            const QVariantList& params = {});
    QVariantMap row(qv::DataFile file, const QString& table, const QString& where = {},
                    const QVariantList& params = {});
    // Writes fields of a one-row settings table of Prefs straight into the file and
    // rereads the settings record.
    void writeSettingsRow(const QString& table, const QVariantMap& fields);
    // On a run that keeps the shared tables on the shop's server, the station must still be
    // on the server when the test ends, and the data folder's own copies of those tables
    // hold what they held when it settled there: a road that left the server, or a write
    // that went to the folder instead, fails the test. A test that means to leave the
    // server (Local chosen, the server taken away) or to write the folder's own copies
    // (Utility's moves between them) says so first.
    void mayLeaveTheServer() { m_mayLeaveServer = true; }
    // The folder's copies of the shared tables taken as they now are (a test that rebuilt
    // one of the folder's files on purpose).
    void noteFolderCopies();
    // Copies the shipped language files into the data folder's language/ folder.
    void installLanguageFiles();
    // The shop's language `name` chosen as the POS settings page stores it, with the
    // shipped files installed, and its texts taken as the start takes them (Utility's
    // window takes them itself as it opens).
    void chooseLanguage(const QString& name);

private:
    QByteArray folderCopies();
    void checkStillOnServer();

    std::unique_ptr<QTemporaryDir> m_dir;
    QDir m_folder;
    qv::ScriptedDialogs* m_dialogs = nullptr;
    std::unique_ptr<qv::App> m_app;
    bool m_settledOnServer = false;
    bool m_mayLeaveServer = false;
    QByteArray m_folderCopies;
};

// The shop's multi-user interlock switched on as the Networking page stores it, and taken
// into the station's run-time copy (with the flag files' place) as the next start takes
// it, with the choice of data the station started with (Local, or Remote: on the shop's
// server when its settings name one).
void switchInterlockOn(qv::App& app);

// The database a till reads `file`'s rows from: on the shop's server (while the station is
// settled there) for a file whose tables the tills share, else the data folder's own file.
// Prefs stays the folder's: it holds the station's own settings (its shared tables are
// found by name: `storeOfTable`).
qv::Database& storeOf(qv::App& app, qv::DataFile file);
// The same for one table of `file`.
qv::Database& storeOfTable(qv::App& app, qv::DataFile file, const QString& table);

// The rows of a statement on either store, each as column -> value, every column named as
// the tables declare it (the server gives every name in lower case).
QList<QVariantMap> rowsOf(qv::Database& db, const QString& sql, const QVariantList& params = {});

// The source tree (for the shipped data files).
QString sourceDir();

// The objects given up with deleteLater (windows unloaded among them) deleted now, as the
// event loop deletes them once the handler that gave them up returns.
void flushDeletes();

} // namespace qvtest
