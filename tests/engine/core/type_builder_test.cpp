#include <gtest/gtest.h>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// A component whose fields are only reachable through accessors, counting the setter calls
// so a test sees whether a write ran the component's own code.
class Gauge : public Behaviour {
public:
    int level() const { return level_; }
    void setLevel(int v) {
        level_ = v;
        ++writes;
    }
    const std::vector<float>& marks() const { return marks_; }
    void setMarks(const std::vector<float>& m) { marks_ = m; }
    int writes = 0;

    static void registerType() {
        engine::registerType<Gauge>("Gauge")
            .property<int>("level", &Gauge::level, &Gauge::setLevel)
            .property<std::vector<float>>("marks", &Gauge::marks, &Gauge::setMarks);
    }

private:
    int level_ = 3;
    std::vector<float> marks_;
};

TEST(TypeBuilderPropertyTest, ReadsAndWritesThroughTheAccessors) {
    Gauge::registerType();
    const TypeInfo* info = TypeRegistry::instance().find("Gauge");
    ASSERT_NE(info, nullptr);
    const FieldInfo* level = info->field("level");
    const FieldInfo* marks = info->field("marks");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(level->kind, FieldKind::Int);
    EXPECT_EQ(marks->kind, FieldKind::List);
    EXPECT_EQ(marks->elementKind, FieldKind::Float);

    World world;
    auto* g = world.createObject("g")->addComponent<Gauge>();
    EXPECT_EQ(level->get(*g), Value(3));

    std::string error;
    EXPECT_TRUE(level->set(*g, Value(7), error)) << error;
    EXPECT_EQ(g->level(), 7);
    EXPECT_EQ(g->writes, 1);

    // A value that does not fit reports why and never reaches the setter.
    EXPECT_FALSE(level->set(*g, Value(std::string("high")), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(g->level(), 7);
    EXPECT_EQ(g->writes, 1);

    EXPECT_TRUE(marks->set(*g, Value(Value::List{Value(0.5f), Value(2.0f)}), error)) << error;
    EXPECT_EQ(g->marks(), (std::vector<float>{0.5f, 2.0f}));

    // Copies of objects go through the registry, so the copy's setter runs too.
    auto* copy = world.instantiate(g->gameObject())->getComponent<Gauge>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->level(), 7);
    EXPECT_GE(copy->writes, 1);
    EXPECT_EQ(copy->marks(), g->marks());
}

// Inheritance is declared by C++ type and resolved when the registry is read: a derived
// type may register before its bases, and it sees every field and method of the chain.
struct Shape : Behaviour {
    float width = 1.0f;
    int taps = 0;
    void tap() { ++taps; }
};
struct RoundShape : Shape {
    float radius = 2.0f;
};
struct Ball : RoundShape {
    float width = 9.0f; // hides Shape::width: the registered "width" is this one
    bool bouncy = false;
};

TEST(TypeBuilderInheritTest, BasesResolveWhateverTheRegistrationOrder) {
    registerType<Ball>("InheritBall").inherit<RoundShape>().field("width", &Ball::width).field("bouncy", &Ball::bouncy);
    const TypeInfo* ball = TypeRegistry::instance().find("InheritBall");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->field("radius"), nullptr) << "the base is not registered yet";
    EXPECT_FALSE(ball->is("InheritRound"));

    registerType<RoundShape>("InheritRound").inherit<Shape>().field("radius", &RoundShape::radius);
    registerType<Shape>("InheritShape").field("width", &Shape::width).method("tap", &Shape::tap);

    EXPECT_TRUE(ball->is("InheritRound"));
    EXPECT_TRUE(ball->is("InheritShape"));
    EXPECT_EQ(ball->bases(), (std::vector<std::string>{"InheritRound", "InheritShape"}));
    std::vector<std::string> names;
    for (const FieldInfo* f : ball->allFields()) names.push_back(f->name);
    EXPECT_EQ(names, (std::vector<std::string>{"width", "radius", "bouncy"})) << "bases first, each name once";

    World world;
    auto* b = world.createObject("b")->addComponent<Ball>();
    b->radius = 5.0f;
    b->bouncy = true;
    std::string error;
    ASSERT_TRUE(ball->field("width")->set(*b, Value(4.0f), error)) << error;
    EXPECT_EQ(b->width, 4.0f) << "the derived declaration wins";
    EXPECT_EQ(b->Shape::width, 1.0f);
    ball->method("tap")->call(*b, nullptr);
    EXPECT_EQ(b->taps, 1) << "an inherited method calls the base's member";

    // A copy carries the inherited fields too.
    auto* copy = world.instantiate(b->gameObject())->getComponent<Ball>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->radius, 5.0f);
    EXPECT_EQ(copy->width, 4.0f);
    EXPECT_TRUE(copy->bouncy);
}

} // namespace
