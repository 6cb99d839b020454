// Helpers for the battle tests: a fighter placed on a field, one frame of the fighter steps in
// the battle's order, and the game files a whole battle loads.
#pragma once

#include <cstdint>
#include <string>

#include "battle/selection.h"
#include "fields/platforms.h"
#include "fighters/movement.h"
#include "fighters/state.h"
#include "platform/headless/headless.h"
#include "shell/input.h"
#include "support/game_fixture.h"

class FighterTest : public GameTest {
  protected:
    // Installs a field's layout as the battle set-up does.
    void UseField(int field) {
        fieldType = fieldTag = static_cast<int16_t>(field);
        InstallFieldLayout();
    }
    // Puts a side's fighter on the ground at x, ready to move (not guarded).
    Fighter& Place(int side, int character, int x) {
        FillFighterRecord(side, character);
        Fighter& f = fighters[side];
        f.x = static_cast<int16_t>(x);
        f.floorY = platforms[0].topY;
        f.y = static_cast<int16_t>(f.floorY - 40);
        f.hurtState = 0;
        return f;
    }
    // The fighter steps of one battle frame in their order.
    void Frame() {
        RunInputStep();
        RunDropStep();
        RunJumpGravityStep();
        RunPlatformStep();
        RunBoundsStep();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    PlayerInput& In(int side) { return playerInput[side]; }
};

// Every file a battle and the selection screens load, so that each slot holds a handle and
// each music file plays.
inline void AddBattleFiles(GameFolder& folder) {
    const std::string names =
        "yazirushi.png|G.png|B.png|K.png|R.png|M.png|black.png|power.png|SHcrystal.png|"
        "GrayB.png|PBall.png|GrayB_UsD.png|RedBS.png|RedB.png|WhiteB.png|G-M.png|B-M.png|K-M.png|"
        "R-M.png|M-M.png|G-Ma.png|B-Ma.png|K-Ma.png|R-Ma.png|M-Ma.png|WhiteBR.png|WhiteBNR.png|"
        "Kiiro.png|Field.png|Ice.png|StarG.png|cloud.png|StarR.png|needle.png|flash.png|hpg.png|"
        "hpg2.png|wall.png|Num0.png|Num1.png|Num2.png|Num3.png|Num4.png|Num5.png|Num6.png|"
        "Num7.png|Num8.png|Num9.png|timeura.png|ka1.png|ka2.png|ka3.png|ka4.png|zero.png|"
        "level.png|flb.png|continue.png|gameover.png|down.png|up.png|1p.png|2p.png|1pwin.png|"
        "2pwin.png|draw.png|jump.wav|jumpB.wav|jumpR.wav|jumpRR.wav|Cshot.wav|Bshot.wav|"
        "CCShot.wav|BBShot.wav|Gshot.wav|Rshot.wav|Jshot.wav|metal.wav|pt.wav|powin.wav|pi.wav|"
        "Ghit.wav|levelup.wav|levelmax.wav|zaku.wav|select.wav|cancel.wav|kettei.wav|"
        "Character Select!.png|Field Select!.png|ChName.png|StChName.png|ExToshiro.png|"
        "ExSakue.png|ExKurosuke.png|ExRero.png|ExMedama.png|gup.png|bup.png|kup.png|st1.png|"
        "st2.png|st3.png|st4.png|st5.png|st6.png|st7.png|st8.png|st9.png|st10.png|select.ogg|"
        "normal.ogg|grass.ogg|ice.ogg|star.ogg|enemy.ogg|loop.ogg|sanctuary.ogg|staff.ogg|"
        "evolution.ogg";
    size_t start = 0;
    while (start < names.size()) {
        size_t end = names.find('|', start);
        if (end == std::string::npos) end = names.size();
        folder.Add("DATA/" + names.substr(start, end - start));
        start = end + 1;
    }
}
