#pragma once

// The order the program's windows lie in, front one last: the toolkit sends a window an
// event when it is shown or raised, and the offscreen platform has no window manager to
// ask. Watch from before the windows of interest are shown.

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace qvtest {

class Stacking : public QObject
{
public:
    Stacking() { qApp->installEventFilter(this); }
    ~Stacking() override { qApp->removeEventFilter(this); }

    // The shown windows, the front one last.
    QList<QWidget*> shown() const
    {
        QList<QWidget*> windows;
        for (const QPointer<QWidget>& w : m_order)
            if (w && w->isVisible() && !w->isMinimized())
                windows << w.data();
        return windows;
    }

    // The names of the shown windows, the front one last.
    QStringList names() const
    {
        QStringList out;
        for (const QWidget* w : shown())
            out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        return out;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange) && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)) {
                m_order.removeAll(w);
                m_order.removeAll(nullptr);
                m_order << w;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QPointer<QWidget>> m_order;
};

} // namespace qvtest
