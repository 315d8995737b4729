#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace qv {

class Database;
class DbError;

// The Stock Selector's value list: every non-empty value of one inventory field, in
// alphabetical order without regard to case (then with case, then in the order the
// records were stored), each as often as records carry it. A large inventory holds too
// many values to read at once, so the list holds a run of neighbouring values and reads
// more as it is scrolled past either end, or a new run around the value a search finds.
// A short list is read whole.
class SelectorValues : public QAbstractListModel
{
public:
    // How many values one read takes.
    static constexpr int Page = 400;

    explicit SelectorValues(QObject* parent = nullptr);

    // Points the list at `field` of `table` in the database `db()` gives (asked anew at
    // each read, so a released file is opened again) and reads its first values.
    // Throws DbError when the values cannot be read; the list is then empty.
    void load(std::function<Database&()> db, const QString& table, const QString& field);
    void clear();

    // The values held now, in the list's order.
    const QStringList& values() const { return m_values; }
    bool atStart() const { return m_atStart; }
    bool atEnd() const { return m_atEnd; }

    // The row of the first value that begins with `typed`, without regard to case, read
    // into the list when it is not held yet; -1 when no value begins with it. Throws
    // DbError when the values cannot be read; the list then holds what it held.
    int findPrefix(const QString& typed);
    // Reads the values before the first one held; the number added at the top.
    int readBefore();
    // Called with the failure of a read made as the list is scrolled (fetchMore,
    // readBefore): the list keeps what it holds and reads no more at its ends until it is
    // read anew (load, findPrefix).
    void onReadFailure(std::function<void(const DbError&)> handler) { m_onReadFailure = std::move(handler); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Entry
    {
        QString value;
        qint64 rowId = 0;
    };
    // `where` narrows the field's non-empty values; `descending` reads backwards.
    std::vector<Entry> read(const QString& where, const QVariantList& params, bool descending, int limit) const;
    // `expr` compared letter case and all, on the engine of the list's table.
    QString exactCase(const QString& expr) const;
    std::vector<Entry> after(const Entry& e, int limit) const;
    std::vector<Entry> before(const Entry& e, int limit) const;
    void reset(std::vector<Entry> entries, bool atStart, bool atEnd);
    void readFailed(const DbError& error);

    std::function<Database&()> m_db;
    QString m_table;
    QString m_field;
    std::vector<Entry> m_entries;
    QStringList m_values; // the entries' values, for the list and its callers
    bool m_atStart = true;
    bool m_atEnd = true;
    bool m_readFailed = false;
    std::function<void(const DbError&)> m_onReadFailure;
};

} // namespace qv
