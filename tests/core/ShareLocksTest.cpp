/*
 * Passes mount tables written as text to localOnlyLockOption and checks which mount option, if
 * any, it reports as keeping a folder's locks on this computer. The rows cover network mounts with
 * and without such an option, then the choice of the right mount when several could match. Since
 * the table is an argument, no share has to be mounted to run them. An empty result means that no
 * such option applies to the folder.
 */
#include "core/data/ShareLocks.h"

#include "support/TestRegistry.h"

#include <QTest>

using namespace qv;

namespace {

// The machine's own disk, as every mount table begins.
const QString Root = QStringLiteral("22 1 253:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw,errors=remount-ro\n");

} // namespace

// The mount table read as Remote reads it: the mount that holds a folder, and whether its
// options keep the folder's locks on this computer only.
class ShareLocksTest : public QObject
{
    Q_OBJECT

private slots:
    void optionThatKeepsLocksHere_data()
    {
        QTest::addColumn<QString>("mounts");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("option");
        // The options hold both nolock and local_lock=all, and nolock is the one to be reported.
        // The folder lies below the mount point, so a match on the exact path would not be enough.
        QTest::newRow("nfs mounted nolock") << QStringLiteral(
            "41 22 0:52 / /srv/shop rw,relatime shared:40 - nfs server:/export/shop rw,vers=3,rsize=1048576,"
            "wsize=1048576,namlen=255,hard,nolock,proto=tcp,timeo=600,retrans=2,sec=sys,mountaddr=10.0.0.5,"
            "mountvers=3,mountport=20048,mountproto=udp,local_lock=all,addr=10.0.0.5\n")
                                            << QStringLiteral("/srv/shop/data") << QStringLiteral("nolock");
        // Without nolock, the local_lock entry is reported together with its value.
        QTest::newRow("nfs4 with local locks") << QStringLiteral(
            "41 22 0:52 / /srv/shop rw,relatime shared:40 - nfs4 server:/shop rw,vers=4.2,rsize=1048576,"
            "wsize=1048576,namlen=255,hard,proto=tcp,timeo=600,retrans=2,sec=sys,clientaddr=10.0.0.9,"
            "local_lock=all,addr=10.0.0.5\n") << QStringLiteral("/srv/shop")
                                               << QStringLiteral("local_lock=all");
        // This line has no shared: field before the lone dash, so the file system type cannot be
        // found by counting fields from the start.
        QTest::newRow("nfs4 with local flock") << QStringLiteral(
            "41 22 0:52 / /srv/shop rw - nfs4 server:/shop rw,vers=4.1,hard,local_lock=flock,addr=10.0.0.5\n")
                                               << QStringLiteral("/srv/shop") << QStringLiteral("local_lock=flock");
        QTest::newRow("cifs mounted nobrl") << QStringLiteral(
            "41 22 0:52 / /srv/shop rw,relatime shared:40 - cifs //server/shop rw,vers=3.1.1,cache=strict,"
            "username=till,uid=0,noforceuid,gid=0,noforcegid,addr=10.0.0.5,file_mode=0755,dir_mode=0755,"
            "soft,nounix,serverino,mapposix,nobrl,rsize=4194304,wsize=4194304,bsize=1048576,"
            "echo_interval=60,actimeo=1,closetimeo=1\n")
                                            << QStringLiteral("/srv/shop") << QStringLiteral("nobrl");
        // local_lock=none differs from the rows above only in its value, so finding the name
        // local_lock is not enough to report it.
        QTest::newRow("sound nfs4") << QStringLiteral(
            "41 22 0:52 / /srv/shop rw,relatime shared:40 - nfs4 server:/shop rw,vers=4.2,rsize=1048576,"
            "wsize=1048576,namlen=255,hard,proto=tcp,timeo=600,retrans=2,sec=sys,clientaddr=10.0.0.9,"
            "local_lock=none,addr=10.0.0.5\n")
                                    << QStringLiteral("/srv/shop") << QString();
        QTest::newRow("sound cifs") << QStringLiteral(
            "41 22 0:52 / /srv/shop rw,relatime shared:40 - cifs //server/shop rw,vers=3.1.1,cache=strict,"
            "username=till,uid=0,noforceuid,gid=0,noforcegid,addr=10.0.0.5,soft,nounix,serverino,mapposix,"
            "rsize=4194304,wsize=4194304,bsize=1048576,echo_interval=60,actimeo=1,closetimeo=1\n")
                                    << QStringLiteral("/srv/shop") << QString();
        // Only the root line is left in the table, so the folder belongs to the local disk.
        QTest::newRow("the machine's own disk") << QString() << QStringLiteral("/home/shop") << QString();
        // "/srv/shopping" starts with the characters of "/srv/shop" but is not inside it. The
        // mount point has to match whole path parts, otherwise nolock would be reported for a
        // folder on the local disk.
        QTest::newRow("a folder beside the share")
            << QStringLiteral("41 22 0:52 / /srv/shop rw - nfs server:/shop rw,vers=3,nolock,local_lock=all\n")
            << QStringLiteral("/srv/shopping") << QString();
        // Both mount points contain the folder. The longer one, /srv/shop, holds it, so the nolock
        // of /srv must not count.
        QTest::newRow("a sound share mounted inside one that is not")
            << QStringLiteral("41 22 0:52 / /srv rw - nfs server:/srv rw,vers=3,nolock,local_lock=all\n"
                              "42 41 0:53 / /srv/shop rw - nfs4 server:/shop rw,vers=4.2,local_lock=none\n")
            << QStringLiteral("/srv/shop") << QString();
        // With two mounts on the same point, the later line covers the earlier one, so a tie in
        // length goes to the last match.
        QTest::newRow("a share mounted again over a sound one")
            << QStringLiteral("41 22 0:52 / /srv/shop rw - nfs4 server:/shop rw,vers=4.2,local_lock=none\n"
                              "43 22 0:54 / /srv/shop rw - cifs //server/shop rw,vers=3.0,nobrl\n")
            << QStringLiteral("/srv/shop") << QStringLiteral("nobrl");
        // The mount table writes a blank as \040, which must be decoded before it is compared with
        // the folder. Two optional fields stand before the dash here, against one or none in the
        // other rows.
        QTest::newRow("a blank in the mount point") << QStringLiteral(
            "41 22 0:52 / /srv/the\\040shop rw shared:40 master:2 - nfs server:/shop rw,vers=3,nolock\n")
                                                    << QStringLiteral("/srv/the shop") << QStringLiteral("nolock");
    }

    void optionThatKeepsLocksHere()
    {
        QFETCH(QString, mounts);
        QFETCH(QString, folder);
        QFETCH(QString, option);
        // The root line comes first, as in a real table, so there is a mount for any absolute
        // folder and the network mounts have to win over it.
        QCOMPARE(localOnlyLockOption(Root + mounts, folder), option);
    }
};

QV_TEST(ShareLocksTest)
#include "ShareLocksTest.moc"
