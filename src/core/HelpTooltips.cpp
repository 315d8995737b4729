/*
 * Sets explanatory tooltips on registered controls when the pointer or a click reaches them,
 * provided `TooltipsAllowed` is 1 at that moment. The add methods end in addEntry, which stores
 * the text numbers by control and installs this object as event filter. From then on eventFilter
 * maps the object that got the event back to its control, compares the event with the entry's
 * trigger and leaves the rest to MouseOver.
 */
#include "core/HelpTooltips.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"

#include <QAbstractScrollArea>
#include <QEvent>

namespace qv {

void TooltipsFromSetting(App& app)
{
    // `Global` is found by the data-path rule: a station on the server's settings reads
    // the server's choice.
    const QVariant allowed = databaseFor(app, QStringLiteral("Global"))
                                 .scalar(QStringLiteral("SELECT \"YN2\" FROM \"Global\" ORDER BY rowid LIMIT 1"));
    if (variantFlag(allowed))
        app.state().TooltipsAllowed = 1;
}

HelpTooltips::HelpTooltips(App& app, QObject* parent)
    : QObject(parent)
    , m_app(app)
{
}

HelpTooltips::~HelpTooltips() = default;

void HelpTooltips::add(QWidget* control, int text, Trigger trigger)
{
    addEntry(control, Entry{control, text, 0, false, trigger});
}

void HelpTooltips::add(QWidget* control, int text1, int text2, Trigger trigger)
{
    addEntry(control, Entry{control, text1, text2, false, trigger});
}

void HelpTooltips::addWithTitle(QWidget* control, int text, Trigger trigger)
{
    addEntry(control, Entry{control, text, 0, true, trigger});
}

void HelpTooltips::addWithTitle(QWidget* control, int text1, int text2, Trigger trigger)
{
    addEntry(control, Entry{control, text1, text2, true, trigger});
}

void HelpTooltips::addEntry(QWidget* control, const Entry& entry)
{
    if (!control)
        return;
    // A control added again gets the new entry in place of the old one.
    m_entries.insert(control, entry);
    auto watch = [this, control](QObject* target) {
        // A second add must not connect the cleanup twice; the watch of the first one goes on
        // serving the new entry.
        if (m_watched.contains(target))
            return;
        m_watched.insert(target, control);
        target->installEventFilter(this);
        // A control that goes away takes its entry with it.
        connect(target, &QObject::destroyed, this, [this, target, control] {
            // The object is already being destroyed here, so both pointers serve as keys and for
            // comparison and are not dereferenced.
            m_watched.remove(target);
            if (target == control)
                m_entries.remove(control);
        });
    };
    watch(control);
    // The pointer over a list or grid is over its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        watch(area->viewport());
}

bool HelpTooltips::contains(QWidget* control) const
{
    return m_entries.contains(control);
}

QString HelpTooltips::textOf(const Entry& e) const
{
    // Entries hold text numbers, so the words and the title are looked up at the time of showing,
    // not when the control was added.
    QString text = m_app.text(e.text1);
    if (e.withTitle)
        text += QLatin1Char(' ') + m_app.state().AppTitle;
    if (e.text2 != 0)
        text += QLatin1Char(' ') + m_app.text(e.text2);
    return text;
}

QString HelpTooltips::helpText(QWidget* control) const
{
    const auto it = m_entries.constFind(control);
    return it == m_entries.constEnd() ? QString() : textOf(*it);
}

bool HelpTooltips::MouseOver(QWidget* control)
{
    if (m_app.state().TooltipsAllowed != 1)
        return false;
    // The lookup uses the address alone; the QPointer in the entry then tells whether the widget
    // still exists before it is touched.
    const auto it = m_entries.constFind(control);
    if (it == m_entries.constEnd() || !it->control)
        return false;
    control->setToolTip(textOf(*it));
    return true;
}

bool HelpTooltips::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter sees all events of a watched object, so the ones that can trigger nothing leave
    // before any lookup.
    if (type != QEvent::Enter && type != QEvent::ToolTip && type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    QWidget* control = m_watched.value(watched);
    if (!control)
        return QObject::eventFilter(watched, event);
    const auto it = m_entries.constFind(control);
    if (it == m_entries.constEnd())
        return QObject::eventFilter(watched, event);
    // ToolTip counts beside Enter because it arrives just before Qt shows the tip: if tooltips
    // were turned on while the pointer was already inside, the text is still set in time.
    const bool wanted = it->trigger == Trigger::Click ? type == QEvent::MouseButtonRelease
                                                      : (type == QEvent::Enter || type == QEvent::ToolTip);
    if (wanted)
        MouseOver(control);
    // The control still sees the event: the tooltip shows, the click clicks.
    return false;
}

} // namespace qv
