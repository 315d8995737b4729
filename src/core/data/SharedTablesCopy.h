#pragma once

#include "core/data/Schema.h"
#include "platform/Database.h"

#include <QString>

#include <memory>
#include <optional>

namespace qv {

// A shop that keeps the tables its tills share on its database server keeps only stale
// copies of them in the data folder's files. What reads one of those files as a database of
// its own (the label writer's link) reads instead a copy of the shared tables, made in
// memory from one snapshot of the server, their fields named and compared as the folder's
// file declares them. On a folder, or for any other file, there is nothing to copy.
class SharedTablesCopy
{
public:
    // The copy for `file` when it is one of `dataFolder`'s own files and `server` (the shop's
    // server, when the station uses one) holds shared tables of it; nothing otherwise.
    static std::unique_ptr<SharedTablesCopy> forFile(const QString& file, const QString& dataFolder,
                                                     const std::optional<ServerAddress>& server);

    // Makes the copy afresh in `copy` (an SQLite database in memory): each shared table of
    // the file dropped and written again. What went wrong, or empty.
    QString refresh(Database& copy) const;

private:
    SharedTablesCopy(ServerAddress server, DataFile file);

    ServerAddress m_server;
    DataFile m_file;
};

} // namespace qv
