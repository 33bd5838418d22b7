// Groundworks: the executable. Until the window and the first scene exist it runs a headless smoke
// scene and says so.

#include <cstdio>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"

int main() {
    gw::Prefs::install(std::make_unique<gw::FilePrefStore>(gw::FilePrefStore::defaultFile()));
    gw::Engine engine;
    if (!engine.loadScene("smoke")) return 1;
    for (int i = 0; i < 60; ++i) engine.step(1.f / 60.f);
    engine.quit();
    std::printf("Groundworks: no window yet; ran the smoke scene headless for %d frames (%zu objects).\n",
                engine.time().frameCount, engine.objectCount());
    return 0;
}
