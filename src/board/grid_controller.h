// The board controller: owns the cells and matches, selects the mission, builds the board,
// runs the burn scan, the refill, the move check, the shuffle and the hint.
#pragma once

#include <string>
#include <vector>

#include "board/goal_object.h"
#include "board/grid_box.h"
#include "board/mission.h"
#include "engine/world.h"

namespace mf {

class Match;
class Manager;
class SoundManager;

// Layers of the level scenes.
constexpr int kLayerPoint = 8;   // contact points of matches
constexpr int kLayerMatch = 9;   // picking colliders of matches
constexpr int kLayerGrid = 10;   // cell floors
constexpr int kLayerUI = 5;

class GridController : public eng::Component {
 public:
  static thread_local eng::Ref<GridController> instance;

  // --- scene values and state (board/)
  std::vector<eng::Ref<GridBox>> gridBoxList;
  std::vector<eng::Prefab> matchObjectList;  // entry 0: the match template
  std::vector<float> rotationList;
  bool waiting = false;
  float rayLenght = 1;
  eng::LayerMask pointMask = eng::layerBit(kLayerPoint);
  eng::LayerMask gridMask = eng::layerBit(kLayerGrid);
  eng::Ref<eng::Text> moveCountText;
  eng::Ref<eng::Text> levelText;
  eng::Ref<eng::Text> moneyText;
  eng::Ref<eng::Object> donatUI;
  eng::Ref<eng::Object> matchUI;
  bool gameEnd = false;
  std::vector<eng::Ref<Match>> sceneMatchList;
  std::vector<eng::Ref<Match>> shuffles;
  std::vector<eng::Ref<Match>> shuffles2;
  float delay = 0;
  std::vector<MatchMission> missionList;
  int levelNumber = 0;
  int activeBurnedCount = 0;
  int activeDownCount = 0;
  int moveCount = 0;
  eng::Ref<SoundManager> soundManager;
  eng::Ref<eng::Object> tubes;
  eng::Ref<Manager> manager;
  float burnedDestroyedTime = 0;
  float burnedSpeed = 0;
  bool burnControlActive = false;
  float burnedTime = 0;
  std::vector<eng::MaterialPtr> matList;
  std::vector<eng::MaterialPtr> matListFront;
  int maxColorCount = 1;
  bool otoControl = false;
  bool shuffle = false;
  bool rotatingObject = false;
  std::vector<eng::Ref<GoalObject>> goalObjectList;
  std::vector<eng::SpritePtr> matchSpriteList;
  // The level's design entries: position, Euler angles and colour of each starting match.
  struct StartEntry {
    eng::Vec3 position;
    eng::Vec3 euler;
    int colorNumber = 0;
  };
  std::vector<StartEntry> startMatchList;
  std::vector<eng::Ref<GridBox>> gridBoxOrjinalList;
  std::vector<int> colorNumberInLevel;
  std::vector<eng::MaterialPtr> matOrijinals;
  eng::MaterialPtr tempMat;
  std::vector<eng::Ref<eng::Renderer>> gridBoxRend;
  float timer = 0;

  // --- creation, start-up, mission and board (board/grid_controller.cpp)
  void awake() override;
  void start() override;
  void MissionSelect();
  void TextUpdate();
  bool ControlListInside(int j);

  // --- burn scan and chain bookkeeping (pieces/burn_control.cpp)
  void update() override;
  void EndBurn();
  void FakeTextUpdate(int colour);
  int CountSameColorNeighbors(int targetColour, int index);

  // --- turns (input/turn_control.cpp)
  void RemoveMoveCount();
  void WinFailControl();

  // --- refill (refill/)
  void PositionControl();
  void EndDown();
  float GetRotation(GridBox* controlGrid);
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

  // --- move check, shuffle, hint (stalemate/)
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
  void BurnControl();  // the automatic burn scan (pieces/burn_control.cpp)
  void CreateScene();
  void AddNewMatch();
  template <class T>
  void ShuffleList(std::vector<T>& inputList);
  // refill/: new matches whose drop is still under way, so that a fall can take over a drop.
  struct Drop {
    eng::Ref<Match> match;
    eng::Tween tween;
  };
  std::vector<Drop> dropList;
  void DropEnd(Match* m);       // the drop-end step of a new match
  void TakeOverDrop(Match* m);  // ends a drop still under way at once
};

}  // namespace mf
