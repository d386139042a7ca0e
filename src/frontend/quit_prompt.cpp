// The quit question as a system message box.
#include "frontend/quit_prompt.h"

#include <SDL2/SDL.h>

namespace fe {

bool askToRetrySave(const std::string& message) {
#ifdef __EMSCRIPTEN__
  (void)message;
  return false;  // a page is never closed from inside it
#else
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Quit without saving"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Try again"},
  };
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_WARNING;
  box.title = "Progress not saved";
  box.message = message.c_str();
  box.numbuttons = 2;
  box.buttons = buttons;
  int chosen = 0;
  return SDL_ShowMessageBox(&box, &chosen) == 0 && chosen == 1;
#endif
}

}  // namespace fe
