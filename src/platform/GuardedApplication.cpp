#include "platform/GuardedApplication.h"

#include <QLoggingCategory>

#include <exception>
#include <typeinfo>
#include <utility>

namespace qv {

namespace {

Q_LOGGING_CATEGORY(escapedFaults, "qv.escaped")

GuardedApplication::Teller& teller()
{
    static GuardedApplication::Teller t;
    return t;
}

// The message the operator is shown is itself a window with its own events: a fault
// while it is up is logged only, never told on top of it.
bool telling = false;

void tell(const QString& what)
{
    qCCritical(escapedFaults).noquote() << "a step ended by an unexpected fault was not done:" << what;
    if (telling || !teller())
        return;
    telling = true;
    try {
        teller()(what);
    } catch (const std::exception& e) {
        qCCritical(escapedFaults).noquote() << "the fault could not be told:" << e.what();
    } catch (...) {
        qCCritical(escapedFaults) << "the fault could not be told";
    }
    telling = false;
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (!teller())
            throw;
        tell(QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(e.what()), QString::fromLatin1(typeid(e).name())));
    } catch (...) {
        if (!teller())
            throw;
        tell(QStringLiteral("an exception of an unknown kind"));
    }
    // Taken as handled: nothing passes the event on to a parent half-way through.
    return true;
}

void GuardedApplication::setTeller(Teller t)
{
    teller() = std::move(t);
}

bool GuardedApplication::hasTeller()
{
    return bool(teller());
}

} // namespace qv
