// The board controller: owns the cells and matches, selects the mission, builds the board,
// runs the burn scan, the refill, the move check, the shuffle and the hint. It holds the state
// those share; what one subsystem alone reads and writes is in that folder's own type on the
// same object (BurnScan in pieces/, Refill in refill/, Stalemate in stalemate/). Each field
// says what it holds and who writes it: "scene" means the level scene's builder sets it from
// the level file (scenes/level_scene.cpp); method names are the writers.
#pragma once

#include <string>
#include <vector>

#include "board/goal_object.h"
#include "board/grid_box.h"
#include "board/mission.h"
#include "board/rules.h"
#include "engine/world.h"

namespace mf {

class Match;
class Manager;
class SoundManager;

// Layers of the level scenes.
constexpr int kLayerPoint = 8;  // contact points of matches
constexpr int kLayerMatch = 9;  // picking colliders of matches
constexpr int kLayerGrid = 10;  // cell floors
constexpr int kLayerUI = 5;

class GridController : public eng::Component {
 public:
  // The board controller of the running level (one per thread, so games can run side by side);
  // written by awake.
  static thread_local eng::Ref<GridController> instance;
  // The name the refill is scheduled under by the end of a burn chain (EndBurn); whoever asks
  // whether a refill is due asks for this name.
  static constexpr const char* kPositionControlCall = "PositionControl";

  // --- scene values and state (board/)
  // The cells, position = cell number; scene (level_scene).
  std::vector<eng::Ref<GridBox>> gridBoxList;
  std::vector<eng::Prefab> matchObjectList;  // entry 0: the match template; scene
  // Y angles new matches draw from; scene (level file `rotationList`).
  std::vector<float> rotationList;
  // Taps pause while set; scene (level file `waiting`), nothing else writes it.
  bool waiting = false;
  float rayLenght = 1;  // length of the contact rays; scene default, read by Match::ContactRay
  // Layers the contact rays meet (contact points); scene.
  eng::LayerMask pointMask = eng::layerBit(kLayerPoint);
  eng::Ref<eng::Text> moveCountText;  // label of the moves left; scene, text written by TextUpdate
  eng::Ref<eng::Text> levelText;      // level label "Lv.N"; scene, text written at start
  eng::Ref<eng::Text> moneyText;      // money label; scene, text written by UIManager::UpdateMoney
  eng::Ref<eng::Object> donatUI;  // scene object hidden by awake (donat: a match that never burns)
  eng::Ref<eng::Object> matchUI;  // the goal panel; hidden by awake, shown by MissionSelect
  bool gameEnd = false;  // the level is won or lost; set by FakeTextUpdate, EndBurn, WinFailControl
  // Matches on the board not burning, in order of arrival; start-up, BurnMatch, refill, shuffle.
  std::vector<eng::Ref<Match>> sceneMatchList;
  // The level's missions; scene (level file), row 0 replaced by GameManager::SetRemoteData.
  std::vector<MatchMission> missionList;
  // Index into missionList of the mission played; scene (level file `levelNumber`).
  int levelNumber = 0;
  int activeBurnedCount = 0;  // matches burning now; BurnMatch counts up, EndBurn down
  int activeDownCount = 0;    // matches yet to land (falls and drops); BurnHitMatch and the refill
  int moveCount = 0;  // moves left; MissionSelect, RemoveMoveCount, GameManager::SetRemoteData
  eng::Ref<SoundManager> soundManager;  // the feedback component; looked up at start
  eng::Ref<eng::Object> tubes;          // scene object hidden by awake
  eng::Ref<Manager> manager;            // the input component; looked up at start, read by nothing
  // Seconds from a match's last burn step to its removal; start (remote "BurnedDestroyedTime").
  float burnedDestroyedTime = 0;
  float burnedSpeed = 0;  // seconds between burn steps; start (remote "BurnedSpeed")
  // The automatic burn scan may run; CreateScene, BurnControl, the refill. The scan's own clock
  // is the BurnScan's (pieces/).
  bool burnControlActive = false;
  std::vector<eng::MaterialPtr> matList;       // side material per colour number; scene (palette)
  std::vector<eng::MaterialPtr> matListFront;  // front material per colour number; scene (palette)
  int maxColorCount = 1;                       // colours in play, from the mission; MissionSelect
  // The automatic burn scan is enabled (oto = auto); scene (level file), nothing else writes it.
  bool otoControl = false;
  // A shuffle is under way; set by MoveControl, cleared at the shuffle's end. The shuffle's
  // own state (reserve, move-check clock, hint floors) is the Stalemate's (stalemate/).
  bool shuffle = false;
  // A player's turn, or the chain it set off, is under way; Manager, EndBurn.
  bool rotatingObject = false;
  // The goal widgets; scene, shown and filled by MissionSelect.
  std::vector<eng::Ref<GoalObject>> goalObjectList;
  std::vector<eng::SpritePtr> matchSpriteList;  // goal sprite per colour number; scene (palette)
  // The level's design entries: position, Euler angles and colour of each starting match.
  struct StartEntry {
    eng::Vec3 position;
    eng::Vec3 euler;
    int colorNumber = 0;
  };
  // One design entry per cell, in cell order; scene (level file `cells`).
  std::vector<StartEntry> startMatchList;
  // The cells from the last to the first (neighbour slots are built over it); start.
  std::vector<eng::Ref<GridBox>> gridBoxOrjinalList;
  // Distinct colours of the starting board, by first appearance; start.
  std::vector<int> colorNumberInLevel;

