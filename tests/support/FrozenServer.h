#pragma once

// A server that stops answering as a pulled cable or a hung machine does: every process of
// a test's own cluster stopped (SIGSTOP), connections taken and never answered.

#include <QString>

namespace qvtest {

class PrivateCluster;

class FrozenServer
{
public:
    // Freezes the cluster `c` until thaw() or until it goes.
    explicit FrozenServer(const PrivateCluster& c);
    ~FrozenServer();
    FrozenServer(const FrozenServer&) = delete;
    FrozenServer& operator=(const FrozenServer&) = delete;

    // Lets every process of the cluster go on (SIGCONT).
    void thaw();

private:
    QString m_folder;
    bool m_frozen = false;
};

} // namespace qvtest
