/*
 * Keeps the values in a string list model owned by the view and reaches them by row number. The
 * current row lives in the view's own selection, so nothing has to be kept in step with it.
 */
#include "registers/ValueListBox.h"

#include <QStringListModel>

namespace qv {

ValueListBox::ValueListBox(QWidget* parent)
    : QListView(parent)
    , m_model(new QStringListModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line: the view need not lay out each value's text for its height.
    setUniformItemSizes(true);
    connect(this, &QListView::clicked, this, [this] { emit valueClicked(); });
}

void ValueListBox::setValues(const QStringList& values)
{
    m_model->setStringList(values);
}

void ValueListBox::clear()
{
    m_model->setStringList({});
}

int ValueListBox::count() const
{
    return m_model->rowCount();
}

QString ValueListBox::text(int row) const
{
    // A row outside the list gives an invalid index, whose text is empty.
    return m_model->index(row).data().toString();
}

int ValueListBox::currentRow() const
{
    return currentIndex().row();
}

void ValueListBox::setCurrentRow(int row)
{
    // A row past the end clears the selection just as -1 does.
    if (row < 0 || row >= count()) {
        selectionModel()->clear();
        return;
    }
    setCurrentIndex(m_model->index(row));
}

QString ValueListBox::currentText() const
{
    return currentIndex().data().toString();
}

} // namespace qv
