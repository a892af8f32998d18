// Inside the runtime: MainWindow's menu belongs to the window, which
// attaches it when it is built. The menu itself is built at its first use,
// so that the window's first frame does not wait for it.
#pragma once

#include <QWidget>

void AttachMainMenu(QWidget* window);
