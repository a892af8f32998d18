// Linked into every bench: they run from below the build tree's top, where
// the game's own look-up beside the executable finds no sound module.
#include "ui/TestHooks.h"

namespace {
const bool named = (SetSoundModulePath(QStringLiteral(TQ_SOUND_MODULE)), true);
}
