// The UI drawn over a real frame, and pointer input through the same path a player's takes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <vector>

#include "WindowFixture.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Sprite2D.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/SpriteRoot.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPlacement.h"
#include "platform/ui/UiSystem.h"

namespace moltarra::testing {
namespace {

using engine::Image;
namespace ui = engine::ui;

// Records the pointer events that reach its object.
class PointerProbe : public engine::Component, public ui::PointerHandler {
 public:
  void OnPointerDown(const ui::PointerEvent&) override { log += "down "; }
  void OnPointerUp(const ui::PointerEvent&) override { log += "up "; }
  void OnPointerClick(const ui::PointerEvent&) override { log += "click "; }
  std::string log;
};

class UiWindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    engine::Input::Current();  // input reads the window's events before the UI looks at them
    camera = MakeCamera({0, 0, 0}, {0, 0, 1});
    camera->backgroundColor = {0, 0, 0, 1};
    canvasObject = engine::CreateObject("Canvas");
    canvasObject->AddComponent<ui::Canvas>();
  }

  // Events go to the input system as in the game loop.
  void Frames(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      SDL_Event event;
      int events = 0;
      while (window().PollEvent(event)) {
        engine::Input::Current().HandleEvent(event);
        ++events;
      }
      windowSpokeLastFrame = events > pushedEvents;
      pushedEvents = 0;
      engine_->Tick(1.0f / 60.0f);
    }
  }

  // The canvas is laid out for 1280x720; the 640x360 window halves every size.
  template <class W>
  W* Widget(const char* name, glm::vec2 centre, glm::vec2 size, engine::SceneObject* parent = nullptr) {
    auto* object = engine::CreateObject(name, &(parent ? parent : canvasObject)->node());
    object->AddComponent<ui::UiPlacement>()->Place({0, 0}, centre, size);
    return object->AddComponent<W>();
  }

  // Window pixel of a canvas point (y up from the bottom in the canvas).
  static glm::ivec2 Pixel(glm::vec2 canvasPoint) {
    return {static_cast<int>(canvasPoint.x * 0.5f), static_cast<int>(kHeight - canvasPoint.y * 0.5f)};
  }

  void PushMouse(uint32_t type, glm::vec2 canvasPoint) {
    const glm::ivec2 at = Pixel(canvasPoint);
    SDL_Event event{};
    if (type == SDL_MOUSEMOTION) {
      event.motion.type = type;
      event.motion.windowID = window().id();
      event.motion.x = at.x;
      event.motion.y = at.y;
    } else {
      event.button.type = type;
      event.button.windowID = window().id();
      event.button.button = SDL_BUTTON_LEFT;
      event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.button.clicks = 1;
      event.button.x = at.x;
      event.button.y = at.y;
    }
    SDL_PushEvent(&event);
    ++pushedEvents;
  }

  static bool Near(glm::vec3 colour, glm::vec3 expected, float tolerance = 0.06f) {
    return glm::all(glm::lessThan(glm::abs(colour - expected), glm::vec3(tolerance)));
  }

  // Pixels in a rectangle (window pixels, rows from the top) brighter than the background.
  static int Ink(const Image& image, glm::ivec2 min, glm::ivec2 max, std::vector<bool>* mask = nullptr) {
    int ink = 0;
    for (int y = min.y; y < max.y; ++y) {
      for (int x = min.x; x < max.x; ++x) {
        const bool on = image.At(x, y).x > 128;
        ink += on;
        if (mask) mask->push_back(on);
      }
    }
    return ink;
  }

  engine::Camera* camera = nullptr;
  engine::SceneObject* canvasObject = nullptr;
  // Whether the last frame's events held one the test did not push: the window server's own
  // (a window of another program opening over ours takes the focus and the pointer from it).
  bool windowSpokeLastFrame = false;
  int pushedEvents = 0;
};

