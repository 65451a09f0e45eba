// The host's entry into the game: makes the one application object. Hosts (desktop window, headless
// driver, phone entry) call stage::createApplication() once; the object lives until the process ends.
#include "Classes/GameApplication.h"

stage::Application* stage::createApplication() { return new GameApplication(); }
