// Background playback of in-memory WAV data through the sound module.
#pragma once

#include <QByteArray>

// Plays the clip once in the background over whatever is playing and returns
// at once. False when the data is not a WAV file (36 bytes at least, RIFF and
// WAVE marks, fmt and data chunks). Without an audio device or the sound
// module it is silent and still returns true for valid data. The device
// opens at the first clip and closes after a long silence.
bool PlaySoundData(const QByteArray& wav);
// For headless tools: clips are still checked (and observed by tests) but
// never played, and the sound module is never loaded.
void SilenceSound();
// Halts every clip and closes the audio device. Safe at any point of the
// process's end, also more than once; a later clip opens it again.
void CloseSound();
