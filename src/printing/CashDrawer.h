#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace qv {

class App;

// Opening the till's cash drawer. The drawer hangs on a serial port, which is sent its
// opening code a number of times, or on the receipt printer, which opens it when it
// prints: there the printer's own drawer bytes go raw to its print queue through the
// print command (`lp -d QUEUE -o raw` by default; the command and queue are settings).
class CashDrawer
{
public:
    // The two drawer check boxes of the POS settings give the mode.
    enum class Mode { NotSetUp, Serial, PrinterCode, PrinterBlank };
    static Mode mode(App& app);

    enum class Outcome { Opened, NotSetUp, Refused, Failed };

    struct Options
    {
        bool askPassword = true;   // ask the administrator password when till access is restricted
        bool reportNotSetUp = true; // message 1279 when no drawer is set up
        bool reportFailure = true;  // message 1279 when the port or printer cannot be used
        QWidget* caller = nullptr;  // disabled while the password prompt waits
        // Printer modes: wait until the print command has handed the opening to the queue.
        // Without it the command, once started, finishes while the program goes on, and a
        // failure of it is logged: the drawer of a completed sale.
        bool waitForQueue = true;
    };

    // Runs one opening by the settings in force; the reason of a failure in `error`.
    static Outcome open(App& app, const Options& options, QString* error = nullptr);

    // What a printer-mode opening sends to the print queue.
    static QByteArray printerBytes(App& app, Mode mode, QString* error = nullptr);

    // The print command and its arguments for the queue (`lp -d QUEUE -o raw`).
    static QStringList printCommand(App& app, QString* error = nullptr);
};

// The drawer of the sale screens (the "Open Drawer [F8]" picture and F8): asks the
// password when till access is restricted, tells when no drawer is set up or it fails,
// and gives the keyboard back to the sale screen's `entry` box.
void OpenCashDrawerFromSaleScreen(App& app, QWidget* screen, QWidget* entry);

} // namespace qv
