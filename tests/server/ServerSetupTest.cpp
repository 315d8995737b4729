/*
 * Runs one long test against a private PostgreSQL cluster whose settings, access line, psql
 * command, password line and service section are cut out of README.md, so an edit there changes
 * what is tested. The helpers before the class extract those pieces, run outside programs and
 * write files; a failed program or unopened file throws, while the test body uses Qt's checks.
 * Order matters: certificates, then the stopped cluster's files, then the set-up script, then the
 * client's environment, and only then the application that connects through it all.
 */
#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "utility/UtilityFixture.h"

#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "utility/Form1.h"

#include <QCheckBox>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

using namespace qv;
using namespace qvtest;
using namespace utiltest;

// The README's set-up of a shop's server, tried as it stands on a fresh cluster: its
// commands and lines are read from README.md (and its script run), the names of the
// shop's computer and files swapped for the test's own. The shop's user then backs up,
// restores and compacts with the rights the set-up gave and nothing more, over TLS with
// the server's certificate checked and the password from the password file; a right
// taken away is named in the shop's words, in a message that fits the screen.
namespace {

// The README's indented lines of the block that starts with `first` (the line itself
// when `whole` is false).
QStringList readmeBlock(const QString& readme, const QString& first, bool whole = true)
{
    // The four-space indent is stripped and deeper indentation kept. Without a match the list is
    // empty, which callers turn into an empty string with value(0) and check afterwards.
    QStringList out;
    bool in = false;
    for (const QString& line : readme.split(QLatin1Char('\n'))) {
        // A prefix match is enough, and only the first one counts. A blank line has no indent, so
        // it ends the block too; with `whole` false the line after the match ends it whatever it
        // holds.
        if (!in && line.startsWith(QStringLiteral("    ") + first)) {
            in = true;
        } else if (in && (!line.startsWith(QStringLiteral("    ")) || !whole)) {
            break;
        }
        if (in)
            out << line.mid(4);
    }
    return out;
}

// Returns the program's output, or throws with the command and that output when it fails to start,
// takes longer than two minutes, crashes or exits with a code other than 0.
QString run(const QString& program, const QStringList& arguments, const QString& folder = {})
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    // Error output is merged in, so the exception below carries the tool's own explanation.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 %2: %3")
                                     .arg(program, arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()))
                                     .toStdString());
    return QString::fromLocal8Bit(p.readAll());
}

void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(path.toStdString());
    f.write(text.toUtf8());
}

// The cluster's own files belong to the user the cluster runs as.
void giveToCluster(const QString& path)
{
    // Only root may hand a file to another user; in an ordinary user's run the ownership stays as
    // it is.
    if (::getuid() != 0)
        return;
    if (const passwd* pw = ::getpwnam("postgres"))
        [[maybe_unused]] const int r = ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid);
}

