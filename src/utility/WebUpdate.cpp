/*
 * Forms the update server's addresses, downloads through the network module, checks Ed25519
 * signatures with libsodium and copies the installation's files before an update. The functions
 * keep no state between them and report failure in what they return: fetch() in the Download,
 * verify() as the number of a language text, backupQuorvaFiles() as a list of reasons. fetch()
 * checks no signature, so what it brings has to go through verify() before it is used, and only 0
 * means a match.
 */
#include "utility/WebUpdate.h"

#include "core/data/DataFiles.h"
#include "core/data/LanguageTexts.h"
#include "core/data/Schema.h"
#include "utility/DataFileCopy.h"
#include "utility/JetReader.h"
#include "utility/Maintenance.h"
#include "utility/modules/NetworkModule.h"
#include "platform/Modules.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sodium.h>

namespace qv::WebUpdate {

namespace {

// Hex or Base64 text of exactly `size` bytes; empty when it is neither.
QByteArray decodeKeyText(const QByteArray& text, int size)
{
    const QByteArray t = text.trimmed();
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    // The length tells the two forms apart: 32 bytes are 64 hex digits but 44 Base64 characters
    // with padding, and 64 Base64 characters would decode to 48 bytes.
    if (t.size() == 2 * size && hex.match(QString::fromLatin1(t)).hasMatch())
        return QByteArray::fromHex(t);
    // Strict decoding fails on a character outside the Base64 alphabet instead of skipping it, and
    // the size test then refuses text of another length.
    const auto decoded = QByteArray::fromBase64Encoding(t, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == size)
        return decoded.decoded;
    return {};
}

} // namespace

QString updaterName()
{
    return QStringLiteral("qvupdate");
}

QString signatureName()
{
    return QStringLiteral("qvupdate.sig");
}

QString safetyFolderName()
{
    return QStringLiteral("WebUpdateBackup");
}

QUrl addressOf(const QString& base, const QString& name)
{
    // Trailing slashes are dropped so that a base typed with or without them gives a single slash
    // before "pub".
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return QUrl(b + QStringLiteral("/pub/") + name);
}

Download fetch(const LanguageTexts& words, const QUrl& url, int timeoutMs,
               const std::function<void(qint64, qint64)>& progress, qint64 maxBytes, int deadlineMs)
{
    Download out;
    // Only http and https addresses go on to the module; another scheme is refused here with the
    // address in the reason.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        out.error = words.text(AddressIsNoServerText).arg(url.toString());
        return out;
    }
    QString why;
    const auto download = reinterpret_cast<QvFetchCall>(Modules::entry(QV_NETWORK_MODULE, QV_NETWORK_ENTRY, &why));
    if (!download) {
        out.error = QStringLiteral("%1: %2").arg(url.toString(), why);
        return out;
    }
    // For a plain failure the text the module put in out.error stands. The two limits replace it
    // with a language text, in which 600000 ms is told as 600 seconds.
    int stop = QvFetchFailed;
    out.ok = download(url, timeoutMs, progress, maxBytes, deadlineMs, &out.body, &stop, &out.error);
    if (stop == QvFetchPastDeadline)
        out.error = words.text(PastDeadlineText).arg(url.toString()).arg(deadlineMs / 1000.0);
    else if (stop == QvFetchTooLarge)
        out.error = words.text(TooLargeText).arg(url.toString()).arg(maxBytes);
    return out;
}

QString keyFingerprint(const QString& publicKey)
{
    const QByteArray key = decodeKeyText(publicKey.toLatin1(), crypto_sign_PUBLICKEYBYTES);
    if (key.size() != int(crypto_sign_PUBLICKEYBYTES))
        return {};
    // 16 bytes make 32 hex digits, so the loop below gives eight groups of four.
    const QByteArray hex = QCryptographicHash::hash(key, QCryptographicHash::Sha256).left(16).toHex();
    QStringList groups;
    for (int i = 0; i < hex.size(); i += 4)
        groups << QString::fromLatin1(hex.mid(i, 4));
    return groups.join(QLatin1Char(' '));
}

int verify(const QByteArray& content, const QByteArray& signature, const QString& publicKey)
{
    // sodium_init() returns 1 when the library is already set up, so only a negative result is a
    // failure.
    if (sodium_init() < 0)
        return SignatureCheckCannotStartText;
    // Tested before decoding, since an empty text would otherwise be reported as a malformed key.
    if (publicKey.trimmed().isEmpty())
        return NoTrustedKeyText;
    const QByteArray key = decodeKeyText(publicKey.toLatin1(), crypto_sign_PUBLICKEYBYTES);
    if (key.size() != int(crypto_sign_PUBLICKEYBYTES))
        return KeyIsNoKeyText;
    // Exactly 64 bytes are taken as the raw signature. Anything else must be its text, 128 hex
    // digits or 88 padded Base64 characters.
    const QByteArray sig
        = signature.size() == int(crypto_sign_BYTES) ? signature : decodeKeyText(signature, crypto_sign_BYTES);
    if (sig.size() != int(crypto_sign_BYTES))
        return SignatureMalformedText;
    // libsodium gets bare pointers and reads 64 bytes of signature and 32 of key from them, so
    // both sizes must be settled before this call.
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                    reinterpret_cast<const unsigned char*>(content.constData()),
                                    static_cast<unsigned long long>(content.size()),
                                    reinterpret_cast<const unsigned char*>(key.constData()))
        != 0)
        return SignatureMismatchText;
    return 0;
}

