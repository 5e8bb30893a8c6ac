// What the driver's saves keep of the documents they replace: a document reached through a
// symbolic link is updated where the link points and the link stays; a document owned by
// another account keeps its owner, group and mode.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace fs = std::filesystem;
using testing_support::examplesPath;
using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

// Runs the driver through the shell over folders whose documents were prepared beforehand, then
// looks at the files it leaves. The fixture first translates into plain/, and the tests take the
// two documents there as the expected bytes for their own runs. The folder listings that close the
// tests show that a run leaves nothing beside the two documents.
const char* const kDocuments[] = {"PCBOnlineSettings.json", "PCBLearnSettings.json"};

class DriverReplaceTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // What a translation of the Copper example writes into a plain folder.
    fs::create_directories("plain");
    // A fatal failure here makes GoogleTest skip the test body, so no test compares against a
    // missing plain/.
    ASSERT_EQ(translateInto("plain"), 0);
  }

  int translateInto(const std::string& folder) {
    // The folder goes to the shell unquoted, so it must hold no spaces or shell characters.
    const std::string command =
        std::string(PARAMTRANS_DRIVER_PATH) + " " + examplesPath("userconfig/copper.json") + " " +
        examplesPath("settings") + " " + folder + " >stdout.txt 2>stderr.txt </dev/null";
    const int status = std::system(command.c_str());
    // system() returns a wait status, which has to be unpacked to get the exit code. Exit codes
    // are 0 to 255, so -1 cannot be mistaken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

}  // namespace

TEST_F(DriverReplaceTest, ALinkedDocumentIsUpdatedThroughItsLinkAndTheLinkStays) {
  fs::create_directories("out");
  fs::create_directories("engine");
  for (const char* name : kDocuments) {
    writeFile(std::string("engine/") + name, "{}\n");
    // A relative target is resolved from the folder that holds the link, here out/, hence the
    // leading "../".
    fs::create_symlink(std::string("../engine/") + name, std::string("out/") + name);
  }
  EXPECT_EQ(translateInto("out"), 0) << readFile("stderr.txt");
  for (const char* name : kDocuments) {
    SCOPED_TRACE(name);
    const std::string link = std::string("out/") + name;
    // symlink_status looks at the link itself, where status would follow it to the document.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link).string(), std::string("../engine/") + name);
    EXPECT_EQ(readFile(std::string("engine/") + name), readFile(std::string("plain/") + name));
  }
  EXPECT_EQ(namesIn("engine"), (std::set<std::string>{kDocuments[0], kDocuments[1]}));
  EXPECT_EQ(namesIn("out"), (std::set<std::string>{kDocuments[0], kDocuments[1]}));
}

TEST_F(DriverReplaceTest, ADocumentOfAnotherAccountKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
  fs::create_directories("out");
  for (const char* name : kDocuments) {
    const std::string document = std::string("out/") + name;
    writeFile(document, "{}\n");
    // chown takes bare numbers; no account with this id has to exist.
    ASSERT_EQ(::chown(document.c_str(), 12345, 12345), 0);
    ASSERT_EQ(::chmod(document.c_str(), 0640), 0);
  }
  EXPECT_EQ(translateInto("out"), 0) << readFile("stderr.txt");
  for (const char* name : kDocuments) {
    SCOPED_TRACE(name);
    const std::string document = std::string("out/") + name;
    struct stat status {};
    ASSERT_EQ(::stat(document.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 12345u);
    EXPECT_EQ(status.st_gid, 12345u);
    // st_mode also carries the file type, so a regular file reads 0100640; the mask leaves 0640.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(document), readFile(std::string("plain/") + name));
  }
  EXPECT_EQ(namesIn("out"), (std::set<std::string>{kDocuments[0], kDocuments[1]}));
}

// Files that are no regular files, as root makes them: settings documents that are a FIFO and
// a link to /dev/zero are not read (their defaults are used and the driver says what they
// are), a user config linked to /dev/zero is refused, and output documents that link to a
// device and a FIFO fail their saves and stay as they were. Nothing hangs.
TEST_F(DriverReplaceTest, FilesThatAreNotRegularAreNeitherReadNorReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a device needs root";
  fs::create_directories("odd");
  ASSERT_EQ(::mkfifo("odd/fifo", 0666), 0);
  ASSERT_EQ(::mknod("odd/device", S_IFCHR | 0666, makedev(1, 3)), 0);
  const auto run = [](const std::string& config, const std::string& settings,
                      const std::string& out) {
    const std::string command = "timeout 60 " + std::string(PARAMTRANS_DRIVER_PATH) + " " + config +
                                " " + settings + " " + out + " >stdout.txt 2>stderr.txt </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const std::string copper = examplesPath("userconfig/copper.json");

  fs::create_directories("settings");
  fs::create_directories("fromDefaults");
  fs::create_symlink("../odd/fifo", "settings/PCBOnlineSettings.json");
  fs::create_symlink("/dev/zero", "settings/PCBLearnSettings.json");
  EXPECT_EQ(run(copper, "settings", "fromDefaults"), 0) << readFile("stderr.txt");
  const std::string warnings = readFile("stderr.txt");
  EXPECT_NE(warnings.find("settings/PCBOnlineSettings.json: is a FIFO; its defaults are used"),
            std::string::npos)
      << warnings;
  EXPECT_NE(warnings.find("settings/PCBLearnSettings.json: is a device; its defaults are used"),
            std::string::npos)
      << warnings;

  fs::create_symlink("/dev/zero", "zero.json");
  fs::create_directories("unused");
  EXPECT_EQ(run("zero.json", examplesPath("settings"), "unused"), 1);
  EXPECT_NE(readFile("stderr.txt").find("zero.json is not a regular file"), std::string::npos)
      << readFile("stderr.txt");
  EXPECT_TRUE(namesIn("unused").empty());

  fs::create_directories("out");
  fs::create_symlink("../odd/device", "out/PCBOnlineSettings.json");
  fs::create_symlink("../odd/fifo", "out/PCBLearnSettings.json");
  EXPECT_EQ(run(copper, examplesPath("settings"), "out"), 1);
  EXPECT_NE(readFile("stderr.txt").find("is a device"), std::string::npos)
      << readFile("stderr.txt");
  EXPECT_NE(readFile("stderr.txt").find("is a FIFO"), std::string::npos) << readFile("stderr.txt");
  struct stat device {};
  ASSERT_EQ(::stat("odd/device", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  EXPECT_EQ(device.st_rdev, makedev(1, 3));
  struct stat fifo {};
  ASSERT_EQ(::stat("odd/fifo", &fifo), 0);
  EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
  EXPECT_EQ(namesIn("odd"), (std::set<std::string>{"device", "fifo"}));
  EXPECT_EQ(namesIn("out"), (std::set<std::string>{kDocuments[0], kDocuments[1]}));
}
