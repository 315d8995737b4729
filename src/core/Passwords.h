#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>

namespace qv {

class App;

// The password check every password of the system uses: a password is kept as an
// Argon2id string (libsodium), which carries its own salt and parameters; a typed password
// is checked against that string. Only text a person typed is ever hashed. A stored hash
// is never hashed again (that would lock the owner out).
namespace Passwords {

// The work a new hash costs: Argon2id passes over a block of memory.
struct HashCost
{
    unsigned long long passes;
    std::size_t memoryBytes;
};

// 7 MiB and 5 passes: Argon2id's recommended settings trade memory against passes at one
// strength (19 MiB and 2 passes, 12 and 3, 9 and 4, 7 and 5). A log-in without a name checks
// every user's hash at once on all cores, where the small block keeps each check in cache and
// answers several times faster than 19 MiB at the same strength.
HashCost defaultHashCost();
// The cheapest cost libsodium accepts.
HashCost minimumHashCost();
// The cost of every hash made from now on (tests use the minimum; the code path is the
// same). Hashes made at another cost still verify and are renewed at the next good check.
HashCost hashCost();
void setHashCost(HashCost cost);

// The stored form of a typed password at the current cost. Throws std::runtime_error when
// libsodium cannot work (it could not start, or memory for the hash could not be had).
QString hash(const QString& typed);
// The same at an explicit cost.
QString hash(const QString& typed, HashCost cost);

// True when `stored` is one of our hashes made at another cost than the current one.
bool needsRehash(const QString& stored);

// True when `typed` is the password `stored` was made from. An empty stored value matches
// only an empty entry; a stored value that is not a password hash matches nothing.
bool matches(const QString& typed, const QString& stored);

// True when `stored` looks like a hash this system wrote (used to tell a set password
// from an empty or unset field; never to decide a log-in).
bool isHash(const QString& stored);

// For the access and network passwords, where "0" or an empty field means none is set.
bool isSet(const QString& stored);
// True when no such password is set, or `typed` matches it.
bool matchesOptional(const QString& typed, const QString& stored);

struct Match
{
    int index = -1;   // the first of the candidates that matched, or -1
    QString renewed;  // the matched password hashed at the current cost, when its hash was
                      // made at another cost (empty otherwise, or when hashing failed)
};

// Checks `typed` against every candidate by the rule of matches() and gives the first that
// matches. The checks run side by side on worker threads; called on the GUI thread, it
// waits with events running but user input held back until the answer is there (keys
// typed meanwhile, a scanner's included, arrive afterwards), so the window keeps painting
// and nothing re-enters the caller.
Match firstMatch(const QString& typed, const QStringList& candidates);

} // namespace Passwords

// The three passwords of the installation, each a field of Global3.
enum class StoredPassword {
    Admin,   // `AdminPW`: restricted functions; empty matches only an empty entry
    Access,  // `BootPW`: asked at start when required; "0" or empty = none
    Network, // `Group21`: asked for Remote; "0" or empty = none
};

QString storedPasswordField(StoredPassword which);
// The stored hash as the settings record holds it.
QString storedPassword(App& app, StoredPassword which);
// Checks a typed entry against the stored password by that password's rule.
bool checkStoredPassword(App& app, StoredPassword which, const QString& typed);

// Hashes `typed` and writes it into its Global3 field at once, in its own statement,
// whatever else of the settings row is still unstored. Throws qv::DbError when the write
// fails; the stored password is then unchanged.
void storePassword(App& app, StoredPassword which, const QString& typed);

enum class PasswordChange { Changed, Cancelled, Refused, StoreFailed };

// The change-password questions: the current password (text 1273), the new one (1296)
// and the new one again (1296 + " " + 1295), in masked input boxes titled `AppTitle`.
// Cancel on the first question ends without a message. A wrong current password gives
// message 1242; an empty repetition 1242; two different entries 1272. The new hash is
// stored at once, and only then is success shown (1321 for the administrator password,
// text 1273 for the others); a failed store shows message 1270 and keeps the old password.
PasswordChange changePassword(App& app, StoredPassword which);

} // namespace qv
