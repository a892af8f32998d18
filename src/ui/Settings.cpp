/*
 * Reads and writes single values through QSettings: the registry on Windows, a settings file
 * elsewhere. Both public functions split the path, open a store for its key part and drop that
 * store on return, so calls share no state here.
 */
#include "ui/Settings.h"

#include <QSettings>
#include <memory>

namespace {

struct SettingPath {
    QString key;
    QString valueName;
};

// Splits at the last backslash: key and value name.
SettingPath Split(const QString& path) {
    const int cut = int(path.lastIndexOf(QLatin1Char('\\')));
    // Without a backslash the whole path is the value name and the key is empty.
    if (cut < 0) return {QString(), path};
    return {path.left(cut), path.mid(cut + 1)};
}

std::unique_ptr<QSettings> Open(int root, const QString& key) {
#ifdef Q_OS_WIN
    static const char* const kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG",
                                         "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
    // A root outside 1..5 falls back to index 0, the classes root.
    const char* rootName = kRoots[root >= 1 && root <= 5 ? root : 0];
    return std::make_unique<QSettings>(QString::fromLatin1(rootName) + QLatin1Char('\\') + key,
                                       QSettings::NativeFormat);
#else
    // No registry: the key names a settings file under the user's (or, for
    // the machine-wide roots, the system's) config folder.
    const QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    const QString organisation = parts.value(0, QStringLiteral("Tavmir"));
    // The key A\B\C gives organisation A and application B/C; a lone A serves as both.
    const QString application = parts.size() > 1 ? QStringList(parts.mid(1)).join(QLatin1Char('/')) : organisation;
    const auto scope = root == 4 || root == 5 ? QSettings::SystemScope : QSettings::UserScope;
    return std::make_unique<QSettings>(QSettings::NativeFormat, scope, organisation, application);
#endif
}

}  // namespace

QString ReadSettingText(int root, const QString& path, const QString& defaultText) {
    const SettingPath p = Split(path);
    auto settings = Open(root, p.key);
    if (settings->status() != QSettings::NoError) return defaultText;
    const QVariant value = settings->value(p.valueName);
    // A missing value is an invalid QVariant and a registry number is no string, so both give the
    // default.
    if (value.typeId() != QMetaType::QString) return defaultText;
    return value.toString();
}

bool WriteSettingValue(int root, const QString& path, const QVariant& value) {
    const SettingPath p = Split(path);
    auto settings = Open(root, p.key);
    settings->setValue(p.valueName, value);
    // Writes the change out now, so the status below covers the write itself.
    settings->sync();
    return settings->status() == QSettings::NoError;
}
