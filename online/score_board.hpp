#pragma once
// The score-board screen: the player types a name, submits "Completedscore"
// to the score board, and sees the board it sends back, drawn over the screen
// while "gameover" is 10.
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/gui.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

class LeaderBoardSample : public Script {
public:
    enum gameState { waiting = 0, running = 1, enterscore = 2, leaderboard = 3 };

    static constexpr int kNameCharacters = 15;
    static constexpr const char* kDefaultName = "Vantix";

    // Empty: the run's board (the user's, else the one the game runs itself).
    // The private address holds the board's write code: never drawn or logged.
    std::string PRIVATEURL;
    std::string PUBLICURL;
    GuiStyle guiStyle;
    int totalScore = 0;
    std::string playerName = kDefaultName;
    std::string highScores;  // the board's last answer
    Handle<GameObject> bgload;
    Handle<GameObject> bgloadcup;
    Handle<InputField> maininput;
    gameState gs = waiting;

    void start() override;
    void update() override;
    void onGui() override;

    // buttons
    void getsignin();
    void savebtn();
    void savebtnLeaderboard();
    void backedbtn();

    Sequence AddScoreWithPipe();
    static void describe(ClassBuilder<LeaderBoardSample>& c);

private:
    void submit(const char* event);
    // Writes the name to "savename" and takes it back from there.
    void keepName(const std::string& name);
    void showBackdrops(bool shown);
};

// The screen state reads and shows as its name ("waiting", "enterscore", ...).
template <>
struct FieldTraits<LeaderBoardSample::gameState> {
    static constexpr const char* name = "gameState";
    static bool load(LeaderBoardSample::gameState& f, const Json& j, RefResolver& r, std::string& e);
    static Value get(const LeaderBoardSample::gameState& f);
    static bool set(LeaderBoardSample::gameState& f, const Value& v, std::string& e);
};

}  // namespace tillmark
