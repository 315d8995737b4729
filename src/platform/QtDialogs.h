/*
 * Declares the Qt version of the Dialogs interface. The overrides run a dialog to its end and
 * return the answer, while the static builders return one that is not yet shown and belongs to the
 * caller.
 */
#pragma once

#include "platform/Dialogs.h"

#include <memory>

// Forward declarations are enough for the unique_ptr return types, but code that lets a returned
// dialog be destroyed must include its Qt header.
class QFileDialog;
class QInputDialog;
class QMessageBox;

namespace qv {

// The real dialogs: Qt message boxes, input boxes and file choosers.
class QtDialogs : public Dialogs
{
public:
    Answer show(const Message& message, Buttons buttons) override;
    // nullopt means the box was cancelled; an accepted empty text is an empty string.
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText,
                                 bool masked) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString folderName(const QString& title, const QString& folder) override;
    // The answer is a position in `printers`, counted from 0.
    std::optional<int> choosePrinter(const QStringList& printers, int current) override;
    std::optional<int> chooseOne(const QString& title, const QStringList& choices) override;

    // The dialogs as they are shown, made but not yet shown (tests read their texts).
    static std::unique_ptr<QMessageBox> messageBox(const Message& message, Buttons buttons, QWidget* parent);
    static std::unique_ptr<QInputDialog> inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                                  bool masked, QWidget* parent);
    enum class FileChoice { Open, Save, Folder };
    static std::unique_ptr<QFileDialog> fileChooser(FileChoice choice, const QString& title, const QString& folder,
                                                    const QString& filter, QWidget* parent);
};

} // namespace qv
