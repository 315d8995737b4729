#include "support/OtherStation.h"

#include "support/ServerStore.h"
#include "support/TestApp.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "platform/ScriptedDialogs.h"
#include "shell/ShellWiring.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qvtest {

AnotherStationHolds::AnotherStationHolds(TestApp& t, int flag)
{
    if (!onServerStore()) {
        const QString path = flag == 1 ? t.app().state().FlagFilePath1
            : flag == 2                ? t.app().state().FlagFilePath2
                                       : t.app().state().FlagFilePath3;
        m_fd = ::open(QFile::encodeName(t.app().data().resolve(path)).constData(), O_RDWR | O_CREAT, 0644);
        m_held = m_fd >= 0 && ::write(m_fd, " 1\r\n", 4) == 4 && ::flock(m_fd, LOCK_EX) == 0;
        return;
    }
    // A second program on the folder, started as the shop's tills start: on the server.
    m_other = std::make_unique<qv::App>(t.folder(), std::make_unique<qv::ScriptedDialogs>());
    qv::provideShellPorts(*m_other);
    startWithTheShopsChoice(*m_other);
    m_hold = std::make_unique<qv::InterlockHold>(*m_other, flag);
    m_held = bool(*m_hold);
}

AnotherStationHolds::~AnotherStationHolds()
{
    m_hold.reset();
    m_other.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace qvtest
