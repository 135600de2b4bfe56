#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace engine::services {

// A dialog the platform services draw over the game: a dark veil that takes every tap,
// a card with a title, lines of text and one or more buttons. It lives across scene
// loads until a button closes it; `closed` then gets the pressed button's text.
class ServiceDialog : public Component {
 public:
  // Centre: a wide card over a dark veil that waits for an answer. Side: a narrow card at
  // the right edge that leaves the middle of the screen (a result, say) in view and in
  // play, its buttons one above the other; a press anywhere off the card goes on to what
  // lies below and closes the card as its last button (the one that declines).
  enum class Placement { Centre, Side };
  struct Content {
    std::string title;
    std::vector<std::string> lines;
    std::vector<std::string> buttons;
    Placement placement = Placement::Centre;
  };

  // Builds and shows a dialog in the persistent scene.
  static ServiceDialog* Open(Content content, std::function<void(const std::string& button)> closed);
  // The alert of the device: a title, a message and one button.
  static ServiceDialog* Alert(std::string title, std::string message, std::string button,
                              std::function<void(const std::string& button)> closed);
  // Every dialog showing now, oldest first.
  static std::vector<ServiceDialog*> Showing();

  const Content& content() const { return content_; }
  // Closes as if the button with that text was pressed; false when there is none.
  bool Press(const std::string& button);
  SceneObject* ButtonObject(const std::string& button) const;

 private:
  void Build();
  // The label steps down from size (to no less than 16) until it is at most room wide.
  SceneObject* AddLabel(Node& parent, const std::string& text, glm::vec2 at, int size, glm::vec4 colour, float room);
  SceneObject* AddButton(Node& parent, const std::string& text, glm::vec2 at, glm::vec2 size, bool primary);
  void AddButtons(Node& card, glm::vec2 cardSize);
  void Close(const std::string& button);
  void ClosesOnPressesOffTheCard();
  void StopWatchingPresses();

  Content content_;
  std::function<void(const std::string&)> closed_;
  std::vector<std::pair<std::string, Ref<SceneObject>>> buttons_;
  bool closing_ = false;
  int pressWatch_ = 0;
};

}  // namespace engine::services
