#include "shell/Form7.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "sale/items/SaleLine.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace qv {

bool Form7::keepScanKey(const QKeyEvent* event)
{
    // Only a character no control of this window took (a button holds the keyboard), and
    // only while OK would open the sale at once: a log-in that is due takes its own keys.
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint() || (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        || logInDue()) {
        m_keptScan.clear();
        return false;
    }
    m_keptScan += typed;
    return true;
}

void Form7::okWithKeptScan()
{
    App& a = app();
    const QString scan = std::exchange(m_keptScan, {});
    m_handedOver = false;
    Command1->click();
    if (!m_handedOver)
        return;
    // The sale screen's entry box takes the code and its Enter as the scanner gave them,
    // once the hand-over has given it the keyboard.
    QPointer<QLineEdit> box = SaleLine::entryBox(a, a.state().SaleScreenMode);
    if (!box)
        return;
    box->insert(scan);
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
}

} // namespace qv
