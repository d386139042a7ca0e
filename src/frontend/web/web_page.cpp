// Browser calls behind the page's services: user agent, safe-area insets, storage, vibration.
#include "frontend/web/web_page.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "frontend/browser_device.h"
#include "frontend/sdl_haptics.h"

namespace fe::web {
namespace {

// clang-format off
EM_JS(char*, pageUserAgent, (), {
  var ua = (typeof navigator != "undefined" && navigator.userAgent) || "";
  return allocateUTF8(ua);
});

EM_JS(int, pageMaxTouchPoints, (), {
  return (typeof navigator != "undefined" && navigator.maxTouchPoints) | 0;
});

// The insets come from an element padded by env(safe-area-inset-*), created when missing.
EM_JS(void, pageInsets, (float* out), {
  var probe = document.getElementById("safe-area-probe");
  if (!probe) {
    probe = document.createElement("div");
    probe.id = "safe-area-probe";
    probe.style.cssText = "position:fixed;visibility:hidden;pointer-events:none;" +
        "padding:env(safe-area-inset-top) env(safe-area-inset-right) " +
        "env(safe-area-inset-bottom) env(safe-area-inset-left)";
    document.body.appendChild(probe);
  }
  var s = getComputedStyle(probe);
  var c = Module["canvas"];
  var r = c ? c.getBoundingClientRect() : { width: innerWidth, height: innerHeight };
  HEAPF32[(out >> 2) + 0] = parseFloat(s.paddingTop) || 0;
  HEAPF32[(out >> 2) + 1] = parseFloat(s.paddingRight) || 0;
  HEAPF32[(out >> 2) + 2] = parseFloat(s.paddingBottom) || 0;
  HEAPF32[(out >> 2) + 3] = parseFloat(s.paddingLeft) || 0;
  HEAPF32[(out >> 2) + 4] = r.width;
  HEAPF32[(out >> 2) + 5] = r.height;
});

// One copy at a time: a request during a copy is served by one more copy after it.
// Module.matchfirePersistedUpTo is the last request whose changes are in the browser's storage;
// it moves only when a copy worked. A failed copy is said once in the console, kept in
// Module.matchfirePersistError (the game shows it) and tried again after two seconds; the
// data folder still holds everything, so the next copy that works takes it all along.
EM_JS(void, pagePersist, (int request), {
  Module.matchfirePersistWanted = request;
  if (Module.matchfirePersisting) return;
  Module.matchfirePersisting = true;
  var copy = function() {
    var upTo = Module.matchfirePersistWanted;
    FS.syncfs(false, function(err) {
      if (err) {
        if (!Module.matchfirePersistError)
          console.warn("matchfire: could not keep the progress in the browser (" + err +
                       "); trying again");
        Module.matchfirePersistError = String(err);
        setTimeout(copy, 2000);
        return;
      }
      Module.matchfirePersistError = "";
      Module.matchfirePersistedUpTo = upTo;
      if (Module.matchfirePersistWanted !== upTo) {
        copy();
        return;
      }
      Module.matchfirePersisting = false;
    });
  };
  copy();
});

EM_JS(int, pagePersistFailing, (), { return Module.matchfirePersistError ? 1 : 0; });

EM_JS(void, pageVibrate, (int ms), {
  try {
    if (typeof navigator != "undefined" && navigator.vibrate) navigator.vibrate(ms);
  } catch (e) {
  }
});
EM_JS(void, pageShowQuitScreen, (), {
  var screen = document.getElementById("quit-screen");
  if (screen) screen.hidden = false;
});

EM_JS(int, pageQuitScreenShown, (), {
  var screen = document.getElementById("quit-screen");
  return screen && !screen.hidden ? 1 : 0;
});
// clang-format on

}  // namespace

void readDevice(WindowDevice& device) {
  char* ua = pageUserAgent();
  device.setModelName(modelFromUserAgent(ua ? ua : "", pageMaxTouchPoints()));
  std::free(ua);
  float v[6] = {};
  pageInsets(v);
  device.setSafeArea(safeAreaFromInsets(v[4], v[5], {v[0], v[1], v[2], v[3]}, device.screenWidth(),
                                        device.screenHeight()));
}

void persistData(int request) {
  pagePersist(request);
}

bool persistFailing() {
  return pagePersistFailing() != 0;
}

void showQuitScreen() {
  pageShowQuitScreen();
}

bool quitScreenShown() {
  return pageQuitScreenShown() != 0;
}

void WebHaptics::play(eng::HapticPreset preset) {
  if (!enabled_) return;
  ++plays_;
  pageVibrate(rumbleFor(preset).milliseconds);
}

}  // namespace fe::web
