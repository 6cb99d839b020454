// Menus act when a button is let go, never while it is held: the latch remembers that the
// button was down, and the action runs on the first frame it reads up again.
#pragma once

class ReleaseLatch {
  public:
    bool Released(bool heldNow) {
        const bool released = held_ && !heldNow;
        held_ = heldNow;
        return released;
    }
    // The latch itself, for a saved game state (online play goes back to earlier frames).
    bool& Held() { return held_; }

  private:
    bool held_ = false;
};