QStringList backupQuorvaFiles(const LanguageTexts& words, const QString& programFolder,
                              const QString& programFileFolder, const std::function<void(qint64, qint64)>& progress)
{
    QStringList failed;
    QDir program(programFolder);
    const QString target = program.filePath(safetyFolderName());
    // Whatever an earlier update left here must not be restored over today's data.
    if (QFileInfo::exists(target) && !QDir(target).removeRecursively())
        return {words.text(CannotBeEmptiedText).arg(target)};
    if (!QDir().mkpath(target))
        return {words.text(CannotBeCreatedText).arg(target)};

    QStringList databases;
    for (DataFile f : {DataFile::Customer, DataFile::LocalTmp, DataFile::Prefs, DataFile::Sales, DataFile::QVBarcode,
                       DataFile::Stock})
        databases << canonicalFileName(f);
    // Files of the older layouts join the list only when they exist, under the name they have on
    // disk, while the current ones are listed in any case.
    for (const char* old : {"currency", "constant", "salestmp"}) {
        for (const char* ext : {".db", ".mdb"}) {
            const QString found = findCaseInsensitive(programFolder, QLatin1String(old) + QLatin1String(ext));
            if (QFileInfo(found).isFile())
                databases << QFileInfo(found).fileName();
        }
    }
    const QStringList languages = Maintenance::languageFileNames();
    // The 1 stands for the program file. step() also runs for a file that is missing, so the count
    // still ends at the total.
    const qint64 total = 1 + languages.size() + databases.size();
    qint64 done = 0;
    auto step = [&] {
        if (progress)
            progress(++done, total);
    };

    const QString programFile = QDir(programFileFolder).filePath(QStringLiteral("Quorva"));
    if (QFileInfo(programFile).isFile())
        Maintenance::replaceFile(programFile, QDir(target).filePath(QStringLiteral("Quorva")));
    step();
    const QString languageFolder = findCaseInsensitive(programFolder, QStringLiteral("language"));
    for (const QString& name : languages) {
        const QString source = findCaseInsensitive(languageFolder, name);
        if (QFileInfo(source).isFile())
            Maintenance::replaceFile(source, QDir(target).filePath(name));
        step();
    }
    for (const QString& name : databases) {
        const QString source = findCaseInsensitive(programFolder, name);
        if (QFileInfo(source).isFile()) {
            const QString copy = QDir(target).filePath(QFileInfo(source).fileName());
            // A Jet file is no SQLite database, so it is copied as a plain file. A failure of
            // either kind is added to the list and the loop goes on, so one bad database does not
            // keep the others from being copied.
            if (JetReader::isJetFile(source)) {
                if (!Maintenance::replaceFile(source, copy))
                    failed << words.text(CannotBeCopiedText).arg(source);
            } else {
                const DataFileCopy::Result r = DataFileCopy::copyDatabase(words, source, copy, false);
                if (!r)
                    failed << r.error;
            }
        }
        step();
    }
    return failed;
}

bool moveLanguageFiles(const QString& programFolder)
{
    const QStringList names{QStringLiteral("English Default.txt"), QStringLiteral("English.txt"),
                            QStringLiteral("French.txt"),          QStringLiteral("German.txt"),
                            QStringLiteral("Italian.txt"),         QStringLiteral("Portuguese.txt"),
                            QStringLiteral("Spanish.txt"),         QStringLiteral("Custom.txt")};
    const QString languageFolder = QDir(programFolder).filePath(QStringLiteral("language"));
    QDir().mkpath(languageFolder);
    // No file is deleted until all are copied. If a later one is missing, the earlier ones are
    // already in the language folder but still in the program folder too, so the move can be run
    // again from the start.
    for (const QString& name : names) {
        const QString source = findCaseInsensitive(programFolder, name);
        if (!QFileInfo(source).isFile())
            return false;
        if (!Maintenance::replaceFile(source, findCaseInsensitive(languageFolder, name)))
            return false;
    }
    for (const QString& name : names)
        QFile::remove(findCaseInsensitive(programFolder, name));
    return true;
}

} // namespace qv::WebUpdate
