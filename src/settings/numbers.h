#pragma once

#include <cstdint>
#include <limits>

namespace paramtrans::settings {

// f(x): a double rounded to the nearest 32-bit float. Beyond the float range it gives the
// largest finite float of its sign, never infinity: the JSON writer would turn an infinity
// into null, and the next load would refuse the document.
inline float roundToFloat(double x) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (x > kMax) return std::numeric_limits<float>::max();
  if (x < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(x);
}

// f(x) widened back, for double settings that take a value rounded to float.
inline double roundThroughFloat(double x) {
  return static_cast<double>(roundToFloat(x));
}

// A value for a signed 32-bit field: truncated toward zero, then clamped to the range, so that
// an out-of-range value lands on the nearest end instead of wrapping around.
inline std::int32_t clampToInt32(double x) {
  if (!(x == x)) return 0;  // NaN never comes out of JSON; keep the conversion defined anyway
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

inline std::int32_t clampToInt32(std::int64_t x) {
  if (x > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (x < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

inline std::int32_t clampToInt32(std::uint64_t x) {
  if (x > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(x);
}

}  // namespace paramtrans::settings