TEST_F(UiWindowTest, PanelWithTextAndAHalfFilledImage) {
  auto* panel = Widget<ui::Panel>("racePanel", {640, 360}, {800, 400});
  panel->color = {0.1f, 0.2f, 0.6f, 1.0f};
  auto* bar = Widget<ui::UiImage>("nitroBar", {640, 300}, {400, 60}, &panel->object());
  bar->placement()->Place({0.5f, 0.5f}, {0, -60}, {400, 60});
  bar->color = {0.1f, 0.9f, 0.2f, 1.0f};
  bar->imageType = ui::ImageType::Filled;
  bar->fillAmount = 0.5f;
  auto* label = Widget<ui::Text>("rank", {640, 460}, {600, 80}, &panel->object());
  label->placement()->Place({0.5f, 0.5f}, {0, 100}, {600, 80});
  label->text = "Pos 2/4";
  label->fontSize = 60;
  label->alignment = engine::ui::TextAlign::Center;
  Frames(2);
  Image frame = Grab();

  // Panel: canvas 240..1040 x 160..560; the bar: 440..840 x 270..330 with its left half filled.
  const glm::vec3 panelColour(0.1f, 0.2f, 0.6f);
  EXPECT_TRUE(Near(MeanColour(frame, Pixel({300, 200})), panelColour));
  EXPECT_TRUE(Near(MeanColour(frame, Pixel({1000, 520})), panelColour));
  EXPECT_TRUE(Near(MeanColour(frame, Pixel({100, 100})), glm::vec3(0)));  // outside: the camera's black
  EXPECT_TRUE(Near(MeanColour(frame, Pixel({500, 300})), glm::vec3(0.1f, 0.9f, 0.2f)));
  EXPECT_TRUE(Near(MeanColour(frame, Pixel({620, 300}), 2), glm::vec3(0.1f, 0.9f, 0.2f)));
  EXPECT_TRUE(Near(MeanColour(frame, Pixel({660, 300}), 2), panelColour));  // the empty half
  EXPECT_TRUE(Near(MeanColour(frame, Pixel({800, 300})), panelColour));
  // The label's white glyphs stand on the panel.
  EXPECT_GT(Ink(frame, Pixel({340, 500}), Pixel({940, 420})), 200);

  bar->fillAmount = 1.0f;
  bar->color = {0.9f, 0.1f, 0.1f, 1.0f};
  Frames(1);
  frame = Grab();
  EXPECT_TRUE(Near(MeanColour(frame, Pixel({800, 300})), glm::vec3(0.9f, 0.1f, 0.1f)));
}

TEST_F(UiWindowTest, MouseClickOnAButtonFiresItsListenerOnce) {
  auto* image = Widget<ui::UiImage>("btn_start", {640, 360}, {300, 100});
  auto* button = image->object().AddComponent<ui::Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Frames(1);
  PushMouse(SDL_MOUSEMOTION, {640, 360});
  PushMouse(SDL_MOUSEBUTTONDOWN, {640, 360});
  Frames(1);
  PushMouse(SDL_MOUSEBUTTONUP, {640, 360});
  Frames(3);
  EXPECT_EQ(clicks, 1);
  // A click beside it does nothing.
  PushMouse(SDL_MOUSEBUTTONDOWN, {100, 100});
  Frames(1);
  PushMouse(SDL_MOUSEBUTTONUP, {100, 100});
  Frames(3);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiWindowTest, ScriptedTapAndTypingReachTheWidgets) {
  auto* image = Widget<ui::UiImage>("btn_start", {300, 360}, {200, 100});
  int clicks = 0;
  image->object().AddComponent<ui::Button>()->onClick.AddListener([&] { ++clicks; });
  auto* frame = Widget<ui::UiImage>("playerNameField", {900, 360}, {300, 60});
  auto* field = frame->object().AddComponent<ui::InputField>();
  // Window pixels: the button's centre is (150, 180), the field's (450, 180).
  engine::Input::Current().LoadScriptText("2f tap 0 150 180\n6f click 450 180\n10f text Şükrü\n");
  Frames(20);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(field->text, "Şükrü");
}

TEST_F(UiWindowTest, PointerDownAndUpReachTheComponentUnderThePointer) {
  auto* image = Widget<ui::UiImage>("Pause_UI", {200, 600}, {120, 120});
  auto* probe = image->object().AddComponent<PointerProbe>();
  Frames(1);
  PushMouse(SDL_MOUSEBUTTONDOWN, {200, 600});
  Frames(2);
  EXPECT_EQ(probe->log, "down ");
  PushMouse(SDL_MOUSEBUTTONUP, {205, 605});
  Frames(2);
  EXPECT_EQ(probe->log, "down up click ");
}

TEST_F(UiWindowTest, JapaneseAndTurkishTextDrawRealGlyphs) {
  // One character per cell; the first cell holds a character no font has (the box).
  const std::vector<std::string> characters = {"\U0010FFFD", "タ", "イ", "ム", "完", "Ş", "ğ", "İ", "ı", "ü"};
  for (size_t i = 0; i < characters.size(); ++i) {
    auto* cell = Widget<ui::Text>("cell", {80.0f + 120.0f * i, 360}, {100, 100});
    cell->text = characters[i];
    cell->fontSize = 80;
    cell->alignment = ui::TextAlign::Center;
  }
  Frames(2);
  Image frame = Grab();
  std::vector<std::vector<bool>> masks(characters.size());
  for (size_t i = 0; i < characters.size(); ++i) {
    const float x = 80.0f + 120.0f * i;
    EXPECT_GT(Ink(frame, Pixel({x - 50, 410}), Pixel({x + 50, 310}), &masks[i]), 20) << characters[i];
  }
  for (size_t i = 1; i < characters.size(); ++i) {
    int differing = 0;
    for (size_t p = 0; p < masks[i].size(); ++p) differing += masks[i][p] != masks[0][p];
    EXPECT_GT(differing, 40) << characters[i] << " looks like the missing-glyph box";
    for (size_t j = 1; j < i; ++j) EXPECT_NE(masks[i], masks[j]) << characters[i] << " and " << characters[j];
  }
}

