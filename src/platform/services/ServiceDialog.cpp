/*
 * Builds a dialog from scene objects in the persistent scene and reports the text of the button
 * that closed it. Open stores the content and callback, then Build lays out veil, card, labels and
 * buttons beneath the dialog's own object. Clicks, Press and, for side cards, presses elsewhere
 * all end in Close, which takes down the whole tree and then runs the callback.
 */
#include "platform/services/ServiceDialog.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/ui/BoxCollider2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label2D.h"
#include "platform/ui/Sprite2D.h"
#include "platform/ui/SpriteRoot.h"
#include "platform/ui/UiSystem.h"

namespace engine::services {

namespace {

constexpr int kDialogOrder = 1000;  // above every game overlay
constexpr float kLineHeight = 40;
constexpr float kButtonHeight = 100;
constexpr glm::vec4 kCardColour{0.10f, 0.12f, 0.18f, 0.97f};
constexpr glm::vec4 kTitleColour{1.0f, 0.84f, 0.25f, 1.0f};
constexpr glm::vec4 kTextColour{0.92f, 0.94f, 1.0f, 1.0f};
constexpr int kSmallestFontSize = 16;
constexpr float kTextMargin = 16;  // kept clear on each side of a card's or button's text

ui::Sprite2D* AddBox(SceneObject& object, glm::vec2 size, glm::vec4 colour, int depth) {
  auto* box = object.AddComponent<ui::Sprite2D>();
  box->width = size.x;
  box->height = size.y;
  box->color = colour;
  box->depth = depth;
  return box;
}

}  // namespace

ServiceDialog* ServiceDialog::Open(Content content, std::function<void(const std::string&)> closed) {
  Scene& scene = Engine::Current().persistentScene();
  SceneObject* root = scene.CreateObject("Service Dialog");
  // This dialog is not yet a component, so Showing() counts only the others: the first gets 1000,
  // one opened over it 1001.
  root->AddComponent<ui::SpriteRoot>()->sortingOrder = kDialogOrder + static_cast<int>(Showing().size());
  auto* dialog = root->AddComponent<ServiceDialog>();
  // At least one button must exist: a centred dialog closes through its buttons, and a press off a
  // side card reports the last one.
  if (content.buttons.empty()) content.buttons.push_back("OK");
  dialog->content_ = std::move(content);
  dialog->closed_ = std::move(closed);
  dialog->Build();
  return dialog;
}

ServiceDialog* ServiceDialog::Alert(std::string title, std::string message, std::string button,
                                    std::function<void(const std::string&)> closed) {
  Content content;
  content.title = std::move(title);
  content.lines = {std::move(message)};
  content.buttons = {std::move(button)};
  return Open(std::move(content), std::move(closed));
}

// Dialogs whose Close has begun are left out, even if the search still finds them.
std::vector<ServiceDialog*> ServiceDialog::Showing() {
  std::vector<ServiceDialog*> open;
  for (ServiceDialog* dialog : FindComponents<ServiceDialog>()) {
    if (!dialog->closing_) open.push_back(dialog);
  }
  return open;
}

void ServiceDialog::Build() {
  const bool side = content_.placement == Placement::Side;
  Node& root = node();
  // The veil covers the whole screen; a centred dialog's veil swallows taps meant for the
  // game below.
  SceneObject* veil = scene().CreateObject("Veil", &root);
  // Depth rises from the veil at 0 through card 1 and buttons 2 to labels 3; a new part needs its
  // place in this order.
  AddBox(*veil, {4000, 4000}, {0, 0, 0, side ? 0.25f : 0.55f}, 0);
  if (!side) veil->AddComponent<ui::BoxCollider2D>();

  const float lines = static_cast<float>(content_.lines.size());
  const float buttons = static_cast<float>(content_.buttons.size());
  // Side cards stack their buttons and grow with each one, while centred dialogs put them in one
  // row. A side card with three lines and two buttons is 110 + 120 + 232 + 30 = 492 high.
  const float buttonsHeight = side ? buttons * (kButtonHeight + 16) : kButtonHeight;
  const glm::vec2 cardSize{side ? 300.0f : 720.0f, 110 + lines * kLineHeight + buttonsHeight + 30};
  SceneObject* card = scene().CreateObject("Card", &root);
  // Puts the side card's right edge at 626, 14 short of x = 640: its centre is 640 - 150 - 14 =
  // 476.
  card->node().SetLocalPosition({side ? 640.0f - cardSize.x / 2 - 14 : 0.0f, 0, 0});
  AddBox(*card, cardSize, kCardColour, 1)->SetSprite("panel");
  if (side) {
    card->AddComponent<ui::BoxCollider2D>();  // a press on the card is the card's own
    ClosesOnPressesOffTheCard();
  }

  // Positions are measured from the card's centre with y upwards. On a card 280 high the title
  // sits at 90 and the first line at 30.
  float y = cardSize.y / 2 - 50;
  const float room = cardSize.x - 2 * kTextMargin;
  AddLabel(card->node(), content_.title, {0, y}, side ? 28 : 34, kTitleColour, room);
  y -= 60;
  for (const std::string& line : content_.lines) {
    AddLabel(card->node(), line, {0, y}, side ? 22 : 26, kTextColour, room);
    y -= kLineHeight;
  }
  AddButtons(card->node(), cardSize);
}

void ServiceDialog::AddButtons(Node& card, glm::vec2 cardSize) {
  const bool side = content_.placement == Placement::Side;
  const float count = static_cast<float>(content_.buttons.size());
  // Centred buttons share the 720 card but stay at most 320 wide: one gets 320, two get 310 each,
  // three get 200.
  const float width = side ? cardSize.x - 40 : std::min(320.0f, (cardSize.x - 60) / count - 20);
  for (size_t i = 0; i < content_.buttons.size(); ++i) {
    const float index = static_cast<float>(i);
    // Spreads the row evenly about the centre: two buttons 310 wide sit at x = -165 and 165.
    glm::vec2 at{(index - (count - 1) / 2) * (width + 20), -cardSize.y / 2 + kButtonHeight / 2 + 20};
    // Counts up from the bottom edge, so the first button is on top and the last is lowest.
    if (side) at = {0, -cardSize.y / 2 + kButtonHeight / 2 + 20 + (count - 1 - index) * (kButtonHeight + 16)};
    AddButton(card, content_.buttons[i], at, {width, kButtonHeight}, i == 0);
  }
}

// Lowers the font size one step at a time until the text fits the room. It stops at the smallest
// size, so very long text can still be wider than the room. The text must be set before measuring.
SceneObject* ServiceDialog::AddLabel(Node& parent, const std::string& text, glm::vec2 at, int size, glm::vec4 colour,
                                     float room) {
  SceneObject* object = scene().CreateObject("Label", &parent);
  object->node().SetLocalPosition({at, 0});
  auto* label = object->AddComponent<ui::Label2D>();
  label->text = text;
  label->fontSize = size;
  label->color = colour;
  label->depth = 3;
  while (label->fontSize > kSmallestFontSize && label->naturalSize().x > room) --label->fontSize;
  return object;
}

// The caption is also the button's identity: Close reports it and Press looks it up, so captions
// within one dialog should differ.
SceneObject* ServiceDialog::AddButton(Node& parent, const std::string& text, glm::vec2 at, glm::vec2 size,
                                      bool primary) {
  SceneObject* object = scene().CreateObject("Button " + text, &parent);
  object->node().SetLocalPosition({at, 0});
  const glm::vec4 colour = primary ? glm::vec4(0.95f, 0.55f, 0.10f, 1) : glm::vec4(0.30f, 0.34f, 0.45f, 1);
  AddBox(*object, size, colour, 2)->SetSprite("button");
  object->AddComponent<ui::BoxCollider2D>();
  auto* button = object->AddComponent<ui::Button>();
  button->onClick.AddListener([this, text] { Close(text); });
  AddLabel(object->node(), text, {0, 0}, 30, {1, 1, 1, 1}, size.x - 2 * kTextMargin);
  buttons_.emplace_back(text, object);
  return object;
}

// Takes the same path as a click. An unknown caption returns false and leaves the dialog open.
bool ServiceDialog::Press(const std::string& button) {
  if (!ButtonObject(button)) return false;
  Close(button);
  return true;
}

SceneObject* ServiceDialog::ButtonObject(const std::string& button) const {
  for (const auto& [text, object] : buttons_) {
    if (text == button) return object.Get();
  }
  return nullptr;
}

// The listener is held by the UiSystem, not by the dialog, so it keeps a Ref and checks it instead
// of capturing a bare pointer. A press that hits nothing arrives as null and counts as off the
// card.
void ServiceDialog::ClosesOnPressesOffTheCard() {
  pressWatch_ = ui::UiSystem::Current().onPress.AddListener([dialog = Ref<ServiceDialog>(this)](SceneObject* pressed) {
    ServiceDialog* self = dialog.Get();
    if (!self || (pressed && pressed->node().IsChildOf(&self->node()))) return;
    self->Close(self->content_.buttons.back());
  });
}

void ServiceDialog::StopWatchingPresses() {
  // Zero means no listener is registered, as with centred dialogs, which do not watch presses.
  if (pressWatch_ == 0) return;
  ui::UiSystem::Current().onPress.RemoveListener(pressWatch_);
  pressWatch_ = 0;
}

void ServiceDialog::Close(const std::string& button) {
  // A second press or a further call ends here, so the callback runs at most once.
  if (closing_) return;
  closing_ = true;
  StopWatchingPresses();
  object().SetActive(false);
  Destroy(&object());
  // Runs last, when Showing() already leaves this dialog out, so a dialog opened from the callback
  // does not count it in its sorting order.
  if (closed_) closed_(button);
}

}  // namespace engine::services
