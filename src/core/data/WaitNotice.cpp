#include "core/data/WaitNotice.h"

#include "core/data/App.h"
#include "platform/Database.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <memory>

namespace qv {

namespace {

// "Waiting for another station to finish its update of %1..." (the data file).
constexpr int LockWaitText = 2903;
// How long a file is waited for before the notice names it.
constexpr int NameTheFileAfterMs = 1000;
// The notice goes this long after the last moment of the wait: the wait ends inside
// SQLite, which tells no one.
constexpr int NoticeOutlivesTheWaitMs = 200;

App* lockWaitsOf = nullptr;

// The notice of the wait under way, and what ends it once the waiting has stopped.
struct LockWaitShown
{
    WaitNotice notice;
    QTimer over;
};
std::unique_ptr<LockWaitShown> lockWaitShown;

void lockWaitGoesOn(App& app, const QString& file, int waitedMs)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (waitedMs >= NameTheFileAfterMs) {
        if (!lockWaitShown) {
            lockWaitShown = std::make_unique<LockWaitShown>();
            lockWaitShown->over.setSingleShot(true);
            QObject::connect(&lockWaitShown->over, &QTimer::timeout, [] {
                // Not from inside its own timer's signal: the timer goes with it.
                QTimer::singleShot(0, [] { lockWaitShown.reset(); });
            });
            lockWaitShown->notice.show(app.text(LockWaitText).arg(QDir::toNativeSeparators(file)));
        }
        lockWaitShown->over.start(NoticeOutlivesTheWaitMs);
    }
    // The windows paint and their timers run; what the operator types or clicks waits
    // for the end of the wait, as with the interlock's.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

WaitNotice::~WaitNotice()
{
    delete m_label;
}

void WaitNotice::show(const QString& text)
{
    if (m_label || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QWidget* window = QApplication::activeWindow();
    if (!window && QApplication::focusWidget())
        window = QApplication::focusWidget()->window();
    if (!window)
        return;
    auto* label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("InterlockWaitNotice"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setForegroundRole(QPalette::ToolTipText);
    label->setFrameShape(QFrame::Box);
    const int height = label->heightForWidth(window->width()) + 8;
    label->setGeometry(0, window->height() - height, window->width(), height);
    label->show();
    label->raise();
    m_label = label;
}

void showLockWaitsOf(App& app)
{
    lockWaitsOf = &app;
    Database::setLockWaitHook([&app](const QString& file, int waitedMs) { lockWaitGoesOn(app, file, waitedMs); });
}

void stopShowingLockWaitsOf(App& app)
{
    if (lockWaitsOf != &app)
        return;
    lockWaitsOf = nullptr;
    Database::setLockWaitHook({});
    lockWaitShown.reset();
}

} // namespace qv
