// The score report that ends a game.
#pragma once

#include <QString>

// Shows the report of the game in progress, then starts a new game.
void SettleGame();
// The report's text, as SettleGame shows it now.
QString SettlementText();
