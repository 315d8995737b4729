#include "platform/Sound.h"

#include "platform/Modules.h"
#include "platform/modules/SoundModule.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace qv {

namespace {

// Beyond the sound's own length a wait gives up after this much more: a sound that never
// starts (a busy or vanished device) must not hold the program.
constexpr int WaitMarginMs = 2000;
constexpr int UnknownLengthWaitMs = 10000;
// How long a listing of the folder's names is trusted for a sound asked for under another
// spelling than its file's.
constexpr qint64 ListingKeptMs = 1000;

// A player of the sound module; nullptr when the module cannot be loaded.
std::unique_ptr<SoundPlayer> newPlayer()
{
    const auto create = reinterpret_cast<SoundPlayer* (*)()>(Modules::entry(QV_SOUND_MODULE, QV_SOUND_ENTRY));
    return std::unique_ptr<SoundPlayer>(create ? create() : nullptr);
}

} // namespace

Sound::Sound(const QString& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
{}

Sound::~Sound() = default;

bool Sound::audioAvailable()
{
    static const std::unique_ptr<SoundPlayer> player = newPlayer();
    return player && player->audioAvailable();
}

void Sound::beep()
{
    QApplication::beep();
}

QString Sound::findFile(const QString& fileName) const
{
    const QDir dir(m_folder);
    const QString exact = dir.filePath(fileName);
    if (QFileInfo::exists(exact))
        return exact;
    // Linux names are case-sensitive; the sounds were named without regard to case. Listing
    // the folder at every sale line would cost more than the rest of the sound, so its names
    // are kept for a moment. Not for as long as the folder stays unchanged: the databases
    // usually share this folder, and their journals come and go at every commit. A file
    // installed under the name asked for is found at once by the check above; under another
    // spelling, at the next listing. A remembered file that has gone is noticed at once.
    if (!m_listed.isValid() || m_listed.hasExpired(ListingKeptMs))
        listFolder();
    const QString folded = fileName.toCaseFolded();
    auto it = m_names.constFind(folded);
    if (it == m_names.constEnd())
        return {};
    QString path = dir.filePath(*it);
    if (QFileInfo::exists(path))
        return path;
    listFolder();
    it = m_names.constFind(folded);
    return it == m_names.constEnd() ? QString() : dir.filePath(*it);
}

void Sound::listFolder() const
{
    m_names.clear();
    // The first of several spellings of one name, in the folder's order, is the one played.
    for (const QString& entry : QDir(m_folder).entryList(QDir::Files)) {
        const QString folded = entry.toCaseFolded();
        if (!m_names.contains(folded))
            m_names.insert(folded, entry);
    }
    m_listed.start();
}

bool Sound::play(const QString& fileName, Wait wait)
{
    emit asked(fileName);
    const QString path = findFile(fileName);
    if (path.isEmpty())
        return false;
    if (!m_player)
        m_player = newPlayer();
    if (!m_player)
        return false;
    int waitLimitMs = UnknownLengthWaitMs;
    if (wait == Wait::UntilEnd) {
        if (const std::optional<int> length = waveDurationMs(path))
            waitLimitMs = *length + WaitMarginMs;
    }
    return m_player->play(path, wait == Wait::UntilEnd, waitLimitMs);
}

std::optional<int> Sound::waveDurationMs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return std::nullopt;
    quint32 byteRate = 0;
    // Walk the chunks: "fmt " gives the byte rate, "data" the length of the sound.
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            break;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        const QByteArray id = chunk.left(4);
        if (id == "fmt ") {
            const QByteArray fmt = file.read(size);
            if (fmt.size() < 16)
                return std::nullopt;
            byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
            if (size % 2)
                file.read(1);
        } else if (id == "data") {
            if (byteRate == 0)
                return std::nullopt;
            const quint64 available = quint64(file.size() - file.pos());
            const quint64 bytes = std::min<quint64>(size, available);
            return int(bytes * 1000 / byteRate);
        } else if (!file.seek(file.pos() + size + (size % 2))) {
            break;
        }
    }
    return std::nullopt;
}

} // namespace qv
