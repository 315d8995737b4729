/*
 * Reads the log-in names and password hashes kept as numbered columns in the first row of the
 * Users table, checks typed log-ins against them, and runs the window in which they are changed.
 * Both log-in checks read the slots afresh, narrow them to candidates and leave the comparison to
 * logInSlot, which may also write a renewed hash back. The window loads the same slots but never
 * shows a hash: a password box is left blank with a mask behind it. Typing sets a mark per box in
 * m_edited, and OK writes only marked boxes, so loading must clear the marks before the operator
 * starts.
 */
#include "core/Form6.h"

#include "core/Passwords.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/ports/MainMenu.h"
#include "platform/Recordset.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qv {

namespace {

// Slots count from 1 in the column names but from 0 in the lists: slot 3 is Name3 and PW3, held at
// index 2.
QString nameField(int slot)
{
    return QStringLiteral("Name%1").arg(slot);
}

QString passwordField(int slot)
{
    return QStringLiteral("PW%1").arg(slot);
}

// Hashing twenty passwords takes a moment; the pointer says so.
struct WaitCursor
{
    // Tied to scope, so an exception thrown while hashing or storing still gives the pointer back.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

Database& usersDatabase(App& app)
{
    return databaseFor(app, QStringLiteral("Users"));
}

// The list has UserCount entries even when the table has no row, so callers may index it by slot -
// 1 without a size check. A database error is not caught here; loadUsers handles it for the
// window.
QList<UserSlot> readUsers(App& app)
{
    QList<UserSlot> users(UserCount);
    // The first row in one statement: a recordset would ask the table's shape and its first
    // key before the row, each a round trip on the shop's server.
    QSqlQuery q = usersDatabase(app).exec(
        QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(quoteIdentifier(QStringLiteral("Users"))));
    if (!nextRow(q))
        return users;
    const QSqlRecord row = q.record();
    // A column the table lacks reads as empty text instead of failing, so that slot counts as
    // having no name or no password.
    const auto text = [&](const QString& field) {
        const int i = row.indexOf(field);
        return i < 0 ? QString() : q.value(i).toString();
    };
    for (int i = 1; i <= UserCount; ++i) {
        users[i - 1].name = text(nameField(i));
        users[i - 1].passwordHash = text(passwordField(i));
    }
    return users;
}

QStringList userNames(App& app)
{
    QStringList names;
    for (const UserSlot& s : readUsers(app))
        names << s.name;
    return names;
}

namespace {

// The slot of the first candidate `typed` matches (0 for none); a hash stored at an older
// cost is replaced by the renewed one, unless the slot changed meanwhile.
int logInSlot(App& app, const QString& typed, const QList<int>& numbers, const QList<UserSlot>& users)
{
    QStringList candidates;
    for (int slot : numbers)
        candidates << users.at(slot - 1).passwordHash;
    const Passwords::Match match = Passwords::firstMatch(typed, candidates);
    if (match.index < 0)
        return 0;
    // The candidates were built in step with `numbers`, so the index leads back to the slot: with
    // numbers {2, 5}, a match at index 1 is slot 5.
    const int slot = numbers.at(match.index);
    if (!match.renewed.isEmpty()) {
        try {
            // The WHERE clause carries the hash just matched. If another station has stored a new
            // password since the read, no row fits and that password stays, instead of being
            // overwritten by a hash of the old one.
            usersDatabase(app).exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                                        .arg(quoteIdentifier(QStringLiteral("Users")),
                                             quoteIdentifier(passwordField(slot))),
                                    {match.renewed, users.at(slot - 1).passwordHash});
        } catch (const DbError& e) {
            // The older hash still works; the next good log-in tries again.
            logDroppedFailure(e);
        }
    }
    return slot;
}

} // namespace

// Finds the user by password alone and returns the slot from 1, or 0 for none. Where two users
// share a password, the lower slot is the one found.
int userByPassword(App& app, const QString& typed)
{
    if (typed.isEmpty())
        return 0;
    const QList<UserSlot> users = readUsers(app);
    QList<int> numbers;
    for (int i = 0; i < users.size(); ++i) {
        // An empty stored password matches only an empty entry, which never logs in.
        if (!users[i].passwordHash.isEmpty())
            numbers << i + 1;
    }
    return logInSlot(app, typed, numbers, users);
}

// Names are compared without regard to case, and several slots may bear the same name: each one
// with a password becomes a candidate and the typed password decides between them. A named slot
// without a password cannot log in this way.
int checkLogIn(App& app, const QString& name, const QString& typed)
{
    if (name.isEmpty() || typed.isEmpty())
        return 0;
    const QList<UserSlot> users = readUsers(app);
    QList<int> numbers;
    for (int i = 0; i < users.size(); ++i) {
        if (users[i].name.compare(name, Qt::CaseInsensitive) == 0 && !users[i].passwordHash.isEmpty())
            numbers << i + 1;
    }
    return logInSlot(app, typed, numbers, users);
}

Form6::Form6(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("User Name & Password Setup"));
    setTwipGeometry(0, 0, 6600, 7020);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    setTwipGeometry(Frame1, 120, 60, 6360, 6900);
    Frame1->installEventFilter(this);

