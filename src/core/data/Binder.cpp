/*
 * Moves values between form controls and stored fields and keeps track of which controls hold an
 * edit not yet stored. bind checks a control and its field and watches the control's signals; load
 * and refresh go through show, which reads the source and marks the control clean. An edit stamps
 * its binding with a rising number. store picks the latest stamp per field, converts the picked
 * values, then writes them grouped by table or recordset and shows what was stored. m_loading and
 * each binding's structural count keep the binder's own writes and list filling from passing as
 * edits.
 */
#include "core/data/Binder.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "platform/NumberText.h"
#include "platform/Recordset.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace qv {

// One control tied to one field; table counts only while records is null. Each binding has its own
// heap block, because the slots made in watch hold its address while m_bindings grows.
struct Binder::Binding
{
    QPointer<QWidget> control;
    QString table;                // settings table; empty for a recordset
    Recordset* records = nullptr; // recordset source
    QString field;
    Kind kind = Kind::Text;
    quint64 changedAt = 0;        // 0: shows what the source holds
    int structural = 0;           // >0 while the control's list is being filled or emptied
};

namespace {

// Kind of a column from its declared SQLite type.
Binder::Kind kindOfDeclaredType(const QString& declared)
{
    const QString t = declared.toUpper();
    // Looks for a part of the word, as declarations vary: DECIMAL(10,2) contains DEC and gives
    // Number, VARCHAR(20) matches nothing and gives Text.
    if (t.contains(QLatin1String("INT")))
        return Binder::Kind::Number;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))
        || t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("DEC")))
        return Binder::Kind::Number;
    return Binder::Kind::Text;
}

// Kind of a field: the schema's declaration, else the column as the file declares it.
// Throws when the field exists in neither: a binding to a missing field is a mistake
// that must not pass silently.
Binder::Kind fieldKind(Database& db, const QString& table, const QString& field)
{
    if (const TableDef* def = Schema::instance().table(table)) {
        if (const FieldDef* f = def->field(field)) {
            switch (f->type) {
            case FieldType::Bool: return Binder::Kind::Flag;
            case FieldType::Integer: return Binder::Kind::Number;
            case FieldType::Real: return Binder::Kind::Number;
            case FieldType::Text:
            case FieldType::DateTime: return Binder::Kind::Text;
            }
        }
    }
    const QString column = db.columnName(table, field);
    if (column.isEmpty())
        throw std::invalid_argument(QStringLiteral("no field %1 in table %2").arg(field, table).toStdString());
    QSqlQuery q = db.exec(db.dialect().listColumnTypes(), {table});
    while (nextRow(q)) {
        if (q.value(0).toString().compare(column, Qt::CaseInsensitive) == 0)
            return kindOfDeclaredType(q.value(1).toString());
    }
    return Binder::Kind::Text;
}

QChar decimalSymbol(App& app)
{
    return NumberText::decimalSymbolFrom(app.settings().text(QStringLiteral("DecimalSymbol")));
}

bool isControlSupported(QWidget* w)
{
    return qobject_cast<QCheckBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
        || qobject_cast<QListWidget*>(w) || qobject_cast<QLabel*>(w);
}

QString controlText(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return comboValue(*c);
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentItem() ? l->currentItem()->text() : QString();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    return {};
}

} // namespace

// Goes by the text shown and not by the current index, since typing can leave the two apart. With
// an entry Deutsch carrying the string german.txt, showing Deutsch gives german.txt, while a typed
// Dansk that is in no entry gives Dansk. Data that is not a string is ignored.
QString comboValue(const QComboBox& box)
{
    const QString shown = box.currentText();
    const int i = box.findText(shown, Qt::MatchExactly);
    const QVariant value = i >= 0 ? box.itemData(i) : QVariant();
    return value.typeId() == QMetaType::QString ? value.toString() : shown;
}

