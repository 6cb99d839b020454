// The options in force and how they reach the platform and the settings line.
#include "options/options.h"
#include "platform/platform.h"
#include "shell/settings.h"

Options& CurrentOptions() {
    static Options options;
    return options;
}

void ApplyOptions(const Options& options) {
    SetKeyboardBindings(options.keys);
    SetPadButtonOrder(kPadJoypad1, PadButtonOrderOf(options.pads[0]));
    SetPadButtonOrder(kPadJoypad2, PadButtonOrderOf(options.pads[1]));
    SetSoundVolumes(options.musicVolume, options.effectsVolume);
    SetLook(options.look);
    SetPlayerSettings({.fullScreen = options.fullScreen, .noTimeLimit = options.noTimeLimit});
}
