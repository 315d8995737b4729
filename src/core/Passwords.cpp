#include "core/Passwords.h"

#include "core/data/App.h"

#include <sodium.h>

#include <stdexcept>

namespace qv {

namespace {

void ensureSodium()
{
    // sodium_init is safe to call more than once, but once is enough; a failure is lasting.
    static const int started = sodium_init();
    if (started < 0)
        throw std::runtime_error("libsodium could not be started");
}

// The typed text as bytes, wiped when it goes out of scope.
class TypedBytes
{
public:
    explicit TypedBytes(const QString& typed)
        : m_bytes(typed.toUtf8())
    {}
    ~TypedBytes()
    {
        if (!m_bytes.isEmpty())
            sodium_memzero(m_bytes.data(), size_t(m_bytes.size()));
    }
    TypedBytes(const TypedBytes&) = delete;
    TypedBytes& operator=(const TypedBytes&) = delete;

    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

} // namespace

namespace Passwords {

QString hash(const QString& typed)
{
    ensureSodium();
    TypedBytes pw(typed);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.data(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("not enough memory to hash a password");
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2")) && stored.size() < int(crypto_pwhash_STRBYTES);
}

bool matches(const QString& typed, const QString& stored)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    // Whatever is not one of our hash strings (a value written by hand, a damaged field)
    // matches nothing: comparing it as clear text would accept a password kept in clear.
    if (!isHash(stored))
        return false;
    ensureSodium();
    const QByteArray hashText = stored.toLatin1();
    if (hashText.contains('\0'))
        return false;
    TypedBytes pw(typed);
    return crypto_pwhash_str_verify(hashText.constData(), pw.data(), pw.size()) == 0;
}

bool isSet(const QString& stored)
{
    return !stored.isEmpty() && stored != QLatin1String("0");
}

bool matchesOptional(const QString& typed, const QString& stored)
{
    return !isSet(stored) || matches(typed, stored);
}

} // namespace Passwords

QString storedPasswordField(StoredPassword which)
{
    switch (which) {
    case StoredPassword::Admin:
        return QStringLiteral("AdminPW");
    case StoredPassword::Access:
        return QStringLiteral("BootPW");
    case StoredPassword::Network:
        return QStringLiteral("Group21");
    }
    return {};
}

QString storedPassword(App& app, StoredPassword which)
{
    return app.settings().field(QStringLiteral("Global3"), storedPasswordField(which)).toString();
}

bool checkStoredPassword(App& app, StoredPassword which, const QString& typed)
{
    const QString stored = storedPassword(app, which);
    return which == StoredPassword::Admin ? Passwords::matches(typed, stored)
                                          : Passwords::matchesOptional(typed, stored);
}

void storePassword(App& app, StoredPassword which, const QString& typed)
{
    app.settings().storeField(QStringLiteral("Global3"), storedPasswordField(which), Passwords::hash(typed));
}

PasswordChange changePassword(App& app, StoredPassword which)
{
    Dialogs& dialogs = app.dialogs();
    const QString title = app.state().AppTitle;
    const QString stored = storedPassword(app, which);

    const std::optional<QString> current = dialogs.input(app.text(1273), title, {}, true);
    if (!current)
        return PasswordChange::Cancelled;
    const bool mustMatch = which == StoredPassword::Admin || Passwords::isSet(stored);
    if (mustMatch && !Passwords::matches(*current, stored)) {
        if (current->isEmpty())
            return PasswordChange::Cancelled;
        app.message(1242, Icon::Exclamation);
        return PasswordChange::Refused;
    }

    // Cancel on the two questions below counts as an empty answer.
    const QString fresh = dialogs.input(app.text(1296), title, {}, true).value_or(QString());
    const QString again =
        dialogs.input(app.text(1296) + QLatin1Char(' ') + app.text(1295), title, {}, true).value_or(QString());
    if (again.isEmpty()) {
        app.message(1242, Icon::Exclamation);
        return PasswordChange::Refused;
    }
    if (again != fresh) {
        app.message(1272, Icon::Exclamation);
        return PasswordChange::Refused;
    }

    try {
        storePassword(app, which, fresh);
    } catch (const std::exception&) {
        app.message(1270, Icon::Exclamation);
        return PasswordChange::StoreFailed;
    }
    app.message(which == StoredPassword::Admin ? 1321 : 1273, Icon::Information);
    return PasswordChange::Changed;
}

} // namespace qv
