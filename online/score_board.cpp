/*
 * Sends the player's name and score to a web score board and draws the board that comes back. The
 * update copies both from Prefs into fields on each frame, and the sending sequence builds its
 * request from those fields. The buttons set the screen state and the "gameover" key; onGui draws
 * nothing until that key is raised, then draws by state. The sequence leaves its answer in
 * highScores, which onGui parses anew at each draw, so the two share nothing else.
 */
#include "online/score_board.hpp"

#include <array>

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/screen.hpp"
#include "platform/net/board_answer.hpp"
#include "platform/net/net_module.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

namespace {

constexpr Color kYellow{1.0f, 0.92f, 0.016f, 1.0f};
constexpr const char* kTitle = "Toper of the Games are:";
constexpr const char* kLoading = "(loading... Check Internet..)";

// Indexed by the value of gameState in both directions, so the order here must stay that of the
// enum.
constexpr std::array<const char*, 4> kStateNames = {"waiting", "running", "enterscore", "leaderboard"};
constexpr const char* kStateError = "a screen state is \"waiting\", \"running\", \"enterscore\" or \"leaderboard\"";

}  // namespace

void LeaderBoardSample::start() {
    showBackdrops(false);
    // Gives a first run a stored score of 0 and leaves an existing score alone.
    if (!Prefs::hasKey(keys::Completedscore)) Prefs::setInt(keys::Completedscore, 0);
}

void LeaderBoardSample::update() {
    totalScore = Prefs::getInt(keys::Completedscore);
    InputField* field = maininput.get();
    if (field) {
        field->characterLimit = kNameCharacters;
        field->setText(field->text);  // the limit holds for a name set in any way, not only for typing
    }
    // An empty field stands for the default name; one write, so that an empty
    // field does not make the store dirty every frame.
    if (field && !field->text.empty()) keepName(field->text);
    else keepName(kDefaultName);
}

void LeaderBoardSample::keepName(const std::string& name) {
    Prefs::setString(keys::savename, name);
    playerName = Prefs::getString(keys::savename);
}

void LeaderBoardSample::showBackdrops(bool shown) {
    if (bgload) bgload->setActive(shown);
    if (bgloadcup) bgloadcup->setActive(shown);
}

void LeaderBoardSample::getsignin() { gs = enterscore; }

void LeaderBoardSample::savebtn() { submit("leaderboardone"); }

void LeaderBoardSample::savebtnLeaderboard() { submit("leaderboardtwo"); }

// Raising the key makes onGui draw, and the new state makes it draw the board. highScores is not
// cleared here, so an earlier board stays visible until the new answer replaces it.
void LeaderBoardSample::submit(const char* event) {
    Prefs::setInt(keys::gameover, keys::kRaised);
    startSequence(AddScoreWithPipe());
    gs = leaderboard;
    withSound([](Bgsoundscript& s) { s.clicksoundplay(); });
    sendLevelEvent(event);
}

void LeaderBoardSample::backedbtn() {
    // Lowering the key is what ends the drawing; gs keeps its value. The backdrops are scene
    // objects, not part of the drawing, so they have to be hidden separately.
    Prefs::setInt(keys::gameover, 0);
    showBackdrops(false);
    if (Engine::current().activeScene().name == "GamePlay") withAds([](AdsManager& a) { a.showBannerMediums(); });
    if (GuiManagers::lvlNumber >= 1) withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
    withSound([](Bgsoundscript& s) { s.clicksoundplay(); });
    sendLevelEvent("leaderboardback");
}

Sequence LeaderBoardSample::AddScoreWithPipe() {
    NetModule* net = NetModule::of(Engine::current());
    if (!net) co_return;
    // Addresses set in the scene are passed along; empty ones stand for the run's own board.
    BoardAddresses board = net->boardAddresses({PRIVATEURL, PUBLICURL});
    // The name becomes one segment of the path, so it is escaped: a slash or a space typed by the
    // player would otherwise change the address.
    auto reply = net->web().get(board.privateUrl + "/add-pipe/" + urlEscape(playerName) + "/" +
                                std::to_string(totalScore));
    while (!reply->done()) co_await nextFrame();
    const WebAnswer& answer = reply->answer();
    // The address holds the write code, so only the reason goes to the log. A
    // refusal's body ("not found") is no board.
    if (!answer.ok) Log::error("The score board did not take the score: " + answer.error);
    // A failed send empties the board, which brings the loading line back in onGui.
    highScores = answer.ok ? answer.text : "";
}

