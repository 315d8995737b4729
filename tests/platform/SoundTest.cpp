#include "platform/Sound.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

using namespace qv;

namespace {

void appendLE32(QByteArray& b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

void appendLE16(QByteArray& b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

// A PCM wave of `ms` milliseconds of silence: 8000 Hz, mono, 16 bit, with an odd-sized
// chunk before the sound data as some editors write.
QByteArray wave(int ms)
{
    const quint32 dataBytes = quint32(8000 * 2 * ms / 1000);
    QByteArray fmt;
    appendLE16(fmt, 1);     // PCM
    appendLE16(fmt, 1);     // channels
    appendLE32(fmt, 8000);  // sample rate
    appendLE32(fmt, 16000); // byte rate
    appendLE16(fmt, 2);     // block align
    appendLE16(fmt, 16);    // bits per sample

    QByteArray body("WAVE");
    body += "fmt ";
    appendLE32(body, quint32(fmt.size()));
    body += fmt;
    body += "LIST";
    appendLE32(body, 3);
    body += QByteArray("abc") + '\0'; // padded to an even size
    body += "data";
    appendLE32(body, dataBytes);
    body += QByteArray(int(dataBytes), '\0');

    QByteArray file("RIFF");
    appendLE32(file, quint32(body.size()));
    return file + body;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class SoundTest : public QObject
{
    Q_OBJECT

private slots:
    void lengthOfAWaveComesFromItsHeader()
    {
        qvtest::TestApp t;
        write(t.path(QStringLiteral("laser.wav")), wave(500));
        write(t.path(QStringLiteral("broken.wav")), QByteArray("RIFF\x10\0\0\0WAVEdata", 16));
        write(t.path(QStringLiteral("text.wav")), QByteArray("not a sound at all"));
        QCOMPARE(Sound::waveDurationMs(t.path(QStringLiteral("laser.wav"))), std::optional<int>(500));
        QCOMPARE(Sound::waveDurationMs(t.path(QStringLiteral("broken.wav"))), std::nullopt);
        QCOMPARE(Sound::waveDurationMs(t.path(QStringLiteral("text.wav"))), std::nullopt);
        QCOMPARE(Sound::waveDurationMs(t.path(QStringLiteral("missing.wav"))), std::nullopt);
    }

    // The sale goes on whatever the sound does: a missing file, a file that is not a
    // sound or a machine without audio output is silent and returns at once.
    void soundsThatCannotPlayAreSilentAndDoNotHold()
    {
        qvtest::TestApp t;
        write(t.path(QStringLiteral("text.wav")), QByteArray("not a sound at all"));
        Sound sound(t.folder());
        QVERIFY(!sound.play(QStringLiteral("whoosh.wav"), Sound::Wait::UntilEnd));
        QVERIFY(!sound.play(QStringLiteral("whoosh.wav")));
        QVERIFY(!sound.play(QStringLiteral("text.wav"), Sound::Wait::UntilEnd));

        write(t.path(QStringLiteral("type.wav")), wave(200));
        const bool played = sound.play(QStringLiteral("TYPE.WAV"), Sound::Wait::UntilEnd);
        if (!Sound::audioAvailable())
            QVERIFY(!played);
        Sound::beep();
    }

    // A sound installed while the program runs plays from the next line on, one removed
    // or renamed is noticed at the next line; a name in another spelling than the one asked
    // for is found once the folder is listed again (the test polls for it).
    void aSoundInstalledOrRemovedLaterIsNoticed()
    {
        qvtest::TestApp t;
        Sound sound(t.folder());
        const QString asked = QStringLiteral("laser.wav");
        QVERIFY(sound.findFile(asked).isEmpty());

        write(t.path(asked), wave(100));
        QCOMPARE(sound.findFile(asked), t.path(asked));
        QVERIFY(QFile::remove(t.path(asked)));
        QVERIFY(sound.findFile(asked).isEmpty());

        write(t.path(QStringLiteral("LASER.WAV")), wave(100));
        QTRY_COMPARE(sound.findFile(asked), t.path(QStringLiteral("LASER.WAV")));
        QVERIFY(QFile::rename(t.path(QStringLiteral("LASER.WAV")), t.path(QStringLiteral("Laser.Wav"))));
        QCOMPARE(sound.findFile(asked), t.path(QStringLiteral("Laser.Wav")));
        QVERIFY(QFile::remove(t.path(QStringLiteral("Laser.Wav"))));
        QVERIFY(sound.findFile(asked).isEmpty());
    }
};

QV_TEST(SoundTest)
#include "SoundTest.moc"
