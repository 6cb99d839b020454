// The computer controller: fills a side's input record the way a player would.
#pragma once

void RunCpuController(int side);
