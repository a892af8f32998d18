// The embedded cue clips and the player: clip formats, refusal of bad data,
// and overlapping cues captured through SDL's disk driver.
#include "support/TestSupport.h"

#include "board/Cues.h"
#include "ui/Sound.h"
#include "ui/TestHooks.h"

#include <QTemporaryDir>
#include <SDL_log.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace {

// Reads a little-endian number by starting at its highest byte and shifting down to the first: the
// bytes 44 AC 00 00 give 0xAC44, which is 44100. The quint8 cast keeps bytes from 0x80 up from
// being sign-extended. The caller makes sure that at + bytes lies within b.
quint32 Le(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | quint8(b.at(at + i));
    return v;
}

// Zeros and dataAt == -1 mean that the chunk holding the field was not met.
struct WavInfo {
    QStringList chunks;   // ids in file order
    quint32 riffSize = 0, formatTag = 0, channels = 0, rate = 0, byteRate = 0;
    quint32 blockAlign = 0, bits = 0, factSamples = 0, dataBytes = 0;
    qsizetype dataAt = -1;
};

// Reads a well-formed file; QVERIFY-free so the tables can report per row.
WavInfo Parse(const QByteArray& wav) {
    WavInfo info;
    info.riffSize = Le(wav, 4, 4);
    // Starts after the 12 bytes of "RIFF", size and "WAVE", and goes on only while a whole 8-byte
    // chunk header is left.
    for (qsizetype pos = 12; pos + 8 <= wav.size();) {
        const QString id = QString::fromLatin1(wav.mid(pos, 4));
        const quint32 length = Le(wav, pos + 4, 4);
        info.chunks << id;
        if (id == QLatin1String("fmt ")) {
            info.formatTag = Le(wav, pos + 8, 2);
            info.channels = Le(wav, pos + 10, 2);
            info.rate = Le(wav, pos + 12, 4);
            info.byteRate = Le(wav, pos + 16, 4);
            info.blockAlign = Le(wav, pos + 20, 2);
            info.bits = Le(wav, pos + 22, 2);
        } else if (id == QLatin1String("fact")) {
            info.factSamples = Le(wav, pos + 8, 4);
        } else if (id == QLatin1String("data")) {
            info.dataBytes = length;
            info.dataAt = pos + 8;
        }
        // Chunks are padded to an even length, and the pad byte is not part of the stored length:
        // 1031 data bytes advance pos by 8 + 1031 + 1 = 1040.
        pos += 8 + length + (length & 1);
    }
    return info;
}

// The clip's samples scaled to -1..1.
std::vector<double> Samples(const QByteArray& wav) {
    const WavInfo info = Parse(wav);
    std::vector<double> out;
    const int width = int(info.bits / 8);
    // width is also the step, so the clip needs a "fmt " chunk with at least 8 bits per sample for
    // this loop to end.
    for (quint32 i = 0; i + width <= info.dataBytes; i += width) {
        // 8-bit samples are unsigned with silence at 128, so 0 becomes -1.0 and 128 becomes 0.0.
        // 16-bit samples are signed with silence at 0.
        if (width == 1) out.push_back((quint8(wav.at(info.dataAt + i)) - 128) / 128.0);
        else out.push_back(qint16(Le(wav, info.dataAt + i, 2)) / 32768.0);
    }
    return out;
}

// Output of the disk driver: interleaved signed 16-bit stereo.
using Pcm = std::vector<qint16>;
constexpr qsizetype kBuffer = 512 * 2;   // one device buffer, in samples