void LeaderBoardSample::onGui() {
    if (Prefs::getInt(keys::gameover) != keys::kRaised) return;
    if (playerName.empty()) keepName(kDefaultName);
    const int width = Screen::width(), height = Screen::height();
    Gui::beginArea({0.031f * static_cast<float>(width), 0.19f * static_cast<float>(height),
                    0.55f * static_cast<float>(width), static_cast<float>(height)});
    // In the waiting and running states the area is opened and closed with nothing in it.
    if (gs == enterscore || gs == leaderboard) {
        // Whole-number division: a width of 1280 gives 1280 / 28 = 45, not 45.7.
        guiStyle.fontSize = static_cast<float>(width / 28);
        guiStyle.textColor = kYellow;
    }
    if (gs == enterscore) {
        Gui::layoutLabel(kTitle + std::to_string(Prefs::getInt(keys::Completedscore)), guiStyle);
    } else if (gs == leaderboard) {
        Gui::layoutLabel(kTitle, guiStyle);
        // Switched on again at each draw, so the backdrops stay up as long as the board is drawn;
        // backedbtn lowers the key before it hides them.
        showBackdrops(true);
        // An empty text covers both a board still on its way and a send that failed.
        if (highScores.empty()) Gui::layoutLabel(kLoading, guiStyle);
        for (const BoardRow& row : parseBoardAnswer(highScores)) {
            Gui::beginHorizontal();
            Gui::layoutLabel(row.name, guiStyle);
            Gui::layoutLabel(row.score, guiStyle);
            Gui::endHorizontal();
        }
    }
    Gui::endArea();
}

void LeaderBoardSample::describe(ClassBuilder<LeaderBoardSample>& c) {
    c.field("PRIVATEURL", &LeaderBoardSample::PRIVATEURL)
        .field("PUBLICURL", &LeaderBoardSample::PUBLICURL)
        .field("totalScore", &LeaderBoardSample::totalScore)
        .field("playerName", &LeaderBoardSample::playerName)
        .field("highScores", &LeaderBoardSample::highScores)
        .field("bgload", &LeaderBoardSample::bgload)
        .field("bgloadcup", &LeaderBoardSample::bgloadcup)
        .field("maininput", &LeaderBoardSample::maininput)
        .field("gs", &LeaderBoardSample::gs);
    c.method("getsignin", &LeaderBoardSample::getsignin)
        .method("savebtn", &LeaderBoardSample::savebtn)
        .method("savebtnLeaderboard", &LeaderBoardSample::savebtnLeaderboard)
        .method("backedbtn", &LeaderBoardSample::backedbtn);
}

TILLMARK_REGISTER(LeaderBoardSample);

bool FieldTraits<LeaderBoardSample::gameState>::load(LeaderBoardSample::gameState& f, const Json& j, RefResolver&,
                                                     std::string& e) {
    // Only a name is accepted, not the enum's number, and set checks it, so loading and setting
    // follow one rule.
    if (j.isString()) return set(f, Value::string(j.asString()), e);
    e = kStateError;
    return false;
}

Value FieldTraits<LeaderBoardSample::gameState>::get(const LeaderBoardSample::gameState& f) {
    return Value::string(kStateNames[static_cast<std::size_t>(f)]);
}

bool FieldTraits<LeaderBoardSample::gameState>::set(LeaderBoardSample::gameState& f, const Value& v,
                                                    std::string& e) {
    // The position of the matching name is the enum value: "enterscore" is found at 2. An unknown
    // name or a value of another kind leaves f untouched and fills in the error.
    for (std::size_t i = 0; i < kStateNames.size(); ++i) {
        if (v.kind == Value::Kind::String && v.s == kStateNames[i]) {
            f = static_cast<LeaderBoardSample::gameState>(i);
            return true;
        }
    }
    e = kStateError;
    return false;
}

}  // namespace tillmark