// Carried data is tried before the wording, so an entry that carries the value goes before one
// that merely reads so. A value found in neither leaves the current index alone and changes only
// the edit text.
void showComboValue(QComboBox& box, const QString& value)
{
    int i = box.findData(value, Qt::UserRole, Qt::MatchExactly);
    if (i < 0)
        i = box.findText(value, Qt::MatchExactly);
    if (i >= 0)
        box.setCurrentIndex(i);
    box.setEditText(i >= 0 ? box.itemText(i) : value);
}

Binder::Binder(App& app, QObject* parent)
    : QObject(parent)
    , m_app(app)
{}

Binder::~Binder() = default;

void Binder::bind(QWidget* control, const QString& table, const QString& field, Kind kind)
{
    if (!control || !isControlSupported(control))
        throw std::invalid_argument("Binder: unsupported control");
    const bool settingsTable = std::any_of(Settings::tableNames().cbegin(), Settings::tableNames().cend(),
                                           [&](const QString& t) { return t.compare(table, Qt::CaseInsensitive) == 0; });
    if (!settingsTable)
        throw std::invalid_argument(QStringLiteral("%1 is not a settings table").arg(table).toStdString());
    auto b = std::make_unique<Binding>();
    // Looked up even when the caller gives a kind, because fieldKind throws for a field that
    // exists in neither schema nor file.
    const Kind declared = fieldKind(m_app.data().local(DataFile::Prefs), table, field);
    b->control = control;
    b->table = table;
    b->field = field;
    b->kind = kind == Kind::Auto ? declared : kind;
    add(std::move(b));
}

void Binder::bind(QWidget* control, Recordset& records, const QString& field, Kind kind)
{
    if (!control || !isControlSupported(control))
        throw std::invalid_argument("Binder: unsupported control");
    if (!records.hasField(field))
        throw std::invalid_argument(
            QStringLiteral("no field %1 in %2").arg(field, records.tableName()).toStdString());
    auto b = std::make_unique<Binding>();
    const Kind declared = fieldKind(records.database(), records.tableName(), field);
    b->control = control;
    b->records = &records;
    b->field = field;
    b->kind = kind == Kind::Auto ? declared : kind;
    add(std::move(b));
}

void Binder::add(std::unique_ptr<Binding> binding)
{
    Binding& b = *binding;
    m_bindings.push_back(std::move(binding));
    watch(b);
}

void Binder::watch(Binding& b)
{
    QWidget* w = b.control;
    Binding* p = &b;
    // Signals sent while show runs or the list changes are no edits. m_loading counts for the
    // whole binder, so a bound control changed by another one's slot during a show is not marked
    // either. Stamps start at 1, leaving 0 to mean clean.
    const auto mark = [this, p] {
        if (m_loading > 0 || p->structural > 0)
            return;
        p->changedAt = ++m_changeCounter;
    };
    // Filling or emptying a list is not an edit: Qt selects the first item a list gets,
    // which would otherwise overwrite the stored choice. Afterwards the stored value is
    // shown again unless the user or the page changed the control.
    const auto watchModel = [this, p](QAbstractItemModel* model) {
        const auto begin = [p] { ++p->structural; };
        const auto end = [this, p] {
            if (p->structural > 0)
                --p->structural;
            // Example: an empty, non-editable box bound to a field holding B gets the entries A
            // and B in one insertion. Qt selects A while structural is 1, so mark ignores it; then
            // the count falls to 0 and show selects B.
            if (p->structural == 0 && p->changedAt == 0)
                show(*p);
        };
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
        connect(model, &QAbstractItemModel::rowsInserted, this, end);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
        connect(model, &QAbstractItemModel::rowsRemoved, this, end);
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, begin);
        connect(model, &QAbstractItemModel::modelReset, this, end);
    };
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        connect(c, &QCheckBox::toggled, this, mark);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        connect(e, &QLineEdit::textChanged, this, mark);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        connect(c, &QComboBox::currentTextChanged, this, mark);
        // The model the box has now is the one watched, so a model of its own has to be set before
        // binding.
        watchModel(c->model());
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        connect(l, &QListWidget::currentTextChanged, this, mark);
        watchModel(l->model());
    }
}

