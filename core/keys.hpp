#pragma once
// Every preference key the game uses, in one place, with helpers for the key
// families. Scripts hand state to each other through these keys.
#include <optional>
#include <string>

namespace tillmark::keys {

// Mode, progress and money
inline constexpr const char* modeselectionz = "modeselectionz";
inline constexpr const char* Completedscore = "Completedscore";
inline constexpr const char* totalCash = "totalCash";

// Main-menu hand-over
inline constexpr const char* completNext = "completNext";
inline constexpr const char* garagego = "garagego";
inline constexpr const char* onetime_mode = "onetime_mode";

// Mission signals of the GamePlay scene
inline constexpr const char* completeBG = "completeBG";
inline constexpr const char* fieldRipe = "fieldRipe";
inline constexpr const char* faileddd = "faileddd";
inline constexpr const char* pausedgame = "pausedgame";
inline constexpr const char* allfollow = "allfollow";
inline constexpr const char* fasalkatti = "fasalkatti";
inline constexpr const char* speedcheck = "speedcheck";
inline constexpr const char* directionZ = "directionZ";
inline constexpr const char* alreadyFailed = "alreadyFailed";

// Garage, vehicles and paint
inline constexpr const char* planselectedbig = "planselectedbig";
inline constexpr const char* carselect_tempo = "carselect_tempo";
inline constexpr const char* carselect_tempo_bigbool = "carselect_tempo_bigbool";
inline constexpr const char* callbuy = "callbuy";
inline constexpr const char* carselected = "carselected";
inline constexpr const char* carselectednow = "carselectednow";

// Pending reward flags
inline constexpr const char* locktatto = "locktatto";
inline constexpr const char* fortunwheeelcoins = "fortunwheeelcoins";
inline constexpr const char* freecash = "freecash";

// Timed-unlock manager: what the twenty manager classes once shared. Each
// manager now keeps its own (livesManagerKey) and reads these only when its
// own are missing, as in data saved before.
inline constexpr const char* maxLives = "Velmora.Common.MaxLives";
inline constexpr const char* lives = "Velmora.Common.Lives";
inline constexpr const char* livesRecoveryTime = "Velmora.Common.LivesRecoveryTime";
inline constexpr const char* infiniteLivesStartTime = "Velmora.Common.InfiniteLivesStartTime";
inline constexpr const char* infiniteLivesMinutes = "Velmora.Common.InfiniteLivesMinutes";

// Sound and privacy
inline constexpr const char* soundslider = "soundslider";
inline constexpr const char* soundd = "soundd";
inline constexpr const char* Sound = "Sound";
inline constexpr const char* pppoliciy = "pppoliciy";

// Controls: the scheme on screen (kSchemeWheel, kSchemeButtons, kSchemeKeyboard)
// and whether the controls hint has been shown
inline constexpr const char* controlScheme = "controlScheme";
inline constexpr const char* controlsHintShown = "controlsHintShown";
inline constexpr int kSchemeWheel = 0;
inline constexpr int kSchemeButtons = 1;
inline constexpr int kSchemeKeyboard = 2;

// Online score board
inline constexpr const char* savename = "savename";
inline constexpr const char* gameover = "gameover";

// Classic scenes
inline constexpr const char* levels = "levels";
inline constexpr const char* levelselect = "levelselect";
inline constexpr const char* succcessful = "succcessful";

// Signal values shared by the int flags.
inline constexpr int kRaised = 10;
inline constexpr int kConsumed = 20;

// Mission phases in "allfollow".
inline constexpr int kPhaseTakeTool = 10;
inline constexpr int kPhaseToField = 100;
inline constexpr int kPhaseWorking = 200;
inline constexpr int kPhaseDone = 300;

inline constexpr int kModeCount = 6;
inline constexpr int kLevelsPerMode = 8;
inline constexpr int kGarageSlots = 20;

// Progress key of mode m (1 to 6): "levels0" ... "levels5"; none outside.
std::optional<std::string> modeProgressKey(int mode);
// Crop of mode m: Wheat, Cotton, Rice, Soyabean, Sunflower, Corn; "" outside 1..6.
const char* cropName(int mode);

// Vehicle numbers skip 10: n in 1..9 and 11..20 is garage slot n, or n - 1 from 11.
bool isVehicleNumber(int n);
std::optional<int> garageSlotOfVehicle(int n);
// Slot 0 is the free vehicle and has no number.
std::optional<int> vehicleOfGarageSlot(int slot);

std::string boughtKey(int vehicle);       // "unlock<n>"
std::string timedUnlockKey(int vehicle);  // "TRACTOR_lock<n>"
std::string rewardFlagKey(int vehicle);   // "TRACTOR<n>"
std::string decalKey(int decal);          // "UNlocktatto<k>"
// A manager's own key for one of the shared ones: "Velmora.Common.Lives" is
// "Velmora.LivesManagerNEW7.Lives" for LivesManagerNEW7.
std::string livesManagerKey(const std::string& manager, const std::string& sharedKey);
// A bought flag holds its own key number; anything else is not bought.
bool isBought(int vehicle);
bool isDecalUnlocked(int decal);

}  // namespace tillmark::keys
