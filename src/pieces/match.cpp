// The match piece: start-up, contact rays and listings, the ready-to-burn rule, contact
// indicators and colouring.
#include "pieces/match.h"

#include <algorithm>
#include <cmath>

#include "board/grid_controller.h"
#include "effects/effect_manager.h"
#include "effects/sound_manager.h"

namespace mf {

// Caches the shared components. Code that can run before this, such as a burn spreading to a match
// created this frame, has to go through Board() or fall back to the static instances.
void Match::start() {
  soundManager = SoundManager::instance;
  gridController = GridController::instance;
  effectManager = EffectManager::instance;
  manager = RunningManager();
  if (burnObject) burnObject->setActive(false);
  SetYatay();
  // Keeps the yaw the match stood at on start-up; RestingBoard hands it to the rules beside the
  // current yaw.
  SetRotationVeriable();
}

void Match::update() {
  // The indicators are picture only (they also pick which side connectors flame); an unseen
  // world leaves them as they stand.
  if (world().unseen()) return;
  // Side indicators go dark for the length of a turn. Once TurnEnd clears `rotating`, the next
  // update reads the contacts again and shows them where they apply.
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

// True for yaw 0 or 180, false for 90 or 270. The comparison is exact, and BurnMatch and
// BurnHitMatch refresh the flag before they go on.
void Match::SetYatay() {
  float y = YAngle();
  yatayKibrit = y == 0 || y == 180;
}

void Match::SetRotationVeriable() {
  rotationYAxis = YAngle();
}

// Parallel test by exact angles: 90 and 270 are parallel because 270 == 90 + 180, while 0 and 90
// are not.
bool Match::DirectionControl(const Match& target) const {
  float mine = YAngle();
  float other = target.YAngle();
  return other == mine || other == mine + 180 || other == mine - 180;
}

// Finds what point i touches by a ray. The component lookup is repeated only when the ray's cast
// count has moved since the last reading; otherwise the remembered point is used.
MatchPoint* Match::ContactRay(int i) const {
  if (i < 0 || i >= static_cast<int>(matchPointList.size())) return nullptr;
  MatchPoint* p = matchPointList[static_cast<std::size_t>(i)].get();
  GridController* gc = Board();
  if (!p || !gc) return nullptr;
  // Sized on first use. IndicatorAnswer indexes the same list unchecked, relying on a non-null
  // result from here.
  if (contactMemos_.size() < matchPointList.size()) contactMemos_.resize(matchPointList.size());
  ContactMemo& cm = contactMemos_[static_cast<std::size_t>(i)];
  auto hit = world().raycastFrom(p->object(), gc->rayLenght, gc->pointMask, cm.ray);
  if (cm.readAt != cm.ray.casts) {
    cm.readAt = cm.ray.casts;
    cm.point = hit ? hit->object->getComponent<MatchPoint>() : nullptr;
  }
  MatchPoint* q = cm.point;
  // A point without a match counts as no contact, so callers may follow q->mainMatch without
  // testing it.
  if (!q || !q->mainMatch) return nullptr;
  return q;
}

std::vector<Match*> Match::MatchHitList() {
  return MatchHitList(ContactReader(Board()));
}

// Also sets endingDirection, the direction a later burn takes. The last counting contact decides:
// contacts at points 0 and 1 set it to 1, then to 0. With no counting contact it keeps its old
// value.
std::vector<Match*> Match::MatchHitList(const ContactReader& contacts) {
  std::vector<Match*> list;
  for (int i = 0; i < static_cast<int>(matchPointList.size()); ++i) {
    MatchPoint* q = contacts.Contact(*this, i);
    if (!q) continue;
    Match* m = q->mainMatch.get();
    bool counts = !m->burn && !m->donat && m->colorNumber == colorNumber;
    // Points from 2 up are the sides, where a parallel neighbour does not count. BurnHitMatch
    // applies the same test when the fire spreads.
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
  return MinimumCountControl(ContactReader(Board()));
}

// Ready means a group of three. A board at rest is answered by the grid rules, anything else by
// rays; both routes leave endingDirection set for the burn that follows.
bool Match::MinimumCountControl(const ContactReader& contacts) {
  if (const rules::Board* b = contacts.RestFor(*this)) {
    // The listing's side effect stays: the burn direction of this match and, when it has one
    // contact, of that one, whose listing the rule reads too.
    const std::vector<int> list = rules::contactList(*b, gridNumber, &endingDirection);
    if (list.size() == 1)
      if (Match* a = contacts.MatchIn(list[0]))
        rules::contactList(*b, list[0], &a->endingDirection);
    return rules::readyToBurn(*b, gridNumber);
  }
  std::vector<Match*> list = MatchHitList(contacts);
  if (list.empty()) return false;
  if (list.size() >= 2) return true;
  Match* a = list[0];
  // The single contact normally lists this match back. In a row A-B-C asked from A, the list
  // starts as [B] and B adds A and C, giving 3 and true; a lone pair stops at 2 and gives false.
  for (Match* m : a->MatchHitList(contacts))
    if (std::find(list.begin(), list.end(), m) == list.end()) list.push_back(m);
  return list.size() >= 3;
}

bool Match::IndicatorShown(std::size_t i) const {
  if (i >= centerRendList.size()) return false;
  eng::Renderer* r = centerRendList[i].get();
  return r && r->enabled && r->object().activeInHierarchy();
}

// Switches renderer and object together, since IndicatorShown needs both on before BurnedSpeed
// flames that side's connector.
void Match::ShowIndicator(std::size_t i, bool shown) {
  if (i >= centerRendList.size()) return;
  eng::Renderer* r = centerRendList[i].get();
  if (!r) return;
  r->enabled = shown;
  r->object().setActive(shown);
}

// Besides the per-frame update, TurnEnd and BurnControl call this just before a burn, so the
// connectors flame by current contacts even when update skipped an unseen world.
void Match::CenterControl() {
  for (int i = 2; i < static_cast<int>(matchPointList.size()); ++i)
    ShowIndicator(static_cast<std::size_t>(i), IndicatorAnswer(i));
}

bool Match::IndicatorAnswer(int i) {
  MatchPoint* q = ContactRay(i);
  Match* m = q ? q->mainMatch.get() : nullptr;
  if (!m) return false;
  ContactMemo& cm = contactMemos_[static_cast<std::size_t>(i)];
  // The remembered answer holds while the ray has not been cast again and the partner, both
  // colours and the partner's turning state are unchanged.
  if (cm.answerKnown && cm.answerAt == cm.ray.casts && cm.with == m &&
      cm.withColour == m->colorNumber && cm.withRotating == m->rotating &&
      cm.ownColour == colorNumber)
    return cm.answer;
  // A burning partner still passes here, unlike in MatchHitList, so the indicator between two
  // matches can stay lit while one burns.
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
  // Starts from the body's own list so that materials past the first two slots survive; the
  // padding below makes slots 0 and 1 valid even without a body.
  std::vector<eng::MaterialPtr> first = body ? body->materials : std::vector<eng::MaterialPtr>{};
  std::vector<eng::MaterialPtr> second = first;
  if (first.size() < 2) first.resize(2);
  if (second.size() < 2) second.resize(2);
  first[1] = sideMaterial;
  first[0] = frontMaterial;
  if (body) body->setMaterials(first);
  // The indicators take the side material in both slots, where the body has the front material in
  // slot 0.
  second[1] = sideMaterial;
  second[0] = sideMaterial;
  colorNumber = colour;
  for (auto& ind : centerRendList)
    if (eng::Renderer* r = ind.get()) r->setMaterials(second);
}

// A colour outside a material list gives a null material, but the number is still stored and takes
// part in matching.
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

namespace {

bool near(float a, float b) {
  return std::fabs(a - b) < 1e-3f;
}

}  // namespace

// Checks that the four points sit exactly where the grid rules assume: ends along local x, sides
// along local z. A single deviation makes RestingBoard give up, and contacts are then read by
// rays.
bool Match::TemplateContacts() const {
  struct Place {
    eng::Vec3 at;
    float yaw;
  };
  static constexpr Place kPlaces[rules::kPoints] = {{{kMatchEndOffset, 0, 0}, 90},
                                                    {{-kMatchEndOffset, 0, 0}, 270},
                                                    {{0, 0, kMatchCentreOffset}, 0},
                                                    {{0, 0, -kMatchCentreOffset}, 180}};
  if (matchPointList.size() != rules::kPoints) return false;
  for (int i = 0; i < rules::kPoints; ++i) {
    const MatchPoint* q = matchPointList[static_cast<std::size_t>(i)].get();
    // Index and pointNumber must agree: Contact turns the rules' point number into a list index,
    // and BurnHitMatch passes pointNumber on as the burn direction.
    if (!q || q->pointNumber != i || q->mainMatch.get() != this) return false;
    const eng::Object& p = q->object();
    const Place& want = kPlaces[i];
    if (p.parent() != &object() || !p.activeInHierarchy() || p.localPosition.get() != want.at ||
        p.localEuler.get() != eng::Vec3{0, want.yaw, 0} || p.localScale.get() != eng::Vec3{1, 1, 1})
      return false;
    const eng::SphereCollider* sphere = p.getComponent<eng::SphereCollider>();
    if (p.layer != kLayerPoint || !sphere || sphere->radius != kMatchPointRadius ||
        sphere->center != eng::Vec3{})
      return false;
  }
  return true;
}

// A colour-only picture of the board: yaw is entered as 0 whatever the match's real angle, and
// cells without an active match, burning ones included, stay Empty.
rules::Board ActiveBoard(const GridController& gc) {
  rules::Board b;
  b.rows = static_cast<int>(gc.gridBoxList.size()) / kBoardColumns;
  b.cells.resize(gc.gridBoxList.size(), rules::Cell{0, 0, rules::State::Empty});
  for (std::size_t g = 0; g < gc.gridBoxList.size(); ++g) {
    const GridBox* cell = gc.gridBoxList[g].get();
    const Match* m = cell ? cell->activeMatch.get() : nullptr;
    if (m) b.cells[g] = {m->colorNumber, 0, rules::State::Settled};
  }
  return b;
}

// Gives the grid picture only when the whole board is at rest in its expected layout. One failed
// check returns nothing, which costs speed but not correctness, as ContactReader then casts rays.
std::optional<rules::Board> RestingBoard(const GridController& gc) {
  if (gc.shuffle || gc.rayLenght != 1 || gc.pointMask != eng::layerBit(kLayerPoint)) return {};
  const int count = static_cast<int>(gc.gridBoxList.size());
  if (count == 0 || count % kBoardColumns != 0 || !gc.gridBoxList[0]) return {};
  rules::Board b;
  b.rows = count / kBoardColumns;
  b.cells.resize(gc.gridBoxList.size(), rules::Cell{0, 0, rules::State::Empty});
  const eng::Vec3 origin = gc.gridBoxList[0]->object().position();
  int burning = 0;
  for (int g = 0; g < count; ++g) {
    const GridBox* cell = gc.gridBoxList[static_cast<std::size_t>(g)].get();
    if (!cell) return {};
    // Columns run along +x and rows along -z from cell 0. With five columns, cell 7 must stand two
    // spacings right and one spacing down.
    const eng::Vec3 at = cell->object().position();
    if (!near(at.x, origin.x + static_cast<float>(g % kBoardColumns) * kCellSpacing) ||
        !near(at.z, origin.z - static_cast<float>(g / kBoardColumns) * kCellSpacing))
      return {};
    const Match* m = cell->match.get();
    const Match* active = cell->activeMatch.get();
    if (!m) {
      if (cell->isFull || active) return {};
      continue;
    }
    // A match removed this frame (destroyed at the frame's end), dropping in, or not the one
    // playing here is in between.
    if (!cell->isFull || m->gridNumber != g || m->rotating || m->donat) return {};
    if (active && active != m) return {};
    // BurnMatch clears the cell's activeMatch, so a burning match may stand here without being
    // active; a settled one must be active and clickable.
    if (!m->burn && (active != m || !m->clickOn)) return {};
    const eng::Object& o = m->object();
    if (o.destroyed() || !o.activeInHierarchy()) return {};
    const eng::Vec3 p = o.position();
    if (!near(p.x, at.x) || !near(p.z, at.z) || !near(p.y, 0)) return {};
    // Exact quarter turns: the game's parallel test compares the angles exactly.
    const float y = m->YAngle();
    if (y != 0 && y != 90 && y != 180 && y != 270) return {};
    if (!m->TemplateContacts() || o.localScale.get() != eng::Vec3{1, 1, 1}) return {};
    if (m->burn) ++burning;
    b.cells[static_cast<std::size_t>(g)] = {m->colorNumber, static_cast<int>(y),
                                            m->burn ? rules::State::Burning : rules::State::Settled,
                                            m->rotationYAxis};
  }
  // Every match in play and every burning one stands in its cell.
  if (burning != gc.activeBurnedCount) return {};
  // BurnMatch takes a match out of this list, so what remains is unburnt and must stand in the
  // cell its gridNumber names.
  for (const eng::Ref<Match>& ref : gc.sceneMatchList) {
    const Match* m = ref.get();
    if (!m || !gc.cellAt(m->gridNumber) || gc.cellAt(m->gridNumber)->match.get() != m) return {};
  }
  return b;
}

// The picture is taken once, here. After a change to the board a new reader is needed, which is
// why BurnControl drops its reader after each burn it starts.
ContactReader::ContactReader(const GridController* board) : board_(board) {
  if (board) rest_ = RestingBoard(*board);
}

// A match that is not its cell's own, such as one a shuffle has replaced, gets null and is read by
// rays.
const rules::Board* ContactReader::RestFor(const Match& m) const {
  if (!rest_ || !board_) return nullptr;
  const GridBox* cell = board_->cellAt(m.gridNumber);
  return cell && cell->match.get() == &m ? &*rest_ : nullptr;
}

// Reads the live cell, not the picture. A burning match is still found, because `match` stays set
// when activeMatch is cleared.
Match* ContactReader::MatchIn(int g) const {
  const GridBox* cell = board_ ? board_->cellAt(g) : nullptr;
  return cell ? cell->match.get() : nullptr;
}

MatchPoint* ContactReader::Contact(const Match& m, int i) const {
  if (const rules::Board* b = RestFor(m)) {
    const rules::Contact c = rules::contactOf(*b, m.gridNumber, i);
    Match* other = c ? MatchIn(c.cell) : nullptr;
    return other ? other->matchPointList[static_cast<std::size_t>(c.point)].get() : nullptr;
  }
  return m.ContactRay(i);
}

// The object itself comes before its children. Null means the copy carries no match piece, and
// CreateScene skips it.
Match* matchPieceOf(eng::Object* o) {
  if (!o) return nullptr;
  if (auto* m = o->getComponent<Match>()) return m;
  return o->getComponentInChildren<Match>();
}

}  // namespace mf
