// Contact details shown in the help and About texts, kept in one place.
// Neutral placeholders until the author publishes real ones.
#pragma once

#include <QString>

inline const QString kContactMessenger = QStringLiteral("10000");
inline const QString kContactEmail = QStringLiteral("author@example.com");
inline const QString kReleasePageAddress = QStringLiteral("https://example.com/tavmirquenda/");
