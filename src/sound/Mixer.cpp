// The sound module over SDL2_mixer. Its state is plain data with no
// destructor, so it stays valid however the process ends.
#include "ui/MixerModule.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>

namespace {

bool audioInit = false;
bool deviceOpen = false;
int openRate = 0, openChannels = 0;  // what the mixer mixes at, fixed at opening
void (*onFinished)(void) = nullptr;

void ChannelFinished(int) {
    if (onFinished) onFinished();
}

bool Open(int rate, int channels, int frames, void (*finished)(void)) {
    if (deviceOpen) return true;
    if (!audioInit) {
        // SDL would otherwise take SIGINT and SIGTERM from the program.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_AUDIO) != 0) return false;
        audioInit = true;
    }
    // No changes allowed: SDL converts to whatever the hardware wants, so the
    // mixer runs at exactly the rate and channels asked for.
    if (Mix_OpenAudioDevice(rate, AUDIO_S16SYS, channels, frames, nullptr, 0) != 0) return false;
    deviceOpen = true;
    openRate = rate;
    openChannels = channels;
    onFinished = finished;
    Mix_ChannelFinished(&ChannelFinished);
    return true;
}

void Close() {
    if (!deviceOpen) return;
    Mix_ChannelFinished(nullptr);
    onFinished = nullptr;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    deviceOpen = false;
}

bool Format(int* rate, int* channels) {
    if (!deviceOpen) return false;
    *rate = openRate;
    *channels = openChannels;
    return true;
}

void* Decode(const void* wav, int size) {
    if (!deviceOpen) return nullptr;
    SDL_RWops* source = SDL_RWFromConstMem(wav, size);
    return source ? Mix_LoadWAV_RW(source, 1) : nullptr;
}

void Release(void* clip) {
    if (clip) Mix_FreeChunk(static_cast<Mix_Chunk*>(clip));
}

void Play(void* clip) {
    if (!deviceOpen || !clip) return;
    auto* chunk = static_cast<Mix_Chunk*>(clip);
    if (Mix_PlayChannel(-1, chunk, 0) < 0) {
        // Every channel is busy: add more rather than cut a clip short.
        Mix_AllocateChannels(std::max(8, Mix_AllocateChannels(-1) * 2));
        Mix_PlayChannel(-1, chunk, 0);
    }
}

int Playing() { return deviceOpen ? Mix_Playing(-1) : 0; }

void Shutdown() {
    Close();
    if (audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioInit = false;
}

constexpr TavmirMixer kMixer{kTavmirMixerVersion, &Open, &Close, &Format, &Decode,
                             &Release, &Play, &Playing, &Shutdown};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TavmirMixer* tavmir_mixer(void) { return &kMixer; }
