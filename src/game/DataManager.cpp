/*
 * Reads and writes the player's settings and counters, each under its own fixed preference key.
 * Booleans pass through the two helpers, which store them as integers, and numbers go to
 * PlayerPrefs directly. No value is held in the object, so a getter sees what the last setter
 * wrote, and the static pair members need no instance.
 */
#include "game/DataManager.h"

#include "engine/prefs/PlayerPrefs.h"

namespace game {

using engine::PlayerPrefs;

namespace {
// Bools are stored as 1/0; anything but 1 written by another writer reads as false.
bool GetBool(const char* key, bool defaultValue) { return PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) == 1; }
// Must write exactly 1 for true, since GetBool compares with 1.
void SetBool(const char* key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }
}  // namespace

void DataManager::Awake() { RegisterInstance(*this); }

bool DataManager::Vibration() const { return GetBool("Vibration", true); }
void DataManager::SetVibration(bool value) { SetBool("Vibration", value); }
bool DataManager::Sound() const { return GetBool("Sound", true); }
void DataManager::SetSound(bool value) { SetBool("Sound", value); }
// A key that was never written reads as level 0, the first entry of GameManager's level list.
std::int32_t DataManager::Level() const { return PlayerPrefs::GetInt("Level", 0); }
void DataManager::SetLevel(std::int32_t value) { PlayerPrefs::SetInt("Level", value); }
std::int32_t DataManager::Coin() const { return PlayerPrefs::GetInt("Coin", 0); }
void DataManager::SetCoin(std::int32_t value) { PlayerPrefs::SetInt("Coin", value); }
std::int32_t DataManager::Diamond() const { return PlayerPrefs::GetInt("Diamond", 0); }
void DataManager::SetDiamond(std::int32_t value) { PlayerPrefs::SetInt("Diamond", value); }

std::int32_t DataManager::PopupCounter() { return PlayerPrefs::GetInt("PopupCounter", 0); }
void DataManager::SetPopupCounter(std::int32_t value) { PlayerPrefs::SetInt("PopupCounter", value); }
bool DataManager::isRatingShown() { return GetBool("isRatingShown", false); }
void DataManager::SetIsRatingShown(bool value) { SetBool("isRatingShown", value); }

}  // namespace game
