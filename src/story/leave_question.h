// Escape (or Start on a joypad) in a story scene asks "Back to the title?" before the story is
// given up: a stray press never throws away a story half told.
#pragma once

class LeaveQuestion {
  public:
    enum class Answer { None, Yes, No };

    // True on the frame the question opens: Escape or Start let go while it was closed.
    bool Asked();
    bool Open() const { return open_; }
    // One frame of the open question: reads the menu controls, then draws it over the scene
    // the caller has drawn. Yes or No once answered, when the question closes again.
    Answer Step();

  private:
    void Draw() const;

    bool open_ = false;
    bool yes_ = false;  // the arrow on "Yes"; it opens on "No"
    bool leaveHeld_ = false;
    bool leftHeld_ = false, rightHeld_ = false, decideHeld_ = false, cancelHeld_ = false;
    int titleFont_ = -1;
    int choiceFont_ = -1;
};
