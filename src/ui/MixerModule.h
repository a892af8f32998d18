// The interface of the sound module: the one piece of the program that links
// SDL2_mixer. The game loads it at its first cue (see SoundModule.h), so the
// audio stack costs nothing at start-up. Host and module meet through one
// exported function and plain C types.
#pragma once

extern "C" {

struct TavmirMixer {
    int version;   // kTavmirMixerVersion of the module that filled it in
    // Opens the default device: signed 16-bit samples, `channels` channels at
    // `rate` Hz with buffers of `frames` frames (the device may change the
    // rate and the channel count). `finished` (may be null) runs on the
    // mixer's thread, or inside `close`, whenever a clip ends. False when no
    // device opens; the module stays usable.
    bool (*open)(int rate, int channels, int frames, void (*finished)(void));
    // Halts every clip without calling `finished`, then closes the device.
    // Harmless when closed.
    void (*close)(void);
    // The open device's rate and channel count. False when closed.
    bool (*format)(int* rate, int* channels);
    // Decodes a WAV file for the open device's format; null when it cannot.
    void* (*decode)(const void* wav, int size);
    void (*release)(void* clip);
    // Starts the clip once over whatever plays; adds channels when all are busy.
    void (*play)(void* clip);
    // Clips playing now.
    int (*playing)(void);
    // Closes the device and shuts the audio subsystem down; `open` starts it again.
    void (*shutdown)(void);
};

// The module's only export: the filled-in table.
const TavmirMixer* tavmir_mixer(void);
}

constexpr int kTavmirMixerVersion = 1;
constexpr const char* kTavmirMixerEntry = "tavmir_mixer";
