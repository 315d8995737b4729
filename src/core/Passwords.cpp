#include "core/Passwords.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/DroppedFailure.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <sodium.h>

#include <atomic>
#include <climits>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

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

// Set once at start (tests lower it); read by worker threads.
std::atomic<unsigned long long> costPasses{2};
std::atomic<std::size_t> costMemory{19u * 1024u * 1024u};

// Runs `work` on `threads` threads and returns when every one has ended. On the thread of
// the application object the wait runs events except user input, which Qt keeps for later.
void runOnWorkers(int threads, const std::function<void()>& work)
{
    QCoreApplication* application = QCoreApplication::instance();
    const bool withEvents = application && QThread::currentThread() == application->thread();
    QEventLoop loop;
    std::atomic<int> running{threads};
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            work();
            // The quit is queued, so it ends the loop even when posted before the loop runs.
            if (running.fetch_sub(1) == 1 && withEvents)
                QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
    }
    if (withEvents)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    for (std::thread& t : pool)
        t.join();
}

} // namespace

namespace Passwords {

HashCost defaultHashCost()
{
    return {5, 7u * 1024u * 1024u};
}

HashCost minimumHashCost()
{
    return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

HashCost hashCost()
{
    return {costPasses.load(), costMemory.load()};
}

void setHashCost(HashCost cost)
{
    costPasses.store(cost.passes);
    costMemory.store(cost.memoryBytes);
}

QString hash(const QString& typed)
{
    return hash(typed, hashCost());
}

QString hash(const QString& typed, HashCost cost)
{
    ensureSodium();
    TypedBytes pw(typed);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, pw.data(), pw.size(), cost.passes, cost.memoryBytes, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("not enough memory to hash a password");
    return QString::fromLatin1(out);
}

bool needsRehash(const QString& stored)
{
    if (!isHash(stored))
        return false;
    ensureSodium();
    const QByteArray hashText = stored.toLatin1();
    const HashCost cost = hashCost();
    // Older argon2i strings count as needing it too; only a string libsodium cannot read
    // (-1) is left alone.
    return crypto_pwhash_str_needs_rehash(hashText.constData(), cost.passes, cost.memoryBytes) == 1;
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

Match firstMatch(const QString& typed, const QStringList& candidates)
{
    Match result;
    const int n = int(candidates.size());
    if (n == 0)
        return result;
    ensureSodium();

    // Candidates are taken in order; once one matches, no later one is started, and the
    // earlier ones still running decide whether an earlier slot matches too.
    std::atomic<int> next{0};
    std::atomic<int> found{INT_MAX};
    const int threads = qBound(1, QThread::idealThreadCount(), n);
    runOnWorkers(threads, [&] {
        for (;;) {
            const int i = next.fetch_add(1);
            if (i >= n || i > found.load())
                return;
            if (matches(typed, candidates.at(i))) {
                int seen = found.load();
                while (i < seen && !found.compare_exchange_weak(seen, i)) {
                }
            }
        }
    });
    if (found.load() == INT_MAX)
        return result;
    result.index = found.load();

    // A hash made at an older cost is renewed while the typed password is at hand, also
    // away from the GUI thread.
    if (needsRehash(candidates.at(result.index))) {
        QString renewed;
        runOnWorkers(1, [&] {
            try {
                renewed = hash(typed);
            } catch (const std::exception& e) {
                // Kept as it is; the next good check tries again.
                logDroppedFailure(e);
            }
        });
        result.renewed = renewed;
    }
    return result;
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
    const bool ok = which == StoredPassword::Admin ? Passwords::matches(typed, stored)
                                                   : Passwords::matchesOptional(typed, stored);
    if (ok && Passwords::needsRehash(stored)) {
        // A password stored at an older cost is renewed while the typed one is at hand.
        try {
            storePassword(app, which, typed);
        } catch (const std::exception& e) {
            // It still works as it is; the next good check tries again.
            logDroppedFailure(e);
        }
    }
    return ok;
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
