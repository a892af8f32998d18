// Why a board can no longer be won, in the words tavmir-solve uses for it.
#pragma once

#include "solver/Complete.h"

#include <QString>

// The Chinese sentence for a lost completion of `board`.
QString LossReasonText(const solver::Board& board, const solver::Completion& completion);
