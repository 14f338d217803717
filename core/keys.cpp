/*
 * Builds preference keys and converts between vehicle numbers and garage slots, then uses those
 * keys to read what is unlocked.
 */
#include "core/keys.hpp"

#include "platform/prefs/prefs.hpp"

namespace tillmark::keys {

std::optional<std::string> modeProgressKey(int mode) {
    if (mode < 1 || mode > kModeCount) return std::nullopt;
    return std::string(levels) + std::to_string(mode - 1);
}

const char* cropName(int mode) {
    // In mode order, with one entry per mode: raising kModeCount without adding a crop would read
    // past the end.
    static const char* const crops[] = {"Wheat", "Cotton", "Rice", "Soyabean", "Sunflower", "Corn"};
    return mode >= 1 && mode <= kModeCount ? crops[mode - 1] : "";
}

bool isVehicleNumber(int n) { return (n >= 1 && n <= 9) || (n >= 11 && n <= 20); }

std::optional<int> garageSlotOfVehicle(int n) {
    if (!isVehicleNumber(n)) return std::nullopt;
    // Closes the gap left by 10: vehicle 11 is slot 10 and vehicle 20 is slot 19.
    return n <= 9 ? n : n - 1;
}

std::optional<int> vehicleOfGarageSlot(int slot) {
    if (slot < 1 || slot >= kGarageSlots) return std::nullopt;
    return slot <= 9 ? slot : slot + 1;
}

std::string boughtKey(int vehicle) { return "unlock" + std::to_string(vehicle); }
std::string timedUnlockKey(int vehicle) { return "TRACTOR_lock" + std::to_string(vehicle); }
std::string rewardFlagKey(int vehicle) { return "TRACTOR" + std::to_string(vehicle); }
std::string decalKey(int decal) { return "UNlocktatto" + std::to_string(decal); }

std::string livesManagerKey(const std::string& manager, const std::string& sharedKey) {
    const std::string shared = "Velmora.Common.";
    // A key without the shared prefix is kept whole as the field.
    std::string field = sharedKey.starts_with(shared) ? sharedKey.substr(shared.size()) : sharedKey;
    return "Velmora." + manager + "." + field;
}

// The number is checked first, as otherwise a stored 0 would make vehicle 0 count as bought.
bool isBought(int vehicle) { return isVehicleNumber(vehicle) && Prefs::getInt(boughtKey(vehicle)) == vehicle; }
bool isDecalUnlocked(int decal) { return decal >= 1 && decal <= 10 && Prefs::getInt(decalKey(decal)) == decal; }

}  // namespace tillmark::keys
