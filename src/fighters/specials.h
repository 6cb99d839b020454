// The shot routine: starts, moves, draws and resolves both sides' special moves.
#pragma once

void RunShotRoutine();
