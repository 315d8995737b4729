/*
 * Replays queued answers in order without opening a window. Each method records its call before it
 * takes an answer, so `calls` keeps one order across all kinds of dialog. File and folder choices
 * share one queue, as do the printer and list choices, so answers must be queued in the order the
 * calls come. clear() empties only the record; unused answers remain.
 */
#include "platform/ScriptedDialogs.h"

namespace qv {

Answer ScriptedDialogs::show(const Message& message, Buttons buttons)
{
    calls.push_back({Call::Show, message, buttons, {}, {}});
    // Runs before the queue is looked at, so it can still queue the answer to this message.
    if (whileShown)
        whileShown(message);
    if (!answers.isEmpty())
        return answers.dequeue();
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
}

std::optional<QString> ScriptedDialogs::input(const QString& prompt, const QString& title, const QString& defaultText,
                                              bool masked)
{
    Q_UNUSED(defaultText);
    Q_UNUSED(masked);
    Message box;
    box.title = title;
    calls.push_back({Call::Input, box, Buttons::Ok, prompt, {}});
    // A queued nullopt plays a cancelled box at a chosen step.
    if (!inputs.isEmpty())
        return inputs.dequeue();
    return std::nullopt;
}

QString ScriptedDialogs::openFileName(const QString& title, const QString& folder, const QString& filter)
{
    Q_UNUSED(folder);
    Q_UNUSED(filter);
    calls.push_back({Call::OpenFile, {}, Buttons::Ok, title, {}});
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedDialogs::saveFileName(const QString& title, const QString& folder, const QString& filter)
{
    Q_UNUSED(folder);
    Q_UNUSED(filter);
    calls.push_back({Call::SaveFile, {}, Buttons::Ok, title, {}});
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedDialogs::folderName(const QString& title, const QString& folder)
{
    Q_UNUSED(folder);
    calls.push_back({Call::Folder, {}, Buttons::Ok, title, {}});
    return files.isEmpty() ? QString() : files.dequeue();
}

std::optional<int> ScriptedDialogs::choosePrinter(const QStringList& printers, int current)
{
    Q_UNUSED(current);
    calls.push_back({Call::Printer, {}, Buttons::Ok, {}, printers});
    return choices.isEmpty() ? std::nullopt : choices.dequeue();
}

// Named `list` because `choices` would hide the queue read below.
std::optional<int> ScriptedDialogs::chooseOne(const QString& title, const QStringList& list)
{
    calls.push_back({Call::Choose, {}, Buttons::Ok, title, list});
    return choices.isEmpty() ? std::nullopt : choices.dequeue();
}

QList<int> ScriptedDialogs::messageNumbers() const
{
    QList<int> out;
    for (const Call& c : calls) {
        // Other kinds carry a message with no number set.
        if (c.kind == Call::Show)
            out << c.message.number;
    }
    return out;
}

} // namespace qv
