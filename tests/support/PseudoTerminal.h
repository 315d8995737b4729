#pragma once

#include <QByteArray>
#include <QString>

namespace qvtest {

// A pseudo-terminal pair standing in for a serial device (a cash drawer, an EFTPOS
// terminal): the program opens the terminal side by its path, the test reads what
// arrives at the other side.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The terminal side's device path; empty when no pair could be made.
    QString path() const { return m_path; }

    // What arrived, waiting up to `timeoutMs` for `expected` bytes.
    QByteArray read(qsizetype expected, int timeoutMs = 5000);

private:
    int m_master = -1;
    QString m_path;
};

} // namespace qvtest
