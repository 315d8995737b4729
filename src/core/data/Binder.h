#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QWidget;

namespace qv {

class App;
class Recordset;

// Ties controls to fields, as the preference pages and the record windows show them:
// the values are put into the controls when the window is entered (load) and the changed
// controls are written back when it is left (store). The controls are the edit buffer;
// nothing reaches the record before store().
//
// Sources: a table and field of the settings record (App::settings()) or a field of a
// Recordset's current row. Controls: QCheckBox (0/1), QLineEdit, QComboBox and QListWidget
// (the text shown), QLabel (shows only, never stored).
//
// A number field is shown, and its text read, with the system's decimal symbol (setting
// DecimalSymbol), never the machine's locale; an empty box stores NULL. When a changed box
// does not convert, store() reports it (beep and the given message), puts the focus on it
// and writes nothing of the row, so the user corrects it and no edit is lost.
//
// One field may be bound to several controls: all show the value on load, store() writes
// the one changed last, and afterwards every one of them shows what was stored.
// The value an editable list box stands for: the text of the entry it shows carries it
// where the entry is worded apart from the value it stores (a language's own name for its
// file); else the text shown or typed.
QString comboValue(const QComboBox& box);
// Shows `value` in an editable list box: the entry carrying it, or the one that reads
// so, or the text itself.
void showComboValue(QComboBox& box, const QString& value);

class Binder : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Auto, Text, Number, Flag };

    explicit Binder(App& app, QObject* parent = nullptr);
    ~Binder() override;

    // Binds a control to a field of the settings record. The table and field must exist
    // in the schema or the file; Kind::Auto takes the field's declared kind.
    void bind(QWidget* control, const QString& table, const QString& field, Kind kind = Kind::Auto);
    // Binds a control to a field of a recordset's current row (the recordset must outlive
    // the binder).
    void bind(QWidget* control, Recordset& records, const QString& field, Kind kind = Kind::Auto);

    // Shows every field in its controls; afterwards no control counts as changed.
    void load();
    // Shows the current values in the controls that hold no unsaved change (entering a
    // page again: what other pages stored shows, what was typed here stays).
    void refresh();

    // Writes the changed controls into their fields and stores the rows (settings tables in
    // the order they were first bound, then the recordsets). False, after telling the user
    // with message `failureMessage`, when a box does not convert or a row cannot be
    // stored; the controls keep their text either way.
    bool store(int failureMessage = 1277);
    // The same for the bound settings tables named (a page that stores only its Global3
    // row); recordset bindings are left alone.
    bool store(const QStringList& tables, int failureMessage = 1277);

    bool isChanged(const QWidget* control) const;
    bool hasChanges() const;
    // The first changed box of a number field whose text does not convert; nullptr when
    // every one does.
    QWidget* firstInvalid() const;
    QStringList tables() const;
    // Detailed reason of the last failed store (for the log; the user sees the message).
    QString lastError() const { return m_lastError; }

private:
    struct Binding;
    void add(std::unique_ptr<Binding> binding);
    void watch(Binding& binding);
    QVariant sourceValue(const Binding& binding) const;
    void show(Binding& binding);
    std::optional<QVariant> controlValue(const Binding& binding, QChar decimal) const;
    bool storeBindings(const QStringList& tables, bool withRecordsets, int failureMessage);
    void fail(int failureMessage, QWidget* focus, const QString& reason);
    static QString sourceKey(const Binding& binding);

    App& m_app;
    std::vector<std::unique_ptr<Binding>> m_bindings;
    quint64 m_changeCounter = 0;
    int m_loading = 0;
    QString m_lastError;
};

} // namespace qv
