// Finds and loads the sound module, once, at the first cue.
#pragma once

#include "ui/MixerModule.h"

#include <QString>

// The module's table, loaded on first use from the program's own folder (a
// build tree) or the installed private library folder. Null when it cannot
// be loaded; the program then runs silent and says so once on stderr.
const TavmirMixer* Mixer();
