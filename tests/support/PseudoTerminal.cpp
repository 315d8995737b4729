#include "support/PseudoTerminal.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace qvtest {

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    int slave = -1;
    if (openpty(&m_master, &slave, name, nullptr, nullptr) == 0) {
        m_path = QString::fromLocal8Bit(name);
        ::close(slave); // the program opens it again by its path
    }
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_master >= 0)
        ::close(m_master);
}

QByteArray PseudoTerminal::read(qsizetype expected, int timeoutMs)
{
    QByteArray got;
    while (got.size() < expected) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            break;
        char buffer[512];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

} // namespace qvtest
