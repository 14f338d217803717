/*
 * Tests the run list through a small component that joins when enabled and leaves when disabled.
 * The walk helper records the names of the visited objects, so the tests compare visiting order as
 * well as membership. They cover rejoining, inactive parents, destruction, changes made during a
 * walk and many members leaving together.
 */
#include "platform/engine/run_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tillmark {
namespace {

// A member that can switch another member off, or a third one on, from its turn in a walk.
class Walked : public Component, public RunListed<Walked> {
public:
    void onEnable() override { joinRunList(gameObject().engine()); }
    void onDisable() override { leaveRunList(); }
    Component* offOnTurn = nullptr;
    Component* onOnTurn = nullptr;
};

std::vector<std::string> walk(Engine& engine) {
    std::vector<std::string> seen;
    RunList<Walked>::of(engine).forEach([&](Walked& w) {
        seen.push_back(w.gameObject().name());
        // Runs inside forEach, so the list can't close up here: the leaver's place is just cleared
        // and the loop passes over it.
        if (w.offOnTurn) w.offOnTurn->setEnabled(false);
        if (w.onOnTurn) w.onOnTurn->setEnabled(true);
    });
    return seen;
}

using Names = std::vector<std::string>;

TEST(RunList, HoldsTheEnabledMembersInTheOrderTheyWereEnabled) {
    Engine engine;
    GameObject& holder = engine.createObject("Holder");
    Walked& a = engine.createObject("A", &holder).addComponent<Walked>();
    engine.createObject("B", &holder).addComponent<Walked>();
    Walked& c = engine.createObject("C").addComponent<Walked>();
    EXPECT_EQ(walk(engine), (Names{"A", "B", "C"}));
    a.setEnabled(false);
    EXPECT_EQ(walk(engine), (Names{"B", "C"}));
    a.setEnabled(true);  // back at the end
    EXPECT_EQ(walk(engine), (Names{"B", "C", "A"}));
    holder.setActive(false);  // an inactive object's members are out
    EXPECT_EQ(walk(engine), (Names{"C"}));
    EXPECT_EQ(RunList<Walked>::of(engine).size(), 1u);
    // A and B rejoin in the order the holder's children are enabled, A first, although B stood
    // before A earlier.
    holder.setActive(true);
    engine.destroy(c.gameObject());
    engine.frame(0.02);  // the destroy happens at the end of the frame
    EXPECT_EQ(walk(engine), (Names{"A", "B"}));
}

TEST(RunList, AWalkSkipsAMemberSwitchedOffBeforeItsTurnAndVisitsOneSwitchedOn) {
    Engine engine;
    Walked& a = engine.createObject("A").addComponent<Walked>();
    Walked& b = engine.createObject("B").addComponent<Walked>();
    engine.createObject("C").addComponent<Walked>();
    Walked& d = engine.createObject("D").addComponent<Walked>();
    d.setEnabled(false);
    a.offOnTurn = &b;
    a.onOnTurn = &d;
    // On A's turn B's place is cleared and D is appended behind C, where the index loop still
    // reaches it.
    EXPECT_EQ(walk(engine), (Names{"A", "C", "D"}));
    a.offOnTurn = a.onOnTurn = nullptr;
    EXPECT_EQ(walk(engine), (Names{"A", "C", "D"}));
}

// Of 50 members 17 stay and 33 leave. The 26th leaver makes more than half the places empty (52 >
// 50), so the list closes up to 24 in mid-loop. The other 7 must then be found by their rewritten
// slots.
TEST(RunList, ManyMembersLeavingAtOnceKeepTheRestInOrder) {
    Engine engine;
    std::vector<Walked*> members;
    for (int i = 0; i < 50; ++i)
        members.push_back(&engine.createObject(std::to_string(i)).addComponent<Walked>());
    Names expected;
    for (int i = 0; i < 50; ++i) {
        if (i % 3 == 0) expected.push_back(std::to_string(i));
        else members[static_cast<std::size_t>(i)]->setEnabled(false);
    }
    EXPECT_EQ(walk(engine), expected);
    EXPECT_EQ(RunList<Walked>::of(engine).size(), expected.size());
}

}  // namespace
}  // namespace tillmark
