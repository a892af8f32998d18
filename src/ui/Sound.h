// Background playback of in-memory WAV data.
#pragma once

#include <QByteArray>

// Plays the clip once in the background over whatever is playing and returns
// at once. False when the data is not a WAV file (36 bytes at least, RIFF and
// WAVE marks, fmt and data chunks). Without an audio device it is silent and
// still returns true for valid data.
bool PlaySoundData(const QByteArray& wav);
// Closes the audio device (exit clean-up).
void CloseSound();
