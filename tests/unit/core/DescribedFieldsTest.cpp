#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "support/EngineFixture.h"

namespace {

using engine::Json;

// Loads values without a file: errors are collected, references are not followed.
class ValueContext : public engine::LoadContext {
 public:
  void Error(const std::string& message) override { errors.push_back(message); }
  void ResolveLater(const std::string&, std::function<void(engine::SceneObject*)>) override {}
  std::vector<std::string> errors;
};

// A value of the same shape that differs from the one given (numbers moved, flags flipped);
// null when the field holds something this cannot change blindly (names, references, records).
Json Changed(const Json& value) {
  if (value.is_boolean()) return !value.get<bool>();
  if (value.is_number_unsigned()) return value.get<uint64_t>() + 1;
  if (value.is_number_integer()) return value.get<int64_t>() + 1;
  if (value.is_number()) return value.get<double>() + 0.25;
  if (value.is_array() && !value.empty()) {
    Json out = Json::array();
    for (const Json& item : value) {
      if (!item.is_number()) return nullptr;
      out.push_back(item.get<double>() + 0.25);
    }
    return out;
  }
  return nullptr;
}

using DescribedFieldsTest = testing_support::EngineTest;

// Every registered component type, with every field it describes set away from its default,
// survives a copy of its object field for field: a field missing from a type's description
// (a base class's, say) would keep its default in the copy.
TEST_F(DescribedFieldsTest, ACopyOfEveryComponentTypeKeepsEveryDescribedField) {
  int comparedFields = 0;
  for (const std::string& name : engine::ComponentRegistry::Get().Names()) {
    SCOPED_TRACE(name);
    const engine::ComponentType* type = engine::ComponentRegistry::Get().Find(name);
    ASSERT_NE(type, nullptr);
    engine::SceneObject* original = engine::CreateObject("Original " + name);
    original->SetActive(false);  // fields only: no component needs to run for this
    engine::Component* component = original->AddComponent(name);
    ASSERT_NE(component, nullptr);

    ValueContext context;
    Json changes = Json::object();
    for (const engine::FieldInfo& field : type->fields.List()) {
      Json changed = Changed(field.ops->toJson(field.access(component)));
      if (!changed.is_null()) changes[field.name] = changed;
    }
    type->fields.Load(component, changes, context);

    engine::SceneObject* copy = engine::Instantiate(*original, nullptr);
    ASSERT_NE(copy, nullptr);
    engine::Component* copied = copy->components().front().get();
    ASSERT_EQ(copied->type(), type);
    for (const engine::FieldInfo& field : type->fields.List()) {
      EXPECT_EQ(field.ops->toJson(field.access(copied)), field.ops->toJson(field.access(component)))
          << "field \"" << field.name << "\"";
      ++comparedFields;
    }
  }
  EXPECT_GT(comparedFields, 100);
}

// A derived class's description holds its base's fields without listing them itself.
TEST_F(DescribedFieldsTest, DerivedTypesDescribeTheirBasesFields) {
  struct Expectation {
    const char* type;
    std::vector<const char*> fields;
  };
  const std::vector<Expectation> cases = {
      {"BoxCollider", {"size", "isTrigger", "center"}},
      {"SphereCollider", {"radius", "isTrigger"}},
      {"MeshRenderer", {"materials", "castShadows"}},
      {"Text", {"text", "color", "catchesPointer"}},
      {"UiImage", {"sprite", "color"}},
      {"Panel", {"sprite", "fillAmount", "color"}},
      {"Button", {"interactable", "tintTarget"}},
      {"Slider", {"value", "interactable"}},
      {"Sprite2D", {"depth", "pivot"}},
  };
  for (const auto& c : cases) {
    const engine::ComponentType* type = engine::ComponentRegistry::Get().Find(c.type);
    ASSERT_NE(type, nullptr) << c.type;
    for (const char* field : c.fields) EXPECT_NE(type->fields.Find(field), nullptr) << c.type << "." << field;
  }
}

TEST_F(DescribedFieldsTest, EachTypeKnowsWhetherItIsTheEnginesOrTheGames) {
  auto side = [](const char* name) { return engine::ComponentRegistry::Get().Find(name)->side; };
  EXPECT_EQ(side("RigidBody"), engine::ComponentSide::Engine);
  EXPECT_EQ(side("Text"), engine::ComponentSide::Engine);
  EXPECT_EQ(side("RaceManager"), engine::ComponentSide::Game);
  EXPECT_EQ(side("Statistics"), engine::ComponentSide::Game);
}

}  // namespace
