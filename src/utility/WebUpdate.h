#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace qv {

class LanguageTexts;

// The parts of the web update that work without the window: the safety copy of an
// installation, the download, the check of what was downloaded, and the language files
// an updater leaves in the program folder.
namespace WebUpdate {

// The updater's name on the update server and in the program folder, and the name of its
// detached signature beside it.
QString updaterName();   // "qvupdate"
QString signatureName(); // "qvupdate.sig"
QString safetyFolderName(); // "WebUpdateBackup"

// A download smaller than this is no updater (an error page, a cut transfer).
constexpr qint64 MinimumUpdaterSize = 100000;
// Nor is one larger than this: a server that sends without end is cut off here.
constexpr qint64 MaximumUpdaterSize = 512LL * 1024 * 1024;
// A signature is 64 bytes, or their text.
constexpr qint64 MaximumSignatureSize = 4096;
// However the bytes trickle in, a download ends by then.
constexpr int DownloadDeadlineMs = 10 * 60 * 1000;

// The address of `name` under the update server `base`: base + "/pub/" + name.
QUrl addressOf(const QString& base, const QString& name);

struct Download
{
    bool ok = false;
    QByteArray body;
    QString error; // why not, for the message
};

// Fetches `url` whole, waiting in an event loop so that the window keeps painting.
// Fails on any network or HTTP error, when nothing arrives for `timeoutMs`, when the
// whole has not arrived within `deadlineMs` (a byte now and then does not keep it
// going), and when more than `maxBytes` come or are announced. The reason is said in
// `words`, but for the network's own.
Download fetch(const LanguageTexts& words, const QUrl& url, int timeoutMs = 30000,
               const std::function<void(qint64 received, qint64 total)>& progress = {},
               qint64 maxBytes = MaximumUpdaterSize, int deadlineMs = DownloadDeadlineMs);

// The language texts of the reasons an update or its source is refused: a server typed
// that is no address, a key that is not one, a server and key that were not stored, a
// signature check that cannot start, no key set, a signature missing or malformed, an
// update that does not match its signature.
inline constexpr int AddressIsNoServerText = 2541;
inline constexpr int KeyIsNoKeyText = 2542;
inline constexpr int SourceNotStoredText = 2543;
inline constexpr int SignatureCheckCannotStartText = 2544;
inline constexpr int NoTrustedKeyText = 2545;
inline constexpr int SignatureMalformedText = 2546;
inline constexpr int SignatureMismatchText = 2547;
// The texts of a download given up: it did not end in time, it is larger than allowed.
inline constexpr int PastDeadlineText = 2524;
inline constexpr int TooLargeText = 2525;
// The texts of a safety copy that cannot be made: its folder cannot be emptied or
// created, a file cannot be copied.
inline constexpr int CannotBeEmptiedText = 2521;
inline constexpr int CannotBeCreatedText = 2522;
inline constexpr int CannotBeCopiedText = 2523;

// The fingerprint of a public key for people to compare with the publisher's: the first
// 16 bytes of the SHA-256 of the key, in groups of four hex digits. Empty when `publicKey`
// is not a key.
QString keyFingerprint(const QString& publicKey);

// Checks `content` against the Ed25519 `signature` (64 bytes, or their Base64 or hex
// text) with the trusted public key `publicKey` (32 bytes as hex or Base64 text). 0 when
// it matches; else the number of the language text that gives the reason: the check
// cannot start, the key is missing or malformed, the signature is or does not match.
int verify(const QByteArray& content, const QByteArray& signature, const QString& publicKey);

// Makes the safety copy of the installation in `programFolder` into its
// `WebUpdateBackup` folder, emptied first so that nothing of an earlier update is
// restored: the main program file found in `programFileFolder`, the language files, and
// each database of the current and the older layouts, databases copied by SQLite as one
// consistent snapshot. Returns the databases that exist but could not be copied (with
// the reason, in `words`); a missing program or language file is passed over.
QStringList backupQuorvaFiles(const LanguageTexts& words, const QString& programFolder,
                              const QString& programFileFolder,
                              const std::function<void(qint64 done, qint64 total)>& progress = {});

// Moves the language files that an updater left in `programFolder` into its language
// folder, in the fixed order; the first one missing or failing ends the move, and only a
// move that copied all of them deletes them from the program folder.
bool moveLanguageFiles(const QString& programFolder);

} // namespace WebUpdate

} // namespace qv
