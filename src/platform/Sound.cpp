#include "platform/Sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

namespace qv {

namespace {

// Beyond the sound's own length a wait gives up after this much more: a sound that never
// starts (a busy or vanished device) must not hold the program.
constexpr int WaitMarginMs = 2000;
constexpr int UnknownLengthWaitMs = 10000;

} // namespace

Sound::Sound(const QString& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
{}

Sound::~Sound() = default;

bool Sound::audioAvailable()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

void Sound::beep()
{
    QApplication::beep();
}

QString Sound::findFile(const QString& fileName) const
{
    const QDir dir(m_folder);
    if (QFileInfo::exists(dir.filePath(fileName)))
        return dir.filePath(fileName);
    // Linux names are case-sensitive; the sounds were named without regard to case.
    for (const QString& entry : dir.entryList(QDir::Files)) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

bool Sound::play(const QString& fileName, Wait wait)
{
    const QString path = findFile(fileName);
    if (path.isEmpty() || !audioAvailable())
        return false;

    QSoundEffect*& effect = m_effects[path];
    if (!effect) {
        effect = new QSoundEffect(this);
        effect->setSource(QUrl::fromLocalFile(path));
    }
    if (effect->status() == QSoundEffect::Error)
        return false;
    effect->play();
    if (wait == Wait::No)
        return true;

    QEventLoop loop;
    bool started = effect->isPlaying();
    QObject::connect(effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (effect->isPlaying())
            started = true;
        else if (started)
            loop.quit();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect->status() == QSoundEffect::Error)
            loop.quit();
    });
    const std::optional<int> length = waveDurationMs(path);
    QTimer::singleShot(length ? *length + WaitMarginMs : UnknownLengthWaitMs, &loop, &QEventLoop::quit);
    if (effect->status() != QSoundEffect::Error)
        loop.exec();
    return started && effect->status() != QSoundEffect::Error;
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
