#pragma once

#include "platform/Form.h"

#include <QStringList>

class QLabel;
class QPushButton;

namespace qv {

// "Installed Printer Types": the system's printers with the index numbers the printing
// settings store, written on the window's own surface by the Printing 2 page's List
// Printers. The page waits, disabled, until OK.
class Form12 : public Form
{
    Q_OBJECT
public:
    explicit Form12(App& app);

    void Form_Load() override;

    // Writes the heading and one line per installed printer (index, eight blanks, device
    // name) in Times New Roman at the screen print font size; the list is read afresh.
    void ListPrinters();
    // OK: the Printing 2 page is enabled again and the window goes.
    void Command1_Click();

    // The lines as written, heading first.
    const QStringList& lines() const { return m_lines; }

    QLabel* Label70 = nullptr;
    QPushButton* Command1 = nullptr; // &OK

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
    int m_fontSize = 9;
};

} // namespace qv
