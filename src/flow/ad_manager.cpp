// The advert manager: the first one of the run stays across scene loads, later ones remove
// themselves; the banner is requested once, when the advert service reports that it started.
#include "flow/ad_manager.h"

namespace mf {

thread_local eng::Ref<AdManager> AdManager::instance;

void AdManager::awake() {
  object().dontDestroyOnLoad = true;
  if (instance) {
    world().destroy(&object());
    return;
  }
  instance = this;
  // The service accepts a banner request only once it has started; it calls back once.
  eng::Ref<AdManager> self(this);
  world().services().ads->setOnStarted([self] {
    if (AdManager* m = self.get()) m->OnSdkInit();
  });
}

void AdManager::OnSdkInit() {
  if (bannerCanvasPrefab.build) {
    eng::Object* canvasCopy =
        world().instantiate(bannerCanvasPrefab, eng::Vec3{}, bannerCanvasPrefab.euler);
    canvasCopy->dontDestroyOnLoad = true;
    bannerCanvas = canvasCopy;
  }
  const eng::Services& s = world().services();
  s.ads->loadBanner(true);
  s.analytics->custom("banner_load_called", s.store->getInt("LEVEL", 1), {});
}

}  // namespace mf
