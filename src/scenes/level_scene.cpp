// Builds a level scene from its level file: the camera, the cells, the board controller with
// its scene values, the managers and the whole screen-space interface.
#include "scenes/level_scene.h"

#include "board/grid_controller.h"
#include "board/palette.h"
#include "effects/effect_manager.h"
#include "effects/sound_manager.h"
#include "flow/game_manager.h"
#include "flow/ui_manager.h"
#include "input/manager.h"
#include "scenes/hud_feedback.h"
#include "scenes/level_panels.h"
#include "scenes/match_template.h"
#include "scenes/pause_menu.h"
#include "scenes/resources.h"
#include "scenes/screen_layout.h"
#include "scenes/screen_parts.h"
#include "scenes/tutorial_guide.h"

namespace mf {

using eng::Object;
using eng::Vec2;
using eng::Vec3;

eng::Vec3 cellPosition(int g, int rows) {
  int row = g / kBoardColumns, col = g % kBoardColumns;
  // Worked out in double so that the float lands on the nearest value (-8.4, not -8.400001).
  double x = (col - (kBoardColumns - 1) / 2.0) * kCellSpacingExact;
  double z = ((rows - 1) / 2.0 - row) * kCellSpacingExact;
  return {static_cast<float>(x), 0, static_cast<float>(z)};
}

namespace {

// Small helpers that build interface elements in interface units (the 1080 x 1920 reference
// screen; the screen's layout scales and places them), and what the layout will place.
struct Ui {
  eng::World& w;
  std::vector<eng::Ref<Object>> cards;     // each panel's card
  std::vector<eng::Ref<Object>> elements;  // the HUD elements placed by name

