/*
 * Reads the sound clips from the program's resources on first use and plays one on request, unless
 * quiet mode is ticked.
 */
#include "board/Cues.h"

#include "ui/Runtime.h"

#include <QFile>
#include <array>

const QByteArray& CueData(Cue cue) {
    static const std::array<QByteArray, 7> clips = [] {
        // The order must match enum Cue, whose value is the index: Cue::Removal is 3, hence
        // removal.wav. A clip that cannot be opened stays empty and is not tried again.
        const char* names[] = {":/click.wav", ":/swap.wav",   ":/refused.wav", ":/removal.wav",
                               ":/victory.wav", ":/cancel.wav", ":/hover.wav"};
        std::array<QByteArray, 7> read;
        for (size_t i = 0; i < read.size(); ++i) {
            QFile file(QString::fromLatin1(names[i]));
            if (file.open(QIODevice::ReadOnly)) read[i] = file.readAll();
        }
        return read;
    }();
    return clips.at(static_cast<size_t>(cue));
}

void PlayCue(Cue cue) {
    if (MenuChecked(MenuItem::QuietMode)) return;
    PlaySoundData(CueData(cue));
}
