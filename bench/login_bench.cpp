// Log-in by password with twenty users, at the hash cost the system stores: the answer for
// the last user's password, the first user's and a wrong one (every hash is checked), the
// way the transaction manager's OK asks it; the wrong one against its goal of 0.3 s (status
// 1 when past it by more than the noise of three runs). Also one hash alone on one thread, for
// comparison, and the first log-in of a user whose hash was made at the former, dearer
// cost (checked, then renewed). Usage: login_bench [runs]

#include "BenchSupport.h"

#include "core/Form6.h"
#include "core/Passwords.h"
#include "core/data/Schema.h"
#include "platform/Database.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sodium.h>

using namespace qv;

namespace {

void storeUsers(qvtest::TestApp& t, const QStringList& hashes)
{
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < hashes.size(); ++i) {
        sets << QStringLiteral("\"Name%1\" = ?, \"PW%1\" = ?").arg(i + 1);
        values << QStringLiteral("User %1").arg(i + 1) << hashes.at(i);
    }
    t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Users\" SET ") + sets.join(QStringLiteral(", ")), values);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    Passwords::setHashCost(Passwords::defaultHashCost());
    QTextStream(stdout) << QStringLiteral("%1 worker threads, Argon2id %2 MiB, %3 passes, %4 runs\n")
                               .arg(QThread::idealThreadCount())
                               .arg(Passwords::hashCost().memoryBytes >> 20)
                               .arg(Passwords::hashCost().passes)
                               .arg(runs);

    qvtest::TestApp t;
    QStringList hashes;
    for (int i = 1; i <= UserCount; ++i)
        hashes << Passwords::hash(QStringLiteral("password %1").arg(i));
    storeUsers(t, hashes);

    const auto logIn = [&](const QString& typed, int expected) {
        return qvbench::medianMs(runs, [&] {
            if (userByPassword(t.app(), typed) != expected)
                qFatal("wrong answer for %s", qPrintable(typed));
        });
    };
    qvbench::report(QStringLiteral("log-in by password, user 20 of 20"), logIn(QStringLiteral("password 20"), 20));
    qvbench::report(QStringLiteral("log-in by password, user 1 of 20"), logIn(QStringLiteral("password 1"), 1));
    QTextStream(stdout) << "load " << qvbench::loadAverage() << "\n";
    // A wrong password checks every hash: the slowest answer a till gives, to 0.3 s.
    qvbench::checkAgainst(QStringLiteral("log-in by password, wrong (20 checked, to 300 ms)"),
                          qvbench::samplesMs(std::max(3, runs), [&] {
                              if (userByPassword(t.app(), QStringLiteral("nobody")) != 0)
                                  qFatal("a wrong password logged in");
                          }),
                          300.0);
    qvbench::report(QStringLiteral("one check alone, one thread (reference)"), qvbench::medianMs(runs, [&] {
                        if (!Passwords::matches(QStringLiteral("password 1"), hashes.at(0)))
                            qFatal("no match");
                    }));

    // Hashes made at the former cost (64 MiB): the first good log-in checks them at that
    // cost and stores the user's hash again at the current one.
    QStringList older;
    for (int i = 1; i <= UserCount; ++i)
        older << Passwords::hash(QStringLiteral("password %1").arg(i), {crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                                         crypto_pwhash_MEMLIMIT_INTERACTIVE});
    storeUsers(t, older);
    QElapsedTimer timer;
    timer.start();
    if (userByPassword(t.app(), QStringLiteral("password 20")) != 20)
        qFatal("older hash refused");
    qvbench::report(QStringLiteral("first log-in, 20 hashes at the former cost, renewed (once)"),
                    double(timer.nsecsElapsed()) / 1e6);
    timer.restart();
    if (userByPassword(t.app(), QStringLiteral("password 20")) != 20)
        qFatal("renewed hash refused");
    qvbench::report(QStringLiteral("next log-in of that user (once)"), double(timer.nsecsElapsed()) / 1e6);
    return qvbench::exitStatus();
}
