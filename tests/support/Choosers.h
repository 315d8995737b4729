#pragma once

// Entries of the windows' lists picked the way the operator picks them.

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

namespace qvtest {

// A combo box's entry picked from the keyboard: the list opened (F4), the arrow keys down
// or up to the entry, Enter.
inline void chooseEntry(QComboBox* combo, int row)
{
    QVERIFY(row >= 0 && row < combo->count());
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F4);
    QAbstractItemView* view = combo->view();
    QVERIFY(view->isVisible());
    for (int at = view->currentIndex().row(); at != row; at += at < row ? 1 : -1)
        QTest::keyClick(view, at < row ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(!view->isVisible());
    QCOMPARE(combo->currentIndex(), row);
}

// The rows of a combo box whose entries read `caption`, in the order the list shows them.
inline QList<int> rowsReading(const QComboBox* combo, const QString& caption)
{
    QList<int> rows;
    for (int row = 0; row < combo->count(); ++row) {
        if (combo->itemText(row) == caption)
            rows << row;
    }
    return rows;
}

// An entry of a list clicked.
inline void clickEntry(QListWidget* list, QListWidgetItem* entry)
{
    list->scrollToItem(entry);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(entry).center());
}

} // namespace qvtest
