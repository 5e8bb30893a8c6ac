/* Calls the installed library from C: a user config that does not exist gives false, and the
   call is logged under the working directory. */
#include <stdio.h>
#include <string.h>

#include <paramtrans/paramtrans.h>

int main(void) {
  char line[512];
  int started = 0;
  FILE* log;
  if (transParamsToSettings("missing.json", ".", ".")) {
    fprintf(stderr, "consumer_c: a missing user config was translated\n");
    return 1;
  }
  log = fopen("DebugMessage/Quarvel.log", "r");
  if (log == NULL) {
    fprintf(stderr, "consumer_c: no log\n");
    return 1;
  }
  while (fgets(line, sizeof line, log) != NULL) {
    if (strstr(line, "[transParamsToSettings] Start transform") != NULL) started = 1;
  }
  fclose(log);
  if (!started) {
    fprintf(stderr, "consumer_c: the log lacks the start of the call\n");
    return 1;
  }
  return 0;
}
