/*
 * Builds the modal Qt dialogs, runs them and turns their results into plain values. messageBox,
 * inputBox and fileChooser only set a dialog up; show, input and the file name methods call them
 * with parentWidget(), run exec and read the answer. The two list pickers go through
 * QInputDialog::getItem instead and answer with a position. Cancelling gives nullopt from the
 * methods that return an optional and an empty string from those that return a path.
 */
#include "platform/QtDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace qv {

std::unique_ptr<QMessageBox> QtDialogs::messageBox(const Message& message, Buttons buttons, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setText(message.text);
    box->setWindowTitle(message.title);
    switch (message.icon) {
    case Icon::None: box->setIcon(QMessageBox::NoIcon); break;
    case Icon::Critical: box->setIcon(QMessageBox::Critical); break;
    case Icon::Question: box->setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box->setIcon(QMessageBox::Warning); break;
    case Icon::Information: box->setIcon(QMessageBox::Information); break;
    }
    // The standard buttons take their captions from Qt's translations of the language.
    switch (buttons) {
    case Buttons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case Buttons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case Buttons::OkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    }
    // Has to follow setStandardButtons, since a default can only be a button the box already
    // holds. For Ok and OkCancel the flag is ignored, as they have no No button.
    if (message.defaultNo && (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel))
        box->setDefaultButton(QMessageBox::No);
    return box;
}

std::unique_ptr<QInputDialog> QtDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                                  bool masked, QWidget* parent)
{
    auto box = std::make_unique<QInputDialog>(parent);
    box->setWindowTitle(title);
    box->setLabelText(prompt);
    box->setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    box->setTextValue(defaultText);
    return box;
}

std::unique_ptr<QFileDialog> QtDialogs::fileChooser(FileChoice choice, const QString& title, const QString& folder,
                                                    const QString& filter, QWidget* parent)
{
    auto box = std::make_unique<QFileDialog>(parent, title, folder, filter);
    switch (choice) {
    case FileChoice::Open: box->setFileMode(QFileDialog::ExistingFile); break;
    case FileChoice::Save:
        // The file to save need not exist yet, so AnyFile accepts a new name where ExistingFile
        // would not.
        box->setAcceptMode(QFileDialog::AcceptSave);
        box->setFileMode(QFileDialog::AnyFile);
        break;
    case FileChoice::Folder:
        box->setFileMode(QFileDialog::Directory);
        // Qt heeds ShowDirsOnly only in the Directory file mode.
        box->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    return box;
}

Answer QtDialogs::show(const Message& message, Buttons buttons)
{
    const std::unique_ptr<QMessageBox> box = messageBox(message, buttons, parentWidget());
    switch (box->exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    // Ok has no case of its own and arrives here. In a YesNo box any other result counts as No, so
    // the caller never gets an Ok that the box did not offer.
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

std::optional<QString> QtDialogs::input(const QString& prompt, const QString& title, const QString& defaultText,
                                        bool masked)
{
    const std::unique_ptr<QInputDialog> box = inputBox(prompt, title, defaultText, masked, parentWidget());
    // Keeps a cancelled box (nullopt) apart from one accepted with nothing typed (an empty
    // string).
    if (box->exec() != QDialog::Accepted)
        return std::nullopt;
    return box->textValue();
}

namespace {

// Runs the dialog and gives the first selected path. value(0) yields an empty string for an empty
// selection, where at(0) would be out of range. The callers pass a temporary dialog, which lives
// until their return expression is evaluated.
QString chosenFile(QFileDialog& box)
{
    if (box.exec() != QDialog::Accepted)
        return {};
    return box.selectedFiles().value(0);
}

} // namespace

QString QtDialogs::openFileName(const QString& title, const QString& folder, const QString& filter)
{
    return chosenFile(*fileChooser(FileChoice::Open, title, folder, filter, parentWidget()));
}

QString QtDialogs::saveFileName(const QString& title, const QString& folder, const QString& filter)
{
    return chosenFile(*fileChooser(FileChoice::Save, title, folder, filter, parentWidget()));
}

QString QtDialogs::folderName(const QString& title, const QString& folder)
{
    return chosenFile(*fileChooser(FileChoice::Folder, title, folder, QString(), parentWidget()));
}

std::optional<int> QtDialogs::choosePrinter(const QStringList& printers, int current)
{
    // Must come before qBound, whose upper limit would be -1 for an empty list.
    if (printers.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The start row is clamped into the list: with three printers, -1 selects row 0 and 7 selects
    // row 2. The list is not editable, so the text that comes back is one of its entries and
    // indexOf finds it.
    const QString chosen = QInputDialog::getItem(parentWidget(), QString(), QString(), printers,
                                                 qBound(0, current, int(printers.size()) - 1), false, &ok);
    if (!ok)
        return std::nullopt;
    return int(printers.indexOf(chosen));
}

std::optional<int> QtDialogs::chooseOne(const QString& title, const QStringList& choices)
{
    if (choices.isEmpty())
        return std::nullopt;
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parentWidget(), title, title, choices, 0, false, &ok);
    if (!ok)
        return std::nullopt;
    return int(choices.indexOf(chosen));
}

} // namespace qv
