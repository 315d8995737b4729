#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>

namespace qv {

// What the serial module gives the program: one port, opened with its line settings and
// written to. Kept to plain calls so that the program needs nothing of the serial-port
// library until a port is first opened.
class SerialLine
{
public:
    virtual ~SerialLine() = default;
    // Opens the device with the settings; false with the system's reason in `error`.
    virtual bool open(const QString& device, qint32 baudRate, QSerialPort::Parity parity,
                      QSerialPort::DataBits dataBits, QSerialPort::StopBits stopBits, QString* error) = 0;
    // Writes all bytes and waits up to `timeoutMs` at a time until they have left; false
    // with the system's reason in `error`.
    virtual bool write(const QByteArray& bytes, int timeoutMs, QString* error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

} // namespace qv

// The module's entry: a new, closed line, owned by the caller.
extern "C" qv::SerialLine* qvCreateSerialLine();
#define QV_SERIAL_MODULE "qvserial"
#define QV_SERIAL_ENTRY "qvCreateSerialLine"
