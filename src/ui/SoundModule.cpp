/*
 * Tries a short list of paths in order and hands out the table of the first library whose version
 * matches. Mixer keeps the outcome of its first call, so SetSoundModulePath has an effect only
 * before that. Each failed path adds its reason to one warning, sent when none works.
 */
#include "ui/SoundModule.h"

#include "ui/TestHooks.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace {

constexpr const char* kModuleFile = "tavmirsound.so";

QString& ModulePathOverride() {
    static QString path;
    return path;
}

// Never the current folder: only where this program itself was put.
QStringList Candidates() {
    // An override is the sole candidate, so when it fails nothing falls back to the usual places.
    if (!ModulePathOverride().isEmpty()) return {ModulePathOverride()};
    QStringList places;
    // applicationDirPath needs an application object; without one only the installed folder is
    // tried.
    if (QCoreApplication::instance())
        places << QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kModuleFile);
    places << QStringLiteral(TQ_SOUND_MODULE_DIR "/") + QLatin1String(kModuleFile);
    return places;
}

const TavmirMixer* Load() {
    QStringList errors;
    for (const QString& path : Candidates()) {
        if (!QFileInfo::exists(path)) {
            errors << path + QStringLiteral(": not found");
            continue;
        }
        // Never unloaded: the mixer's thread may run until the very end.
        auto* library = new QLibrary(path);
        library->setLoadHints(QLibrary::PreventUnloadHint);
        using Entry = const TavmirMixer* (*)();
        // resolve loads the library itself and gives null for a failed load as well as a missing
        // symbol; errorString then covers both.
        const auto entry = reinterpret_cast<Entry>(library->resolve(kTavmirMixerEntry));
        const TavmirMixer* mixer = entry ? entry() : nullptr;
        if (mixer && mixer->version == kTavmirMixerVersion) return mixer;
        errors << (entry ? path + QStringLiteral(": another version") : library->errorString());
        // Frees only the QLibrary object, whose destructor does not unload the library.
        delete library;
    }
    const QString program = QCoreApplication::instance()
                                ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                : QStringLiteral("tavmirquenda");
    // Through Qt's message handler, so a headless tool can keep it quiet.
    qWarning("%s: sound is off: the sound module could not be loaded (%s)", qPrintable(program),
             qPrintable(errors.join(QStringLiteral("; "))));
    return nullptr;
}

}  // namespace

void SetSoundModulePath(const QString& path) { ModulePathOverride() = path; }

const TavmirMixer* Mixer() {
    // A null result is kept too: no later call retries or warns again.
    static const TavmirMixer* const mixer = Load();
    return mixer;
}
