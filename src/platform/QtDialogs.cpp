#include "platform/QtDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace qv {

Answer QtDialogs::show(const Message& message, Buttons buttons)
{
    QMessageBox box(parentWidget());
    box.setText(message.text);
    box.setWindowTitle(message.title);
    switch (message.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    }
    if (message.defaultNo && (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel))
        box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

std::optional<QString> QtDialogs::input(const QString& prompt, const QString& title, const QString& defaultText,
                                        bool masked)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parentWidget(), title, prompt,
                                               masked ? QLineEdit::Password : QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::openFileName(const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parentWidget(), title, folder, filter);
}

QString QtDialogs::saveFileName(const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getSaveFileName(parentWidget(), title, folder, filter);
}

QString QtDialogs::folderName(const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parentWidget(), title, folder);
}

std::optional<int> QtDialogs::choosePrinter(const QStringList& printers, int current)
{
    if (printers.isEmpty())
        return std::nullopt;
    bool ok = false;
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
