#pragma once

#include <QApplication>
#include <QString>

#include <functional>

namespace qv {

// The programs' application object. No exception leaves a window's handler into the event
// loop, where it would end the program with the sale and the customer at the counter: the
// innermost delivery that met it catches it, logs it and has the operator told that the
// step was not done (see setTeller), and the program goes on with its windows and their
// data as the unwinding left them (every transaction rolled back, every flag given back).
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Tells the operator that a step was not done, with what escaped (for the log and
    // the message); the program sets it once its language table is there. While none is
    // set, an exception goes on as it would without the guard.
    using Teller = std::function<void(const QString& what)>;
    static void setTeller(Teller teller);
    static bool hasTeller();
};

} // namespace qv
