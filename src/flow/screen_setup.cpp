// Wires the screen-fitting, banner, advert and coin-flight components onto interface objects.
#include "flow/screen_setup.h"

#include "board/grid_controller.h"

#include "flow/ad_manager.h"
#include "flow/banner_ui.h"
#include "flow/coin_explotion.h"
#include "flow/safe_area_script.h"

namespace mf {

namespace {
// Returns the component the object already carries, so settings made by the scene survive and no
// second one is added; a new one is created only when none is found.
template <class T>
T* ensure(eng::Object& o) {
  if (T* c = o.getComponent<T>()) return c;
  return o.addComponent<T>();
}
}  // namespace

eng::Prefab coinPicturePrefab() {
  eng::Prefab p;
  p.name = "Coin";
  // The builder captures nothing and receives its world as an argument, so the prefab can outlive
  // this call.
  p.build = [](eng::World& w) {
    eng::Object* o = w.createObject("Coin");
    o->layer = kLayerUI;
    auto* rect = o->addComponent<eng::RectTransform>();
    rect->sizeDelta = {56, 56};
    auto* img = o->addComponent<eng::Image>();
    img->sprite = w.resources().sprite("coin");
    img->color = {1, 0.84f, 0.2f, 1};
    return o;
  };
  return p;
}

eng::Prefab bannerCanvasPrefab() {
  eng::Prefab p;
  p.name = "BannerCanvas";
  p.build = [](eng::World& w) {
    eng::Object* o = w.createObject("BannerCanvas");
    o->layer = kLayerUI;
    o->addComponent<eng::Canvas>()->sortOrder = 100;
    return o;
  };
  return p;
}

// Each part is set up only if its setup field asks for it, and the matching result stays null
// otherwise. An empty ScreenSetup still creates an advert manager, because that flag defaults to
// true.
ScreenComponents addScreenComponents(eng::World& world, const ScreenSetup& setup) {
  ScreenComponents out;
  eng::Canvas* canvas = setup.canvas ? setup.canvas->getComponent<eng::Canvas>() : nullptr;
  if (setup.safePanel) {
    // SafeAreaScript looks up the RectTransform in its start and does nothing without one, so it
    // must exist by then. A null canvas likewise leaves the panel's anchors untouched.
    ensure<eng::RectTransform>(*setup.safePanel);
    out.safeArea = setup.safePanel->addComponent<SafeAreaScript>();
    out.safeArea->canvas = canvas;
  }
  if (setup.bannerStrip) {
    auto* rect = ensure<eng::RectTransform>(*setup.bannerStrip);
    // Bottom-centre anchor, centred pivot: the sized strip covers the bottom of the screen.
    rect->anchorMin = rect->anchorMax = {0.5f, 0};
    rect->pivot = {0.5f, 0.5f};
    auto* img = ensure<eng::Image>(*setup.bannerStrip);
    // A sprite the scene already chose is kept; "banner" only fills an empty image.
    if (!img->sprite) img->sprite = world.resources().sprite("banner");
    out.banner = setup.bannerStrip->addComponent<BannerUI>();
  }
  if (setup.coinHolder) {
    out.coins = setup.coinHolder->addComponent<C_CoinExplotion>();
    out.coins->coinSprite = coinPicturePrefab();
    out.coins->donatObject = coinPicturePrefab();
    // May be null, since the holder alone decides whether the coin flight is added.
    out.coins->wordElmasParent = setup.wordElmasParent;
  }
  if (setup.advertManager) {
    eng::Object* holder = world.createObject("AdManager");
    out.adManager = holder->addComponent<AdManager>();
    // Assigned after the component is added, which relies on components waking later, with the
    // scene or at awakeNew().
    out.adManager->bannerCanvasPrefab = bannerCanvasPrefab();
  }
  return out;
}

}  // namespace mf
