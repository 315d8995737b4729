#pragma once

// The log-in by user name on the transaction manager, as a shop sets it up and an
// operator takes it: the steps tests need to reach a station logged in under a table.

#include <QString>

namespace qv {
class Form7;
}

namespace qvtest {

class TestApp;

// Stored before the start: `name` the shop's first user on the users page, the log-in by
// user name chosen on the security page, and simultaneous transactions ticked in the
// start-up window's box (kept in the shop's record), so that the manager takes a
// transaction's details.
void storeLogInByName(TestApp& t, const QString& name);

// On the transaction manager up for a log-in: `name` clicked in the list of users.
void chooseUser(qv::Form7& manager, const QString& name);

// On the transaction manager up for a log-in: `name` chosen as above, the transactions
// shown, New pressed and `details` typed as the new transaction's details. The manager's
// OK is the caller's.
void chooseUserForNewTransaction(qv::Form7& manager, const QString& name, const QString& details);

} // namespace qvtest
