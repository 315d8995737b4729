#pragma once

#include "sale/touch/ScannedItem.h"

#include <QList>
#include <QObject>

class QEventLoop;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qv {

class App;
class ItemQuery;

// The "Select Item" chooser of the sale screens that sell a typed or scanned code (the
// touch screens, the Stock Selector, the Sales Schedule): a frame over the middle of the
// screen with the item's name, "<<", "<", ">", ">>" and OK. While it waits for OK the
// screen's other controls are locked and the event loop runs, so the operator steps among
// the items that share the barcode; OK, which holds the keyboard (Enter confirms), sells
// the one shown.
class SelectItemChooser : public QObject
{
    Q_OBJECT
public:
    // Builds the frame, hidden, on `host` under the object name `frameName`.
    SelectItemChooser(App& app, QWidget& host, const QString& frameName);
    // A wait still running ends (as if nothing were chosen) when the chooser goes.
    ~SelectItemChooser() override;

    // Places the frame on the host (twips) and lays out the name and buttons within it.
    void place(double left, double top, double width, double height);

    // Shows the frame on `choice`, locks `locks` and returns when OK is pressed.
    void run(SelectItemChoice& choice, const QList<QWidget*>& locks);
    bool open() const { return m_loop != nullptr; }

    // The code lookup of the screen's entry box (LookUpEntryCode) with this chooser for a
    // shared barcode: the query bound to the station's price level and item number, the
    // forced Auto or Man mode switched through the screen's Auto/Man button.
    LookUpResult lookUp(ItemQuery& query, const QString& code, const QList<QWidget*>& locks, QPushButton* autoMan,
                        const std::function<void()>& toggleAutoMan);

    QGroupBox* Frame = nullptr;
    QLineEdit* SelectName = nullptr;
    QPushButton* SelectFirst = nullptr;
    QPushButton* SelectPrevious = nullptr;
    QPushButton* SelectNext = nullptr;
    QPushButton* SelectLast = nullptr;
    QPushButton* SelectOK = nullptr;

private:
    // Shows the item chosen and gives OK the keyboard.
    void showChoice();
    void step(void (SelectItemChoice::*move)());

    App& m_app;
    SelectItemChoice* m_choice = nullptr;
    QEventLoop* m_loop = nullptr;
};

} // namespace qv
