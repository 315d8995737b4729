#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QWidget;

namespace qv {

// Everything the user is asked or told goes through this one door. The real service
// shows Qt dialogs; the scripted one used by tests records each call and answers from
// a queue.
enum class Icon { None, Critical, Question, Exclamation, Information };

struct Message
{
    int number = 0;      // language-text number, 0 for a text that has none
    QString text;        // the text as shown
    Icon icon = Icon::None;
    QString title;
    bool defaultNo = false; // a Yes/No question whose default button is No
};

enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual Answer show(const Message& message, Buttons buttons = Buttons::Ok) = 0;
    // An input box: the typed text, or nullopt on Cancel. `masked` hides what is typed.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& defaultText = {}, bool masked = false) = 0;
    // File choice; empty when cancelled.
    virtual QString openFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString folderName(const QString& title, const QString& folder) = 0;
    // Printer choice: index into the installed printers, or nullopt when cancelled.
    virtual std::optional<int> choosePrinter(const QStringList& printers, int current) = 0;
    // Pick one of several texts (the "Select Item" chooser and similar); nullopt on cancel.
    virtual std::optional<int> chooseOne(const QString& title, const QStringList& choices) = 0;

    // The window the real dialogs are parented to.
    void setParentWidget(QWidget* parent) { m_parent = parent; }
    QWidget* parentWidget() const { return m_parent; }

private:
    QWidget* m_parent = nullptr;
};

} // namespace qv
