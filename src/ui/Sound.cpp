#include "ui/Sound.h"

#include "ui/TestHooks.h"

#include <functional>

static std::function<void(const QByteArray&)>& Observer() {
    static std::function<void(const QByteArray&)> observer;
    return observer;
}

void SetSoundObserver(std::function<void(const QByteArray&)> observer) { Observer() = std::move(observer); }

bool PlaySoundData(const QByteArray& wav) {
    if (Observer()) Observer()(wav);
    return wav.size() >= 36 && wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE";
}

void CloseSound() {}
