#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jsonio/jsonBasics.h"
#include "jsonio/loadRecord.h"

namespace paramtrans::settings {

using jsonio::LoadRecord;

// The parameters of the inspection engine's learning stage, document "PCBLearnSettings.json".
// The translator interprets none of them: it carries them from one folder to another, and
// the user-config import sets binarization.relativeLowThresh. There are no defaults: a new
// record holds nothing, so a field is written only when the loaded document held it.
struct LearnSettings {
  using IntPair = std::pair<std::int32_t, std::int32_t>;

  struct OnlinePanelInfo {
    std::optional<double> laminateThresh;
    std::optional<double> conductorThresh;
  };
  struct GlobalSettings {
    std::optional<std::int32_t> winBorder;
    std::optional<std::int32_t> border;
  };
  struct Etch {
    std::optional<float> thinLength;
  };
  struct OnlineAlign {
    std::optional<IntPair> preOffset;
    std::optional<IntPair> matchWindowSize;
    std::optional<float> highThresh;
    std::optional<float> lowThresh;
    std::optional<std::int32_t> lowThreshSize;
  };
  struct Registration {
    std::optional<float> refScale;
    std::optional<std::int32_t> matchScale;
    std::optional<double> uniqueThresh;
    std::optional<double> mismatchThresh;
    std::optional<IntPair> erodeKernel;
    std::optional<double> offsetThresh;
  };
  struct Binarization {
    std::optional<double> relativeLowThresh;
    std::optional<double> relativeHighThresh;
    std::optional<double> absoluteLowThresh;
    std::optional<double> absoluteHighThresh;
    std::optional<double> laminateHighGrayLevel;
    std::optional<double> laminateLowGrayLevel;
    std::optional<double> histThresh;
  };
  struct Poa {
    std::optional<float> searchSize;
    std::optional<float> lengthWeight;
  };
  struct Stretching {
    struct GrayWeight {
      std::optional<float> gray;
      std::optional<float> bias;
    };
    struct ColorWeight {
      std::optional<float> red;
      std::optional<float> green;
      std::optional<float> blue;
      std::optional<float> bias;
    };
    std::optional<std::string> mode;
    std::optional<std::vector<std::string>> modeOptions;
    GrayWeight initGrayWeight;
    ColorWeight initColorWeight;
    ColorWeight defaultColorWeight;
    std::optional<float> greenMin;
    std::optional<float> greenMax;
    std::optional<float> conductGLMin;
    std::optional<float> conductGLMax;
  };
  struct ColorWidth {
    std::optional<float> red;
    std::optional<float> green;
    std::optional<float> blue;
  };

  OnlinePanelInfo onlinePanelInfo;
  GlobalSettings globalSettings;
  Etch etch;
  OnlineAlign onlineAlign;
  Registration registration;
  Binarization binarization;
  Poa poa;
  Stretching stretching;
  ColorWidth colorWidth;
  std::optional<float> drillThickness;

  LoadRecord loadRecord;  // the reload guard's memory of this document; no part of its JSON
};

// Clears target (as Json::clear does: null stays null) and stores every present field under
// its key path, so a record with nothing present leaves a null target null. Always true.
// target must be null or an object; the store always passes a fresh null value.
bool learnSettingsToJson(const LearnSettings& settings, Json& target);

// The text that a fresh document filled by learnSettingsToJson gives with Json::dump(4),
// made without building the document.
std::string learnSettingsText(const LearnSettings& settings);

// Sets each field whose member the source holds and leaves the others as they are; members
// the record does not know are ignored. A member of the wrong JSON type raises the library's
// type error 302; the fields read before it stay set.
bool learnSettingsFromJson(const Json& source, LearnSettings& settings);

// Lays the document text over the record as learnSettingsFromJson lays the parsed text, but
// without building the document; see inspectSettingsFromText.
bool learnSettingsFromText(const std::string& text, LearnSettings& settings,
                           std::string* stoppedAt = nullptr);

}  // namespace paramtrans::settings
