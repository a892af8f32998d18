// The settings store: one text value keeps the first-start flag.
#pragma once

#include <QString>
#include <QVariant>

// Roots: 1 classes root, 2 current configuration, 3 current user, 4 local
// machine, 5 all users. The path splits at its last backslash into key and
// value name. On Linux each root is a QSettings file under the user's config
// folder named after the key.
QString ReadSettingText(int root, const QString& path, const QString& defaultText = {});
bool WriteSettingValue(int root, const QString& path, const QVariant& value);
