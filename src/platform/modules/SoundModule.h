#pragma once

#include <QString>

namespace qv {

// What the sound module gives the program: wave files played on the default audio output.
// Kept to plain calls so that the program needs nothing of the audio libraries until a
// sound is first played.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Whether there is an audio output to play on.
    virtual bool audioAvailable() = 0;
    // Plays the file at `path`. With `untilEnd` it returns when the sound has ended, events
    // running meanwhile, and gives up after `waitLimitMs`. True when the sound played.
    virtual bool play(const QString& path, bool untilEnd, int waitLimitMs) = 0;
};

} // namespace qv

// The module's entry: a new player, owned by the caller.
extern "C" qv::SoundPlayer* qvCreateSoundPlayer();
#define QV_SOUND_MODULE "qvsound"
#define QV_SOUND_ENTRY "qvCreateSoundPlayer"
