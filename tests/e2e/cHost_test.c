/* A C host of the entry that never throws: each outcome gives its status and text, and what
 * stops a translation writes nothing. C cannot let an exception through, so a failure here is
 * a wrong status or text, or a process that ended.
 *   paramtrans_c_host_test EXAMPLES_DIR SCRATCH_DIR      (exit status 0 when every case holds) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <direct.h>
#define makeFolder(path) _mkdir(path)
#else
#include <sys/stat.h>
#define makeFolder(path) mkdir(path, 0777)
#endif

#include "paramtrans/paramtrans.h"

static int failures = 0;

static void check(int holds, const char* what, const char* detail) {
  if (!holds) {
    fprintf(stderr, "FAILED: %s (%s)\n", what, detail);
    ++failures;
  }
}

static void join(char* out, size_t size, const char* folder, const char* name) {
  const int length = snprintf(out, size, "%s/%s", folder, name);
  if (length < 0 || (size_t)length >= size) {
    fprintf(stderr, "path too long: %s/%s\n", folder, name);
    exit(EXIT_FAILURE);
  }
}

static int exists(const char* path) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) return 0;
  fclose(file);
  return 1;
}

static void writeText(const char* path, const char* text) {
  FILE* file = fopen(path, "wb");
  if (file == NULL) {
    check(0, "scratch file written", path);
    return;
  }
  fputs(text, file);
  fclose(file);
}

/* The two documents of a translation. */
static const char* const kDocuments[] = {"PCBOnlineSettings.json", "PCBLearnSettings.json"};

/* An output folder of its own for one case, emptied of the two documents. */
static void freshFolder(char* out, size_t size, const char* scratch, const char* name) {
  char document[4096];
  size_t i;
  join(out, size, scratch, name);
  makeFolder(out);
  for (i = 0; i < 2; ++i) {
    join(document, sizeof document, out, kDocuments[i]);
    remove(document);
  }
}

/* How many of the two documents the folder holds. */
static int documentsIn(const char* folder) {
  char document[4096];
  int found = 0;
  size_t i;
  for (i = 0; i < 2; ++i) {
    join(document, sizeof document, folder, kDocuments[i]);
    found += exists(document);
  }
  return found;
}

int main(int argc, char** argv) {
  char settings[4096], config[4096], broken[4096], unsearchable[4096], missing[4096];
  char out[4096], text[512];
  const char* examples;
  const char* scratch;
  int status;

  if (argc != 3) {
    fprintf(stderr, "usage: paramtrans_c_host_test EXAMPLES_DIR SCRATCH_DIR\n");
    return 64;
  }
  examples = argv[1];
  scratch = argv[2];
  makeFolder(scratch);
  join(settings, sizeof settings, examples, "settings");
  join(config, sizeof config, examples, "userconfig/paper.json");
  join(broken, sizeof broken, scratch, "broken.json");
  writeText(broken, "{\"Version\": \"Paper\",");
  join(unsearchable, sizeof unsearchable, scratch, "unsearchable.json");
  writeText(unsearchable, "{\"Version\": \"Paper\", \"General\": \"text\"}");
  join(missing, sizeof missing, scratch, "no-such-config.json");

  /* Written: both documents, the empty text. */
  freshFolder(out, sizeof out, scratch, "written");
  strcpy(text, "left over");
  status = transParamsToSettingsWithStatus(config, settings, out, text, sizeof text);
  check(status == PARAMTRANS_WRITTEN, "a translation of the example is written", text);
  check(text[0] == '\0', "a written translation leaves the empty text", text);
  check(documentsIn(out) == 2, "a written translation holds both documents", out);

  /* Not written: a user config that cannot be opened writes nothing. */
  freshFolder(out, sizeof out, scratch, "unopened");
  strcpy(text, "left over");
  status = transParamsToSettingsWithStatus(missing, settings, out, text, sizeof text);
  check(status == PARAMTRANS_NOT_WRITTEN, "a missing user config is not written", text);
  check(text[0] == '\0', "a missing user config leaves the empty text", text);
  check(documentsIn(out) == 0, "a missing user config writes nothing", out);

  /* Not written: an output folder that does not exist. */
  join(out, sizeof out, scratch, "no-such-folder");
  status = transParamsToSettingsWithStatus(config, settings, out, text, sizeof text);
  check(status == PARAMTRANS_NOT_WRITTEN, "a missing output folder is not written", text);

  /* Stopped: a user config that is not JSON, with the JSON library's text. */
  freshFolder(out, sizeof out, scratch, "broken");
  status = transParamsToSettingsWithStatus(broken, settings, out, text, sizeof text);
  check(status == PARAMTRANS_STOPPED, "a user config that is not JSON stops", text);
  check(strstr(text, "[json.exception.parse_error.101]") != NULL, "the parse error's text", text);
  check(documentsIn(out) == 0, "a stopped translation writes nothing", out);

  /* Stopped: a section that the member lookup cannot search. */
  freshFolder(out, sizeof out, scratch, "unsearchable");
  status = transParamsToSettingsWithStatus(unsearchable, settings, out, text, sizeof text);
  check(status == PARAMTRANS_STOPPED, "an unsearchable section stops", text);
  check(strstr(text, "[json.exception.invalid_iterator.207]") != NULL, "the lookup error's text",
        text);
  check(documentsIn(out) == 0, "an unsearchable section writes nothing", out);

  /* A buffer too small for the text gets its beginning; no buffer at all is allowed. */
  freshFolder(out, sizeof out, scratch, "small");
  status = transParamsToSettingsWithStatus(broken, settings, out, text, 8);
  check(status == PARAMTRANS_STOPPED && strcmp(text, "[json.e") == 0,
        "a small buffer holds the text's beginning", text);
  status = transParamsToSettingsWithStatus(broken, settings, out, NULL, 0);
  check(status == PARAMTRANS_STOPPED, "a stop without a buffer", "no text");

  /* A null path stops before anything is read or written. */
  status = transParamsToSettingsWithStatus(NULL, settings, out, text, sizeof text);
  check(status == PARAMTRANS_STOPPED && strcmp(text, "userConfigPath is null") == 0,
        "a null user config path", text);
  status = transParamsToSettingsWithStatus(config, settings, NULL, text, sizeof text);
  check(status == PARAMTRANS_STOPPED && strcmp(text, "outputDir is null") == 0,
        "a null output folder", text);

  if (failures == 0) printf("every case holds\n");
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
