#include "ui/Sound.h"

#include "ui/TestHooks.h"

#include <QCoreApplication>
#include <QTimer>
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 512;
// The mixer's thread wakes every buffer even when silent, so the device is
// closed once nothing has played for a while and opened again on demand.
constexpr std::chrono::milliseconds kIdleClose{3000};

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
    QByteArray bytes;    // shared with the caller, for the identity check
    Mix_Chunk* chunk;    // null when SDL could not decode it; not retried
};

struct Player {
    enum class Device { Closed, Open, Failed };
    Device device = Device::Closed;
    bool audioInit = false;
    int rate = 0;              // the output format the clips were decoded for
    Uint16 format = 0;
    int channels = 0;
    std::vector<Clip> clips;
    std::chrono::steady_clock::time_point lastPlay;
    bool idleTimerArmed = false;
};

Player& State() {
    static Player player;
    return player;
}

void FreeClips(Player& p) {
    for (const Clip& clip : p.clips)
        if (clip.chunk) Mix_FreeChunk(clip.chunk);
    p.clips.clear();
}

void CloseDevice(Player& p) {
    if (p.device != Player::Device::Open) return;
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    p.device = Player::Device::Closed;
}

void ArmIdleClose();

void CloseIfIdle() {
    Player& p = State();
    p.idleTimerArmed = false;
    if (p.device != Player::Device::Open || Mix_Playing(-1) > 0) return;   // its end re-arms
    const auto idle = std::chrono::steady_clock::now() - p.lastPlay;
    if (idle < kIdleClose) {
        p.idleTimerArmed = true;
        QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(kIdleClose - idle),
                           qApp, &CloseIfIdle);
        return;
    }
    CloseDevice(p);
}

void ArmIdleClose() {
    Player& p = State();
    if (!qApp || p.device != Player::Device::Open || p.idleTimerArmed || Mix_Playing(-1) > 0) return;
    p.idleTimerArmed = true;
    QTimer::singleShot(kIdleClose, qApp, &CloseIfIdle);
}

// Runs on the mixer's thread (or inside a halt): hand over to the GUI thread.
void OnChannelFinished(int) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &ArmIdleClose, Qt::QueuedConnection);
}

bool OpenDevice(Player& p) {
    if (p.device != Player::Device::Closed) return p.device == Player::Device::Open;
    if (!p.audioInit) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_AUDIO) != 0) {
            p.device = Player::Device::Failed;
            return false;
        }
        p.audioInit = true;
        // Ends the mixer's thread before the application object goes away.
        if (QCoreApplication::instance()) {
            qRemovePostRoutine(&CloseSound);
            qAddPostRoutine(&CloseSound);
        }
    }
    if (Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
        p.device = Player::Device::Failed;
        return false;
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (rate != p.rate || format != p.format || channels != p.channels) {
        FreeClips(p);   // decoded for another output format
        p.rate = rate;
        p.format = format;
        p.channels = channels;
    }
    if (QCoreApplication::instance()) Mix_ChannelFinished(&OnChannelFinished);
    p.device = Player::Device::Open;
    return true;
}

Mix_Chunk* Decoded(Player& p, const QByteArray& wav) {
    for (const Clip& clip : p.clips)
        if (clip.bytes == wav) return clip.chunk;
    SDL_RWops* source = SDL_RWFromConstMem(wav.constData(), static_cast<int>(wav.size()));
    Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
    p.clips.push_back({wav, chunk});
    return chunk;
}

}  // namespace

void SetSoundObserver(std::function<void(const QByteArray&)> observer) { Observer() = std::move(observer); }

bool PlaySoundData(const QByteArray& wav) {
    if (Observer()) Observer()(wav);
    if (!IsWav(wav)) return false;
    Player& p = State();
    if (!OpenDevice(p)) return true;
    p.lastPlay = std::chrono::steady_clock::now();
    if (Mix_Chunk* chunk = Decoded(p, wav); chunk && Mix_PlayChannel(-1, chunk, 0) < 0) {
        // Every channel is busy: add more rather than cut a clip short.
        Mix_AllocateChannels(std::max(8, Mix_AllocateChannels(-1) * 2));
        Mix_PlayChannel(-1, chunk, 0);
    }
    ArmIdleClose();   // for an undecodable clip; a playing one re-arms at its end
    return true;
}

void CloseSound() {
    Player& p = State();
    if (p.device == Player::Device::Open) {
        Mix_ChannelFinished(nullptr);
        Mix_HaltChannel(-1);
    }
    FreeClips(p);
    CloseDevice(p);
    if (p.audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    p = Player{};
}
