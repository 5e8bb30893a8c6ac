#pragma once

#include <string>

#include "jsonio/jsonFile.h"

namespace paramtrans::settings {
struct InspectSettings;
struct LearnSettings;
}  // namespace paramtrans::settings

namespace paramtrans::store {

using settings::InspectSettings;
using settings::LearnSettings;

// Where the two settings documents live in a folder, and how each is loaded into its record
// and saved from it. The path texts keep the form the host has always logged: every "/" of
// the folder becomes two backslashes, and two more come before the file name.

inline constexpr const char* kInspectSettingsFileName = "PCBOnlineSettings.json";
inline constexpr const char* kLearnSettingsFileName = "PCBLearnSettings.json";

// The folder text with every "/" replaced by two backslashes; everything else unchanged.
std::string toBackslashPath(const char* directory);

std::string inspectSettingsPath(const char* directory);
std::string learnSettingsPath(const char* directory);

// Loads the folder's document into the record through the reload guard (which logs and
// catches); true when the record now holds the document's content.
bool loadInspectSettings(InspectSettings& settings, const char* directory);
bool loadLearnSettings(LearnSettings& settings, const char* directory);

// The load operations the reload guard calls: false, record untouched, when the file cannot be
// opened; a parse or type error passes to the guard.
bool readInspectSettingsFile(const std::string& path, InspectSettings& settings);
bool readLearnSettingsFile(const std::string& path, LearnSettings& settings);

// Writes the record's present fields as the folder's document; false when it cannot be written.
bool saveInspectSettings(const InspectSettings& settings, const char* directory);
bool saveLearnSettings(const LearnSettings& settings, const char* directory);

}  // namespace paramtrans::store
