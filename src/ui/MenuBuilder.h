// Inside the runtime: MainWindow's menu is built with the window.
#pragma once

#include <QWidget>

void BuildMainMenu(QWidget* window);
