#pragma once

#include "core/data/Schema.h"
#include "platform/Database.h"

#include <QHash>
#include <QString>

#include <memory>

namespace qv {

// The open databases of one program: each file opened on first use and kept until exit.
// Files of the data folder are found without regard to case and created with one spelling;
// remote files are ordinary mounted paths.
class DataFiles
{
public:
    explicit DataFiles(const QString& dataFolder);
    ~DataFiles();

    const QString& dataFolder() const { return m_folder; }

    // The local file of the data folder: an existing file whose name matches the canonical
    // name without regard to case, else the canonical name.
    QString localPath(DataFile file) const;
    // A file name relative to the data folder (or absolute), found without regard to case.
    QString resolve(const QString& fileName) const;

    // The database of the data folder, opened (and its tables made complete) on first use;
    // a missing file is created with every table and default row.
    Database& local(DataFile file);
    // Any database file by path (remote folders); `kind` says which tables it must hold.
    // Throws DbError when the file is missing (unless it is one of the data folder's own
    // files) or empty: neither is ever made afresh here.
    Database& at(const QString& path, DataFile kind);

    // Creates the six files with every table and default row (first start), or adds what
    // an older file lacks.
    void createAll();
    void closeAll();

private:
    bool isOwnFile(const QString& absolutePath) const;
    void createComplete(const QString& path, DataFile kind);

    QString m_folder;
    QHash<QString, std::shared_ptr<Database>> m_open; // by absolute path
};

// Finds `name` in `folder` without regard to case; the path as it exists, or
// folder/name when nothing matches.
QString findCaseInsensitive(const QString& folder, const QString& name);

} // namespace qv
