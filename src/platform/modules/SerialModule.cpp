// The serial module: ports written with Qt Serial Port.
#include "platform/modules/SerialModule.h"

namespace {

class QtSerialLine final : public qv::SerialLine
{
public:
    bool open(const QString& device, qint32 baudRate, QSerialPort::Parity parity, QSerialPort::DataBits dataBits,
              QSerialPort::StopBits stopBits, QString* error) override
    {
        // QSerialPort refuses to open a port that is already open, so a line used again is closed
        // first.
        close();
        m_port.setPortName(device);
        m_port.setBaudRate(baudRate);
        m_port.setParity(parity);
        m_port.setDataBits(dataBits);
        m_port.setStopBits(stopBits);
        m_port.setFlowControl(QSerialPort::NoFlowControl);
        if (m_port.open(QIODevice::ReadWrite))
            return true;
        *error = m_port.errorString();
        return false;
    }

    bool write(const QByteArray& bytes, int timeoutMs, QString* error) override
    {
        // The port only buffers the bytes here; the loop below pushes them out.
        if (m_port.write(bytes) != bytes.size()) {
            *error = m_port.errorString();
            return false;
        }
        // Each wait has the full `timeoutMs`, so a long write that keeps moving may take longer
        // than that in all.
        while (m_port.bytesToWrite() > 0) {
            if (!m_port.waitForBytesWritten(timeoutMs)) {
                *error = m_port.errorString();
                return false;
            }
        }
        return true;
    }

    void close() override
    {
        if (m_port.isOpen())
            m_port.close();
    }

    bool isOpen() const override { return m_port.isOpen(); }

private:
    QSerialPort m_port;
};

} // namespace

// C linkage keeps the exported name unmangled, so it matches QV_SERIAL_ENTRY when looked up by
// name.
extern "C" Q_DECL_EXPORT qv::SerialLine* qvCreateSerialLine()
{
    return new QtSerialLine;
}