// Plays the cues gapMs apart into a raw file and returns what was written, or an empty Pcm if no
// device was open, its format was not 44100 Hz stereo, or the file could not be read. SDL picks
// its driver when audio is opened, so the device must be closed on entry for these variables to
// take effect.
Pcm Render(const QString& file, const std::vector<Cue>& cues, int gapMs, int totalMs) {
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(file));
    for (size_t i = 0; i < cues.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        PlaySoundData(CueData(cues[i]));
    }
    // The disk driver writes in real time.
    std::this_thread::sleep_for(std::chrono::milliseconds(totalMs));
    int rate = 0, channels = 0;
    // Asked before CloseSound, because a closed device has no format to report. The file is read
    // only after closing, when the driver has finished with it.
    const bool open = SoundDeviceFormat(&rate, &channels);
    CloseSound();
    if (!open || rate != 44100 || channels != 2) return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray raw = in.readAll();
    Pcm pcm(raw.size() / 2);
    std::memcpy(pcm.data(), raw.constData(), pcm.size() * 2);
    return pcm;
}

qsizetype FirstSound(const Pcm& pcm) {
    const auto it = std::find_if(pcm.begin(), pcm.end(), [](qint16 s) { return s != 0; });
    return it == pcm.end() ? -1 : it - pcm.begin();
}

// A clip rendered alone, from the start of the buffer it began in to its
// last audible sample.
Pcm Isolate(const Pcm& alone) {
    const qsizetype first = FirstSound(alone);
    if (first < 0) return {};
    // Rounds down to a buffer boundary, so a first sound at sample 2500 gives 2500 / 1024 * 1024 =
    // 2048. The clip's own leading silence is kept, and the result can be laid over a mix at
    // buffer boundaries.
    const qsizetype start = first / kBuffer * kBuffer;
    qsizetype end = alone.size();
    while (end > start && alone[end - 1] == 0) --end;
    return Pcm(alone.begin() + start, alone.begin() + end);
}

// Largest difference between the mix and the two clips placed at a and b.
int Residual(const Pcm& mix, const Pcm& x, qsizetype a, const Pcm& y, qsizetype b) {
    int worst = 0;
    // Runs to the longest of the three, counting samples beyond the end of the mix as 0, so a mix
    // cut short shows up as a difference.
    const qsizetype end = std::max<qsizetype>(mix.size(), std::max(a + x.size(), b + y.size()));
    for (qsizetype n = 0; n < end; ++n) {
        int expect = 0;
        if (n >= a && n - a < qsizetype(x.size())) expect += x[n - a];
        if (n >= b && n - b < qsizetype(y.size())) expect += y[n - b];
        const int got = n < qsizetype(mix.size()) ? mix[n] : 0;
        worst = std::max(worst, std::abs(got - expect));
        // The caller accepts at most 2, so the search stops at the first larger difference. A
        // result above 2 is therefore not necessarily the largest.
        if (worst > 2) break;
    }
    return worst;
}

// Play time from the clip's own header, rounded down: Removal has 37251 bytes at 22050 bytes per
// second, which gives 1689 ms.
int DurationMs(Cue cue) {
    const WavInfo info = Parse(CueData(cue));
    return int(qint64(info.dataBytes) * 1000 / info.byteRate);
}

// The RIFF size field stays zero, so the rows marked valid also require the player to accept a
// clip whose size field does not match.
QByteArray Wav(const QByteArray& afterWave) { return "RIFF" + QByteArray(4, '\0') + "WAVE" + afterWave; }

// The length is written as given and never compared with the body, which lets rows announce more
// bytes than they supply. No pad byte is added; rows with an odd length append their own.
QByteArray Chunk(const char* id, quint32 length, const QByteArray& body) {
    QByteArray c(id, 4);
    for (int i = 0; i < 4; ++i) c += char(length >> (8 * i) & 0xff);
    return c + body;
}

// 24 bytes: an 8-byte header and a 16-byte body. Rows that need the body under another header take
// it with mid(8).
const QByteArray kFmt = Chunk("fmt ", 16, QByteArray::fromHex("01000100112b0000112b000001000800"));

}  // namespace

// Lets Cue be a column type in the data tables. It has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Cue)

class SoundTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Lone renderings by cue, kept because each one takes at least the clip's play time to make.
    std::map<Cue, Pcm> alone;

    // The reference stays valid while other cues are added, since std::map does not move its
    // elements. overlappingCuesMixInFull relies on this when it holds two at once.
    const Pcm& Alone(Cue cue) {
        if (!alone.count(cue)) {
            const QString file = dir.filePath(QStringLiteral("alone-%1.raw").arg(int(cue)));
            alone[cue] = Isolate(Render(file, {cue}, 0, DurationMs(cue) + 400));
        }
        return alone[cue];
    }

