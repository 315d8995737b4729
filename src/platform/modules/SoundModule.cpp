// The sound module: wave files played with Qt Multimedia.
#include "platform/modules/SoundModule.h"

#include <QAudioDevice>
#include <QEventLoop>
#include <QHash>
#include <QMediaDevices>
#include <QObject>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {

class MultimediaPlayer final : public qv::SoundPlayer
{
public:
    ~MultimediaPlayer() override { qDeleteAll(m_effects); }

    bool audioAvailable() override { return !QMediaDevices::defaultAudioOutput().isNull(); }

    bool play(const QString& path, bool untilEnd, int waitLimitMs) override
    {
        if (!audioAvailable())
            return false;
        // A new path gets a null entry, filled just below. Effects are kept by path since one
        // destroyed at return would fall silent, and a repeat need not load the file again.
        QSoundEffect*& effect = m_effects[path];
        if (!effect) {
            effect = new QSoundEffect;
            effect->setSource(QUrl::fromLocalFile(path));
        }
        if (effect->status() == QSoundEffect::Error)
            return false;
        effect->play();
        if (!untilEnd)
            return true;

        QEventLoop loop;
        // The loop may quit only on a stop that follows a start; a sound still loading is not
        // playing yet.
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
        QTimer::singleShot(waitLimitMs, &loop, &QEventLoop::quit);
        // An error already set sends no further signal, so the loop would idle until the time
        // limit.
        if (effect->status() != QSoundEffect::Error)
            loop.exec();
        // A sound still playing when the limit runs out counts as played.
        return started && effect->status() != QSoundEffect::Error;
    }

private:
    QHash<QString, QSoundEffect*> m_effects;
};

} // namespace

extern "C" Q_DECL_EXPORT qv::SoundPlayer* qvCreateSoundPlayer()
{
    return new MultimediaPlayer;
}