QString Binder::sourceKey(const Binding& b)
{
    const QString source = b.records ? QString::number(quintptr(b.records)) : b.table.toLower();
    // The separator keeps table ab with field c apart from table a with field bc. A recordset is
    // known by its address, so two recordsets on one table are two sources.
    return source + QLatin1Char('\x1f') + b.field.toLower();
}

QVariant Binder::sourceValue(const Binding& b) const
{
    if (b.records)
        return b.records->field(b.field);
    return m_app.settings().field(b.table, b.field);
}

void Binder::show(Binding& b)
{
    QWidget* w = b.control;
    if (!w)
        return;
    ++m_loading;
    const QVariant v = sourceValue(b);
    QString text;
    // Null shows as empty text. A number gets the set decimal symbol unless the kind is Text,
    // where the variant's own text is shown.
    if (v.isValid() && !v.isNull())
        text = b.kind != Kind::Text && isNumberVariant(v) ? NumberText::general(v.toDouble(), decimalSymbol(m_app)) : v.toString();

    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        c->setChecked(variantFlag(v));
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // An editable box takes any text, the other kind only what its list has. MatchFixedString
        // disregards case, so a stored ean finds the entry EAN; the list widget below compares
        // exactly.
        if (c->isEditable()) {
            showComboValue(*c, text);
        } else {
            // A text that is not in the list selects nothing (the list may be filled later).
            c->setCurrentIndex(text.isEmpty() ? -1 : c->findText(text, Qt::MatchFixedString));
        }
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        int row = -1;
        for (int i = 0; i < l->count() && !text.isEmpty(); ++i) {
            if (l->item(i)->text() == text) {
                row = i;
                break;
            }
        }
        l->setCurrentRow(row);
        if (row < 0)
            l->clearSelection();
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    }
    b.changedAt = 0;
    --m_loading;
}

void Binder::load()
{
    for (auto& b : m_bindings)
        show(*b);
}

void Binder::refresh()
{
    for (auto& b : m_bindings) {
        if (b->changedAt == 0)
            show(*b);
    }
}

// Has three outcomes: a value, a null QVariant that stores NULL, or nullopt for text that is no
// number. A check box gives 1 or 0 whatever the kind. Blanks become NULL in a Number or Flag
// field, while a Text field keeps its text as it stands, so an emptied box stores an empty string
// there.
std::optional<QVariant> Binder::controlValue(const Binding& b, QChar decimal) const
{
    QWidget* w = b.control;
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return QVariant(c->isChecked() ? 1 : 0);
    const QString text = controlText(w);
    if (b.kind == Kind::Text)
        return QVariant(text);
    if (text.trimmed().isEmpty())
        return QVariant(); // NULL
    const auto number = NumberText::read(text, decimal);
    if (!number)
        return std::nullopt;
    return QVariant(*number);
}

bool Binder::isChanged(const QWidget* control) const
{
    for (const auto& b : m_bindings) {
        if (b->control == control && b->changedAt > 0)
            return true;
    }
    return false;
}

bool Binder::hasChanges() const
{
    return std::any_of(m_bindings.cbegin(), m_bindings.cend(), [](const auto& b) { return b->changedAt > 0; });
}

// Asks in binding order and moves no focus. It also tests a changed box that storeBindings would
// pass over because another control of the same field was changed later.
QWidget* Binder::firstInvalid() const
{
    const QChar decimal = decimalSymbol(m_app);
    for (const auto& b : m_bindings) {
        if (b->changedAt > 0 && b->control && !qobject_cast<QLabel*>(b->control.data())
            && !controlValue(*b, decimal))
            return b->control;
    }
    return nullptr;
}

QStringList Binder::tables() const
{
    QStringList out;
    for (const auto& b : m_bindings) {
        if (!b->records && !out.contains(b->table, Qt::CaseInsensitive))
            out << b->table;
    }
    return out;
}

bool Binder::store(int failureMessage)
{
    return storeBindings({}, true, failureMessage);
}

// Leaves recordsets out. An empty list does not mean nothing: storeBindings takes it as all bound
// settings tables.
bool Binder::store(const QStringList& tables, int failureMessage)
{
    return storeBindings(tables, false, failureMessage);
}

