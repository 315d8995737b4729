#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace qv {

class App;

// The Main Menu's "Allow Tooltips" box (`AllowTooltips`, `Global.YN2`) as it loads: ticked,
// it turns the help tooltips on (`TooltipsAllowed` = 1); unticked it leaves the running
// state as it is (the menu's pictures may have turned them on for this run).
void TooltipsFromSetting(App& app);

// Help-mode tooltips: while `TooltipsAllowed` is 1, moving the pointer over a control
// sets its tooltip to an explanatory language text. While it is 0 nothing happens, so a
// tooltip set earlier stays.
//
// A window makes one HelpTooltips and adds its controls with their text numbers; the
// object watches each control (and the viewport of a scrolling one) through an event
// filter. A few controls answer a click instead of the pointer's arrival.
class HelpTooltips : public QObject
{
    Q_OBJECT
public:
    enum class Trigger {
        MouseOver, // the pointer enters the control
        Click,     // the control is clicked (labels)
    };

    explicit HelpTooltips(App& app, QObject* parent = nullptr);
    ~HelpTooltips() override;

    // Tooltip: language text n.
    void add(QWidget* control, int text, Trigger trigger = Trigger::MouseOver);
    // Tooltip: text 1, a blank and text 2.
    void add(QWidget* control, int text1, int text2, Trigger trigger = Trigger::MouseOver);
    // Tooltip: text n, a blank and `AppTitle`.
    void addWithTitle(QWidget* control, int text, Trigger trigger = Trigger::MouseOver);
    // Tooltip: text 1, a blank, `AppTitle`, a blank and text 2.
    void addWithTitle(QWidget* control, int text1, int text2, Trigger trigger = Trigger::MouseOver);

    // The handler of a control, as the pointer runs it: sets the tooltip when tooltips
    // are allowed. True when it set one.
    bool MouseOver(QWidget* control);
    // The help text a control gets, or an empty string for a control not added.
    QString helpText(QWidget* control) const;
    bool contains(QWidget* control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry
    {
        QPointer<QWidget> control;
        int text1 = 0;
        int text2 = 0; // 0: none
        bool withTitle = false;
        Trigger trigger = Trigger::MouseOver;
    };
    void addEntry(QWidget* control, const Entry& entry);
    QString textOf(const Entry& entry) const;

    App& m_app;
    QHash<const QWidget*, Entry> m_entries;
    QHash<const QObject*, QWidget*> m_watched; // watched object (control or viewport) -> control
};

} // namespace qv
