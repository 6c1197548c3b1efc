// shell.h: what every native shell of the `tabrilo` executable shares: the view it shows,
// where its assets and data live, and the entry of the desktop window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/options.h"
#include "platform/native/native_assets.h"
#include "platform/platform.h"
#include "surface/view/view.h"

namespace tabrilo {

// Builds the game's view over a platform; the shells call it at start and on reopen.
// What the game keeps for the life of the program (caches shared by every view) lives in
// the factory's captures, so it survives a reopen.
using ViewFactory = std::function<std::unique_ptr<View>(const Platform&)>;

// The game's view `Toy`; null, with the reason warned, when its data files are broken (the
// shells then exit with status 2).
std::unique_ptr<View> make_game_view(const Platform& platform);

// The assets folder: ../share/tabrilo beside the executable, else $TABRILO_ASSETS, else
// the source tree's.
AssetSearch find_game_assets(const char* argv0);
// The one line that says no assets were found and where they were looked for.
std::string missing_assets_line(const AssetSearch& search);
// The data directory: $TABRILO_DATA_DIR, else $XDG_DATA_HOME/tabrilo, else
// ~/.local/share/tabrilo.
std::string default_data_dir();

// The desktop window (desktop_main.cpp) at the options' size over their data directory (set)
// and the assets folder: runs until the window closes and answers the process's exit status.
int run_desktop(const GameOptions& options, const std::string& assets_dir,
                const ViewFactory& make_view);

}  // namespace tabrilo