    Label3 = new QLabel(QStringLiteral("If you wish to activate the user Name or Password (see Preferences) complete the "
                                       "relevant boxes below."),
                        Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    setTwipGeometry(Label3, 240, 180, 5880, 480);

    Label1 = new QLabel(QStringLiteral("User log-in Name:"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    setTwipGeometry(Label1, 240, 690, 2880, 240);
    Label2 = new QLabel(QStringLiteral("User Password:"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    setTwipGeometry(Label2, 3240, 690, 2880, 240);

    // Text1..Text20 the names, Text21..Text40 the passwords of users 1..20.
    for (int n = 1; n <= 2 * UserCount; ++n) {
        auto* box = new QLineEdit(Frame1);
        box->setObjectName(QStringLiteral("Text%1").arg(n));
        const bool isPassword = n > UserCount;
        // Name and password of one user share a row: with 20 users, box 23 gives row 2, top 960 +
        // 2 * 270 = 1500, level with box 3.
        const int row = (n - 1) % UserCount;
        setTwipGeometry(box, isPassword ? 3240 : 240, 960 + row * 270, 2880, 255);
        if (isPassword)
            box->setEchoMode(QLineEdit::Password);
        m_text[size_t(n - 1)] = box;
        // textEdited fires for the operator's typing but not for setText or clear, so filling the
        // boxes from the table marks nothing as changed.
        connect(box, &QLineEdit::textEdited, this, [this, n, box, isPassword] {
            m_edited[size_t(n - 1)] = true;
            // An emptied password box means "no password", so the mask must not come back.
            if (isPassword)
                box->setPlaceholderText(QString());
        });
    }

    Command1 = new QPushButton(QStringLiteral("&OK"), Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    setTwipGeometry(Command1, 4800, 6420, 1320, 375);
    connect(Command1, &QPushButton::clicked, this, &Form6::Command1_Click);
}

// The length is fixed, so the mask tells nothing about the real password's length.
QString Form6::storedMask()
{
    return QString(8, QChar(0x25CF));
}

void Form6::Form_Load()
{
    ScaleFormToScreen(app(), *this);
    setFixedSize(size());
    if (app().state().LanguageIsDefault == 0)
        applyLanguageTexts();
    loadUsers();
}

void Form6::applyLanguageTexts()
{
    setWindowTitle(app().text(227));
    Label3->setText(app().text(410));
    Command1->setText(app().text(1));
    Label1->setText(app().text(698));
    Label2->setText(app().text(673));
}

// The mask is a placeholder, not text: it shows only while the box is empty and can never be read
// back and stored as a password.
void Form6::showStoredState(int slot, bool hasPassword)
{
    Text(UserCount + slot)->setPlaceholderText(hasPassword ? storedMask() : QString());
}

// On a failed read the boxes are blanked and the operator is told. With the marks cleared too,
// pressing OK without typing then writes nothing over the stored users.
bool Form6::loadUsers()
{
    m_edited.fill(false);
    QList<UserSlot> users;
    bool ok = true;
    try {
        users = readUsers(app());
    } catch (const DbError&) {
        users = QList<UserSlot>(UserCount);
        ok = false;
    }
    for (int i = 1; i <= UserCount; ++i) {
        Text(i)->setText(users[i - 1].name);
        Text(UserCount + i)->clear();
        showStoredState(i, !users[i - 1].passwordHash.isEmpty());
    }
    if (!ok)
        app().message(1203, Icon::Exclamation);
    return ok;
}

// All hashing is done before the record is opened, so a failure there leaves the table untouched.
// Returns true as well when there was nothing to write.
bool Form6::storeUsers()
{
    // Only what was typed is written: an untouched password box keeps its stored hash
    // (hashing that hash again would lock the user out), and an untouched name keeps what
    // another station may have stored meanwhile.
    QList<std::pair<QString, QString>> changes;
    try {
        WaitCursor wait;
        for (int i = 1; i <= UserCount; ++i) {
            if (m_edited[size_t(i - 1)])
                changes.append({nameField(i), Text(i)->text()});
            if (m_edited[size_t(UserCount + i - 1)]) {
                const QString typed = Text(UserCount + i)->text();
                changes.append({passwordField(i), typed.isEmpty() ? QStringLiteral("") : Passwords::hash(typed)});
            }
        }
        if (!changes.isEmpty()) {
            auto rs = Recordset::table(usersDatabase(app()), QStringLiteral("Users"));
            rs.MoveFirst();
            if (rs.isEOF())
                rs.AddNew();
            else
                rs.Edit();
            for (const auto& [field, value] : changes)
                rs.setField(field, value);
            rs.Update();
        }
    } catch (const std::exception&) {
        app().message(1270, Icon::Information);
        return false;
    }
    // The mask is chosen from the typed text, so this must come before the box is cleared.
    for (int i = 1; i <= UserCount; ++i) {
        const size_t pw = size_t(UserCount + i - 1);
        if (m_edited[pw]) {
            showStoredState(i, !Text(UserCount + i)->text().isEmpty());
            Text(UserCount + i)->clear();
        }
    }
    // Reached only after a successful store: a failed one keeps both text and marks, so pressing
    // OK again retries the same changes.
    m_edited.fill(false);
    return true;
}

void Form6::Command1_Click()
{
    app().state().WizardActive = 0;
    if (!storeUsers())
        return;
    // Back where the operator came from: the Main Menu, with the keyboard on its first
    // area.
    App& a = app();
    if (MainMenu* menu = loadedPort<MainMenu>(a)) {
        menu->menuWindow().setEnabled(true);
        a.show(menu->menuWindow());
        a.handOver(menu->menuWindow(), menu->firstArea());
    }
    a.unload(*this);
}

bool Form6::eventFilter(QObject* watched, QEvent* event)
{
    // The tip is set as the pointer enters, so tooltips allowed while the window is open take
    // effect at the next entry. The event still goes on to the base class.
    if (watched == Frame1 && event->type() == QEvent::Enter && app().state().TooltipsAllowed == 1)
        Frame1->setToolTip(app().text(1464));
    return Form::eventFilter(watched, event);
}

} // namespace qv
