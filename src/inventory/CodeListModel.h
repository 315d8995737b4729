#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

namespace qv {

class App;

// The list of the Inwards Goods code box: every item's barcode (or stock number) in table
// order, read a part at a time as the list is scrolled, so that the window opens at once
// and holds only what was shown, however large the inventory.
class CodeListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    CodeListModel(App& app, QObject* parent = nullptr);

    // Starts the list again over `StockNo` (true) or `BarcodeNo` (false), with its first part read.
    void reset(bool stockNumbers);
    // The first code of the table, read without the list; empty when there is none.
    QString firstCode() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    // Reads up to `count` codes after the last row read; false when the read failed (the
    // list then ends there).
    bool readPart(int count, QStringList& codes, std::vector<qint64>& ids) const;

    App& m_app;
    bool m_stockNumbers = false;
    QStringList m_codes;
    qint64 m_lastId = 0; // the row id of the last record read
    bool m_complete = true;
};

} // namespace qv
