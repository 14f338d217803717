#include "platform/engine/registry.hpp"

#include <gtest/gtest.h>

namespace tillmark {
namespace {

class FirstOwner : public Script {
public:
    int speed = 3;
    static void describe(ClassBuilder<FirstOwner>& c) { c.field("speed", &FirstOwner::speed); }
};

class SecondOwner : public Script {
public:
    std::string label;
    static void describe(ClassBuilder<SecondOwner>& c) { c.field("label", &SecondOwner::label); }
};

TEST(ScriptRegistry, ASecondClassUnderATakenNameIsRefusedAndNamed) {
    ScriptRegistry r;
    ASSERT_TRUE(r.add<FirstOwner>("Owner"));
    std::string error;
    EXPECT_TRUE(r.verify(error));
    EXPECT_FALSE(r.add<SecondOwner>("Owner"));
    EXPECT_FALSE(r.verify(error));
    EXPECT_NE(error.find("Owner"), std::string::npos);
    // The first class is untouched: its fields only, its factory, its type.
    const ClassInfo* info = r.find("Owner");
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->field("speed"), nullptr);
    EXPECT_EQ(info->field("label"), nullptr);
    auto made = info->create();
    EXPECT_NE(dynamic_cast<FirstOwner*>(made.get()), nullptr);
    SecondOwner other;
    EXPECT_EQ(r.nameOf(other), "");
}

}  // namespace
}  // namespace tillmark