// Port 0 lets the system choose an unused port. The probe closes on return, which leaves the
// number free for the cluster to bind.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class ServerSetupTest : public QObject
{
    Q_OBJECT

private slots:
    // One slot holds the whole run because each stage needs the cluster, environment and form left
    // by the one before. A failed check returns at once, and the locals are then undone in reverse
    // order.
    void theReadmesSetUpBacksUpRestoresAndCompacts()
    {
        QFile file(sourceDir() + QStringLiteral("/README.md"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString readme = QString::fromUtf8(file.readAll());
        const QString setup = readmeBlock(readme, QStringLiteral("sudo -u postgres psql"), false).value(0);
        const QString hba = readmeBlock(readme, QStringLiteral("hostssl"), false).value(0);
        const QStringList conf = readmeBlock(readme, QStringLiteral("listen_addresses"));
        const QString passwordLine = readmeBlock(readme, QStringLiteral("db.shop.lan:"), false).value(0);
        const QStringList service = readmeBlock(readme, QStringLiteral("[shop]"));
        const QString serviceName = QRegularExpression(QStringLiteral("`PGSERVICE=(\\w+)`")).match(readme).captured(1);
        QVERIFY2(setup.contains(QLatin1String("scripts/server-setup.sql")), qPrintable(setup));
        // Guards against a reworded README: a piece that is no longer found stops the test here
        // rather than as an obscure server or connection error later.
        QVERIFY(!hba.isEmpty() && conf.size() >= 4 && !passwordLine.isEmpty() && service.size() >= 3 && !serviceName.isEmpty());

        // The server's certificate for the name the station reaches it by, from an
        // authority of the shop's own.
        QTemporaryDir keys;
        const auto key = [&](const QString& name) { return keys.filePath(name); };
        // The keys are left without a passphrase, so the server can start with nobody there to
        // type one.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        run(QStringLiteral("openssl"), QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                                           + QStringList{QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                                         QStringLiteral("/CN=The shop's own authority"), QStringLiteral("-addext"),
                                                         QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                                         QStringLiteral("keyUsage=keyCertSign,cRLSign"), QStringLiteral("-keyout"),
                                                         key(QStringLiteral("ca.key")), QStringLiteral("-out"), key(QStringLiteral("ca.crt"))});
        run(QStringLiteral("openssl"), QStringList{QStringLiteral("req")} + ec
                                           + QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"),
                                                         key(QStringLiteral("server.key")), QStringLiteral("-out"), key(QStringLiteral("server.csr"))});
        // The name goes in through an extension file at signing time. It has to equal the host the
        // station connects to, or a client that checks the host name refuses the certificate.
        writeText(key(QStringLiteral("names")), QStringLiteral("subjectAltName=DNS:localhost\n"));
        run(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), key(QStringLiteral("server.csr")),
                                        QStringLiteral("-CA"), key(QStringLiteral("ca.crt")), QStringLiteral("-CAkey"), key(QStringLiteral("ca.key")),
                                        QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                                        key(QStringLiteral("names")), QStringLiteral("-out"), key(QStringLiteral("server.crt"))});

        // A fresh cluster set up as the README says: its listening, TLS and the one line
        // that lets the shop's user in; the administrator reaches it on its socket.
        PrivateCluster cluster;
        // One folder serves twice: as the place of the cluster's configuration files and as psql's
        // host, since a host that begins with a slash means a socket directory.
        const QString data = cluster.socketFolder();
        const int port = freePort();
        cluster.stop(QStringLiteral("fast"));
        for (const QString& name : {QStringLiteral("server.crt"), QStringLiteral("server.key")}) {
            // QFile::copy never overwrites, so an existing file has to go first.
            QFile::remove(data + QLatin1Char('/') + name);
            QVERIFY(QFile::copy(key(name), data + QLatin1Char('/') + name));
            // PostgreSQL refuses to start with a private key that others can read.
            QFile::setPermissions(data + QLatin1Char('/') + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            giveToCluster(data + QLatin1Char('/') + name);
        }
        QString settings = conf.join(QLatin1Char('\n'));
        // The replacements match the README's text exactly; a path reworded there would stay as it
        // is and point the server outside the test's folder.
        settings.replace(QStringLiteral("'*'"), QStringLiteral("'localhost'"));
        settings.replace(QStringLiteral("/etc/postgresql/db.shop.lan.crt"), data + QStringLiteral("/server.crt"));
        settings.replace(QStringLiteral("/etc/postgresql/db.shop.lan.key"), data + QStringLiteral("/server.key"));
        {
            // When a setting occurs twice in postgresql.conf the last one wins, so appending
            // overrides what the cluster was created with, and the port comes after the README's
            // lines for the same reason.
            QFile c(data + QStringLiteral("/postgresql.conf"));
            QVERIFY(c.open(QIODevice::Append));
            c.write(QStringLiteral("\n%1\nport = %2\n").arg(settings).arg(port).toUtf8());
        }
        // Replaces the access rules entirely. A connection that matches neither line is refused,
        // so over the network only the README's hostssl line can let anyone in.
        writeText(data + QStringLiteral("/pg_hba.conf"), QStringLiteral("local all postgres trust\n") + hba + QLatin1Char('\n'));
        cluster.start();

        // The spaces and single quotes make the password a test of quoting on its way through the
        // set-up script and the password file.
        const QString password = QStringLiteral("pw 'of' the till");
        // Keeps what follows psql: "sudo -u postgres psql -f a.sql" would give "-f" and "a.sql".
        // The command runs in the source folder so that the README's relative script path
        // resolves.
        QStringList setupArguments = setup.section(QStringLiteral(" psql "), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        setupArguments << QStringLiteral("--host=%1").arg(data) << QStringLiteral("--port=%1").arg(port)
                       << QStringLiteral("--username=postgres") << QStringLiteral("-v") << QStringLiteral("password=%1").arg(password);
        run(ServerMaintenance::toolPath(QStringLiteral("psql")), setupArguments, sourceDir());
        // Host, port, user and database are all given because PGSERVICE is set by the time this is
        // called, and explicit options take precedence over the service's. Failing SQL throws
        // through run.
        const auto asAdministrator = [&](const QString& sql) {
            run(ServerMaintenance::toolPath(QStringLiteral("psql")),
                {QStringLiteral("--host=%1").arg(data), QStringLiteral("--port=%1").arg(port), QStringLiteral("--username=postgres"),
                 QStringLiteral("--dbname=shop"), QStringLiteral("--set=ON_ERROR_STOP=1"), QStringLiteral("--command=%1").arg(sql)});
        };

        // The station's password file and service file, as the README writes them.
        QTemporaryDir home;
        QString line = passwordLine;
        line.replace(QStringLiteral("db.shop.lan"), QStringLiteral("localhost"));
        line.replace(QStringLiteral(":5432:"), QStringLiteral(":%1:").arg(port));
        // Colons separate the fields of a password file, so they are escaped, backslashes first:
        // "a:b" becomes "a\:b", whereas the other order would double the new backslash.
        line.replace(QStringLiteral("the-password"), QString(password).replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char(':'), QLatin1String("\\:")));
        writeText(home.filePath(QStringLiteral(".pgpass")), line + QLatin1Char('\n'));
        // libpq ignores a password file that group or others can access.
        QFile::setPermissions(home.filePath(QStringLiteral(".pgpass")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        writeText(home.filePath(QStringLiteral(".pg_service.conf")),
                  service.join(QLatin1Char('\n')).replace(QStringLiteral("/etc/ssl/certs/shop-ca.crt"), key(QStringLiteral("ca.crt")))
                      + QLatin1Char('\n'));
        const QList<QByteArray> variables{"PGPASSFILE", "PGSERVICEFILE", "PGSERVICE"};
        // An empty optional records a variable that was not set, as distinct from one set to
        // nothing, so that it can be removed again.
        QList<std::optional<QByteArray>> before;
        for (const QByteArray& v : variables)
            before << (qEnvironmentVariableIsSet(v.constData()) ? std::optional<QByteArray>(qgetenv(v.constData())) : std::nullopt);
        // Runs on an early return from a failed check as well. Declared before the application, it
        // fires after the application is destroyed, which therefore keeps these variables to its
        // end.
        const auto restoreEnvironment = qScopeGuard([&] {
            for (int i = 0; i < variables.size(); ++i) {
                if (before[i])
                    qputenv(variables[i].constData(), *before[i]);
                else
                    qunsetenv(variables[i].constData());
            }
        });
        qputenv("PGPASSFILE", QFile::encodeName(home.filePath(QStringLiteral(".pgpass"))));
        qputenv("PGSERVICEFILE", QFile::encodeName(home.filePath(QStringLiteral(".pg_service.conf"))));
        qputenv("PGSERVICE", serviceName.toUtf8());

        // The station on the shop's server, named on the Networking page as the README says.
        TestApp t;
        t.installLanguageFiles();
        ServerAddress server;
        server.host = QStringLiteral("localhost");
        server.port = port;
        server.database = QStringLiteral("shop");
        server.user = QStringLiteral("till");
        useServer(t.app(), server);
        Database& db = databaseFor(t.app(), QStringLiteral("Inventory"));
        // Asks the server about this very session, so it proves that the application's own
        // connection is encrypted.
        QCOMPARE(db.scalar(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")).toBool(), true);
        const qint64 item = teaAndASale(t);

        QTemporaryDir root;
        Form1& f = openUtility(t, root.filePath(QStringLiteral("Monday/")));
        // The message numbers checked below are gathered over all three clicks, so the list has to
        // start empty here.
        t.dialogs().clear();
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        // The price is changed between backup and restore; reading 2.5 again instead of 3.75 shows
        // that the restore really put the saved data back.
        db.exec(QStringLiteral("UPDATE stock.\"Inventory\" SET \"PriceInclTax\" = 3.75 WHERE rowid = ?"), {item});
        f.Check1->setChecked(true);
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(db.scalar(QStringLiteral("SELECT \"PriceInclTax\" FROM stock.\"Inventory\" WHERE rowid = ?"), {item}).toDouble(), 2.5);
        f.Check4->setChecked(true);
        QTest::mouseClick(f.Command4, Qt::LeftButton);
        QVERIFY2(t.dialogs().messageNumbers() == (QList<int>{2078, 2079, 2081, 2082, 2085, 2090, 2092}),
                 qPrintable(t.dialogs().calls.last().message.text));

        // The right to run the check taken away: named, in words that fit the screen.
        asAdministrator(QStringLiteral("REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA amcheck FROM till"));
        t.dialogs().clear();
        f.Check4->setChecked(true);
        QTest::mouseClick(f.Command4, Qt::LeftButton);
        // The run opens with 2090 as the successful one did, but ends in 2302 where that ended in
        // 2092.
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2090, 2302}));
        const QString said = t.dialogs().calls.last().message.text;
        QVERIFY2(said.startsWith(t.app().text(2997)), qPrintable(said));
        // Either function may be the one named as refused, so both wordings pass.
        QVERIFY2(said.contains(t.app().text(2986).arg(QStringLiteral("till"), QStringLiteral("function verify_heapam")))
                     || said.contains(t.app().text(2986).arg(QStringLiteral("till"), QStringLiteral("function bt_index_check"))),
                 qPrintable(said));
        // Fewer than ten line breaks means at most ten lines, and "ERROR" would show that the
        // database's raw output had reached the user.
        QVERIFY2(said.count(QLatin1Char('\n')) < 10 && !said.contains(QLatin1String("ERROR")), qPrintable(said));
    }
};

QV_TEST(ServerSetupTest)

#include "ServerSetupTest.moc"
