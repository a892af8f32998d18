#include "ui/Sound.h"

#include "ui/SoundModule.h"
#include "ui/TestHooks.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 512;
// The mixer's thread wakes every buffer even when silent, so the device is
// closed once nothing has played for a while and opened again on demand.
// Long enough that the cues of one move and of the next (a removal follows
// its swap cue by about 3 s) never reopen it.
std::chrono::milliseconds idleClose{15000};

std::function<void(const QByteArray&)>& Observer() {
    static std::function<void(const QByteArray&)> observer;
    return observer;
}

quint32 ReadLe32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

// Walks the chunks without trusting any size field: every chunk up to the
// data chunk must lie inside the buffer.
bool IsWav(const QByteArray& wav) {
    const qint64 size = wav.size();
    const char* bytes = wav.constData();
    if (size < 36 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    bool data = false;
    qint64 pos = 12;
    while (pos + 8 <= size && !(format && data)) {
        const char* head = bytes + pos;
        const qint64 length = ReadLe32(head + 4);
        if (length > size - pos - 8) return false;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (length < 16) return false;
            format = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            data = true;
        }
        pos += 8 + length + (length & 1);
    }
    return format && data;
}

struct Clip {
    QByteArray bytes;   // shared with the caller, for the identity check
    void* decoded;      // null when the module could not decode it; not retried
};

struct Player {
    enum class Device { Closed, Open, Failed };
    Device device = Device::Closed;
    const TavmirMixer* mixer = nullptr;   // set once the device has been asked for
    int rate = 0;       // the output format the clips were decoded for
    int channels = 0;
    std::vector<Clip> clips;
    std::chrono::steady_clock::time_point lastPlay;
    bool idleTimerArmed = false;
};

// Never destroyed: the exit clean-up may run after static destructors.
Player& State() {
    static Player* const player = new Player;
    return *player;
}

void FreeClips(Player& p) {
    for (const Clip& clip : p.clips) p.mixer->release(clip.decoded);
    p.clips.clear();
}

void CloseDevice(Player& p) {
    if (p.device != Player::Device::Open) return;
    p.mixer->close();
    p.device = Player::Device::Closed;
}

void CloseIfIdle() {
    Player& p = State();
    p.idleTimerArmed = false;
    if (p.device != Player::Device::Open || p.mixer->playing() > 0) return;   // its end re-arms
    const auto idle = std::chrono::steady_clock::now() - p.lastPlay;
    if (idle < idleClose) {
        p.idleTimerArmed = true;
        QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(idleClose - idle), qApp,
                           &CloseIfIdle);
        return;
    }
    CloseDevice(p);
}

void ArmIdleClose() {
    Player& p = State();
    if (!qApp || p.device != Player::Device::Open || p.idleTimerArmed || p.mixer->playing() > 0) return;
    p.idleTimerArmed = true;
    QTimer::singleShot(idleClose, qApp, &CloseIfIdle);
}

// Runs on the mixer's thread: hand over to the GUI thread.
void OnClipFinished() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &ArmIdleClose, Qt::QueuedConnection);
}

bool OpenDevice(Player& p) {
    if (p.device != Player::Device::Closed) return p.device == Player::Device::Open;
    p.mixer = Mixer();
    if (!p.mixer || !p.mixer->open(kRate, kChannels, kBufferFrames, qApp ? &OnClipFinished : nullptr)) {
        p.device = Player::Device::Failed;
        return false;
    }
    // Ends the mixer's thread before the application object goes away.
    if (QCoreApplication::instance()) {
        qRemovePostRoutine(&CloseSound);
        qAddPostRoutine(&CloseSound);
    }
    int rate = 0;
    int channels = 0;
    p.mixer->format(&rate, &channels);
    if (rate != p.rate || channels != p.channels) {
        FreeClips(p);   // decoded for another output format
        p.rate = rate;
        p.channels = channels;
    }
    p.device = Player::Device::Open;
    return true;
}

void* Decoded(Player& p, const QByteArray& wav) {
    for (const Clip& clip : p.clips)
        if (clip.bytes == wav) return clip.decoded;
    void* decoded = p.mixer->decode(wav.constData(), static_cast<int>(wav.size()));
    p.clips.push_back({wav, decoded});
    return decoded;
}

}  // namespace

void SetSoundObserver(std::function<void(const QByteArray&)> observer) { Observer() = std::move(observer); }

std::chrono::milliseconds SetSoundIdleClose(std::chrono::milliseconds delay) {
    return std::exchange(idleClose, delay);
}

bool SoundDeviceFormat(int* rate, int* channels) {
    const Player& p = State();
    return p.device == Player::Device::Open && p.mixer->format(rate, channels);
}

int SoundsPlaying() {
    const Player& p = State();
    return p.device == Player::Device::Open ? p.mixer->playing() : 0;
}

namespace {
bool silenced = false;
}

void SilenceSound() { silenced = true; }

bool PlaySoundData(const QByteArray& wav) {
    if (Observer()) Observer()(wav);
    if (!IsWav(wav)) return false;
    if (silenced) return true;
    Player& p = State();
    if (!OpenDevice(p)) return true;
    p.lastPlay = std::chrono::steady_clock::now();
    p.mixer->play(Decoded(p, wav));
    ArmIdleClose();   // for an undecodable clip; a playing one re-arms at its end
    return true;
}

void CloseSound() {
    Player& p = State();
    if (p.mixer) {
        CloseDevice(p);
        FreeClips(p);
        p.mixer->shutdown();
    }
    p = Player{};
}
