// The advert manager: one for the whole run; asks for the banner once the advert service has
// started and reports the request.
#pragma once

#include <string>

#include "engine/world.h"

namespace mf {

class AdManager : public eng::Component {
 public:
  static thread_local eng::Ref<AdManager> instance;

  eng::Prefab bannerCanvasPrefab;  // the canvas that carries the banner
  std::string attributionAppId;    // not consulted
  eng::Ref<eng::Object> bannerCanvas;

  void awake() override;

 private:
  void OnSdkInit();
};

}  // namespace mf
