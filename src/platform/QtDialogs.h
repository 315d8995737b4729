#pragma once

#include "platform/Dialogs.h"

namespace qv {

// The real dialogs: Qt message boxes, input boxes and file choosers.
class QtDialogs : public Dialogs
{
public:
    Answer show(const Message& message, Buttons buttons) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText,
                                 bool masked) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString folderName(const QString& title, const QString& folder) override;
    std::optional<int> choosePrinter(const QStringList& printers, int current) override;
    std::optional<int> chooseOne(const QString& title, const QStringList& choices) override;
};

} // namespace qv