TEST_F(UiWindowTest, ToolkitSpritesDrawFromTheAtlasInTheirColour) {
  auto* root = engine::CreateObject("UI Root");
  root->AddComponent<ui::SpriteRoot>();
  auto add = [&](const char* sprite, glm::vec2 at, glm::vec4 colour) {
    auto* object = engine::CreateObject(sprite, &root->node());
    object->node().SetLocalPosition({at, 0});
    auto* s = object->AddComponent<ui::Sprite2D>();
    s->SetSprite(sprite);
    s->width = s->height = 160;
    s->color = colour;
    return s;
  };
  add("circle", {-300, 0}, {1, 0, 0, 1});
  add("panel", {0, 0}, {0, 0, 1, 1});
  auto* missing = add("no_such_sprite", {300, 0}, {1, 1, 1, 1});
  Frames(2);
  Image frame = Grab();
  // The root's centre is the window's centre; a unit is a pixel of a 720-high screen.
  auto pixel = [](glm::vec2 p) { return glm::ivec2(320 + static_cast<int>(p.x / 2), 180 - static_cast<int>(p.y / 2)); };
  EXPECT_TRUE(Near(MeanColour(frame, pixel({-300, 0})), {1, 0, 0}));
  EXPECT_TRUE(Near(MeanColour(frame, pixel({-300 + 75, 75}), 1), {0, 0, 0}));  // outside the round edge
  EXPECT_TRUE(Near(MeanColour(frame, pixel({0, 0})), {0, 0, 1}));
  EXPECT_TRUE(Near(MeanColour(frame, pixel({70, 0}), 1), {0, 0, 1}));  // the panel's square sides
  // The stand-in for a missing sprite is a magenta check: magenta and black pixels, nothing else.
  int magenta = 0;
  for (int y = -30; y < 30; ++y) {
    for (int x = -30; x < 30; ++x) {
      glm::u8vec4 p = frame.At(pixel({300, 0}).x + x, pixel({300, 0}).y + y);
      magenta += p.x > 200 && p.y < 60 && p.z > 200;
    }
  }
  EXPECT_GT(magenta, 600);
  EXPECT_TRUE(missing->frame()->standIn);
}

// A sprite with clear stretches is drawn in parts; the picture is the one its whole quad gives.
TEST_F(UiWindowTest, ASpriteDrawnInPartsLooksAsItsWholeQuadAndShadesFewerPixels) {
  ui::PixelBuffer pixels;
  pixels.width = pixels.height = 96;
  pixels.pixels.assign(96 * 96 * 4, 0);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) {
      // A ring with soft edges and a hard square frame whose inner edge lies on a cell's edge,
      // in colours that change across them, with clear stretches between.
      const float r = glm::length(glm::vec2(x, y) + 0.5f - 48.0f);
      const bool frame = x < 8 || y < 8 || x >= 88 || y >= 88;
      const float alpha = frame ? 1.0f : glm::clamp(std::min(r - 6.0f, 14.0f - r) / 3.0f, 0.0f, 1.0f);
      uint8_t* p = &pixels.pixels[(static_cast<size_t>(y) * 96 + x) * 4];
      p[0] = static_cast<uint8_t>(x * 2);
      p[1] = static_cast<uint8_t>(255 - y * 2);
      p[2] = 120;
      p[3] = static_cast<uint8_t>(alpha * 255.0f + 0.5f);
    }
  }
  auto atlas = std::make_unique<ui::SpriteAtlas>("ring-window-test", std::move(pixels));
  atlas->Add("ring_window_test", {0, 0}, {96, 96});
  ui::SpriteLibrary::Get().AddAtlas(std::move(atlas));
  auto* backing = Widget<ui::Panel>("backing", {640, 360}, {900, 600});
  backing->color = {0.3f, 0.5f, 0.2f, 1.0f};
  // 437 canvas units: drawn at a scale that is not a whole number of atlas pixels.
  auto* ring = Widget<ui::UiImage>("ring", {633, 371}, {437, 437});
  ring->SetSprite("ring_window_test");
  ring->color = {1.0f, 0.9f, 0.8f, 0.85f};
  renderer().CountPixels(true);

  ring->imageType = ui::ImageType::Filled;  // a fill of the whole: the whole quad
  Frames(3);
  const long long wholePixels = renderer().lastFrameStats().pixelsShaded;
  const Image whole = Grab();
  ring->imageType = ui::ImageType::Simple;
  Frames(3);
  const long long partPixels = renderer().lastFrameStats().pixelsShaded;
  const Image parts = Grab();

  int differing = 0, ringPixels = 0;
  const glm::ivec4 backingPixel(whole.At(100, 180)), black(0, 0, 0, 255);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const glm::ivec4 a(whole.At(x, y)), b(parts.At(x, y));
      differing += glm::any(glm::greaterThan(glm::abs(a - b), glm::ivec4(1)));
      ringPixels += a != backingPixel && a != black;
    }
  }
  EXPECT_GT(ringPixels, 5000);
  EXPECT_EQ(differing, 0);
  // The quad is 218 window pixels a side; the clear stretches between frame and ring go.
  ASSERT_GT(wholePixels, 0);
  EXPECT_LT(partPixels, wholePixels - 8000);
}

