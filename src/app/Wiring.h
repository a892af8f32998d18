// Connects the game's handlers to the designed windows and the menu.
#pragma once

void BindHandlers();
