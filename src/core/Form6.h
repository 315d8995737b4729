#pragma once

#include "platform/Form.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class Database;

// The operators: table `Users`, one row of twenty names (`Name1`..`Name20`) and twenty
// password hashes (`PW1`..`PW20`), paired by number.
inline constexpr int UserCount = 20;

// The database that holds `Users`: the shared Prefs.db of the server when the global
// preferences are remote, else the local one.
Database& usersDatabase(App& app);

struct UserSlot
{
    QString name;         // empty: no user in this slot
    QString passwordHash; // empty: no password
};

// The twenty slots in order, empty ones included. Throws DbError when `Users` cannot be
// read.
QList<UserSlot> readUsers(App& app);
QStringList userNames(App& app);

// Log-in by password: the number (1..20) of the first slot whose password matches the
// typed one, or 0. An empty entry never logs in. The candidates are checked side by side
// off the GUI thread (Passwords::firstMatch); the matched slot's hash, when made at an
// older cost, is stored again at the current one. Both hold for checkLogIn too.
int userByPassword(App& app, const QString& typed);
// Log-in by name and password: the number of the slot carrying this name (compared
// without regard to case, as the list shows it) whose password matches, or 0. An empty
// name or an empty entry never logs in.
int checkLogIn(App& app, const QString& name, const QString& typed);

// "User Name & Password Setup": the name boxes `Text1`..`Text20` and the password boxes
// `Text21`..`Text40` on the `Users` row. A password box never shows the stored hash: it
// is empty, with a mask as its placeholder when a password is stored, and only what is
// typed into it is hashed and stored; an untouched box keeps the stored password. A
// password box emptied by the user removes that password.
class Form6 : public Form
{
    Q_OBJECT
public:
    explicit Form6(App& app);

    void Form_Load() override;

    // OK: stores the record and closes; on a failed store message 1270 and the entries
    // stay on screen for another OK.
    void Command1_Click();

    // Reads the `Users` row into the boxes, forgetting unstored entries. False (after
    // message 1203) when the record cannot be read; the boxes then hold nothing stored.
    bool loadUsers();
    // Writes the boxes the user changed into the `Users` row. False after message 1270.
    bool storeUsers();

    // Box n, 1..40 (`Text1`..`Text40`).
    QLineEdit* Text(int n) const { return m_text.at(size_t(n - 1)); }
    // The mask a password box shows as its placeholder while a password is stored.
    static QString storedMask();

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Command1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLanguageTexts();
    void showStoredState(int slot, bool hasPassword);

    std::array<QLineEdit*, 2 * UserCount> m_text{};
    std::array<bool, 2 * UserCount> m_edited{};
};

} // namespace qv
