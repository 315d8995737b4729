#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>

#include <memory>
#include <optional>

namespace qv {

class SerialLine;

// The line settings of a serial port as the settings store them: "9600,N,8,1" (baud rate,
// parity N/E/O/M/S, data bits 5 to 8, stop bits 1, 1.5 or 2).
struct SerialSettings
{
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    // The settings text read; nullopt with a reason in `error` when it is not one.
    static std::optional<SerialSettings> parse(const QString& text, QString* error = nullptr);
    bool operator==(const SerialSettings&) const = default;
};

// A serial port written to by the till: the cash drawer and the EFTPOS terminal.
//
// The port is named as the settings name it: a port number n is the n-th serial port,
// "/dev/ttyS<n-1>" (port 1 is /dev/ttyS0; a number is taken to the nearest whole number).
// Any other text is a device: a path as it stands ("/dev/ttyUSB0", "/dev/serial/by-id/..."),
// or a bare device name below /dev ("ttyUSB0").
class SerialPort
{
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // The device path a port setting names; nullopt with a reason for a text that names
    // none (empty, or a number below 1).
    static std::optional<QString> devicePath(const QString& port, QString* error = nullptr);

    // Opens the port with the settings text; false with errorString() when the port or the
    // settings cannot be used. An open port is closed first.
    bool open(const QString& port, const QString& settings);
    // Writes all bytes and waits until they have left; false with errorString() on failure
    // or when the port is not open.
    bool output(const QByteArray& bytes);
    // Text goes out as its 8-bit (Latin-1) characters; false for a character outside them.
    bool output(const QString& text);
    void close();
    bool isOpen() const;
    // The device of the open (or last opened) port.
    QString portPath() const;
    QString errorString() const;

private:
    // The serial module's port, made at the first open.
    std::unique_ptr<SerialLine> m_port;
    QString m_path;
    QString m_error;
};

// How the drawer's opening code is turned into what the port is sent, by the code type
// of the drawer settings:
//   "Alpha", "Dec"  the code text exactly as typed;
//   "Chr", "Chr$"   one byte whose value is the code read as a whole number (0 to 255);
//   "Hex"           that number in upper-case hexadecimal digits ("27" -> "1B");
//   "Oct"           that number in octal digits ("8" -> "10").
// Any other type sends nothing (an empty result). nullopt, with a reason in `error`, when
// the code cannot be sent: not a whole number where one is needed, a negative number,
// a byte value beyond 255, or a character that has no 8-bit form.
std::optional<QByteArray> drawerOpeningBytes(const QString& charType, const QString& code,
                                             QString* error = nullptr);

// A settings text read as a whole number, the way the till reads port numbers and codes:
// surrounding blanks ignored, a fraction taken to the nearest whole number (a half to the
// even neighbour). nullopt for a text that is not a number.
std::optional<qint64> wholeNumber(const QString& text);

} // namespace qv
