#pragma once

#include <QListView>
#include <QStringList>

class QStringListModel;

namespace qv {

// The register's list of find values. A list widget makes an item object for every value
// and frees them one by one when it is cleared: at a hundred thousand customers that took
// more time than reading and sorting the values. This view shows the sorted values as they
// are, one line each, and picks by row.
class ValueListBox : public QListView
{
    Q_OBJECT

public:
    explicit ValueListBox(QWidget* parent = nullptr);

    void setValues(const QStringList& values);
    void clear();

    int count() const;
    QString text(int row) const;
    // The current row; -1 when none is current.
    int currentRow() const;
    // Makes `row` current and selected; -1 leaves none current or selected.
    void setCurrentRow(int row);
    // The current row's value; empty when none is current.
    QString currentText() const;

signals:
    // A value picked with the mouse.
    void valueClicked();

private:
    QStringListModel* m_model;
};

} // namespace qv
