// The match piece: start-up, contact rays and listings, the ready-to-burn rule, contact
// indicators and colouring.
#include "pieces/match.h"

#include <algorithm>

#include "board/grid_controller.h"
#include "effects/effect_manager.h"
#include "effects/sound_manager.h"

namespace mf {

void Match::start() {
  soundManager = SoundManager::instance;
  gridController = GridController::instance;
  effectManager = EffectManager::instance;
  manager = RunningManager();
  if (burnObject) burnObject->setActive(false);
  SetYatay();
  SetRotationVeriable();
}

void Match::update() {
  // The indicators are picture only (they also pick which side connectors flame); an unseen
  // world leaves them as they stand.
  if (world().unseen()) return;
  if (rotating) {
    for (std::size_t i = 2; i < centerRendList.size(); ++i) ShowIndicator(i, false);
    return;
  }
  CenterControl();
}

GridController* Match::Board() const {
  if (GridController* gc = gridController.get()) return gc;
  // A match that has not started yet (it was created this frame) can still be reached by a
  // burning neighbour; it uses the running board.
  return GridController::instance.get();
}

float Match::YAngle() const {
  return object().eulerAngles().y;
}

void Match::SetYatay() {
  float y = YAngle();
  yatayKibrit = y == 0 || y == 180;
}

void Match::SetRotationVeriable() {
  rotationYAxis = YAngle();
}

bool Match::DirectionControl(const Match& target) const {
  float mine = YAngle();
  float other = target.YAngle();
  return other == mine || other == mine + 180 || other == mine - 180;
}

MatchPoint* Match::ContactRay(int i) const {
  if (i < 0 || i >= static_cast<int>(matchPointList.size())) return nullptr;
  MatchPoint* p = matchPointList[static_cast<std::size_t>(i)].get();
  GridController* gc = Board();
  if (!p || !gc) return nullptr;
  if (contactMemos_.size() < matchPointList.size()) contactMemos_.resize(matchPointList.size());
  ContactMemo& cm = contactMemos_[static_cast<std::size_t>(i)];
  auto hit = world().raycastFrom(p->object(), gc->rayLenght, gc->pointMask, cm.ray);
  if (cm.readAt != cm.ray.casts) {
    cm.readAt = cm.ray.casts;
    cm.point = hit ? hit->object->getComponent<MatchPoint>() : nullptr;
  }
  MatchPoint* q = cm.point;
  if (!q || !q->mainMatch) return nullptr;
  return q;
}

std::vector<Match*> Match::MatchHitList() {
  std::vector<Match*> list;
  for (int i = 0; i < static_cast<int>(matchPointList.size()); ++i) {
    MatchPoint* q = ContactRay(i);
    if (!q) continue;
    Match* m = q->mainMatch.get();
    bool counts = !m->burn && !m->donat && m->colorNumber == colorNumber;
    if (i >= 2) counts = counts && !DirectionControl(*m);
    if (!counts) continue;
    if (i == 0)
      endingDirection = 1;
    else
      endingDirection = 0;
    list.push_back(m);
  }
  return list;
}

bool Match::MinimumCountControl() {
  std::vector<Match*> list = MatchHitList();
  if (list.empty()) return false;
  if (list.size() >= 2) return true;
  Match* a = list[0];
  for (Match* m : a->MatchHitList())
    if (std::find(list.begin(), list.end(), m) == list.end()) list.push_back(m);
  return list.size() >= 3;
}

bool Match::IndicatorShown(std::size_t i) const {
  if (i >= centerRendList.size()) return false;
  eng::Renderer* r = centerRendList[i].get();
  return r && r->enabled && r->object().activeInHierarchy();
}

void Match::ShowIndicator(std::size_t i, bool shown) {
  if (i >= centerRendList.size()) return;
  eng::Renderer* r = centerRendList[i].get();
  if (!r) return;
  r->enabled = shown;
  r->object().setActive(shown);
}

void Match::CenterControl() {
  for (int i = 2; i < static_cast<int>(matchPointList.size()); ++i)
    ShowIndicator(static_cast<std::size_t>(i), IndicatorAnswer(i));
}

bool Match::IndicatorAnswer(int i) {
  MatchPoint* q = ContactRay(i);
  Match* m = q ? q->mainMatch.get() : nullptr;
  if (!m) return false;
  ContactMemo& cm = contactMemos_[static_cast<std::size_t>(i)];
  if (cm.answerKnown && cm.answerAt == cm.ray.casts && cm.with == m &&
      cm.withColour == m->colorNumber && cm.withRotating == m->rotating &&
      cm.ownColour == colorNumber)
    return cm.answer;
  bool shown = !DirectionControl(*m) && !m->rotating && m->colorNumber == colorNumber;
  // The answer is kept only when both points lie under their matches: then a turn of either
  // match moves its point, and the ray is cast again.
  auto under = [](const eng::Object* o, const eng::Object& root) {
    while (o && o != &root) o = o->parent();
    return o != nullptr;
  };
  const MatchPoint* own = matchPointList[static_cast<std::size_t>(i)].get();
  cm.answerKnown = own && under(&own->object(), object()) && under(&q->object(), m->object());
  cm.answer = shown;
  cm.answerAt = cm.ray.casts;
  cm.with = m;
  cm.withColour = m->colorNumber;
  cm.withRotating = m->rotating;
  cm.ownColour = colorNumber;
  return shown;
}

void Match::SetColor(int colour, eng::MaterialPtr sideMaterial, eng::MaterialPtr frontMaterial) {
  eng::Renderer* body = rend.get();
  std::vector<eng::MaterialPtr> first = body ? body->materials : std::vector<eng::MaterialPtr>{};
  std::vector<eng::MaterialPtr> second = first;
  if (first.size() < 2) first.resize(2);
  if (second.size() < 2) second.resize(2);
  first[1] = sideMaterial;
  first[0] = frontMaterial;
  if (body) body->setMaterials(first);
  second[1] = sideMaterial;
  second[0] = sideMaterial;
  colorNumber = colour;
  for (auto& ind : centerRendList)
    if (eng::Renderer* r = ind.get()) r->setMaterials(second);
}

void Match::SetColor(int colour, const GridController& board) {
  auto at = [colour](const std::vector<eng::MaterialPtr>& list) {
    return colour >= 0 && colour < static_cast<int>(list.size())
               ? list[static_cast<std::size_t>(colour)]
               : nullptr;
  };
  SetColor(colour, at(board.matList), at(board.matListFront));
}

// Defined beside the match because it names one: board/ holds no match code.
void GridBox::AssignMatch(Match* m) {
  match = m;
}

Match* matchPieceOf(eng::Object* o) {
  if (!o) return nullptr;
  if (auto* m = o->getComponent<Match>()) return m;
  return o->getComponentInChildren<Match>();
}

}  // namespace mf
