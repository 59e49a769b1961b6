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

} // namespace
