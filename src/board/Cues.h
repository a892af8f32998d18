// The seven sound cues embedded in the program.
#pragma once

#include <QByteArray>

enum class Cue { Click, Swap, Refused, Removal, Victory, Cancel, Hover };

// The clip's WAV bytes, read from the program's resources once.
const QByteArray& CueData(Cue cue);
// Plays the clip in the background unless "安静模式" is checked.
void PlayCue(Cue cue);
