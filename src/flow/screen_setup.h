// Adds the screen-fitting, banner, advert and coin-flight components to a level scene's
// interface objects (called by the scene builder).
#pragma once

#include "engine/world.h"

namespace mf {

class SafeAreaScript;
class BannerUI;
class AdManager;
class C_CoinExplotion;

struct ScreenSetup {
  eng::Object* canvas = nullptr;       // the level's screen-space canvas (carries eng::Canvas)
  eng::Object* safePanel = nullptr;    // kept inside the safe area; gets a RectTransform
  eng::Object* bannerStrip = nullptr;  // the banner background; gets an Image and a RectTransform
  eng::Object* coinHolder = nullptr;   // carries the coin flight; none: no coin flight
  eng::Object* wordElmasParent = nullptr;  // target of the single coin flights (may be none)
  bool advertManager = true;               // add an advert manager object kept across loads
};

struct ScreenComponents {
  SafeAreaScript* safeArea = nullptr;
  BannerUI* banner = nullptr;
  AdManager* adManager = nullptr;
  C_CoinExplotion* coins = nullptr;
};

// A coin picture for the bursts: an Image with the "coin" sprite, 56 px square.
eng::Prefab coinPicturePrefab();
// The canvas the banner is shown on, kept across scene loads by the advert manager.
eng::Prefab bannerCanvasPrefab();

// Components are added before the world wakes the scene, so they wake with it; when called
// at run time instead, call world.awakeNew() afterwards.
ScreenComponents addScreenComponents(eng::World& world, const ScreenSetup& setup);

}  // namespace mf
