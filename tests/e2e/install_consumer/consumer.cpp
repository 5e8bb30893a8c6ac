// Calls the installed library from C++: a user config that is not JSON raises the JSON
// library's parse error to the caller, seen here as a std::exception.
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>

#include <paramtrans/paramtrans.h>

int main() {
  std::ofstream("bad.json") << "{ \"Version\": ";
  try {
    transParamsToSettings("bad.json", ".", ".");
  } catch (const std::exception& error) {
    if (std::strstr(error.what(), "parse_error") != nullptr) return 0;
    std::cerr << "consumer_cpp: unexpected error: " << error.what() << '\n';
    return 1;
  }
  std::cerr << "consumer_cpp: no error for a user config that is not JSON\n";
  return 1;
}
