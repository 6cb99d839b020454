// The character and field selection screens that open every versus battle and the story.
#pragma once

// Fills side's pre-battle record for a character 1..5 as the versus selection does when the
// choice is made: the character's picture slot, start position, guard, full gauges, speed,
// charge rate and hit points (which depend on the side and on `difficulty`).
void FillFighterRecord(int side, int character);

// Both players choose their characters, one after the other, and the field. On a complete
// choice both records, `fieldType` and `fieldTag` are set; cancel sets `gameState` 10 and a
// closed window 1.
void RunVersusSelect();
// The story player chooses side 0's character among the three story characters.
void RunStorySelect();