TEST_F(UiWindowTest, TextInTheWorldFacesTheCamera) {
  auto* sign = engine::CreateObject("3DSpeedText");
  sign->node().SetPosition({0, 0, 5});
  auto* text = sign->AddComponent<ui::TextMesh>();
  text->text = "88 MPH";
  text->characterSize = 1.0f;
  Frames(2);
  Image frame = Grab();
  const glm::ivec2 centre = PixelOf(*camera, {0, 0, 5}, frame);
  EXPECT_GT(Ink(frame, centre - glm::ivec2(150, 40), centre + glm::ivec2(150, 40)), 300);
  EXPECT_EQ(Ink(frame, {0, 0}, {100, 60}), 0);
  // Hidden with its object.
  sign->SetActive(false);
  Frames(1);
  EXPECT_EQ(Ink(Grab(), centre - glm::ivec2(150, 40), centre + glm::ivec2(150, 40)), 0);
}

// With unchanged frames left out, a still picture is drawn once; a change to what shows, a
// pointer press or a frame to keep is drawn in the very next frame.
TEST_F(UiWindowTest, AStillPictureStopsDrawingAndAnyChangeDrawsTheNextFrame) {
  auto* label = Widget<ui::Text>("Label", {640, 360}, {600, 120});
  label->SetText("Ready");
  auto* box = engine::CreateObject("Box");
  box->node().SetPosition({0, 0, 6});
  box->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Box({1, 1, 1}));
  auto* boxRenderer = box->AddComponent<engine::MeshRenderer>();
  boxRenderer->SetMaterial(std::make_shared<engine::Material>());
  engine::Material* boxMaterial = boxRenderer->material();  // its own copy, made now: later only its values change
  renderer().SkipUnchangedFrames(true);
  // A window event always draws, and the window server sends its own at any time (the
  // display is shared with other programs' windows): frames with one of those are not counted.
  auto framesDrawn = [this](int frames) {
    int drawn = 0;
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      drawn += renderer().lastFrameDrawn() && !windowSpokeLastFrame ? 1 : 0;
    }
    return drawn;
  };
  framesDrawn(5);  // the window's first events and the first layout
  EXPECT_EQ(framesDrawn(20), 0);

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Change> changes = {
      {"text", [&] { label->SetText("Go"); }},
      {"text colour",
       [&] {
         label->color = {1, 0, 0, 1};
       }},
      {"hidden element", [&] { label->object().SetActive(false); }},
      {"camera moved",
       [&] {
         camera->node().SetPosition({0, 0.5f, 0});
       }},
      {"object moved",
       [&] {
         box->node().SetPosition({1, 0, 6});
       }},
      {"material colour",
       [&] {
         boxMaterial->color = {0, 1, 0, 1};
       }},
      {"pointer press",
       [&] {
         PushMouse(SDL_MOUSEBUTTONDOWN, {100, 100});
       }},
      {"pointer release",
       [&] {
         PushMouse(SDL_MOUSEBUTTONUP, {100, 100});
       }},
      {"frame to keep", [&] { renderer().KeepNextFrame(); }},
  };
  for (const Change& change : changes) {
    change.make();
    Frames(1);
    EXPECT_TRUE(renderer().lastFrameDrawn()) << change.what;
    // At most two more: a picture that stops changing is drawn twice more.
    EXPECT_LE(framesDrawn(10), 2) << "after " << change.what;
    EXPECT_EQ(framesDrawn(10), 0) << "still after " << change.what;
  }
  renderer().SkipUnchangedFrames(false);
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    EXPECT_TRUE(renderer().lastFrameDrawn()) << "frame " << i << " with every frame drawn";
  }
}

}  // namespace
}  // namespace moltarra::testing