  // --- creation and move label (board/grid_controller.cpp); start-up, mission and starting
  //     board (pieces/board_setup.cpp)
  void awake() override;
  void start() override;
  void MissionSelect();
  void TextUpdate();
  // The cell numbered g, or none for a number off the board.
  GridBox* cellAt(int g) const;
  bool ControlListInside(int j);

  // --- burn scan (forwards to the board's BurnScan), chain bookkeeping and the level's
  //     outcome (pieces/burn_control.cpp)
  void update() override;
  void EndBurn();
  // A match of `colour` has started to burn: the goal widgets of the colour count it, and the
  // level is won when that meets the last goal (the win check, rules::won).
  void FakeTextUpdate(int colour);
  // The goals as the goal widgets shown stand.
  std::vector<rules::Goal> ShownGoals() const;
  // The loss check (rules::outOfMoves), run when a burn chain ends and 2 s after a turn: with
  // no move left the level is lost and the fail panel opens. True when it ended the level now.
  bool WinFailControl();
  int CountSameColorNeighbors(int targetColour, int index);

  // --- turns (input/manager.cpp)
  void RemoveMoveCount();

  // --- refill (refill/)
  void PositionControl();
  void EndDown();
  float GetRotation(GridBox* controlGrid);
  // What the refill's rules (board/rules.h) read: the level's colours and turns, and the cells
  // as the refill sees them (each cell's assigned match, with its colour and recorded angle).
  rules::RefillRules refillRules() const;
  rules::Board refillBoard() const;
  int ChooseColor(int gridNumber);  // the colour choice for a new match in cell gridNumber
  eng::MaterialPtr GetMat(GridBox* controlGrid);
  int MaterialID(const eng::MaterialPtr& mat);
  int ChangeColor(int matNumber);
  bool ControlColorList(int matNumber);
  void CheckColor(int i, int matNumber, eng::Object* matchObject);
  bool CheckGrid(int i, const std::vector<int>& colorMatchIndex, float firstDegree,
                 float secondDegree, float thirdDegree);
  bool CheckGrid1(int i, const std::vector<int>& colorMatchIndex, float firstDegree,
                  float secondDegree, float thirdDegree);
  bool CheckGridTwice(int i, const std::vector<int>& colorMatchIndex, float firstDegree,
                      float secondDegree, float thirdDegree,
                      const std::vector<int>& colorMatchIndex2);

  // --- move check, shuffle, hint: each forwards to the board's Stalemate (stalemate/)
  void SetUpStalemate();  // the start-up's part: the reserve, the hint's floors and tint
  void lateUpdate() override;
  void MoveControl();
  bool GridFullControl();
  bool PassesMoveTest(int n);  // the move test shared by the move check and the hint
  void ShuffleScene();
  void CreateNewShuffle();
  void ControlHint();

  // --- settings (flow/)
  void SettingsButton();

 private:
  void CreateScene();
};

}  // namespace mf
