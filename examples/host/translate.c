/* Translates a user config from C through the entry that never throws.
 *   translate USER_CONFIG SETTINGS_DIR OUTPUT_DIR */
#include <stdio.h>

#include <paramtrans/paramtrans.h>

int main(int argc, char** argv) {
  char error[1024];
  int status;
  if (argc != 4) {
    fprintf(stderr, "usage: translate USER_CONFIG SETTINGS_DIR OUTPUT_DIR\n");
    return 64;
  }
  status = transParamsToSettingsWithStatus(argv[1], argv[2], argv[3], error, sizeof error);
  if (status == PARAMTRANS_WRITTEN) {
    printf("both documents written into %s\n", argv[3]);
    return 0;
  }
  if (status == PARAMTRANS_NOT_WRITTEN) {
    fprintf(stderr, "not written; DebugMessage/Quarvel.log says why\n");
    return 1;
  }
  fprintf(stderr, "stopped: %s\n", error);
  return 2;
}