// Works in three stages: pick one binding per field, convert the values, write source by source. A
// text that does not convert ends it before any write. A DbError ends it at the source that
// failed: sources written before stay stored and their controls are clean, while the failed and
// later ones keep their stamps for the next store.
bool Binder::storeBindings(const QStringList& tables, bool withRecordsets, int failureMessage)
{
    m_lastError.clear();
    const auto included = [&](const Binding& b) {
        if (b.records)
            return withRecordsets;
        return tables.isEmpty() || tables.contains(b.table, Qt::CaseInsensitive);
    };

    // The control changed last wins for each field.
    std::map<QString, Binding*> winners;
    QList<Binding*> order; // winners in binding order
    for (auto& up : m_bindings) {
        Binding* b = up.get();
        if (b->changedAt == 0 || !b->control || qobject_cast<QLabel*>(b->control.data()) || !included(*b))
            continue;
        Binding*& w = winners[sourceKey(*b)];
        // Stamps are unique, so there is no tie: of two boxes on one field stamped 4 and 7, the 7
        // is stored.
        if (!w || b->changedAt > w->changedAt)
            w = b;
    }
    // The map is sorted by key; this second pass brings the winners back into binding order, which
    // decides the box reported first and the order of writing.
    for (auto& up : m_bindings) {
        Binding* b = up.get();
        auto it = winners.find(sourceKey(*b));
        if (it != winners.end() && it->second == b)
            order << b;
    }

    // Every value converts before anything is written.
    const QChar decimal = decimalSymbol(m_app);
    QList<QPair<Binding*, QVariant>> values;
    for (Binding* b : order) {
        const auto v = controlValue(*b, decimal);
        if (!v) {
            fail(failureMessage, b->control,
                 QStringLiteral("%1 does not convert into a number for %2").arg(controlText(b->control), b->field));
            return false;
        }
        values.append({b, *v});
    }

    // One row at a time: settings tables in the order first bound, then each recordset.
    QList<QString> sources;
    // A source takes its place at its first winning binding, so its fields are written together
    // even when they were bound far apart.
    for (const auto& [b, v] : values) {
        const QString s = b->records ? QString::number(quintptr(b->records)) : b->table.toLower();
        if (!sources.contains(s))
            sources << s;
    }
    for (const QString& source : sources) {
        QList<QPair<Binding*, QVariant>> group;
        for (const auto& bv : values) {
            const Binding* b = bv.first;
            const QString s = b->records ? QString::number(quintptr(b->records)) : b->table.toLower();
            if (s == source)
                group << bv;
        }
        try {
            if (Recordset* rs = group.first().first->records) {
                // A row the caller already has open is used as it is; the bound values join what
                // was set there before Update().
                if (rs->editMode() == Recordset::EditMode::None)
                    rs->Edit();
                for (const auto& [b, v] : group)
                    rs->setField(b->field, v);
                rs->Update();
            } else {
                Settings& settings = m_app.settings();
                const QString table = group.first().first->table;
                for (const auto& [b, v] : group)
                    settings.setField(table, b->field, v);
                settings.store(table);
            }
        } catch (const DbError& e) {
            fail(failureMessage, nullptr, e.message());
            return false;
        }
        // Stored: every control of these fields shows what was stored and is clean again.
        for (const auto& bv : group) {
            // Covers the controls that lost as well: without show their stamps would remain, and
            // the next store would write their older text over the one just stored.
            const QString key = sourceKey(*bv.first);
            for (auto& other : m_bindings) {
                if (sourceKey(*other) == key)
                    show(*other);
            }
        }
    }
    return true;
}

void Binder::fail(int failureMessage, QWidget* focus, const QString& reason)
{
    m_lastError = reason;
    QApplication::beep();
    m_app.message(failureMessage, Icon::Exclamation);
    // Comes after the message, so that the dialog does not take the keyboard away again. A box out
    // of sight gets no focus; in a line edit the text is selected so that typing replaces it.
    if (focus && focus->isVisible()) {
        focus->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(focus))
            e->selectAll();
    }
}

} // namespace qv
