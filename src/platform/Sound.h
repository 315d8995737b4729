#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace qv {

class SoundPlayer;

// Wave sounds from the data folder (laser.wav, type.wav, whoosh.wav, cashreg.wav and the
// like). A missing file, a file that cannot be played or a machine without an audio
// output is silent: play() then returns false at once and never blocks. The playing is
// done by the sound module, loaded at the first sound; without it the program is silent.
class Sound : public QObject
{
    Q_OBJECT
public:
    enum class Wait { No, UntilEnd };

    explicit Sound(const QString& folder, QObject* parent = nullptr);
    ~Sound() override;

    // Plays `fileName` from the folder (found without regard to case). With
    // Wait::UntilEnd it returns when the sound has ended, letting events run meanwhile
    // (a local event loop, bounded by the sound's length). True when the sound played.
    bool play(const QString& fileName, Wait wait = Wait::No);

    // The system beep.
    static void beep();
    // Whether there is an audio output to play on.
    static bool audioAvailable();
    // Length of a PCM wave file in milliseconds, read from its header; nullopt for a
    // file that is not one.
    static std::optional<int> waveDurationMs(const QString& path);

    // The path of `fileName` in the folder, found without regard to case; empty when the
    // folder holds no such file.
    QString findFile(const QString& fileName) const;

signals:
    // Each sound the program asks for, heard or not (a machine without audio output, a
    // missing file): what the program gives the operator to hear.
    void asked(const QString& fileName);

private:
    void listFolder() const;

    QString m_folder;
    std::unique_ptr<SoundPlayer> m_player;
    // The folder's file names by their case-folded spelling, and since when they are known.
    mutable QHash<QString, QString> m_names;
    mutable QElapsedTimer m_listed;
};

} // namespace qv
