/*
 * Tests how script classes are registered under a name and how a loosely typed value is turned
 * into a method argument. The first test offers two classes for one name and checks that the
 * registry keeps the first and reports the clash. The second runs a table of argument kinds and
 * values through methodArg and compares the verdicts.
 */
#include "platform/engine/registry.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tillmark {
namespace {

// The two owner classes share no field name, so looking up "speed" or "label" tells which class a
// registry entry describes.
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
    // The refusal is remembered: verify passed after the first add and has to fail now, with the
    // contested name in its message.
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
    // The refused class got no other name either, so an instance of it maps to the empty string.
    EXPECT_EQ(r.nameOf(other), "");
}

// Scene bindings and the console share this conversion: whatever reaches a
// method fits its argument, or is refused.
TEST(MethodArg, FitsTheMethodsKindOrIsRefused) {
    struct Case {
        ArgKind kind;
        std::optional<Value> value;
        bool ok;
    };
    const Case cases[] = {
        {ArgKind::None, std::nullopt, true},
        {ArgKind::None, Value::integer(1), false},           // an argument nobody takes
        {ArgKind::Int, Value::integer(7), true},
        {ArgKind::Int, Value::number(7.0), true},            // JSON numbers are doubles
        {ArgKind::Int, Value::number(7.5), false},
        {ArgKind::Int, Value::number(3e9), false},           // past 32 bits: refused, not wrapped
        {ArgKind::Int, Value::number(-3e9), false},
        {ArgKind::Int, std::nullopt, false},
        {ArgKind::Float, Value::number(0.25), true},
        {ArgKind::Float, Value::number(1e300), false},       // no float holds it
        {ArgKind::Float, Value::number(std::nan("")), false},
        {ArgKind::Float, Value::string("1"), false},
        {ArgKind::String, Value::string("Level1"), true},
        {ArgKind::String, Value::integer(1), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Both are fresh for each case, so a message left by an earlier refusal can't satisfy the
        // check for a non-empty error.
        MethodArg out;
        std::string error;
        EXPECT_EQ(methodArg(cases[i].kind, cases[i].value, out, error), cases[i].ok) << "case " << i;
        if (cases[i].ok) EXPECT_EQ(out.kind, cases[i].kind);
        else EXPECT_FALSE(error.empty()) << "case " << i;
    }
    // The table compares only the verdict and the kind. This checks the converted value too: the
    // double 7.0 has to arrive as the integer 7.
    MethodArg seven;
    std::string error;
    ASSERT_TRUE(methodArg(ArgKind::Int, Value::number(7.0), seven, error));
    EXPECT_EQ(seven.i, 7);
}

}  // namespace
}  // namespace tillmark