private Q_SLOTS:
    void initTestCase() {
        // The disk driver announces itself at every open (the module shares this SDL).
        SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    }

    void embeddedClips_data() {
        QTest::addColumn<Cue>("cue");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("dataBytes");
        QTest::addColumn<bool>("fact");
        // These values are pinned to the embedded clips, so replacing a clip means updating its
        // row.
        QTest::newRow("click") << Cue::Click << 8 << 22050 << 1031 << false;
        QTest::newRow("swap") << Cue::Swap << 8 << 22050 << 15876 << false;
        QTest::newRow("refused") << Cue::Refused << 8 << 11025 << 12587 << false;
        QTest::newRow("removal") << Cue::Removal << 8 << 22050 << 37251 << true;
        QTest::newRow("victory") << Cue::Victory << 8 << 8000 << 28015 << true;
        QTest::newRow("cancel") << Cue::Cancel << 8 << 11025 << 7696 << false;
        QTest::newRow("hover") << Cue::Hover << 16 << 11025 << 3556 << false;
    }
    void embeddedClips() {
        QFETCH(Cue, cue);
        QFETCH(int, bits);
        QFETCH(int, rate);
        QFETCH(int, dataBytes);
        QFETCH(bool, fact);
        const QByteArray& wav = CueData(cue);
        QVERIFY(wav.size() > 44);
        QVERIFY(wav.startsWith("RIFF"));
        QCOMPARE(wav.mid(8, 4), QByteArray("WAVE"));
        const WavInfo info = Parse(wav);
        // The RIFF size counts everything after the first 8 bytes, the id and the size field
        // itself.
        QCOMPARE(info.riffSize, quint32(wav.size() - 8));
        const QStringList order = fact ? QStringList{"fmt ", "fact", "data"} : QStringList{"fmt ", "data"};
        QCOMPARE(info.chunks, order);
        QCOMPARE(info.formatTag, 1u);
        QCOMPARE(info.channels, 1u);
        QCOMPARE(info.rate, quint32(rate));
        QCOMPARE(info.bits, quint32(bits));
        QCOMPARE(info.blockAlign, quint32(bits / 8));
        QCOMPARE(info.byteRate, quint32(rate * bits / 8));
        QCOMPARE(info.dataBytes, quint32(dataBytes));
        if (fact) QCOMPARE(info.factSamples, quint32(dataBytes * 8 / bits));
        QCOMPARE(wav.size(), info.dataAt + dataBytes + (dataBytes & 1));   // pad byte after odd data

        // Audible at a moderate level, silent at both ends so it starts and
        // stops without a click.
        const std::vector<double> s = Samples(wav);
        // The comparison ignores sign, so the element found may be negative; the outer abs turns
        // it into a level.
        const double peak = std::abs(*std::max_element(s.begin(), s.end(), [](double l, double r) {
            return std::abs(l) < std::abs(r);
        }));
        // Staying below half of full scale also leaves room for two clips to be added without
        // clipping, which the mix test depends on.
        QVERIFY2(peak > 0.1 && peak < 0.5, qPrintable(QString::number(peak)));
        QVERIFY(std::abs(s.front()) < 0.01 && std::abs(s.back()) < 0.01);
    }

    void refusesBadData_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("valid");
        const QByteArray data1 = Chunk("data", 1, QByteArray(1, char(0x80))) + '\0';
        QTest::newRow("minimal") << Wav(kFmt + data1) << true;
        QTest::newRow("data before fmt") << Wav(data1 + kFmt) << true;
        QTest::newRow("other chunk first") << Wav(Chunk("LIST", 3, "abc") + '\0' + kFmt + data1) << true;
        QTest::newRow("empty") << QByteArray() << false;
        // The RIFF header and "fmt " chunk take 12 + 24 = 36 bytes, so this cut falls one byte
        // before the end of the format.
        QTest::newRow("35 bytes") << Wav(kFmt + data1).left(35) << false;
        QTest::newRow("RIFX") << Wav(kFmt + data1).replace(0, 4, "RIFX") << false;
        QTest::newRow("WAVX") << Wav(kFmt + data1).replace(8, 4, "WAVX") << false;
        QTest::newRow("no data chunk") << Wav(kFmt) << false;
        // The 16 filler bytes make this as long as the minimal clip, so its size alone cannot be
        // the reason for refusal.
        QTest::newRow("no fmt chunk") << Wav(data1 + Chunk("LIST", 16, QByteArray(16, 'x'))) << false;
        QTest::newRow("fmt too short") << Wav(Chunk("fmt ", 8, kFmt.mid(8, 8)) + data1 + data1) << false;
        QTest::newRow("data runs past end") << Wav(kFmt + Chunk("data", 2, "\x80")) << false;
        // The data chunk is already complete here, so the length of the later "fmt " chunk must be
        // checked as well: it announces 40 bytes and has 16.
        QTest::newRow("fmt after data runs past end") << Wav(data1 + Chunk("fmt ", 40, kFmt.mid(8))) << false;
        // In 32-bit arithmetic 8 + 0xffffffff + 1 wraps round to 8, which would make the next
        // chunk appear to start inside this one.
        QTest::newRow("fmt size huge") << Wav(Chunk("fmt ", 0xffffffffu, kFmt.mid(8)) + data1) << false;
        // Added to the 20 bytes before the body, this length gives 0x80000004, just beyond a
        // signed 32-bit integer.
        QTest::newRow("chunk before fmt runs off") << Wav(Chunk("LIST", 0x7ffffff0u, QByteArray(40, 'x'))) << false;
        // The 13 bytes after the format read as a chunk with the id "dat" plus a zero byte and
        // length 0, then 5 bytes, too few for another header.
        QTest::newRow("junk after fmt") << Wav(kFmt + QByteArray("dat")) + QByteArray(10, '\0') << false;
    }
    void refusesBadData() {
        QFETCH(QByteArray, data);
        QFETCH(bool, valid);
        int seen = 0;
        SetSoundObserver([&](const QByteArray& clip) {
            ++seen;
            QCOMPARE(clip, data);
        });
        // A detached copy, so a read past the end is caught by the sanitizer.
        const QByteArray exact(data.constData(), data.size());
        QCOMPARE(PlaySoundData(exact), valid);
        // The observer is told once about each clip passed in, refused ones included.
        QCOMPARE(seen, 1);
        // The observer refers to this function's locals, so it is removed before they go out of
        // scope.
        SetSoundObserver({});
    }

    void validDataWithoutDeviceIsSilentAndAccepted() {
        // An open device would go on being used; closing it makes the next clip try the driver
        // named below, which cannot open.
        CloseSound();
        const QByteArray before = qgetenv("SDL_AUDIODRIVER");
        qputenv("SDL_AUDIODRIVER", "no-such-driver");
        QVERIFY(PlaySoundData(CueData(Cue::Click)));
        QVERIFY(PlaySoundData(CueData(Cue::Hover)));
        QVERIFY(!PlaySoundData(QByteArray("RIFF")));
        CloseSound();
        CloseSound();   // twice is harmless
        qputenv("SDL_AUDIODRIVER", before);
    }

    void busyChannelsGrowInsteadOfCutting() {
        qputenv("SDL_AUDIODRIVER", "dummy");
        // Victory is the longest clip, 28015 bytes at 8000 per second or about 3.5 s, so the first
        // is still playing when the twentieth starts.
        for (int i = 0; i < 20; ++i) QVERIFY(PlaySoundData(CueData(Cue::Victory)));
        QCOMPARE(SoundsPlaying(), 20);
        CloseSound();
    }

    void deviceClosesWhenIdleAndReopens() {
        qputenv("SDL_AUDIODRIVER", "dummy");
        const auto idleClose = SetSoundIdleClose(std::chrono::milliseconds(300));
        int rate = 0, channels = 0;
        QVERIFY(PlaySoundData(CueData(Cue::Hover)));
        QVERIFY(SoundDeviceFormat(&rate, &channels));
        // Hover lasts about 161 ms and the idle time is 300 ms; the 20 seconds are only an upper
        // limit for slow machines.
        QTRY_VERIFY_WITH_TIMEOUT(!SoundDeviceFormat(&rate, &channels), 20000);
        QVERIFY(PlaySoundData(CueData(Cue::Hover)));
        QCOMPARE(SoundsPlaying(), 1);
        CloseSound();
        // SetSoundIdleClose returned the earlier setting, which is put back for the tests that
        // follow.
        SetSoundIdleClose(idleClose);
    }

    void overlappingCuesMixInFull_data() {
        QTest::addColumn<Cue>("first");
        QTest::addColumn<Cue>("second");
        QTest::newRow("click then swap") << Cue::Click << Cue::Swap;
        QTest::newRow("swap over itself") << Cue::Swap << Cue::Swap;
        QTest::newRow("hover over removal") << Cue::Removal << Cue::Hover;
    }
    void overlappingCuesMixInFull() {
        QFETCH(Cue, first);
        QFETCH(Cue, second);
        QVERIFY(dir.isValid());
        // Closes a device left open by an earlier test, so that Render's disk driver settings
        // apply.
        CloseSound();
        const Pcm& x = Alone(first);
        const Pcm& y = Alone(second);
        QVERIFY(!x.empty() && !y.empty());
        // Each lone rendering holds its whole clip: its sound lasts as long
        // as the clip's own audible samples, converted to 44100 Hz.
        for (Cue cue : {first, second}) {
            const std::vector<double> s = Samples(CueData(cue));
            qsizetype last = s.size();
            while (last > 0 && s[last - 1] == 0) --last;
            // Converts the source length to output frames: 1000 samples at 11025 Hz become 4000
            // frames. Pcm holds two samples per frame, hence the halving below. The tolerance of
            // 600 frames is a little more than one 512-frame buffer.
            const qint64 frames = qint64(last) * 44100 / Parse(CueData(cue)).rate;
            const qsizetype rendered = Alone(cue).size() / 2;
            QVERIFY2(rendered > frames - 600 && rendered < frames + 600,
                     qPrintable(QStringLiteral("%1 frames rendered, %2 expected").arg(rendered).arg(frames)));
        }

        const int total = std::max(DurationMs(first), DurationMs(second)) + 500;
        // The 10 ms gap is shorter than a buffer (512 frames at 44100 Hz, about 11.6 ms), so the
        // second cue may begin in the same buffer as the first or in a later one.
        const Pcm mix = Render(dir.filePath(QStringLiteral("mix.raw")), {first, second}, 10, total);
        const qsizetype start = FirstSound(mix);
        QVERIFY(start >= 0);
        // Rounded the same way as in Isolate, so that x lines up with the first clip in the mix.
        const qsizetype a = start / kBuffer * kBuffer;
        // The second clip starts on a buffer boundary at or after the first;
        // the mix must be exactly the sum of both whole clips.
        qsizetype found = -1;
        // Tries each boundary from the first clip's own up to 40 buffers later, about 464 ms. A
        // difference of up to 2 per sample is accepted as rounding.
        for (qsizetype b = a; b <= a + 40 * kBuffer && found < 0; b += kBuffer)
            if (Residual(mix, x, a, y, b) <= 2) found = b;
        QVERIFY2(found >= 0, "the mix is not the sum of the two whole clips");
        // Residual reads missing samples as 0, so a lost tail of very quiet samples would pass
        // there; comparing the lengths rules that out.
        QVERIFY(qsizetype(mix.size()) >= std::max(a + qsizetype(x.size()), found + qsizetype(y.size())));
    }
};

TQ_TEST_MAIN(SoundTest)
#include "test_sound.moc"