  Object* rect(const std::string& name, Object* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 size,
               Vec2 pos, Vec2 pivot = {0.5f, 0.5f}) {
    Object* o = w.createObject(name, parent);
    o->layer = kLayerUI;
    auto* rt = o->addComponent<eng::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->sizeDelta = size;
    rt->anchoredPosition = pos;
    rt->pivot = pivot;
    return o;
  }
  Object* at(const std::string& name, Object* parent, Vec2 anchor, Vec2 size, Vec2 pos,
             Vec2 pivot = {0.5f, 0.5f}) {
    return rect(name, parent, anchor, anchor, size, pos, pivot);
  }
  Object* stretch(const std::string& name, Object* parent) {
    return rect(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  }
  eng::Image* image(Object* o, const std::string& sprite, eng::Color color = {1, 1, 1, 1}) {
    auto* img = o->addComponent<eng::Image>();
    img->sprite = spriteNamed(w.resources(), sprite);
    img->color = color;
    return img;
  }
  eng::Text* text(Object* o, const std::string& s, float size, eng::Color color = {1, 1, 1, 1},
                  eng::Text::Align align = eng::Text::Align::Center) {
    auto* t = o->addComponent<eng::Text>();
    t->text = s;
    t->fontSize = size;
    t->color = color;
    t->align = align;
    return t;
  }
  eng::Button* button(Object* o, const std::string& sprite, const std::string& caption,
                      float fontSize = 56, eng::Color color = {1, 1, 1, 1}) {
    image(o, sprite, color);
    auto* b = o->addComponent<eng::Button>();
    if (!caption.empty()) {
      Object* label = stretch(o->name + "Text", o);
      text(label, caption, fontSize, {1, 1, 1, 1});
    }
    return b;
  }
};

constexpr eng::Color kInk{0.96f, 0.95f, 0.92f, 1};
constexpr eng::Color kDim{0.02f, 0.03f, 0.06f, 0.72f};
constexpr eng::Color kCard{0.16f, 0.18f, 0.25f, 1};
constexpr eng::Color kAccent{0.93f, 0.55f, 0.18f, 1};
constexpr eng::Color kCool{0.25f, 0.55f, 0.85f, 1};

// A label drawn in place of a label the game writes, in the same place and style.
eng::Text* displayOf(Ui& ui, eng::Text* source) {
  Object& o = source->object();
  Object* d = ui.stretch(o.name + "Shown", &o);
  return ui.text(d, source->text, source->fontSize, source->color, source->align);
}

// The goal panel, the move box, the buttons and the labels of the board controller, built at
// their sizes on the reference screen; the screen's layout (ScreenFit) places each by name
// and returns the band. `pauseBtn` receives the pause button.
Object* buildHud(Ui& ui, Object* safe, GridController* gc, UIManager* um, const LevelFile& level,
                 HudFeedback* hud, LevelPanels* panels, eng::Ref<eng::Button>& pauseBtn) {
  // An opaque band in the background's colour over the board: matches dropping in from above
  // the screen appear from under it instead of sliding behind the labels.
  Object* band = ui.rect("HudBand", safe, {0, 1}, {1, 1}, {0, 318 + 400}, {0, -318}, {0.5f, 0});
  ui.image(band, "dim", {0.13f, 0.14f, 0.19f, 1});

  Object* settings = ui.at("SettingsButton", safe, {0, 1}, {110, 110}, {36, -28}, {0, 1});
  um->settingsBtn = ui.button(settings, "gear", "");
  // The pause panel on a screen with no Escape key (a phone).
  Object* pause = ui.at("PauseButton", safe, {0, 1}, {110, 110}, {166, -28}, {0, 1});
  pauseBtn = ui.button(pause, "pause", "");

  Object* lvl = ui.at("LevelTitle", safe, {0.5f, 1}, {520, 100}, {0, -33}, {0.5f, 1});
  um->lvlTxt = ui.text(lvl, "LEVEL 1", 62, kInk);

  Object* money = ui.at("Money", safe, {1, 1}, {280, 96}, {-36, -35}, {1, 1});
  ui.image(money, "topbar", {0.085f, 0.09f, 0.12f, 1});
  Object* coin = ui.at("MoneyCoin", money, {0, 0.5f}, {72, 72}, {46, 0});
  ui.image(coin, "coin");
  Object* moneyLabel = ui.rect("InGameMoney", money, {0.3f, 0}, {1, 1}, {0, 0}, {0, 0});
  um->inGameMoneyTxt = ui.text(moneyLabel, "0", 54, kInk);

  // Goal widgets, hidden until the mission shows them.
  Object* goals = ui.at("MatchUI", safe, {0.5f, 1}, {780, 158}, {-120, -152}, {0.5f, 1});
  ui.image(goals, "panel", {0.085f, 0.09f, 0.12f, 1});
  gc->matchUI = goals;
  int n = level.goalWidgets;
  float slot = n > 0 ? std::min(180.0f, 760.0f / static_cast<float>(n)) : 180;
  for (int i = 0; i < n; ++i) {
    float x = (static_cast<float>(i) - static_cast<float>(n - 1) / 2) * slot;
    Object* wdg = ui.at("Goal_" + std::to_string(i), goals, {0.5f, 0.5f}, {110, 110}, {x, 16});
    auto* goal = wdg->addComponent<GoalObject>();
    goal->image = ui.image(wdg, "goal_0");
    Object* count = ui.at("GoalText", wdg, {0.5f, 0}, {160, 56}, {0, -12});
    goal->goalText = ui.text(count, "0", 46, kInk);
    Object* tick = ui.at("GoalTick", wdg, {0.5f, 0}, {58, 58}, {0, -12});
    ui.image(tick, "tick");
    tick->setActive(false);
    gc->goalObjectList.push_back(goal);
    hud->goals.push_back({goal, tick});
  }

  Object* moves = ui.at("MoveBox", safe, {0.5f, 1}, {210, 158}, {400, -152}, {0.5f, 1});
  ui.image(moves, "movebox", {0.085f, 0.09f, 0.12f, 1});
  Object* caption = ui.at("MovesCaption", moves, {0.5f, 1}, {200, 50}, {0, -30});
  ui.text(caption, "MOVES", 40, {0.8f, 0.82f, 0.9f, 1});
  Object* count = ui.at("MoveCount", moves, {0.5f, 0.5f}, {200, 96}, {0, -20});
  gc->moveCountText = ui.text(count, "0", 80, kInk);
  hud->goalSlot = slot;
  hud->moveCount = gc->moveCountText;
  hud->moveInk = kInk;
  hud->money.push_back({um->inGameMoneyTxt, displayOf(ui, um->inGameMoneyTxt.get())});

  Object* lv = ui.at("LevelLabel", safe, {0, 0}, {320, 80}, {40, 212}, {0, 0});
  gc->levelText = ui.text(lv, "Lv.1", 46, {0.8f, 0.82f, 0.9f, 1}, eng::Text::Align::Left);
  Object* reset = ui.at("ResetButton", safe, {1, 0}, {116, 116}, {-40, 196}, {1, 0});
  // It asks first once a move was made; the question's RESTART is the UI manager's reset.
  panels->askRestartBtn = ui.button(reset, "restart", "");

  Object* donat = ui.at("DonatUI", safe, {0.5f, 0.5f}, {10, 10}, {0, 0});
  gc->donatUI = donat;
  for (Object* o : {settings, pause, lvl, money, goals, moves, lv, reset})
    ui.elements.emplace_back(o);
  return band;
}

// A full-screen panel: a dimmed backdrop over everything and a card in its middle; returns the
// card, the panel object in `panel`.
Object* dimmedCard(Ui& ui, Object* canvas, const std::string& name, Vec2 cardSize,
                   eng::Ref<Object>& panel) {
  Object* p = ui.stretch(name + "Panel", canvas);
  ui.image(p, "dim", kDim)->blocksPresses = true;  // a press beside the card turns nothing
  panel = p;
  Object* card = ui.at(name + "Card", p, {0.5f, 0.5f}, cardSize, {0, 0});
  ui.image(card, "card", kCard);
  ui.cards.emplace_back(card);  // the screen's layout fits it inside the safe area
  return card;
}

void buildWinPanel(Ui& ui, Object* canvas, GridController* gc, UIManager* um, HudFeedback* hud,
                   LevelPanels* panels) {
  Object* card = dimmedCard(ui, canvas, "Win", {900, 1300}, um->winPanel);
  Object* level = ui.at("WinLevel", card, {0.5f, 0.5f}, {700, 70}, {0, 570});
  panels->winLevelTxt = ui.text(level, "", 48, {0.75f, 0.78f, 0.88f, 1});
  Object* title = ui.at("WinTitle", card, {0.5f, 0.5f}, {720, 180}, {0, 455});
  um->winTxtImg = ui.image(title, "wintext_0");
  // Three stars, the middle one a little higher and larger; hidden where the level has none.
  for (int i = 0; i < 3; ++i) {
    const float x = static_cast<float>(i - 1) * 215, y = i == 1 ? 295.0f : 265.0f;
    const float size = i == 1 ? 200.0f : 170.0f;
    Object* star = ui.at("WinStar_" + std::to_string(i), card, {0.5f, 0.5f}, {size, size}, {x, y});
    star->localEuler = {0, 0, static_cast<float>(1 - i) * 12};
    panels->starImgs.push_back(ui.image(star, "star", panels->starOff));
  }
  Object* shine = ui.at("Shine", card, {0.5f, 0.5f}, {500, 500}, {0, 45});
  ui.image(shine, "shine", {1, 0.9f, 0.5f, 0.8f});
  um->shineImg = shine;
  Object* emoji = ui.at("Emoji", card, {0.5f, 0.5f}, {200, 200}, {0, 45});
  um->emojiImg = ui.image(emoji, "emoji_0");
  Object* moves = ui.at("WinMoves", card, {0.5f, 0.5f}, {700, 70}, {0, -130});
  panels->winMovesTxt = ui.text(moves, "", 50, kInk);
  Object* gain = ui.at("Gain", card, {0.5f, 0.5f}, {600, 110}, {0, -240});
  um->gainTxt = ui.text(gain, "", 90, {1, 0.85f, 0.3f, 1});
  // The total sits just right of its coin, the pair roughly centred under the gain.
  Object* total = ui.at("Total", card, {0.5f, 0.5f}, {300, 80}, {-5, -340}, {0, 0.5f});
  gc->moneyText = ui.text(total, "0", 56, kInk, eng::Text::Align::Left);
  hud->gain = {um->gainTxt, displayOf(ui, um->gainTxt.get())};
  hud->money.push_back({gc->moneyText, displayOf(ui, gc->moneyText.get())});
  hud->winPanel = um->winPanel;
  Object* coin = ui.at("TotalCoin", card, {0.5f, 0.5f}, {70, 70}, {-50, -340});
  ui.image(coin, "coin");
  Object* next = ui.at("NextButton", card, {0.5f, 0.5f}, {480, 150}, {0, -500});
  um->nextBtn = ui.button(next, "button", "NEXT", 64, kAccent);
  // In the last scene of the build NEXT first says that the set is finished.
  Object* lastNext = ui.at("LastNextButton", card, {0.5f, 0.5f}, {480, 150}, {0, -500});
  panels->lastNextBtn = ui.button(lastNext, "button", "NEXT", 64, kAccent);
  for (int i = 0; i < 3; ++i) {
    um->winTexts.push_back(spriteNamed(ui.w.resources(), "wintext_" + std::to_string(i)));
    um->emojis.push_back(spriteNamed(ui.w.resources(), "emoji_" + std::to_string(i)));
  }
}

// The fail panel: the game's title and picture, why (out of moves), the goals still missing
// with their icons and counts, RETRY, and MENU for the pause panel (settings, quit).
void buildFailPanel(Ui& ui, Object* canvas, UIManager* um, LevelPanels* panels, int goalSlots) {
  Object* card = dimmedCard(ui, canvas, "Fail", {900, 1200}, um->failPanel);
  Object* title = ui.at("FailTitle", card, {0.5f, 0.5f}, {720, 180}, {0, 455});
  um->failTxt = ui.image(title, "failtext_0");
  Object* reason = ui.at("FailReason", card, {0.5f, 0.5f}, {700, 80}, {0, 330});
  panels->failReasonTxt = ui.text(reason, "", 60, {1.0f, 0.62f, 0.45f, 1});
  Object* pic = ui.at("FailPicture", card, {0.5f, 0.5f}, {220, 220}, {0, 150});
  um->failImg = ui.image(pic, "failimg_0");
  Object* caption = ui.at("FailMissingCaption", card, {0.5f, 0.5f}, {700, 60}, {0, -10});
  ui.text(caption, "STILL TO BURN", 44, {0.75f, 0.78f, 0.88f, 1});
  Object* row = ui.at("FailMissing", card, {0.5f, 0.5f}, {860, 190}, {0, -130});
  panels->missingRow = row;
  for (int i = 0; i < goalSlots; ++i) {
    Object* icon = ui.at("FailGoal_" + std::to_string(i), row, {0.5f, 0.5f}, {140, 140}, {0, 25});
    panels->missingIcons.push_back(ui.image(icon, "goal_0"));
    Object* count = ui.at("FailGoalText", icon, {0.5f, 0}, {160, 60}, {0, -16});
    panels->missingCounts.push_back(ui.text(count, "0", 52, kInk));
    icon->setActive(false);
  }
  Object* retry = ui.at("RetryButton", card, {0.5f, 0.5f}, {480, 150}, {0, -340});
  um->rtBtn = ui.button(retry, "button", "RETRY", 64, kAccent);
  Object* menu = ui.at("FailMenuButton", card, {0.5f, 0.5f}, {360, 110}, {0, -500});
  panels->failMenuBtn = ui.button(menu, "button", "MENU", 48, {0.55f, 0.57f, 0.65f, 1});
  um->failTextSprites.push_back(spriteNamed(ui.w.resources(), "failtext_0"));
  um->failImgSprites.push_back(spriteNamed(ui.w.resources(), "failimg_0"));
}

// After the win of the last level of the build: the set is done, with the stars collected;
// PLAY ON goes on where the game wraps to.
void buildFinishedPanel(Ui& ui, Object* canvas, LevelPanels* panels) {
  Object* card = dimmedCard(ui, canvas, "Finished", {900, 1000}, panels->finishedPanel);
  Object* title = ui.at("FinishedTitle", card, {0.5f, 0.5f}, {800, 120}, {0, 370});
  ui.text(title, "ALL LEVELS DONE!", 76, {1.0f, 0.84f, 0.3f, 1});
  Object* levels = ui.at("FinishedLevels", card, {0.5f, 0.5f}, {820, 70}, {0, 245});
  panels->finishedLevelsTxt = ui.text(levels, "", 46, kInk);
  Object* star = ui.at("FinishedStar", card, {0.5f, 0.5f}, {150, 150}, {-130, 80});
  ui.image(star, "star", panels->starOn);
  Object* count = ui.at("FinishedStars", card, {0.5f, 0.5f}, {360, 110}, {-30, 80}, {0, 0.5f});
  panels->finishedStarsTxt = ui.text(count, "", 80, kInk, eng::Text::Align::Left);
  const char* lines[] = {"Play on: the boards come round", "again, for more stars."};
  for (int i = 0; i < 2; ++i) {
    Object* o = ui.at("FinishedLine_" + std::to_string(i), card, {0.5f, 0.5f}, {820, 60},
                      {0, -90.0f - 62.0f * static_cast<float>(i)});
    ui.text(o, lines[i], 44, {0.85f, 0.87f, 0.93f, 1});
  }
  Object* play = ui.at("PlayOnButton", card, {0.5f, 0.5f}, {480, 150}, {0, -350});
  panels->playOnBtn = ui.button(play, "button", "PLAY ON", 64, kAccent);
}

// The question before a restart that would throw away moves already made.
void buildRestartConfirm(Ui& ui, Object* canvas, UIManager* um, LevelPanels* panels) {
  Object* card = dimmedCard(ui, canvas, "RestartConfirm", {820, 620}, panels->confirmPanel);
  Object* title = ui.at("RestartConfirmTitle", card, {0.5f, 0.5f}, {760, 110}, {0, 185});
  ui.text(title, "RESTART LEVEL?", 70, kInk);
  Object* line = ui.at("RestartConfirmLine", card, {0.5f, 0.5f}, {760, 60}, {0, 60});
  ui.text(line, "The moves you made are lost.", 44, {0.85f, 0.87f, 0.93f, 1});
  Object* yes = ui.at("ConfirmRestartButton", card, {0.5f, 0.5f}, {330, 140}, {-185, -140});
  um->resetBtn = ui.button(yes, "button", "RESTART", 56, kAccent);
  panels->confirmRestartBtn = um->resetBtn;
  Object* no = ui.at("CancelRestartButton", card, {0.5f, 0.5f}, {330, 140}, {185, -140});
  panels->cancelRestartBtn = ui.button(no, "button", "CANCEL", 56, kCool);
}

void buildSettingsPanel(Ui& ui, Object* canvas, UIManager* um) {
  Object* card = dimmedCard(ui, canvas, "Settings", {860, 900}, um->settingsPanel);
  Object* title = ui.at("SettingsTitle", card, {0.5f, 0.5f}, {600, 110}, {0, 340});
  ui.text(title, "SETTINGS", 70, kInk);
  auto row = [&](const std::string& name, const std::string& caption, float y,
                 eng::Ref<eng::Button>& btn, eng::Ref<eng::Slider>& slider) {
    Object* label = ui.at(name + "Label", card, {0.5f, 0.5f}, {360, 100}, {-170, y});
    ui.text(label, caption, 56, kInk, eng::Text::Align::Left);
    Object* b = ui.at(name + "Button", card, {0.5f, 0.5f}, {220, 110}, {220, y});
    btn = ui.button(b, "button", "", 40, {0, 0, 0, 0});
    Object* s = ui.stretch(name + "Toggle", b);
    auto* sl = s->addComponent<eng::Slider>();
    sl->value = 1;
    slider = sl;
  };
  row("Sound", "SOUND", 140, um->soundBtn, um->soundToggle);
  row("Vibration", "VIBRATION", -30, um->vibrationBtn, um->vibrationToggle);
  Object* privacy = ui.at("PrivacyButton", card, {0.5f, 0.5f}, {480, 130}, {0, -260});
  um->privacyBtn = ui.button(privacy, "button", "PRIVACY", 52, kCool);
  Object* close = ui.at("CloseButton", card, {0.5f, 0.5f}, {110, 110}, {360, 380});
  um->settingsCloseBtn = ui.button(close, "close", "");
}

// The pause panel: Escape, the back key or the pause button opens it over everything, with the
// game's clock held.
void buildPausePanel(Ui& ui, Object* canvas, eng::Ref<eng::Button> pauseBtn) {
  auto* menu = ui.w.createObject("PauseMenu")->addComponent<PauseMenu>();
  menu->pauseBtn = pauseBtn;
  Object* card = dimmedCard(ui, canvas, "Pause", {820, 1000}, menu->panel);
  Object* title = ui.at("PauseTitle", card, {0.5f, 0.5f}, {600, 110}, {0, 380});
  ui.text(title, "PAUSED", 76, kInk);
  struct Row {
    const char* name;
    const char* caption;
    eng::Color color;
    eng::Ref<eng::Button>& button;
  };
  const Row rows[] = {{"ResumeButton", "RESUME", kAccent, menu->resumeBtn},
                      {"PauseRestartButton", "RESTART", kCool, menu->restartBtn},
                      {"PauseSettingsButton", "SETTINGS", kCool, menu->settingsBtn},
                      {"QuitButton", "QUIT", {0.55f, 0.57f, 0.65f, 1}, menu->quitBtn}};
  float y = 190;
  for (const Row& r : rows) {
    Object* b = ui.at(r.name, card, {0.5f, 0.5f}, {500, 140}, {0, y});
    r.button = ui.button(b, "button", r.caption, 58, r.color);
    y -= 170;
  }
  menu->panel->setActive(false);
}

// What the game keeps and logs, opened by PRIVACY beside the analytics service's own view.
void buildPrivacyPanel(Ui& ui, Object* canvas, UIManager* um) {
  eng::Ref<Object> panel;
  Object* card = dimmedCard(ui, canvas, "Privacy", {900, 1120}, panel);
  Object* title = ui.at("PrivacyTitle", card, {0.5f, 0.5f}, {700, 110}, {0, 440});
  ui.text(title, "PRIVACY", 70, kInk);
  const char* lines[] = {"Stored on this device only:",
                         "the level you reached, coins, stars,",
                         "the sound and vibration switches",
                         "and whether the tutorial was seen.",
                         "",
                         "The analytics log records each",
                         "level start, win and fail with",
                         "the level number. It is a file,",
                         "analytics.jsonl, in the game's",
                         "data folder on this device.",
                         "",
                         "Nothing is sent anywhere."};
  // The first line starts under the card's title band (its top fifth, down to 336 here).
  float y = 296;
  int i = 0;
  for (const char* line : lines) {
    Object* o = ui.at("PrivacyLine_" + std::to_string(i++), card, {0.5f, 0.5f}, {860, 56}, {0, y});
    ui.text(o, line, 42, {0.85f, 0.87f, 0.93f, 1});
    y -= 56;
  }
  Object* close = ui.at("PrivacyCloseButton", card, {0.5f, 0.5f}, {420, 120}, {0, -440});
  eng::Button* closeBtn = ui.button(close, "button", "CLOSE", 56, kAccent);
  closeBtn->addListener([panel] {
    if (panel) panel->setActive(false);
  });
  // The privacy button still opens the service's view (the UI manager binds that); the panel
  // is what the player sees.
  if (um->privacyBtn)
    um->privacyBtn->addListener([panel] {
      if (panel) panel->setActive(true);
    });
  panel->setActive(false);
}

// The first-turn hand and caption, pointing at the board's middle.
void buildTutorialHint(Ui& ui, Object* safe, UIManager* um, const LevelFile& level) {
  int target = level.tutorial && !level.tutorial->steps.empty() &&
                       !level.tutorial->steps[0].gridNumberList.empty()
                   ? level.tutorial->steps[0].gridNumberList[0]
                   : (level.rows / 2) * kBoardColumns + kBoardColumns / 2 - 1;
  Object* hand = ui.at("Hand", ui.w.find("Canvas"), {0, 0}, {170, 170}, {0, 0});
  ui.image(hand, "hand");
  hand->addComponent<HandTap>()->follow(cellPosition(target, level.rows), {40, -60});
  um->hand = hand;
  // The burn rule in two lines; the second is a child, so it shows and hides with the first.
  // The screen's layout gives the first line its own room under the board.
  Object* caption = ui.at("TutorialText", safe, {0.5f, 0}, {1000, kCaptionLineHeight}, {0, 372});
  um->tutorialText = ui.text(caption, "Turn a match so its ends touch", 46, kInk);
  Object* second = ui.rect("TutorialText2", caption, {0, 0.5f}, {1, 0.5f}, {0, kCaptionLineHeight},
                           {0, -kCaptionLineStep});
  ui.text(second, "matches of its own colour: it burns!", 46, kInk);
}

Object* makeEffect(eng::World& w, const std::string& name, const std::string& kind, float duration,
                   eng::Color color) {
  Object* o = w.createObject(name);
  auto* p = o->addComponent<eng::ParticleEffect>();
  p->kind = kind;
  p->duration = duration;
  p->color = color;
  return o;
}

}  // namespace

void buildLevelScene(eng::World& w, const LevelFile& level, LevelDataSO* table,
                     const std::vector<LevelFile>& build) {
  auto& res = w.resources();
  Ui ui{w, {}, {}};
  // A contact point pokes out a little past its match's picking box; presses go to the matches
  // (and the turn), never to the contact points, whose rays are for the board's own use.
  w.pressMask = eng::kAllLayers & ~eng::layerBit(kLayerPoint);

  Object* camObj = w.createObject("Main Camera");
  camObj->tag = "MainCamera";
  camObj->localPosition = {0, 100, 0};
  camObj->localEuler = {90, 0, 0};
  camObj->addComponent<eng::Camera>();

  // Cells: a floor tile on the cell layer with its markers; floors alternate by cell number.
  int cellCount = level.rows * kBoardColumns;
  std::vector<GridBox*> cells;
  for (int g = 0; g < cellCount; ++g) {
    Object* c = w.createObject("Grid_" + std::to_string(g));
    c->layer = kLayerGrid;
    c->localPosition = cellPosition(g, level.rows);
    auto* r = c->addComponent<eng::Renderer>();
    r->mesh = eng::Mesh::Floor;
    r->shading = eng::Shading::Matte;
    r->pass = eng::DrawPass::Floor;
    r->castShadows = false;
    r->meshScale = {2.3f, 0.2f, 2.3f};
    r->materials = {res.material(g % 2 == 0 ? "one" : "two")};
    auto* box = c->addComponent<eng::BoxCollider>();
    box->center = {0, -0.5f, 0};
    box->size = {2.3f, 0.4f, 2.3f};
    auto* cell = c->addComponent<GridBox>();
    cell->gridNumber = g;
    cell->rend = r;
    for (const char* marker : {"Selected", "PassiveSelected", "Gosterge"}) {
      Object* m = w.createObject(marker, c);
      m->localPosition = {0, 0.05f, 0};
      auto* mr = m->addComponent<eng::Renderer>();
      mr->mesh = eng::Mesh::Quad;
      mr->shading = eng::Shading::Matte;
      mr->pass = eng::DrawPass::Floor;
      mr->castShadows = false;
      mr->meshScale = {2.2f, 1, 2.2f};
      mr->materials = {res.material("TempMat")};
      if (std::string(marker) == "Selected") cell->selectedObject = m;
      if (std::string(marker) == "PassiveSelected") cell->pasifSelectedObject = m;
      if (std::string(marker) == "Gosterge") cell->gosterge = m;
    }
    cells.push_back(cell);
  }

  // The board controller and its scene values.
  Object* gcObj = w.createObject("GridController");
  auto* gc = gcObj->addComponent<GridController>();
  for (GridBox* c : cells) gc->gridBoxList.push_back(c);
  gc->matchObjectList.push_back(makeMatchTemplate());
  gc->rotationList = level.rotationList;
  gc->waiting = level.waiting;
  gc->otoControl = level.otoControl;
  gc->levelNumber = level.levelNumber;
  for (const auto& m : level.missions) {
    MatchMission mm;
    mm.moveCount = m.moveCount;
    mm.colorCount = m.colorCount;
    mm.donat = m.donat;
    for (const auto& g : m.matchGoals) mm.matchGoals.push_back({g.colorNumber, g.goal});
    gc->missionList.push_back(mm);
  }
  for (int c = 0; c < kPaletteSize; ++c) {
    gc->matList.push_back(res.material("Side_" + std::to_string(c)));
    gc->matListFront.push_back(res.material("Front_" + std::to_string(c)));
    gc->matchSpriteList.push_back(res.sprite("goal_" + std::to_string(c)));
  }
  for (int g = 0; g < cellCount; ++g) {
    const LevelCell& lc = level.cells[static_cast<std::size_t>(g)];
    gc->startMatchList.push_back(
        {cellPosition(g, level.rows), {0, static_cast<float>(lc.angle), 0}, lc.colorNumber});
  }
  Object* tubes = w.createObject("Tubes");
  gc->tubes = tubes;

  Object* mgrObj = w.createObject("Manager");
  auto* manager = mgrObj->addComponent<Manager>();
  manager->mask = eng::layerBit(kLayerMatch);

  Object* gmObj = w.createObject("GameManager");
  auto* gm = gmObj->addComponent<GameManager>();
  gm->LevelData = table;
  gm->one = res.material("one");
  gm->two = res.material("two");
  Object* confetti = makeEffect(w, "Confetti", "confetti", 3.0f, {1, 1, 1, 1});
  confetti->setParent(gmObj, false);
  gm->confettiFX = confetti->getComponent<eng::ParticleEffect>();

  w.createObject("SoundManager")->addComponent<SoundManager>();
  auto* effects = w.createObject("EffectManager")->addComponent<EffectManager>();
  effects->fireEffect = {"FireEffect", {}, [](eng::World& ww) {
                           return makeEffect(ww, "FireEffect", "fire", 0.6f, {1, 0.55f, 0.1f, 1});
                         }};
  effects->startEffect = {"StarEffect", {}, [](eng::World& ww) {
                            return makeEffect(ww, "StarEffect", "star", 3.0f, {1, 0.95f, 0.4f, 1});
                          }};

  // The screen-space interface.
  Object* canvas = w.createObject("Canvas");
  canvas->layer = kLayerUI;
  canvas->addComponent<eng::Canvas>();
  Object* safe = ui.stretch("SafeArea", canvas);
  auto* um = w.createObject("UIManager")->addComponent<UIManager>();
  um->isSettingsEnabled = level.isSettingsEnabled;
  um->returnLevel = level.returnLevel;
  auto* hud = w.createObject("HudFeedback")->addComponent<HudFeedback>();
  auto* panels = w.createObject("LevelPanels")->addComponent<LevelPanels>();
  panels->levelName = level.name;
  panels->stars = level.stars;
  panels->buildLevelCount = static_cast<int>(build.size());
  for (const LevelFile& f : build)
    if (f.stars) panels->starredLevels.push_back(f.name);
  eng::Ref<eng::Button> pauseBtn;
  Object* band = buildHud(ui, safe, gc, um, level, hud, panels, pauseBtn);
  if (level.hand) buildTutorialHint(ui, safe, um, level);
  if (um->hand) um->hand->setActive(false);
  if (um->tutorialText) um->tutorialText->object().setActive(false);
  buildScreenParts(w, level, canvas, safe);
  // The panels come last so that they draw over the board's interface and the hands.
  buildWinPanel(ui, canvas, gc, um, hud, panels);
  buildFailPanel(ui, canvas, um, panels, level.goalWidgets);
  buildFinishedPanel(ui, canvas, panels);
  buildSettingsPanel(ui, canvas, um);
  um->settingsPanel->setActive(false);
  buildPrivacyPanel(ui, canvas, um);
  buildPausePanel(ui, canvas, pauseBtn);
  buildRestartConfirm(ui, canvas, um, panels);

  // Made last, so that it starts after the board controller has set its camera: the layout
  // then fits the board, the interface and the cards to the screen, and again on every change.
  auto* fit = w.createObject("ScreenFit")->addComponent<ScreenFit>();
  fit->safeArea = safe;
  fit->bannerStrip = w.find("BannerStrip");
  fit->band = band;
  fit->cards = std::move(ui.cards);
  fit->elements = std::move(ui.elements);
  fit->rows = level.rows;
  for (const char* name : {"TutorialText", "TutorialCaption"})
    if (Object* c = w.find(name)) fit->captions.emplace_back(c);
  fit->captionLines = fit->captions.empty() ? 0 : 2;
}

void buildServiceScene(eng::World& w) {
  w.createObject("ServiceStartup")->addComponent<ServiceStartup>();
}

void buildBootScene(eng::World& w, int returnLevel) {
  w.createObject("Load")->addComponent<Load>()->returnLevel = returnLevel;
}

}  // namespace mf
