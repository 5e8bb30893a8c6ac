#pragma once

#include <string>
#include <string_view>

// Letter case of ASCII letters only, whatever locale the host process has set: the translator
// matches keys, kinds, versions, ranks and enum words with these and nothing else.
char toLowerAscii(char c);
char toUpperAscii(char c);
std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);
bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b);
