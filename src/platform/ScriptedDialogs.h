#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QQueue>

#include <functional>

namespace qv {

// Dialogs for tests: every call is recorded; answers come from queues filled beforehand.
// With an empty queue a message answers Ok (Yes for a question), an input box Cancel,
// a file or folder choice nothing.
class ScriptedDialogs : public Dialogs
{
public:
    struct Call
    {
        enum Kind { Show, Input, OpenFile, SaveFile, Folder, Printer, Choose } kind;
        Message message;      // Show
        Buttons buttons = Buttons::Ok;
        QString prompt;       // Input, file dialogs, Choose: the prompt or title
        QStringList choices;  // Choose, Printer
    };

    Answer show(const Message& message, Buttons buttons) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText,
                                 bool masked) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString folderName(const QString& title, const QString& folder) override;
    std::optional<int> choosePrinter(const QStringList& printers, int current) override;
    std::optional<int> chooseOne(const QString& title, const QStringList& choices) override;

    QQueue<Answer> answers;
    QQueue<std::optional<QString>> inputs;
    QQueue<QString> files;
    QQueue<std::optional<int>> choices;
    // Run while a message is up, before it is answered: what the operator does meanwhile.
    std::function<void(const Message&)> whileShown;

    QList<Call> calls;
    // The language-text numbers of the messages shown, in order.
    QList<int> messageNumbers() const;
    void clear() { calls.clear(); }
};

} // namespace qv
